#include "Logo.h"

#include <array>

namespace {
const char* const Alfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

uint32_t Byte(const std::string& b, size_t i)
{
    return static_cast<unsigned char>(b[i]);
}

uint32_t DoisBytes(const std::string& b, size_t i)
{
    return Byte(b, i) << 8 | Byte(b, i + 1);
}

bool ComecaCom(const std::string& bytes, std::string_view assinatura)
{
    return std::string_view(bytes).starts_with(assinatura);
}

// Width and height sit in the IHDR chunk, which must come first.
std::optional<TImagem> LerPng(const std::string& b)
{
    if (b.size() < 24 || b.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    const auto inteiro = [&b](size_t i) { return int64_t{DoisBytes(b, i)} << 16 | DoisBytes(b, i + 2); };
    return TImagem{"image/png", inteiro(16), inteiro(20)};
}

// Segments are walked up to the first frame header (SOFn), which holds the dimensions.
std::optional<TImagem> LerJpeg(const std::string& b)
{
    size_t i = 2;
    while (i + 4 <= b.size()) {
        if (Byte(b, i) != 0xFF)
            return std::nullopt;
        const uint32_t marcador = Byte(b, i + 1);
        if (marcador == 0xFF) { // fill byte before a marker
            ++i;
            continue;
        }
        if (marcador == 0x01 || (marcador >= 0xD0 && marcador <= 0xD7)) {
            i += 2;
            continue;
        }
        if (marcador == 0xD9 || marcador == 0xDA) // end of image or scan data before any frame
            return std::nullopt;
        const uint32_t comprimento = DoisBytes(b, i + 2);
        const bool quadro
            = marcador >= 0xC0 && marcador <= 0xCF && marcador != 0xC4 && marcador != 0xC8 && marcador != 0xCC;
        if (quadro) {
            if (comprimento < 7 || i + 9 > b.size())
                return std::nullopt;
            return TImagem{"image/jpeg", DoisBytes(b, i + 7), DoisBytes(b, i + 5)};
        }
        if (comprimento < 2)
            return std::nullopt;
        i += 2 + comprimento;
    }
    return std::nullopt;
}

std::string TamanhoTexto(const TImagem& imagem)
{
    return std::to_string(imagem.Largura) + " x " + std::to_string(imagem.Altura) + " px";
}
} // namespace

std::optional<std::string> DecodificarBase64(const std::string& texto)
{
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
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<char>((acumulado >> bits) & 0xFF));
        }
    }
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

TResultado<TImagem> AnalisarImagem(const std::string& bytes)
{
    if (bytes.size() > TamanhoMaximoLogo)
        return Invalido("A imagem passa de 2 MB. Reduza a imagem e envie de novo.", "imagem_grande");
    std::optional<TImagem> imagem;
    if (ComecaCom(bytes, "\x89PNG\r\n\x1A\n"))
        imagem = LerPng(bytes);
    else if (ComecaCom(bytes, "\xFF\xD8\xFF"))
        imagem = LerJpeg(bytes);
    else
        return Invalido("Use uma imagem PNG ou JPG.", "imagem_tipo");
    if (!imagem || imagem->Largura <= 0 || imagem->Altura <= 0)
        return Invalido("Não foi possível ler a imagem: o arquivo está danificado.", "imagem_danificada");
    return *imagem;
}

TResultado<TEmpresa> EnviarLogo(TAmbiente& a, int64_t empresaId, const nlohmann::json& corpo)
{
    const auto arquivo = corpo.find("arquivo");
    if (arquivo == corpo.end() || !arquivo->is_string() || arquivo->get_ref<const std::string&>().empty())
        return Invalido("Envie a imagem no campo \"arquivo\".");
    const auto bytes = DecodificarBase64(arquivo->get_ref<const std::string&>());
    if (!bytes)
        return Invalido("A imagem não veio em Base64 válido.", "imagem_base64");
    const auto imagem = AnalisarImagem(*bytes);
    if (!imagem.Ok())
        return imagem.Recusa();
    if (!a.Banco.Empresas().PorId(empresaId))
        return NaoEncontrado("Empresa não encontrada.");
    a.Banco.Logos().Salvar(empresaId, TLogo{imagem->Mime, CodificarBase64(*bytes)}, static_cast<int64_t>(bytes->size()),
        TamanhoTexto(imagem.Valor()));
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
