#include "Configuracoes.h"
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
} // namespace

void RegistrarRotasConfiguracoes(TRoteador& Rotas)
{
    TAmbiente& A = Rotas.Ambiente();

    Rotas.Get(Api + "/configuracoes", TAcesso::Sessao,
        [&A](TPedido& P) { return Responder(Configuracoes(A, P.Sessao->EmpresaId), ConfiguracoesJson); });

    Rotas.Put(Api + "/configuracoes", TAcesso::Admin, [&A](TPedido& P) {
        return Responder(AlterarConfiguracoes(A, P.Sessao->EmpresaId, P.Corpo), ConfiguracoesJson);
    });
}
