#pragma once
// The company logo: what an upload may be (a PNG or JPEG of at most 2 MB, told apart by its
// first bytes, never by a name or a declared type), its dimensions read from the image
// itself, and where it is kept. Receipts carry it as Base64.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Ambiente.h"
#include "Resultado.h"

inline constexpr size_t TamanhoMaximoLogo = 2 * 1024 * 1024;

struct TImagem {
    std::string Mime; // "image/png" or "image/jpeg"
    int64_t Largura = 0, Altura = 0;
};

// What the bytes are, or why they are not an acceptable logo.
TResultado<TImagem> AnalisarImagem(const std::string& bytes);
// Base64 as sent by the client: line breaks (CR LF) and blanks between the groups are allowed,
// any other character is not. Nothing when the text is not Base64.
std::optional<std::string> DecodificarBase64(const std::string& texto);
std::string CodificarBase64(const std::string& bytes);

// corpo {"arquivo": Base64}; the company with its new logo fields.
TResultado<TEmpresa> EnviarLogo(TAmbiente& a, int64_t empresaId, const nlohmann::json& corpo);
TResultado<TEmpresa> RemoverLogo(TAmbiente& a, int64_t empresaId);
TResultado<TLogo> LogoDaEmpresa(TAmbiente& a, int64_t empresaId);
