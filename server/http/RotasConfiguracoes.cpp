#include "Configuracoes.h"
#include "EmailTeste.h"
#include "Logo.h"
#include "Rotas.h"

namespace {
nlohmann::json ConfiguracoesJson(const TEmpresa& E)
{
    nlohmann::json J{{"id", E.Id}};
    for (const auto& C : CamposTexto())
        J[C.Nome] = E.Cfg.*C.Membro;
    for (const auto& C : CamposInteiros())
        J[C.Nome] = E.Cfg.*C.Membro;
    for (const auto& C : CamposBooleanos())
        J[C.Nome] = E.Cfg.*C.Membro;
    J["tem_smtp_senha"] = !E.Cfg.SmtpSenhaCifrada.empty();
    J["tem_logo"] = E.Cfg.LogoBytes > 0;
    return J;
}

// A relay that refused or could not be reached is a bad gateway, not a bad request.
TResposta RespostaEmailTeste(const TResultado<TEmailTesteEnviado>& resultado)
{
    if (!resultado.Ok() && resultado.Recusa().Codigo == CodigoRelayFalhou)
        return Falha(502, resultado.Recusa().Codigo, resultado.Recusa().Mensagem);
    return Responder(resultado, [](const TEmailTesteEnviado& e) { return nlohmann::json{{"destino", e.Destino}}; });
}
} // namespace

void RegistrarRotasConfiguracoes(TRoteador& Rotas)
{
    TAmbiente& A = Rotas.Ambiente();

    Rotas.Get(Api + "/configuracoes", TAcesso::Sessao,
        [&A](TPedido& P) { return Responder(Configuracoes(A, P.Sessao->EmpresaId), ConfiguracoesJson); });

    Rotas.Put(Api + "/configuracoes", TAcesso::Admin, [&A](TPedido& P) {
        return Responder(AlterarConfiguracoes(A, P.Sessao->EmpresaId, P.Corpo), ConfiguracoesJson);
    });

    Rotas.Get(Api + "/configuracoes/logo", TAcesso::Sessao, [&A](TPedido& P) {
        const auto logo = LogoDaEmpresa(A, P.Sessao->EmpresaId);
        if (!logo.Ok())
            return Falha(logo.Recusa());
        return Conteudo(DecodificarBase64(logo->Base64).value_or(""), logo->Mime);
    });

    Rotas.Post(Api + "/configuracoes/logo", TAcesso::Admin,
        [&A](TPedido& P) { return Responder(EnviarLogo(A, P.Sessao->EmpresaId, P.Corpo), ConfiguracoesJson); });

    Rotas.Delete(Api + "/configuracoes/logo", TAcesso::Admin,
        [&A](TPedido& P) { return Responder(RemoverLogo(A, P.Sessao->EmpresaId), ConfiguracoesJson); });

    Rotas.Post(Api + "/configuracoes/email-teste", TAcesso::Admin,
        [&A](TPedido& P) { return RespostaEmailTeste(EnviarEmailTeste(A, P.Sessao->EmpresaId, P.Corpo)); });
}
