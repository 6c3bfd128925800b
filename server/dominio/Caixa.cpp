/*
 * Reports on cash drawers and changes them. Situacao pairs a drawer with Resumir's totals and with
 * MovimentosDoCaixa's timeline, and the look-ups and writes here answer with it. Both draw on the
 * drawer's ticket payments, the monthly fees booked into it, its own movements and its tickets.
 * AbrirCaixa, Movimentar and FecharCaixa check their input first, then rely on the storage to
 * report an already open or already closed drawer.
 */
#include "Caixa.h"

#include <algorithm>

#include "Mensalistas.h"
#include "Operador.h"
#include "Relatorios.h"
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
    // Each fee becomes a payment record built from its id, method, kind and value, this drawer and
    // the time it was received, so Resumir totals fees together with ticket payments.
    std::vector<TPagamento> lista = a.Banco.Caixas().Pagamentos(caixa.Id);
    for (const auto& d : a.Banco.Mensalistas().DoCaixa(caixa.Id))
        lista.push_back(
            {d.Id, 0, d.FormaId, d.Forma, d.Tipo, d.Valor, d.Valor, false, caixa.Id, false, false, d.RecebidoEm});
    return lista;
}
} // namespace

// Every amount received goes into Entradas and into a per-method total keyed by method name, kept
// in the order first seen. Movements are then split by type: suprimento, sangria, and anything
// else as Saidas.
TResumoCaixa Resumir(TAmbiente& a, const TCaixa& x)
{
    TResumoCaixa r;
    int64_t dinheiro = 0;
    for (const auto& p : Recebido(a, x)) {
        r.Entradas += p.Valor;
        if (p.Tipo == "dinheiro")
            dinheiro += p.Valor;
        auto it = std::find_if(r.PorForma.begin(), r.PorForma.end(), [&](const auto& f) { return f.first == p.Forma; });
        if (it == r.PorForma.end())
            r.PorForma.push_back({p.Forma, p.Valor});
        else
            it->second += p.Valor;
    }
    for (const auto& m : a.Banco.Caixas().Movimentos(x.Id)) {
        if (m.Tipo == "suprimento")
            r.Suprimentos += m.Valor;
        else if (m.Tipo == "sangria")
            r.Sangrias += m.Valor;
        else
            r.Saidas += m.Valor;
    }
    // Only cash changes the expected count. For example, opening 10000, cash 5000, suprimento
    // 2000, sangria 3000 and another outflow of 500 give 13500, whatever card payments came in.
    r.EsperadoDinheiro = x.Abertura + dinheiro + r.Suprimentos - r.Sangrias - r.Saidas;
    // Product and service totals come from the drawer's tickets, not from its payments.
    for (const auto& t : a.Banco.Caixas().Tickets(x.Id)) {
        r.Produtos += t.ValorProdutos;
        r.Servicos += t.ValorServicos;
    }
    return r;
}

std::vector<TMovimento> MovimentosDoCaixa(TAmbiente& a, const TCaixa& x)
{
    std::vector<TMovimento> lista = a.Banco.Caixas().Movimentos(x.Id);
    const std::vector<TTicket> tickets = a.Banco.Caixas().Tickets(x.Id);
    // Each ticket payment becomes an "entrada" labelled with its ticket and method, added to the
    // drawer's own movements, followed by each monthly fee.
    for (const auto& p : a.Banco.Caixas().Pagamentos(x.Id)) {
        const auto t
            = std::find_if(tickets.begin(), tickets.end(), [&](const TTicket& t) { return t.Id == p.TicketId; });
        const std::string ticket
            = t == tickets.end() ? "" : "Ticket " + std::to_string(t->Numero) + " " + t->Placa + " - ";
        // The time falls back from the payment's own time to the ticket's exit, then to the
        // drawer's opening. A payment whose ticket is not found gets no ticket label.
        const int64_t saida = t == tickets.end() ? x.AbertoEm : t->Saida.value_or(x.AbertoEm);
        // A value correction's difference is listed when it was booked, under its own name.
        lista.push_back(
            {p.Id, x.Id, "entrada", ticket + (p.Ajuste ? "Ajuste " : "") + p.Forma, p.Valor, p.Quando.value_or(saida)});
    }
    for (const auto& mensalidade : a.Banco.Mensalistas().DoCaixa(x.Id))
        lista.push_back({mensalidade.Id, x.Id, "entrada", DescricaoNoCaixa(mensalidade), mensalidade.Valor,
            mensalidade.RecebidoEm});
    // Entries with equal times keep their insertion order: movements first, then ticket payments,
    // then fees.
    std::stable_sort(
        lista.begin(), lista.end(), [](const TMovimento& l, const TMovimento& r) { return l.Quando < r.Quando; });
    return lista;
}

TSituacaoCaixa Situacao(TAmbiente& a, const TCaixa& x)
{
    return {x, Resumir(a, x), MovimentosDoCaixa(a, x)};
}

std::optional<TSituacaoCaixa> CaixaAtual(TAmbiente& a, int64_t empresaId, const std::string& estacao)
{
    const auto x = a.Banco.Caixas().Aberto(empresaId, estacao);
    if (!x)
        return std::nullopt;
    return Situacao(a, *x);
}

TResultado<TSituacaoCaixa> CaixaPorId(TAmbiente& a, int64_t empresaId, int64_t caixaId)
{
    const auto x = a.Banco.Caixas().PorId(empresaId, caixaId);
    if (!x)
        return NaoEncontrado();
    return Situacao(a, *x);
}

TResultado<std::vector<TSituacaoCaixa>> CaixasNoPeriodo(
    TAmbiente& a, int64_t empresaId, const std::string& de, const std::string& ate)
{
    // Dates that don't parse fall back to 30 days before now and to now plus one second. A given
    // end day is included whole by adding 86400.
    const auto dia = InicioDoDia(de);
    const auto ultimoDia = InicioDoDia(ate);
    const int64_t agora = a.Relogio.Agora();
    const int64_t inicio = dia ? *dia : agora - 30 * 86400;
    const int64_t fim = ultimoDia ? *ultimoDia + 86400 : agora + 1;
    // The span is checked before any drawer is read.
    if (auto recusa = PeriodoLongoDemais(inicio, fim))
        return *recusa;
    std::vector<TSituacaoCaixa> lista;
    for (const auto& x : a.Banco.Caixas().Listar(empresaId, inicio, fim))
        lista.push_back(Situacao(a, x));
    return lista;
}

TResultado<TSituacaoCaixa> AbrirCaixa(TAmbiente& a, int64_t empresaId, const std::string& estacao,
    const TUsuario& operador, std::optional<int64_t> abertura)
{
    // Zero is accepted as an opening amount; only a missing or negative one is refused.
    if (!abertura || *abertura < 0)
        return Invalido("Informe o valor de abertura.");
    if (estacao.empty())
        return Invalido("Esta estação não se identificou.", "sem_estacao");
    TCaixa x;
    x.EmpresaId = empresaId;
    x.Estacao = estacao;
    x.AbertoPor = NomeDoOperador(operador);
    x.AbertoEm = a.Relogio.Agora();
    x.Abertura = *abertura;
    // The storage refuses a second open drawer at the same workstation.
    if (a.Banco.Caixas().Abrir(x) == TDesfecho::Conflito)
        return Conflito("caixa_aberto", "Já existe um caixa aberto nesta estação.");
    return Situacao(a, x);
}

TResultado<TSituacaoCaixa> Movimentar(TAmbiente& a, int64_t empresaId, int64_t caixaId, const std::string& tipo,
    std::optional<int64_t> valor, const std::string& descricao)
{
    if (!valor || *valor <= 0)
        return Invalido("Informe um valor maior que zero.");
    // The description is cut to 200 characters and stamped with the current time. Resumir counts
    // any type other than suprimento or sangria as an outflow.
    const TMovimento m{0, caixaId, tipo, descricao.substr(0, 200), *valor, a.Relogio.Agora()};
    switch (a.Banco.Caixas().Movimentar(empresaId, m)) {
    case TDesfecho::NaoEncontrado:
        return NaoEncontrado();
    case TDesfecho::Conflito:
        return JaFechado();
    default:
        break;
    }
    // The drawer is read again so the answer shows its totals including this movement.
    return Situacao(a, *a.Banco.Caixas().PorId(empresaId, caixaId));
}

bool PodeImprimirCaixa(const TCaixa& x, const TUsuario& quem)
{
    // An admin may print any drawer; anyone else may print only a drawer they closed themselves.
    return quem.Perfil == "admin" || (x.FechadoPorId && *x.FechadoPorId == quem.Id);
}

TResultado<TCaixaFechado> FecharCaixa(
    TAmbiente& a, int64_t empresaId, int64_t caixaId, const TUsuario& operador, const TResultado<TContagem>& contagem)
{
    auto x = a.Banco.Caixas().PorId(empresaId, caixaId);
    if (!x)
        return NaoEncontrado();
    // Existence and status are checked before the count, so a missing or closed drawer is reported
    // even when the count was refused.
    if (x->Status != "aberto")
        return JaFechado();
    if (!contagem.Ok())
        return contagem.Recusa();
    x->Observacao = contagem->Observacao.substr(0, 500);
    x->Informado = contagem->Informado;
    // The expected cash is recomputed at closing. For example, expected 13500 and counted 13000
    // give a Diferenca of -500.
    x->Calculado = Resumir(a, *x).EsperadoDinheiro;
    x->Diferenca = *x->Informado - *x->Calculado;
    x->FechadoPor = NomeDoOperador(operador);
    x->FechadoPorId = operador.Id;
    x->FechadoEm = a.Relogio.Agora();
    // Conflito here means another close won in the meantime. On success the status is set locally
    // so the answer shows the drawer closed, along with the company's setting for printing
    // closings.
    if (a.Banco.Caixas().Fechar(*x) == TDesfecho::Conflito)
        return JaFechado();
    x->Status = "fechado";
    return TCaixaFechado{Situacao(a, *x), a.Banco.Empresas().PorId(x->EmpresaId)->Cfg.ImpFechamentoCaixa};
}
