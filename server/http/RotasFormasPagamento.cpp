/*
 * Manages the company's payment methods. Sessions can list them; admins can see the available
 * kinds, create a method and change one. Create and change share LerForma, which only differs in
 * which fields are required.
 */
#include "Campos.h"
#include "FormasPagamento.h"
#include "Rotas.h"

namespace {
// Serializes one method; FormasJson maps it over a list.
nlohmann::json FormaJson(const TFormaPagamento& f)
{
    return {{"id", f.Id}, {"nome", f.Nome}, {"tipo", f.Tipo}, {"agrupa", f.Agrupa}, {"permite_troco", f.PermiteTroco},
        {"ordem", f.Ordem}, {"ativo", f.Ativo}};
}

nlohmann::json FormasJson(const std::vector<TFormaPagamento>& formas)
{
    nlohmann::json lista = nlohmann::json::array();
    for (const auto& f : formas)
        lista.push_back(FormaJson(f));
    return lista;
}

// A new method must bring its name and kind; a change brings what changes.
TResultado<TAlteracaoForma> LerForma(const nlohmann::json& corpo, bool nova)
{
    TCampos c(corpo);
    // With nova true, nome and tipo are required; the flags and ordem are always optional.
    TAlteracaoForma d{c.Texto("nome", nova), c.Texto("tipo", nova), c.Booleano("agrupa", false),
        c.Booleano("permite_troco", false), c.Inteiro("ordem", false), c.Booleano("ativo", false)};
    if (!c.Ok())
        return c.Recusa();
    return d;
}
} // namespace

void RegistrarRotasFormasPagamento(TRoteador& rotas)
{
    TAmbiente& a = rotas.Ambiente();

    rotas.Get(Api + "/formas-pagamento", TAcesso::Sessao, [&a](TPedido& p) {
        // todas=1 asks for the full list, and the user goes to ListarFormas as well.
        const bool todas = p.Req.get_param_value("todas") == "1";
        return Responder(ListarFormas(a, p.Sessao->EmpresaId, todas, *p.Usuario), FormasJson);
    });

    // The kinds come from TiposDeForma alone, with no company or session data.
    rotas.Get(Api + "/formas-pagamento/tipos", TAcesso::Admin, [](TPedido&) {
        nlohmann::json lista = nlohmann::json::array();
        for (const auto& t : TiposDeForma())
            lista.push_back({{"tipo", t.Tipo}, {"nome", t.Nome}});
        return Ok(lista);
    });

    rotas.Post(Api + "/formas-pagamento", TAcesso::Admin, [&a](TPedido& p) {
        return Responder(CriarForma(a, p.Sessao->EmpresaId, LerForma(p.Corpo, true)), FormaJson, 201);
    });

    rotas.Put(Api + R"(/formas-pagamento/(\d{1,18}))", TAcesso::Admin, [&a](TPedido& p) {
        // A change needs only the keys it alters.
        return Responder(
            AlterarForma(a, p.Sessao->EmpresaId, std::stoll(p.Parametro(1)), LerForma(p.Corpo, false)), FormaJson);
    });
}
