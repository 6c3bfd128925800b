/*
 * Stores drawers per company and station, records cash movements into them, and reads back the
 * payments and tickets linked to a drawer. Drawer lookups share one column list and the row reader
 * LerCaixa, with Consultar appending a WHERE clause and binding its values in order. Abrir refuses
 * a second open drawer for a station, Movimentar records only into an open drawer, and Fechar
 * closes a drawer only while it is still open, so closing twice yields Conflito. Each method holds
 * FDb's guard while it runs.
 */
#include "SqliteCaixas.h"

namespace {
// Ends with "FROM caixas " and a trailing space so a filter can be appended directly; its column
// order must match the indexes read in LerCaixa.
const char* const ColunasCaixa
    = "id, empresa_id, estacao, status, aberto_por, fechado_por, observacao, aberto_em, valor_abertura, fechado_em, "
      "valor_informado, valor_calculado, diferenca FROM caixas ";

// Columns 9 to 12 are read as optional because they may be null.
TCaixa LerCaixa(const TComando& C)
{
    TCaixa X;
    X.Id = C.Inteiro(0);
    X.EmpresaId = C.Inteiro(1);
    X.Estacao = C.Texto(2);
    X.Status = C.Texto(3);
    X.AbertoPor = C.Texto(4);
    X.FechadoPor = C.Texto(5);
    X.Observacao = C.Texto(6);
    X.AbertoEm = C.Inteiro(7);
    X.Abertura = C.Inteiro(8);
    X.FechadoEm = C.InteiroOpcional(9);
    X.Informado = C.InteiroOpcional(10);
    X.Calculado = C.InteiroOpcional(11);
    X.Diferenca = C.InteiroOpcional(12);
    return X;
}
} // namespace

template <typename... TValores>
std::vector<TCaixa> TSqliteCaixas::Consultar(const std::string& Filtro, const TValores&... Valores)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar(std::string("SELECT ") + ColunasCaixa + Filtro);
    Cmd.Ligar(Valores...);
    std::vector<TCaixa> Lista;
    while (Cmd.Passo())
        Lista.push_back(LerCaixa(Cmd));
    return Lista;
}

TDesfecho TSqliteCaixas::Abrir(TCaixa& X)
{
    auto Trava = FDb.Travar();
    // The check and the INSERT run under the same guard, so another Abrir waiting on FDb's guard
    // cannot insert between them.
    if (Aberto(X.EmpresaId, X.Estacao))
        return TDesfecho::Conflito;
    FDb.Preparar(
           "INSERT INTO caixas (empresa_id, estacao, aberto_por, aberto_em, valor_abertura) VALUES (?, ?, ?, ?, ?)")
        .Ligar(X.EmpresaId, X.Estacao, X.AbertoPor, X.AbertoEm, X.Abertura)
        .Executar();
    // The new id is written into the caller's TCaixa, which is why X is taken by non-const
    // reference.
    X.Id = FDb.UltimoId();
    return TDesfecho::Feito;
}

std::optional<TCaixa> TSqliteCaixas::Aberto(int64_t EmpresaId, const std::string& Estacao)
{
    // Only rows with status aberto for this company and station match; if several match, the first
    // one returned is used.
    auto L = Consultar("WHERE empresa_id = ? AND status = 'aberto' AND estacao = ?", EmpresaId, Estacao);
    if (L.empty())
        return std::nullopt;
    return L.front();
}

std::optional<TCaixa> TSqliteCaixas::PorId(int64_t EmpresaId, int64_t Id)
{
    auto L = Consultar("WHERE empresa_id = ? AND id = ?", EmpresaId, Id);
    if (L.empty())
        return std::nullopt;
    return L.front();
}

std::vector<TCaixa> TSqliteCaixas::Listar(int64_t EmpresaId, int64_t De, int64_t Ate)
{
    // Half-open range: a drawer opened exactly at De is included and one opened exactly at Ate is
    // not; the newest come first.
    return Consultar(
        "WHERE empresa_id = ? AND aberto_em >= ? AND aberto_em < ? ORDER BY aberto_em DESC", EmpresaId, De, Ate);
}

TDesfecho TSqliteCaixas::Movimentar(int64_t EmpresaId, const TMovimento& M)
{
    auto Trava = FDb.Travar();
    const auto X = PorId(EmpresaId, M.CaixaId);
    // NaoEncontrado covers both a missing drawer and a drawer that belongs to another company.
    if (!X)
        return TDesfecho::NaoEncontrado;
    if (X->Status != "aberto")
        return TDesfecho::Conflito;
    FDb.Preparar("INSERT INTO caixa_movimentos (caixa_id, tipo, descricao, valor, criado_em) VALUES (?, ?, ?, ?, ?)")
        .Ligar(M.CaixaId, M.Tipo, M.Descricao, M.Valor, M.Quando)
        .Executar();
    return TDesfecho::Feito;
}

TDesfecho TSqliteCaixas::Fechar(const TCaixa& X)
{
    auto Trava = FDb.Travar();
    FDb.Preparar(
           "UPDATE caixas SET status = 'fechado', fechado_por = ?, fechado_em = ?, valor_informado = ?, "
           "valor_calculado = ?, diferenca = ?, observacao = ? WHERE id = ? AND empresa_id = ? AND status = 'aberto'")
        .Ligar(X.FechadoPor, X.FechadoEm, X.Informado, X.Calculado, X.Diferenca, X.Observacao, X.Id, X.EmpresaId)
        .Executar();
    // Any row count other than one (drawer missing, belonging to another company, or already
    // closed) maps to Conflito.
    return FDb.Alteradas() == 1 ? TDesfecho::Feito : TDesfecho::Conflito;
}

std::vector<TMovimento> TSqliteCaixas::Movimentos(int64_t CaixaId)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar(
        "SELECT id, caixa_id, tipo, descricao, valor, criado_em FROM caixa_movimentos WHERE caixa_id = ? ORDER BY id");
    Cmd.Ligar(CaixaId);
    std::vector<TMovimento> Lista;
    while (Cmd.Passo())
        Lista.push_back(
            TMovimento{Cmd.Inteiro(0), Cmd.Inteiro(1), Cmd.Texto(2), Cmd.Texto(3), Cmd.Inteiro(4), Cmd.Inteiro(5)});
    return Lista;
}

std::vector<TPagamento> TSqliteCaixas::Pagamentos(int64_t CaixaId)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar(
        "SELECT id, ticket_id, forma_pagamento_id, forma, tipo, valor, recebido, pix_integrado, ajuste, criado_em "
        "FROM pagamentos WHERE caixa_id = ? ORDER BY id");
    Cmd.Ligar(CaixaId);
    std::vector<TPagamento> Lista;
    while (Cmd.Passo())
        Lista.push_back(
            TPagamento{Cmd.Inteiro(0), Cmd.Inteiro(1), Cmd.Inteiro(2), Cmd.Texto(3), Cmd.Texto(4), Cmd.Inteiro(5),
                Cmd.Inteiro(6), Cmd.Inteiro(7) != 0, CaixaId, false, Cmd.Inteiro(8) != 0, Cmd.InteiroOpcional(9)});
    return Lista;
}

std::vector<TTicket> TSqliteCaixas::Tickets(int64_t CaixaId)
{
    auto Trava = FDb.Travar();
    // Through IN, a ticket with several payments in this drawer is listed only once; SQLite sorts
    // tickets with a null saida first.
    auto Cmd = FDb.Preparar("SELECT t.numero, t.placa, t.valor_total, t.saida, t.id, t.valor_produtos, "
                            "t.valor_servicos FROM tickets t WHERE t.id IN "
                            "(SELECT ticket_id FROM pagamentos WHERE caixa_id = ?) ORDER BY t.saida");
    Cmd.Ligar(CaixaId);
    std::vector<TTicket> Lista;
    while (Cmd.Passo()) {
        // Only the selected fields are set, and every other TTicket field keeps its default.
        TTicket T;
        T.Numero = Cmd.Inteiro(0);
        T.Placa = Cmd.Texto(1);
        T.ValorTotal = Cmd.Inteiro(2);
        T.Saida = Cmd.InteiroOpcional(3);
        T.Id = Cmd.Inteiro(4);
        T.ValorProdutos = Cmd.Inteiro(5);
        T.ValorServicos = Cmd.Inteiro(6);
        Lista.push_back(T);
    }
    return Lista;
}
