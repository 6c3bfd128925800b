#pragma once
// The company logo: what an upload may be (a PNG or JPEG of at most 2 MB, told apart by its
// first bytes, never by a name or a declared type, that decodes in full), how it is kept and
// where. Receipts carry it as Base64, to every workstation, so it is kept no larger than a
// receipt prints it.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Ambiente.h"
#include "Resultado.h"

inline constexpr size_t TamanhoMaximoLogo = 2 * 1024 * 1024;
// Checked from the header before decoding: 4096 x 4096 takes 64 MiB while it is decoded.
inline constexpr uint64_t PixelsMaximosLogo = uint64_t{4096} * 4096;
// A receipt prints the logo across its 72 mm line and at most 90 units (24 mm) high; receipt
// printers print 8 dots a millimetre (203 dpi).
inline constexpr int64_t LarguraMaximaLogo = 576;
inline constexpr int64_t AlturaMaximaLogo = 192;

struct TLogoPreparado {
    std::string Mime; // "image/png" or "image/jpeg"
    std::string Bytes;
    int64_t Largura = 0, Altura = 0;
};

// The logo as it will be kept: the file as sent when it already fits, else reduced to fit (as PNG);
// or why the bytes are not an acceptable logo.
TResultado<TLogoPreparado> PrepararLogo(const std::string& bytes);
// Base64 as sent by the client: line breaks (CR LF) and blanks between the groups are allowed,
// any other character is not. Nothing when the text is not Base64.
std::optional<std::string> DecodificarBase64(const std::string& texto);
std::string CodificarBase64(const std::string& bytes);

// corpo {"arquivo": Base64}; the company with its new logo fields.
TResultado<TEmpresa> EnviarLogo(TAmbiente& a, int64_t empresaId, const nlohmann::json& corpo);
TResultado<TEmpresa> RemoverLogo(TAmbiente& a, int64_t empresaId);
TResultado<TLogo> LogoDaEmpresa(TAmbiente& a, int64_t empresaId);
