#include "Campos.h"
#include "PatioJson.h"
#include "Rotas.h"

namespace {
std::optional<int64_t> Dinheiro(const TPedido& P, const char* Chave)
{
    return P.Corpo.contains(Chave) ? LerCentavos(P.Corpo[Chave]) : std::nullopt;
}

TResposta ComCaixa(const TResultado<TSituacaoCaixa>& Resultado, int Status = 200)
{
    return Responder(Resultado, CaixaJson, Status);
}

TResposta Movimentar(TAmbiente& A, TPedido& P, const char* Tipo)
{
    TCampos C(P.Corpo);
    const std::string Descricao = C.Texto("descricao", false).value_or("");
    if (!C.Ok())
        return C.Falha();
    return ComCaixa(
        ::Movimentar(A, P.Sessao->EmpresaId, std::stoll(P.Parametro(1)), Tipo, Dinheiro(P, "valor"), Descricao));
}

// The closing's body: the cash counted and a note.
TResultado<TContagem> LerContagem(const TPedido& P)
{
    const auto Informado = Dinheiro(P, "valor_informado");
    if (!Informado || *Informado < 0)
        return Invalido("Informe o valor contado em dinheiro.");
    TCampos C(P.Corpo);
    const std::string Observacao = C.Texto("observacao", false).value_or("");
    if (!C.Ok())
        return C.Recusa();
    return TContagem{*Informado, Observacao};
}
} // namespace

void RegistrarRotasCaixa(TRoteador& Rotas)
{
    TAmbiente& A = Rotas.Ambiente();
    const std::string Id = R"((\d{1,18}))";

    Rotas.Get(Api + "/caixa/atual", TAcesso::Sessao, [&A](TPedido& P) {
        const auto S = CaixaAtual(A, P.Sessao->EmpresaId, P.Estacao);
        return Ok(S ? CaixaJson(*S) : nlohmann::json());
    });

    Rotas.Post(Api + "/caixa/abrir", TAcesso::Sessao, [&A](TPedido& P) {
        return ComCaixa(AbrirCaixa(A, P.Sessao->EmpresaId, P.Estacao, *P.Usuario, Dinheiro(P, "valor_abertura")), 201);
    });

    Rotas.Post(
        Api + "/caixa/" + Id + "/sangria", TAcesso::Sessao, [&A](TPedido& P) { return Movimentar(A, P, "sangria"); });
    Rotas.Post(Api + "/caixa/" + Id + "/suprimento", TAcesso::Sessao,
        [&A](TPedido& P) { return Movimentar(A, P, "suprimento"); });

    Rotas.Post(Api + "/caixa/" + Id + "/fechar", TAcesso::Sessao, [&A](TPedido& P) {
        const auto Fechado
            = FecharCaixa(A, P.Sessao->EmpresaId, std::stoll(P.Parametro(1)), *P.Usuario, LerContagem(P));
        return Responder(Fechado, [](const TCaixaFechado& F) {
            nlohmann::json Dados = CaixaJson(F.Situacao);
            Dados["imprimir"] = F.Imprimir;
            return Dados;
        });
    });

    Rotas.Get(Api + "/caixa", TAcesso::Admin, [&A](TPedido& P) {
        nlohmann::json Lista = nlohmann::json::array();
        for (const auto& S : CaixasNoPeriodo(
                 A, P.Sessao->EmpresaId, P.Req.get_param_value("data_inicio"), P.Req.get_param_value("data_fim")))
            Lista.push_back(CaixaJson(S));
        return Ok(Lista);
    });

    Rotas.Get(Api + "/caixa/" + Id, TAcesso::Sessao,
        [&A](TPedido& P) { return ComCaixa(CaixaPorId(A, P.Sessao->EmpresaId, std::stoll(P.Parametro(1)))); });
}
