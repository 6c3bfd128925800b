/*
 * Lets admins read and change the company's bank account for Pix, upload its certificate, test the
 * connection and register the webhook. Every handler except the test answers with the view that
 * VisaoJson builds. A client can therefore refresh its form from any of those replies. Bodies are
 * parsed first, and a parse refusal is answered before any domain call is made.
 */
#include "Campos.h"
#include "ContaBancaria.h"
#include "Rotas.h"
#include "Tempo.h"

namespace {
// The sealed secret and the certificate PEM never enter this JSON; only whether they are set does.
// A webhook that was never registered shows as an empty string.
nlohmann::json VisaoJson(const TVisaoBanco& v)
{
    const TContaBancaria& c = v.Conta;
    nlohmann::json provedores = nlohmann::json::array();
    for (const auto& p : v.Provedores)
        provedores.push_back({{"nome", p.Nome}, {"rotulo", p.Rotulo}});
    return {{"configurado", v.Configurado}, {"provedor", c.Provedor}, {"ambiente", c.Ambiente}, {"ativo", c.Ativo},
        {"client_id", c.ClientId}, {"chave_pix", c.ChavePix}, {"conta_corrente", c.ContaCorrente},
        {"tem_secret", !c.SecretSelado.empty()}, {"tem_certificado", !c.CertificadoPem.empty()},
        {"cert_validade", c.CertValidade}, {"cert_vencido", v.CertificadoVencido}, {"webhook_url", c.WebhookUrl},
        {"webhook_registrado_em", c.WebhookRegistradoEm ? Iso(*c.WebhookRegistradoEm) : std::string()},
        {"expiracao_padrao", c.ExpiracaoPadrao}, {"provedores", provedores}};
}

// Every field is optional, so a PUT carries only what changes and absent keys stay empty. The
// braces must follow TAlteracaoBanco's member order, because this is aggregate initialization.
TResultado<TAlteracaoBanco> LerAlteracao(const nlohmann::json& corpo)
{
    TCampos campos(corpo);
    TAlteracaoBanco d{campos.Texto("provedor", false), campos.Texto("ambiente", false),
        campos.Texto("client_id", false), campos.Texto("client_secret", false), campos.Texto("chave_pix", false),
        campos.Texto("conta_corrente", false), campos.Inteiro("expiracao_padrao", false),
        campos.Booleano("ativo", false)};
    if (!campos.Ok())
        return campos.Recusa();
    return d;
}

TResultado<TEnvioCertificado> LerEnvio(const nlohmann::json& corpo)
{
    TCampos campos(corpo);
    // tipo and arquivo are required, chave and senha are not. value_or("") lets the struct be
    // built before Ok() is checked, and a refused parse discards it.
    TEnvioCertificado e{campos.Texto("tipo").value_or(""), campos.TextoBase64("arquivo").value_or(""),
        campos.TextoBase64("chave", false).value_or(""), campos.Texto("senha", false).value_or("")};
    if (!campos.Ok())
        return campos.Recusa();
    return e;
}
} // namespace

void RegistrarRotasBanco(TRoteador& rotas)
{
    TAmbiente& a = rotas.Ambiente();

    // Every route here is admin-only and works on the session's company.
    rotas.Get(Api + "/banco", TAcesso::Admin,
        [&a](TPedido& p) { return Responder(ContaBancaria(a, p.Sessao->EmpresaId), VisaoJson); });

    rotas.Put(Api + "/banco", TAcesso::Admin, [&a](TPedido& p) {
        const auto alteracao = LerAlteracao(p.Corpo);
        if (!alteracao.Ok())
            return Falha(alteracao.Recusa());
        return Responder(SalvarContaBancaria(a, p.Sessao->EmpresaId, alteracao.Valor()), VisaoJson);
    });

    rotas.Post(Api + "/banco/certificado", TAcesso::Admin, [&a](TPedido& p) {
        const auto envio = LerEnvio(p.Corpo);
        if (!envio.Ok())
            return Falha(envio.Recusa());
        return Responder(EnviarCertificadoBanco(a, p.Sessao->EmpresaId, envio.Valor()), VisaoJson);
    });

    // Success answers with a message text, not the account view.
    rotas.Post(Api + "/banco/testar", TAcesso::Admin, [&a](TPedido& p) {
        return Responder(TestarBanco(a, p.Sessao->EmpresaId), [](const std::string& mensagem) {
            return nlohmann::json{{"mensagem", mensagem}};
        });
    });

    rotas.Post(Api + "/banco/webhook", TAcesso::Admin,
        [&a](TPedido& p) { return Responder(RegistrarAvisoPix(a, p.Sessao->EmpresaId), VisaoJson); });
}
