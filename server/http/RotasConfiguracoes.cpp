/*
 * Exposes the company's settings. Any session can read them, while only admins can change them,
 * upload or remove the logo, and send a test email. The settings JSON comes from the field tables
 * (CamposTexto, CamposInteiros, CamposBooleanos), each pairing a key with a member pointer.
 * Listing a field in a table is what makes it appear in the JSON. Every write answers with the
 * updated settings, except the test email.
 */
#include "Configuracoes.h"
#include "EmailTeste.h"
#include "Logo.h"
#include "Rotas.h"

namespace {
nlohmann::json ConfiguracoesJson(const TEmpresa& e)
{
    nlohmann::json j{{"id", e.Id}};
    for (const auto& c : CamposTexto())
        j[c.Nome] = e.Cfg.*c.Membro;
    for (const auto& c : CamposInteiros())
        j[c.Nome] = e.Cfg.*c.Membro;
    for (const auto& c : CamposBooleanos())
        j[c.Nome] = e.Cfg.*c.Membro;
    // The SMTP password and the logo bytes stay out of the JSON; only whether each exists is
    // reported.
    j["tem_smtp_senha"] = !e.Cfg.SmtpSenhaCifrada.empty();
    j["tem_logo"] = e.Cfg.LogoBytes > 0;
    return j;
}

// A relay that refused or could not be reached is a bad gateway, not a bad request.
TResposta RespostaEmailTeste(const TResultado<TEmailTesteEnviado>& resultado)
{
    if (!resultado.Ok() && resultado.Recusa().Codigo == CodigoRelayFalhou)
        return Falha(502, resultado.Recusa().Codigo, resultado.Recusa().Mensagem);
    return Responder(resultado, [](const TEmailTesteEnviado& e) { return nlohmann::json{{"destino", e.Destino}}; });
}
} // namespace

void RegistrarRotasConfiguracoes(TRoteador& rotas)
{
    TAmbiente& a = rotas.Ambiente();

    rotas.Get(Api + "/configuracoes", TAcesso::Sessao,
        [&a](TPedido& p) { return Responder(Configuracoes(a, p.Sessao->EmpresaId), ConfiguracoesJson); });

    rotas.Put(Api + "/configuracoes", TAcesso::Admin, [&a](TPedido& p) {
        // Whether the user is support staff goes to AlterarConfiguracoes alongside the raw body.
        return Responder(AlterarConfiguracoes(a, p.Sessao->EmpresaId, p.Corpo, p.Usuario->Suporte), ConfiguracoesJson);
    });

    rotas.Get(Api + "/configuracoes/logo", TAcesso::Sessao, [&a](TPedido& p) {
        const auto logo = LogoDaEmpresa(a, p.Sessao->EmpresaId);
        if (!logo.Ok())
            return Falha(logo.Recusa());
        // Sends the logo as raw bytes with its own MIME type; base64 that fails to decode yields
        // an empty body.
        return Conteudo(DecodificarBase64(logo->Base64).value_or(""), logo->Mime);
    });

    rotas.Post(Api + "/configuracoes/logo", TAcesso::Admin,
        [&a](TPedido& p) { return Responder(EnviarLogo(a, p.Sessao->EmpresaId, p.Corpo), ConfiguracoesJson); });

    rotas.Delete(Api + "/configuracoes/logo", TAcesso::Admin,
        [&a](TPedido& p) { return Responder(RemoverLogo(a, p.Sessao->EmpresaId), ConfiguracoesJson); });

    rotas.Post(Api + "/configuracoes/email-teste", TAcesso::Admin,
        [&a](TPedido& p) { return RespostaEmailTeste(EnviarEmailTeste(a, p.Sessao->EmpresaId, p.Corpo)); });
}
