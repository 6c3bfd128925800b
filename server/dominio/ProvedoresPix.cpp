/*
 * Builds the list of Pix receiving providers, from the server setting pix_provedores when it
 * exists and otherwise from a fixed built-in list. LerProvedoresPix parses the setting text and
 * reads each object's fields as strings, so a missing or non-string field reads as empty. It stops
 * at the first faulty entry and fills erro with a message meant for the operator. ProvedoresPix
 * drops that message and yields an empty list, so a bad setting leaves no provider at all rather
 * than falling back to the defaults.
 */
#include "ProvedoresPix.h"

#include <nlohmann/json.hpp>

namespace {
bool EnderecoSeguro(const std::string& endereco)
{
    return endereco.rfind("https://", 0) == 0 && endereco.size() > 8
        && endereco.find_first_of(" \t\r\n\"") == std::string::npos;
}

std::string SemBarraFinal(std::string endereco)
{
    // Every trailing slash is removed, so a base address ending in two slashes loses both.
    while (!endereco.empty() && endereco.back() == '/')
        endereco.pop_back();
    return endereco;
}

std::string TextoDe(const nlohmann::json& objeto, const char* chave)
{
    const auto it = objeto.find(chave);
    return it != objeto.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string TokenDoAmbiente(const nlohmann::json& item, const char* chave)
{
    const std::string proprio = TextoDe(item, chave);
    // A non-empty per-environment key wins. When that key is absent or empty, the shared "token"
    // field is used, so one field can serve both environments.
    return proprio.empty() ? TextoDe(item, "token") : proprio;
}
} // namespace

std::optional<std::vector<TProvedorPix>> LerProvedoresPix(const std::string& texto, std::string& erro)
{
    // With exceptions off, bad text parses to a discarded value, which is not an array. Malformed
    // JSON therefore gets the same message as valid JSON that is not a list.
    const auto j = nlohmann::json::parse(texto, nullptr, false);
    if (!j.is_array()) {
        erro = "pix_provedores deve ser uma lista JSON de bancos.";
        return std::nullopt;
    }
    std::vector<TProvedorPix> lista;
    for (const auto& item : j) {
        if (!item.is_object()) {
            erro = "Cada banco de pix_provedores deve ser um objeto.";
            return std::nullopt;
        }
        // The initialiser follows the field order of TProvedorPix: name, label, the two base
        // addresses, then the two token addresses.
        TProvedorPix p{TextoDe(item, "nome"), TextoDe(item, "rotulo"), SemBarraFinal(TextoDe(item, "sandbox")),
            SemBarraFinal(TextoDe(item, "producao")), TokenDoAmbiente(item, "token_sandbox"),
            TokenDoAmbiente(item, "token_producao")};
        if (p.Nome.empty() || p.Rotulo.empty()) {
            erro = "Cada banco de pix_provedores precisa de \"nome\" e \"rotulo\".";
            return std::nullopt;
        }
        // This check runs before the address loop so that a missing token address gets its own
        // message instead of the https one.
        if (p.TokenSandbox.empty() || p.TokenProducao.empty()) {
            erro = "Informe onde o banco " + p.Nome
                + " entrega o token (\"token\", ou \"token_sandbox\" e "
                  "\"token_producao\").";
            return std::nullopt;
        }
        // The base addresses are only tested here, so an empty sandbox or production address fails
        // as a non-https address.
        for (const auto* endereco : {&p.Sandbox, &p.Producao, &p.TokenSandbox, &p.TokenProducao})
            if (!EnderecoSeguro(*endereco)) {
                erro = "Os endereços do banco " + p.Nome + " devem começar com https:// e não ter espaços.";
                return std::nullopt;
            }
        lista.push_back(std::move(p));
    }
    return lista;
}

// The function-local static is built once, even when several first calls arrive together. The
// returned reference stays valid for the whole run.
const std::vector<TProvedorPix>& ProvedoresPadrao()
{
    // Each address as its bank's developer portal gives it for the standard Pix API (v2).
    // Banco do Brasil is left out: its API also wants an application key on every call.
    static const std::vector<TProvedorPix> lista{
        // https://developers.inter.co/references/pix
        {"inter", "Banco Inter", "https://cdpj-sandbox.partners.uatinter.co/pix/v2",
            "https://cdpj.partners.bancointer.com.br/pix/v2",
            "https://cdpj-sandbox.partners.uatinter.co/oauth/v2/token",
            "https://cdpj.partners.bancointer.com.br/oauth/v2/token"},
        // https://devportal.itau.com.br/nossas-apis/itau-ep9-gtw-pix-recebimentos-ext-v2
        {"itau", "Itaú", "https://devportal.itau.com.br/sandboxapi/pix_recebimentos_ext_v2/v2",
            "https://secure.api.itau/pix_recebimentos/v2", "https://devportal.itau.com.br/api/jwt",
            "https://sts.itau.com.br/api/oauth/token"},
        // https://developer.santander.com.br/api/documentacao/pix-visao-geral
        {"santander", "Santander", "https://trust-pix-h.santander.com.br/api/v1",
            "https://trust-pix.santander.com.br/api/v1", "https://trust-pix-h.santander.com.br/oauth/token",
            "https://trust-pix.santander.com.br/oauth/token"},
        // https://developers.bradesco.com.br/docs/pix-recebimento
        {"bradesco", "Bradesco", "https://qrpix-h.bradesco.com.br/v2", "https://qrpix.bradesco.com.br/v2",
            "https://qrpix-h.bradesco.com.br/oauth/token", "https://qrpix.bradesco.com.br/oauth/token"},
        // https://developers.sicoob.com.br/portal/documentacao?slugItem=pix-recebimentos
        {"sicoob", "Sicoob", "https://sandbox.sicoob.com.br/sicoob/sandbox/pix/api/v2",
            "https://api.sicoob.com.br/pix/api/v2",
            "https://auth.sicoob.com.br/auth/realms/cooperado/protocol/openid-connect/token",
            "https://auth.sicoob.com.br/auth/realms/cooperado/protocol/openid-connect/token"},
        // https://dev.efipay.com.br/docs/api-pix/credenciais
        {"efi", "Efí", "https://pix-h.api.efipay.com.br/v2", "https://pix.api.efipay.com.br/v2",
            "https://pix-h.api.efipay.com.br/oauth/token", "https://pix.api.efipay.com.br/oauth/token"},
    };
    return lista;
}

std::vector<TProvedorPix> ProvedoresPix(IAjustes& ajustes)
{
    // An unset setting and a set one are told apart: only the unset case yields the defaults, and
    // a setting present but empty goes through the parser.
    const auto texto = ajustes.Ler("pix_provedores");
    if (!texto)
        return ProvedoresPadrao();
    std::string erro;
    // The message is discarded; an unreadable setting yields an empty list rather than the
    // defaults.
    return LerProvedoresPix(*texto, erro).value_or(std::vector<TProvedorPix>{});
}
