#include "Campos.h"
#include "Patio.h"
#include "Rotas.h"
#include "Tempo.h"

namespace {
std::string Nome(const TPedido& P)
{
    return P.Usuario->Nome.empty() ? P.Usuario->Login : P.Usuario->Nome;
}

std::optional<int64_t> Dinheiro(const TPedido& P, const char* Chave)
{
    return P.Corpo.contains(Chave) ? LerCentavos(P.Corpo[Chave]) : std::nullopt;
}

TResposta NaoEncontrado()
{
    return Falha(404, "nao_encontrado", "Caixa não encontrado.");
}
TResposta JaFechado()
{
    return Falha(409, "caixa_fechado", "Este caixa já está fechado.");
}

TResposta Movimentar(TAmbiente& A, TPedido& P, const char* Tipo)
{
    const auto Valor = Dinheiro(P, "valor");
    if (!Valor || *Valor <= 0)
        return Falha(422, "dados_invalidos", "Informe um valor maior que zero.");
    TCampos C(P.Corpo);
    std::string Descricao = C.Texto("descricao", false).value_or("");
    if (!C.Ok())
        return C.Falha();
    TMovimento M{0, std::stoll(P.Parametro(1)), Tipo, Descricao.substr(0, 200), *Valor, A.Relogio.Agora()};
    switch (A.Banco.Caixas().Movimentar(P.Sessao->EmpresaId, M)) {
    case TDesfecho::NaoEncontrado:
        return NaoEncontrado();
    case TDesfecho::Conflito:
        return JaFechado();
    default:
        break;
    }
    return Ok(CaixaJson(A, *A.Banco.Caixas().PorId(P.Sessao->EmpresaId, M.CaixaId)));
}
} // namespace

void RegistrarRotasCaixa(TRoteador& Rotas)
{
    TAmbiente& A = Rotas.Ambiente();
    const std::string Id = R"((\d{1,18}))";

    Rotas.Get(Api + "/caixa/atual", TAcesso::Sessao, [&A](TPedido& P) {
        const auto X = A.Banco.Caixas().Aberto(P.Sessao->EmpresaId, P.Estacao);
        return Ok(X ? CaixaJson(A, *X) : nlohmann::json());
    });

    Rotas.Post(Api + "/caixa/abrir", TAcesso::Sessao, [&A](TPedido& P) {
        const auto Valor = Dinheiro(P, "valor_abertura");
        if (!Valor || *Valor < 0)
            return Falha(422, "dados_invalidos", "Informe o valor de abertura.");
        if (P.Estacao.empty())
            return Falha(422, "sem_estacao", "Esta estação não se identificou.");
        TCaixa X;
        X.EmpresaId = P.Sessao->EmpresaId;
        X.Estacao = P.Estacao;
        X.AbertoPor = Nome(P);
        X.AbertoEm = A.Relogio.Agora();
        X.Abertura = *Valor;
        if (A.Banco.Caixas().Abrir(X) == TDesfecho::Conflito)
            return Falha(409, "caixa_aberto", "Já existe um caixa aberto nesta estação.");
        return Ok(CaixaJson(A, X), 201);
    });

    Rotas.Post(
        Api + "/caixa/" + Id + "/sangria", TAcesso::Sessao, [&A](TPedido& P) { return Movimentar(A, P, "sangria"); });
    Rotas.Post(Api + "/caixa/" + Id + "/suprimento", TAcesso::Sessao,
        [&A](TPedido& P) { return Movimentar(A, P, "suprimento"); });

    Rotas.Post(Api + "/caixa/" + Id + "/fechar", TAcesso::Sessao, [&A](TPedido& P) {
        auto X = A.Banco.Caixas().PorId(P.Sessao->EmpresaId, std::stoll(P.Parametro(1)));
        if (!X)
            return NaoEncontrado();
        if (X->Status != "aberto")
            return JaFechado();
        const auto Informado = Dinheiro(P, "valor_informado");
        if (!Informado || *Informado < 0)
            return Falha(422, "dados_invalidos", "Informe o valor contado em dinheiro.");
        TCampos C(P.Corpo);
        X->Observacao = C.Texto("observacao", false).value_or("").substr(0, 500);
        if (!C.Ok())
            return C.Falha();
        X->Informado = *Informado;
        X->Calculado = Resumir(A, *X).EsperadoDinheiro;
        X->Diferenca = *Informado - *X->Calculado;
        X->FechadoPor = Nome(P);
        X->FechadoEm = A.Relogio.Agora();
        if (A.Banco.Caixas().Fechar(*X) == TDesfecho::Conflito)
            return JaFechado();
        X->Status = "fechado";
        nlohmann::json Dados = CaixaJson(A, *X);
        Dados["imprimir"] = A.Banco.Empresas().PorId(X->EmpresaId)->Cfg.ImpFechamentoCaixa;
        return Ok(Dados);
    });

    Rotas.Get(Api + "/caixa", TAcesso::Admin, [&A](TPedido& P) {
        const auto De = InicioDoDia(P.Req.get_param_value("data_inicio"));
        const auto Ate = InicioDoDia(P.Req.get_param_value("data_fim"));
        const int64_t Agora = A.Relogio.Agora();
        // Without a period: the last 30 days.
        const int64_t Inicio = De ? *De : Agora - 30 * 86400, Fim = Ate ? *Ate + 86400 : Agora + 1;
        nlohmann::json Lista = nlohmann::json::array();
        for (const auto& X : A.Banco.Caixas().Listar(P.Sessao->EmpresaId, Inicio, Fim))
            Lista.push_back(CaixaJson(A, X));
        return Ok(Lista);
    });

    Rotas.Get(Api + "/caixa/" + Id, TAcesso::Sessao, [&A](TPedido& P) {
        const auto X = A.Banco.Caixas().PorId(P.Sessao->EmpresaId, std::stoll(P.Parametro(1)));
        return X ? Ok(CaixaJson(A, *X)) : NaoEncontrado();
    });
}
