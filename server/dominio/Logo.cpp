#include "Logo.h"

#include <array>

namespace {
const char* const Alfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

uint32_t Byte(const std::string& B, size_t I)
{
    return static_cast<unsigned char>(B[I]);
}

uint32_t DoisBytes(const std::string& B, size_t I)
{
    return Byte(B, I) << 8 | Byte(B, I + 1);
}

bool ComecaCom(const std::string& Bytes, std::string_view Assinatura)
{
    return std::string_view(Bytes).starts_with(Assinatura);
}

// Width and height sit in the IHDR chunk, which must come first.
std::optional<TImagem> LerPng(const std::string& B)
{
    if (B.size() < 24 || B.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    const auto Inteiro = [&B](size_t I) { return int64_t{DoisBytes(B, I)} << 16 | DoisBytes(B, I + 2); };
    return TImagem{"image/png", Inteiro(16), Inteiro(20)};
}

// Segments are walked up to the first frame header (SOFn), which holds the dimensions.
std::optional<TImagem> LerJpeg(const std::string& B)
{
    size_t I = 2;
    while (I + 4 <= B.size()) {
        if (Byte(B, I) != 0xFF)
            return std::nullopt;
        const uint32_t Marcador = Byte(B, I + 1);
        if (Marcador == 0xFF) { // fill byte before a marker
            ++I;
            continue;
        }
        if (Marcador == 0x01 || (Marcador >= 0xD0 && Marcador <= 0xD7)) {
            I += 2;
            continue;
        }
        if (Marcador == 0xD9 || Marcador == 0xDA) // end of image or scan data before any frame
            return std::nullopt;
        const uint32_t Comprimento = DoisBytes(B, I + 2);
        const bool Quadro
            = Marcador >= 0xC0 && Marcador <= 0xCF && Marcador != 0xC4 && Marcador != 0xC8 && Marcador != 0xCC;
        if (Quadro) {
            if (Comprimento < 7 || I + 9 > B.size())
                return std::nullopt;
            return TImagem{"image/jpeg", DoisBytes(B, I + 7), DoisBytes(B, I + 5)};
        }
        if (Comprimento < 2)
            return std::nullopt;
        I += 2 + Comprimento;
    }
    return std::nullopt;
}

std::string TamanhoTexto(const TImagem& Imagem)
{
    return std::to_string(Imagem.Largura) + " x " + std::to_string(Imagem.Altura) + " px";
}
} // namespace

std::optional<std::string> DecodificarBase64(const std::string& Texto)
{
    std::array<int, 256> Valor;
    Valor.fill(-1);
    for (int I = 0; I < 64; ++I)
        Valor[static_cast<unsigned char>(Alfabeto[I])] = I;
    std::string Bytes;
    Bytes.reserve(Texto.size() / 4 * 3);
    uint32_t Acumulado = 0;
    int Bits = 0;
    size_t Sinais = 0; // Base64 characters, padding included
    size_t Preenchimento = 0;
    for (const char C : Texto) {
        if (C == '\r' || C == '\n' || C == ' ' || C == '\t')
            continue;
        ++Sinais;
        if (C == '=') {
            ++Preenchimento;
            continue;
        }
        const int V = Valor[static_cast<unsigned char>(C)];
        if (V < 0 || Preenchimento > 0) // data after the padding
            return std::nullopt;
        Acumulado = (Acumulado << 6) | static_cast<uint32_t>(V);
        Bits += 6;
        if (Bits >= 8) {
            Bits -= 8;
            Bytes.push_back(static_cast<char>((Acumulado >> Bits) & 0xFF));
        }
    }
    if (Sinais % 4 != 0 || Preenchimento > 2)
        return std::nullopt;
    return Bytes;
}

std::string CodificarBase64(const std::string& Bytes)
{
    std::string Texto;
    Texto.reserve((Bytes.size() + 2) / 3 * 4);
    for (size_t I = 0; I < Bytes.size(); I += 3) {
        const size_t Resto = std::min<size_t>(3, Bytes.size() - I);
        uint32_t Grupo = Byte(Bytes, I) << 16;
        if (Resto > 1)
            Grupo |= Byte(Bytes, I + 1) << 8;
        if (Resto > 2)
            Grupo |= Byte(Bytes, I + 2);
        for (size_t K = 0; K < 4; ++K)
            Texto.push_back(K <= Resto ? Alfabeto[(Grupo >> (18 - 6 * K)) & 0x3F] : '=');
    }
    return Texto;
}

TResultado<TImagem> AnalisarImagem(const std::string& Bytes)
{
    if (Bytes.size() > TamanhoMaximoLogo)
        return Invalido("A imagem passa de 2 MB. Reduza a imagem e envie de novo.", "imagem_grande");
    std::optional<TImagem> Imagem;
    if (ComecaCom(Bytes, "\x89PNG\r\n\x1A\n"))
        Imagem = LerPng(Bytes);
    else if (ComecaCom(Bytes, "\xFF\xD8\xFF"))
        Imagem = LerJpeg(Bytes);
    else
        return Invalido("Use uma imagem PNG ou JPG.", "imagem_tipo");
    if (!Imagem || Imagem->Largura <= 0 || Imagem->Altura <= 0)
        return Invalido("Não foi possível ler a imagem: o arquivo está danificado.", "imagem_danificada");
    return *Imagem;
}

TResultado<TEmpresa> EnviarLogo(TAmbiente& A, int64_t EmpresaId, const nlohmann::json& Corpo)
{
    const auto Arquivo = Corpo.find("arquivo");
    if (Arquivo == Corpo.end() || !Arquivo->is_string() || Arquivo->get_ref<const std::string&>().empty())
        return Invalido("Envie a imagem no campo \"arquivo\".");
    const auto Bytes = DecodificarBase64(Arquivo->get_ref<const std::string&>());
    if (!Bytes)
        return Invalido("A imagem não veio em Base64 válido.", "imagem_base64");
    const auto Imagem = AnalisarImagem(*Bytes);
    if (!Imagem.Ok())
        return Imagem.Recusa();
    if (!A.Banco.Empresas().PorId(EmpresaId))
        return NaoEncontrado("Empresa não encontrada.");
    A.Banco.Logos().Salvar(EmpresaId, TLogo{Imagem->Mime, CodificarBase64(*Bytes)}, static_cast<int64_t>(Bytes->size()),
        TamanhoTexto(Imagem.Valor()));
    return *A.Banco.Empresas().PorId(EmpresaId);
}

TResultado<TEmpresa> RemoverLogo(TAmbiente& A, int64_t EmpresaId)
{
    if (!A.Banco.Empresas().PorId(EmpresaId))
        return NaoEncontrado("Empresa não encontrada.");
    A.Banco.Logos().Remover(EmpresaId);
    return *A.Banco.Empresas().PorId(EmpresaId);
}

TResultado<TLogo> LogoDaEmpresa(TAmbiente& A, int64_t EmpresaId)
{
    auto Logo = A.Banco.Logos().Ler(EmpresaId);
    if (!Logo)
        return NaoEncontrado("A empresa não tem logo.");
    return *Logo;
}
