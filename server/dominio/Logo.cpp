/*
 * Turns an uploaded logo into what a company stores. The arquivo field is decoded from Base64,
 * checked against the byte limit and decoded as PNG or JPEG in a single shared slot. It is kept as
 * sent when it fits the logo box, or else reduced and re-encoded as PNG, then saved Base64-encoded
 * with its byte size and a dimensions text. Removal and reading go straight to the logo table.
 */
#include "Logo.h"

#include <array>
#include <chrono>

#include "Imagem.h"
#include "Vagas.h"

namespace {
// One image decoded at a time: a large one takes tens of megabytes while it is.
TVagas Decodificacoes(1, std::chrono::seconds(10));

const char* const Alfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

uint32_t Byte(const std::string& b, size_t i)
{
    return static_cast<unsigned char>(b[i]);
}

std::string TamanhoTexto(const TLogoPreparado& imagem)
{
    return std::to_string(imagem.Largura) + " x " + std::to_string(imagem.Altura) + " px";
}
} // namespace

std::optional<std::string> DecodificarBase64(const std::string& texto)
{
    // The reverse table is rebuilt on each call; characters outside the alphabet keep -1 and
    // refuse the whole text.
    std::array<int, 256> valor;
    valor.fill(-1);
    for (int i = 0; i < 64; ++i)
        valor[static_cast<unsigned char>(Alfabeto[i])] = i;
    std::string bytes;
    bytes.reserve(texto.size() / 4 * 3);
    uint32_t acumulado = 0;
    int bits = 0;
    size_t sinais = 0; // Base64 characters, padding included
    size_t preenchimento = 0;
    for (const char c : texto) {
        // Whitespace is skipped, so line-wrapped Base64 is accepted, and it does not count toward
        // the multiple of four.
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t')
            continue;
        ++sinais;
        if (c == '=') {
            ++preenchimento;
            continue;
        }
        const int v = valor[static_cast<unsigned char>(c)];
        if (v < 0 || preenchimento > 0) // data after the padding
            return std::nullopt;
        acumulado = (acumulado << 6) | static_cast<uint32_t>(v);
        bits += 6;
        // Each character adds 6 bits and a byte is emitted once 8 are held: 'TWFu' gives 24 bits
        // and the three bytes of "Man". Leftover bits below 8 are dropped unchecked.
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<char>((acumulado >> bits) & 0xFF));
        }
    }
    // Padding counts only toward length: a text is refused when its characters are not a multiple
    // of four or it carries more than two '='.
    if (sinais % 4 != 0 || preenchimento > 2)
        return std::nullopt;
    return bytes;
}

std::string CodificarBase64(const std::string& bytes)
{
    std::string texto;
    texto.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t resto = std::min<size_t>(3, bytes.size() - i);
        uint32_t grupo = Byte(bytes, i) << 16;
        if (resto > 1)
            grupo |= Byte(bytes, i + 1) << 8;
        if (resto > 2)
            grupo |= Byte(bytes, i + 2);
        for (size_t k = 0; k < 4; ++k)
            texto.push_back(k <= resto ? Alfabeto[(grupo >> (18 - 6 * k)) & 0x3F] : '=');
    }
    return texto;
}

TResultado<TLogoPreparado> PrepararLogo(const std::string& bytes)
{
    if (bytes.size() > TamanhoMaximoLogo)
        return Invalido("A imagem passa de 2 MB. Reduza a imagem e envie de novo.", "imagem_grande");
    auto preparado = Decodificacoes.Ocupar([&]() -> TResultado<TLogoPreparado> {
        const auto lida = DecodificarImagem(bytes, PixelsMaximosLogo, LarguraMaximaLogo, AlturaMaximaLogo);
        if (!lida.Ok())
            return lida.Recusa();
        // A logo already within the box keeps its original bytes and type, with no re-encoding.
        if (lida->Largura <= LarguraMaximaLogo && lida->Altura <= AlturaMaximaLogo)
            return TLogoPreparado{lida->Mime, bytes, lida->Largura, lida->Altura};
        const TBitmap reduzida = ReduzirPara(lida->Bitmap, LarguraMaximaLogo, AlturaMaximaLogo);
        return TLogoPreparado{"image/png", CodificarPng(reduzida), reduzida.Largura, reduzida.Altura};
    });
    // Nothing back from Ocupar is reported as the server being busy with another image.
    if (!preparado)
        return MuitasTentativas("O servidor está processando outra imagem. Tente de novo em instantes.");
    return std::move(*preparado);
}

TResultado<TEmpresa> EnviarLogo(TAmbiente& a, int64_t empresaId, const nlohmann::json& corpo)
{
    const auto arquivo = corpo.find("arquivo");
    if (arquivo == corpo.end() || !arquivo->is_string() || arquivo->get_ref<const std::string&>().empty())
        return Invalido("Envie a imagem no campo \"arquivo\".");
    const auto bytes = DecodificarBase64(arquivo->get_ref<const std::string&>());
    if (!bytes)
        return Invalido("A imagem não veio em Base64 válido.", "imagem_base64");
    const auto logo = PrepararLogo(*bytes);
    if (!logo.Ok())
        return logo.Recusa();
    // The company is checked only after the image work, and read again after saving to answer with
    // it.
    if (!a.Banco.Empresas().PorId(empresaId))
        return NaoEncontrado("Empresa não encontrada.");
    a.Banco.Logos().Salvar(empresaId, TLogo{logo->Mime, CodificarBase64(logo->Bytes)},
        static_cast<int64_t>(logo->Bytes.size()), TamanhoTexto(logo.Valor()));
    return *a.Banco.Empresas().PorId(empresaId);
}

TResultado<TEmpresa> RemoverLogo(TAmbiente& a, int64_t empresaId)
{
    if (!a.Banco.Empresas().PorId(empresaId))
        return NaoEncontrado("Empresa não encontrada.");
    a.Banco.Logos().Remover(empresaId);
    return *a.Banco.Empresas().PorId(empresaId);
}

TResultado<TLogo> LogoDaEmpresa(TAmbiente& a, int64_t empresaId)
{
    auto logo = a.Banco.Logos().Ler(empresaId);
    if (!logo)
        return NaoEncontrado("A empresa não tem logo.");
    return *logo;
}
