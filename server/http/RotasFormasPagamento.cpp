#include "Campos.h"
#include "FormasPagamento.h"
#include "Rotas.h"

namespace {
nlohmann::json FormaJson(const TFormaPagamento& F)
{
    return {{"id", F.Id}, {"nome", F.Nome}, {"tipo", F.Tipo}, {"agrupa", F.Agrupa}, {"permite_troco", F.PermiteTroco},
        {"ordem", F.Ordem}, {"ativo", F.Ativo}};
}

nlohmann::json FormasJson(const std::vector<TFormaPagamento>& Formas)
{
    nlohmann::json Lista = nlohmann::json::array();
    for (const auto& F : Formas)
        Lista.push_back(FormaJson(F));
    return Lista;
}

// A new method must bring its name and kind; a change brings what changes.
TResultado<TAlteracaoForma> LerForma(const nlohmann::json& Corpo, bool Nova)
{
    TCampos C(Corpo);
    TAlteracaoForma D{C.Texto("nome", Nova), C.Texto("tipo", Nova), C.Booleano("agrupa", false),
        C.Booleano("permite_troco", false), C.Inteiro("ordem", false), C.Booleano("ativo", false)};
    if (!C.Ok())
        return C.Recusa();
    return D;
}
} // namespace

void RegistrarRotasFormasPagamento(TRoteador& Rotas)
{
    TAmbiente& A = Rotas.Ambiente();

    Rotas.Get(Api + "/formas-pagamento", TAcesso::Sessao, [&A](TPedido& P) {
        const bool Todas = P.Req.get_param_value("todas") == "1";
        return Responder(ListarFormas(A, P.Sessao->EmpresaId, Todas, *P.Usuario), FormasJson);
    });

    Rotas.Get(Api + "/formas-pagamento/tipos", TAcesso::Admin, [](TPedido&) {
        nlohmann::json Lista = nlohmann::json::array();
        for (const auto& T : TiposDeForma())
            Lista.push_back({{"tipo", T.Tipo}, {"nome", T.Nome}});
        return Ok(Lista);
    });

    Rotas.Post(Api + "/formas-pagamento", TAcesso::Admin, [&A](TPedido& P) {
        return Responder(CriarForma(A, P.Sessao->EmpresaId, LerForma(P.Corpo, true)), FormaJson, 201);
    });

    Rotas.Put(Api + R"(/formas-pagamento/(\d{1,18}))", TAcesso::Admin, [&A](TPedido& P) {
        return Responder(
            AlterarForma(A, P.Sessao->EmpresaId, std::stoll(P.Parametro(1)), LerForma(P.Corpo, false)), FormaJson);
    });
}
