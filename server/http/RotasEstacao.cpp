/*
 * Lets the workstation identified on the request read and change its nickname, ticket printer and
 * paper.
 */
#include "Campos.h"
#include "Estacoes.h"
#include "Rotas.h"

namespace {
nlohmann::json EstacaoJson(const TEstacao& e)
{
    return {{"codigo", e.Codigo}, {"apelido", e.Apelido}, {"impressora_ticket", e.Impressora}, {"papel", e.Papel}};
}

TResultado<TAlteracaoEstacao> LerAlteracao(const nlohmann::json& corpo)
{
    TCampos c(corpo);
    // Every field is optional, so a PUT changes only what it carries.
    TAlteracaoEstacao d{c.Texto("apelido", false), c.Texto("impressora_ticket", false), c.Texto("papel", false)};
    if (!c.Ok())
        return c.Recusa();
    return d;
}
} // namespace

void RegistrarRotasEstacao(TRoteador& rotas)
{
    TAmbiente& a = rotas.Ambiente();

    rotas.Get(Api + "/estacao", TAcesso::Sessao,
        [](TPedido& p) { return Responder(EstacaoIdentificada(p.EstacaoAtual), EstacaoJson); });

    rotas.Put(Api + "/estacao", TAcesso::Sessao,
        [&a](TPedido& p) { return Responder(AlterarEstacao(a, p.EstacaoAtual, LerAlteracao(p.Corpo)), EstacaoJson); });
}
