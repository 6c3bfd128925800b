/*
 * Manages each company's phone key and the phones that join with it. The key is stored twice: as a
 * SHA-256 hash, so a typed key can be looked up directly, and as a copy sealed by the cofre, so
 * the panel can show it again. A phone sends the key and gets a random token, of which only the
 * hash is stored. The administrator then approves, refuses or revokes the phone. The phone keeps
 * asking with its token until it is approved.
 */
#include "Celulares.h"

#include <algorithm>
#include <cctype>

#include "Cripto.h"
#include "Operador.h"
#include "Patio.h"
#include "Texto.h"

namespace {
// PedirAtivacao refuses new requests once the company has this many waiting.
constexpr int64_t PedidosAguardandoMaximo = 20;

// Read off a screen and typed on a phone.
std::string NovaChave()
{
    return TextoLegivelAleatorio(TamanhoChaveCelular);
}

// The hash lets PedirAtivacao find a company from the key alone. The sealed copy is what
// PainelCelular opens to show the key again.
TChaveCelular Guardavel(TAmbiente& a, int64_t empresaId, const std::string& chave)
{
    return {empresaId, Sha256Hex(chave), a.Cofre.Selar(chave)};
}

// Percent-encodes every byte except letters, digits and "-_.~", so the server address fits in a
// single query value. For example, ":" becomes "%3A" and "/" becomes "%2F".
std::string ParaUrl(const std::string& texto)
{
    static const char Hexa[] = "0123456789ABCDEF";
    std::string saida;
    for (const unsigned char c : texto) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            saida += static_cast<char>(c);
        } else {
            saida += '%';
            // Writes the high four bits first, then the low four, as upper-case hex digits.
            saida += Hexa[c >> 4];
            saida += Hexa[c & 0xF];
        }
    }
    return saida;
}

// What the app reads from the QR code: the key and, when the operator set the public address,
// the server to talk to.
std::string TextoDoQr(TAmbiente& a, const std::string& chave)
{
    std::string qr = "tarvola-celular://ativar?chave=" + chave;
    // "/api/v1" is appended before encoding, so the whole URL becomes the one "servidor" value.
    if (const std::string endereco = EnderecoPublico(a.Banco.Ajustes()); !endereco.empty())
        qr += "&servidor=" + ParaUrl(endereco + "/api/v1");
    return qr;
}

TResultado<TPainelCelular> Painel(TAmbiente& a, int64_t empresaId, const std::string& chave)
{
    TPainelCelular p;
    p.Chave = chave;
    p.Qr = TextoDoQr(a, chave);
    p.DownloadUrl = a.Banco.Ajustes().Ler("celular_download_url").value_or("");
    // The download counts as available only when the setting is exactly "sim". A missing setting
    // means it is not.
    p.DownloadDisponivel = a.Banco.Ajustes().Ler("celular_publicado").value_or("") == "sim";
    p.Lista = a.Banco.Celulares().Listar(empresaId);
    return p;
}

// Empty when the cofre cannot open the sealed copy; PainelCelular turns that into a TErroBanco.
std::optional<std::string> ChaveAberta(TAmbiente& a, const TChaveCelular& guardada)
{
    return a.Cofre.Abrir(guardada.Selada);
}

TRecusa SemCelular()
{
    return NaoEncontrado("Celular não encontrado.");
}

// The status a decision starts from, or why it cannot be taken.
TResultado<std::string> Partida(const TCelular& c, TDecisaoCelular decisao)
{
    // Approving works from any status except approved, so refused or revoked phones can be let
    // back in. Refusing needs a waiting request, and revoking needs an approved phone.
    switch (decisao) {
    case TDecisaoCelular::Aprovar:
        if (c.Status == "aprovado")
            return Conflito("ja_liberado", "Este celular já está liberado.");
        return std::string("aprovado");
    case TDecisaoCelular::Recusar:
        if (c.Status != "pendente")
            return Conflito("nao_aguarda", "Só um pedido que está aguardando pode ser recusado.");
        return std::string("recusado");
    case TDecisaoCelular::Revogar:
        if (c.Status != "aprovado")
            return Conflito("nao_liberado", "Só um celular liberado pode ser bloqueado.");
        return std::string("revogado");
    }
    // Reached only for a value outside the enum.
    return Invalido("Decisão desconhecida.");
}
} // namespace

// For example, "ab12-cd 34" becomes "AB12CD34".
std::string NormalizarChaveCelular(const std::string& texto)
{
    std::string chave;
    for (const unsigned char c : texto)
        if (c != '-' && c != ' ')
            chave += static_cast<char>(std::toupper(c));
    return chave;
}

TResultado<TPainelCelular> PainelCelular(TAmbiente& a, int64_t empresaId)
{
    auto guardada = a.Banco.Celulares().Chave(empresaId);
    if (!guardada) {
        const std::string chave = NovaChave();
        // CriarChave returning false means a key already exists. Re-reading it makes every
        // concurrent caller show the same key.
        if (a.Banco.Celulares().CriarChave(Guardavel(a, empresaId, chave)))
            return Painel(a, empresaId, chave);
        guardada = a.Banco.Celulares().Chave(empresaId); // another request made it first
    }
    // If even the re-read finds nothing, the same error is thrown.
    const auto chave = guardada ? ChaveAberta(a, *guardada) : std::nullopt;
    if (!chave)
        throw TErroBanco("a chave do celular não abre com o cofre deste servidor");
    return Painel(a, empresaId, *chave);
}

TResultado<TPainelCelular> TrocarChaveCelular(TAmbiente& a, int64_t empresaId)
{
    const std::string chave = NovaChave();
    a.Banco.Celulares().TrocarChave(Guardavel(a, empresaId, chave), a.Relogio.Agora());
    return Painel(a, empresaId, chave);
}

TResultado<std::vector<TCelular>> DecidirCelular(
    TAmbiente& a, int64_t empresaId, int64_t celularId, TDecisaoCelular decisao, const TUsuario& quem)
{
    // Looking up by empresaId as well as id keeps other companies' phones out. A cancelled phone
    // is treated as not found.
    auto celular = a.Banco.Celulares().PorId(empresaId, celularId);
    if (!celular || celular->Status == "cancelado")
        return SemCelular();
    const auto novo = Partida(*celular, decisao);
    if (!novo.Ok())
        return novo.Recusa();
    // Decidir receives the status the decision started from. A false return is reported as the
    // phone having changed meanwhile, and the administrator is asked to refresh.
    const std::string antes = celular->Status;
    celular->Status = novo.Valor();
    celular->ResolvidoEm = a.Relogio.Agora();
    celular->ResolvidoPor = NomeDoOperador(quem);
    if (!a.Banco.Celulares().Decidir(*celular, antes))
        return Conflito("mudou", "Este celular mudou enquanto você decidia. Atualize a lista.");
    return a.Banco.Celulares().Listar(empresaId);
}

TResultado<TCelularPedido> PedirAtivacao(TAmbiente& a, const TPedidoCelular& pedido)
{
    // The key is normalized before the length check. A key of the wrong length never reaches the
    // database.
    const std::string chave = NormalizarChaveCelular(pedido.Chave);
    const auto guardada
        = chave.size() == TamanhoChaveCelular ? a.Banco.Celulares().ChavePorHash(Sha256Hex(chave)) : std::nullopt;
    if (!guardada)
        return NaoEncontrado("Chave do celular inválida. Confira com o administrador da empresa.");
    // An empty model, or one made only of spaces, is refused.
    if (pedido.Modelo.find_first_not_of(' ') == std::string::npos)
        return Invalido("Informe o modelo do celular.");
    if (const auto problema = ProblemaDoTexto(pedido.Modelo, "modelo", 80))
        return Invalido(*problema);
    if (const auto problema = ProblemaDoTexto(pedido.Versao, "versao", 30))
        return Invalido(*problema);
    // The cap counts the waiting requests of the company the key belongs to.
    if (a.Banco.Celulares().Pendentes(guardada->EmpresaId) >= PedidosAguardandoMaximo)
        return Conflito(
            "muitos_pedidos", "Há pedidos demais aguardando. Peça ao administrador para decidir os que já chegaram.");
    TCelularPedido feito;
    // The token leaves the server only in this answer. SituacaoDoCelular later finds the phone by
    // hashing what the phone sends.
    feito.Token = TokenAleatorio();
    TCelular& c = feito.Celular;
    c.EmpresaId = guardada->EmpresaId;
    c.Modelo = pedido.Modelo;
    c.Versao = pedido.Versao;
    c.TokenHash = Sha256Hex(feito.Token);
    c.PedidoEm = a.Relogio.Agora();
    c.Id = a.Banco.Celulares().Pedir(c);
    return feito;
}

TResultado<TCelular> SituacaoDoCelular(TAmbiente& a, const std::string& token)
{
    // An empty token is not looked up.
    auto celular = token.empty() ? std::nullopt : a.Banco.Celulares().PorToken(Sha256Hex(token));
    if (!celular)
        return SemCelular();
    // Only an approved phone has its use recorded. Any other status is returned as stored.
    if (celular->Status == "aprovado") {
        celular->UltimoUso = a.Relogio.Agora();
        a.Banco.Celulares().MarcarUso(celular->Id, *celular->UltimoUso);
    }
    return *celular;
}
