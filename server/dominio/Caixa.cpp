#include "Caixa.h"

#include <algorithm>

#include "Mensalistas.h"
#include "Operador.h"
#include "Tempo.h"

namespace {
TRecusa NaoEncontrado()
{
    return ::NaoEncontrado("Caixa não encontrado.");
}
TRecusa JaFechado()
{
    return Conflito("caixa_fechado", "Este caixa já está fechado.");
}

// What the drawer received: the tickets' payments, then the monthly fees booked into it.
std::vector<TPagamento> Recebido(TAmbiente& a, const TCaixa& caixa)
{
    std::vector<TPagamento> lista = a.Banco.Caixas().Pagamentos(caixa.Id);
    for (const auto& d : a.Banco.Mensalistas().DoCaixa(caixa.Id))
        lista.push_back({d.Id, 0, d.FormaId, d.Forma, d.Tipo, d.Valor, d.Valor, false, caixa.Id, false, false, d.RecebidoEm});
    return lista;
}
} // namespace

TResumoCaixa Resumir(TAmbiente& A, const TCaixa& X)
{
    TResumoCaixa R;
    int64_t Dinheiro = 0;
    for (const auto& P : Recebido(A, X)) {
        R.Entradas += P.Valor;
        if (P.Tipo == "dinheiro")
            Dinheiro += P.Valor;
        auto It = std::find_if(R.PorForma.begin(), R.PorForma.end(), [&](const auto& F) { return F.first == P.Forma; });
        if (It == R.PorForma.end())
            R.PorForma.push_back({P.Forma, P.Valor});
        else
            It->second += P.Valor;
    }
    for (const auto& M : A.Banco.Caixas().Movimentos(X.Id)) {
        if (M.Tipo == "suprimento")
            R.Suprimentos += M.Valor;
        else if (M.Tipo == "sangria")
            R.Sangrias += M.Valor;
        else
            R.Saidas += M.Valor;
    }
    R.EsperadoDinheiro = X.Abertura + Dinheiro + R.Suprimentos - R.Sangrias - R.Saidas;
    for (const auto& T : A.Banco.Caixas().Tickets(X.Id)) {
        R.Produtos += T.ValorProdutos;
        R.Servicos += T.ValorServicos;
    }
    return R;
}

std::vector<TMovimento> MovimentosDoCaixa(TAmbiente& A, const TCaixa& X)
{
    std::vector<TMovimento> Lista = A.Banco.Caixas().Movimentos(X.Id);
    const std::vector<TTicket> Tickets = A.Banco.Caixas().Tickets(X.Id);
    for (const auto& P : A.Banco.Caixas().Pagamentos(X.Id)) {
        const auto T
            = std::find_if(Tickets.begin(), Tickets.end(), [&](const TTicket& T) { return T.Id == P.TicketId; });
        const std::string Ticket
            = T == Tickets.end() ? "" : "Ticket " + std::to_string(T->Numero) + " " + T->Placa + " - ";
        const int64_t Saida = T == Tickets.end() ? X.AbertoEm : T->Saida.value_or(X.AbertoEm);
        // A value correction's difference is listed when it was booked, under its own name.
        Lista.push_back(
            {P.Id, X.Id, "entrada", Ticket + (P.Ajuste ? "Ajuste " : "") + P.Forma, P.Valor, P.Quando.value_or(Saida)});
    }
    for (const auto& mensalidade : A.Banco.Mensalistas().DoCaixa(X.Id))
        Lista.push_back({mensalidade.Id, X.Id, "entrada", DescricaoNoCaixa(mensalidade), mensalidade.Valor,
            mensalidade.RecebidoEm});
    std::stable_sort(
        Lista.begin(), Lista.end(), [](const TMovimento& L, const TMovimento& R) { return L.Quando < R.Quando; });
    return Lista;
}

TSituacaoCaixa Situacao(TAmbiente& A, const TCaixa& X)
{
    return {X, Resumir(A, X), MovimentosDoCaixa(A, X)};
}

std::optional<TSituacaoCaixa> CaixaAtual(TAmbiente& A, int64_t EmpresaId, const std::string& Estacao)
{
    const auto X = A.Banco.Caixas().Aberto(EmpresaId, Estacao);
    if (!X)
        return std::nullopt;
    return Situacao(A, *X);
}

TResultado<TSituacaoCaixa> CaixaPorId(TAmbiente& A, int64_t EmpresaId, int64_t CaixaId)
{
    const auto X = A.Banco.Caixas().PorId(EmpresaId, CaixaId);
    if (!X)
        return NaoEncontrado();
    return Situacao(A, *X);
}

std::vector<TSituacaoCaixa> CaixasNoPeriodo(
    TAmbiente& A, int64_t EmpresaId, const std::string& De, const std::string& Ate)
{
    const auto Inicio = InicioDoDia(De);
    const auto Fim = InicioDoDia(Ate);
    const int64_t Agora = A.Relogio.Agora();
    std::vector<TSituacaoCaixa> Lista;
    for (const auto& X :
        A.Banco.Caixas().Listar(EmpresaId, Inicio ? *Inicio : Agora - 30 * 86400, Fim ? *Fim + 86400 : Agora + 1))
        Lista.push_back(Situacao(A, X));
    return Lista;
}

TResultado<TSituacaoCaixa> AbrirCaixa(TAmbiente& A, int64_t EmpresaId, const std::string& Estacao,
    const TUsuario& Operador, std::optional<int64_t> Abertura)
{
    if (!Abertura || *Abertura < 0)
        return Invalido("Informe o valor de abertura.");
    if (Estacao.empty())
        return Invalido("Esta estação não se identificou.", "sem_estacao");
    TCaixa X;
    X.EmpresaId = EmpresaId;
    X.Estacao = Estacao;
    X.AbertoPor = NomeDoOperador(Operador);
    X.AbertoEm = A.Relogio.Agora();
    X.Abertura = *Abertura;
    if (A.Banco.Caixas().Abrir(X) == TDesfecho::Conflito)
        return Conflito("caixa_aberto", "Já existe um caixa aberto nesta estação.");
    return Situacao(A, X);
}

TResultado<TSituacaoCaixa> Movimentar(TAmbiente& A, int64_t EmpresaId, int64_t CaixaId, const std::string& Tipo,
    std::optional<int64_t> valor, const std::string& Descricao)
{
    if (!valor || *valor <= 0)
        return Invalido("Informe um valor maior que zero.");
    const TMovimento M{0, CaixaId, Tipo, Descricao.substr(0, 200), *valor, A.Relogio.Agora()};
    switch (A.Banco.Caixas().Movimentar(EmpresaId, M)) {
    case TDesfecho::NaoEncontrado:
        return NaoEncontrado();
    case TDesfecho::Conflito:
        return JaFechado();
    default:
        break;
    }
    return Situacao(A, *A.Banco.Caixas().PorId(EmpresaId, CaixaId));
}

TResultado<TCaixaFechado> FecharCaixa(
    TAmbiente& A, int64_t EmpresaId, int64_t CaixaId, const TUsuario& Operador, const TResultado<TContagem>& Contagem)
{
    auto X = A.Banco.Caixas().PorId(EmpresaId, CaixaId);
    if (!X)
        return NaoEncontrado();
    if (X->Status != "aberto")
        return JaFechado();
    if (!Contagem.Ok())
        return Contagem.Recusa();
    X->Observacao = Contagem->Observacao.substr(0, 500);
    X->Informado = Contagem->Informado;
    X->Calculado = Resumir(A, *X).EsperadoDinheiro;
    X->Diferenca = *X->Informado - *X->Calculado;
    X->FechadoPor = NomeDoOperador(Operador);
    X->FechadoEm = A.Relogio.Agora();
    if (A.Banco.Caixas().Fechar(*X) == TDesfecho::Conflito)
        return JaFechado();
    X->Status = "fechado";
    return TCaixaFechado{Situacao(A, *X), A.Banco.Empresas().PorId(X->EmpresaId)->Cfg.ImpFechamentoCaixa};
}
