#include "Campos.h"
#include "Estacoes.h"
#include "Rotas.h"

namespace {
nlohmann::json EstacaoJson(const TEstacao& E)
{
    return {{"codigo", E.Codigo}, {"apelido", E.Apelido}, {"impressora_ticket", E.Impressora}, {"papel", E.Papel}};
}

TResultado<TAlteracaoEstacao> LerAlteracao(const nlohmann::json& Corpo)
{
    TCampos C(Corpo);
    TAlteracaoEstacao D{C.Texto("apelido", false), C.Texto("impressora_ticket", false), C.Texto("papel", false)};
    if (!C.Ok())
        return C.Recusa();
    return D;
}
} // namespace

void RegistrarRotasEstacao(TRoteador& Rotas)
{
    TAmbiente& A = Rotas.Ambiente();

    Rotas.Get(Api + "/estacao", TAcesso::Sessao,
        [](TPedido& P) { return Responder(EstacaoIdentificada(P.EstacaoAtual), EstacaoJson); });

    Rotas.Put(Api + "/estacao", TAcesso::Sessao,
        [&A](TPedido& P) { return Responder(AlterarEstacao(A, P.EstacaoAtual, LerAlteracao(P.Corpo)), EstacaoJson); });
}
