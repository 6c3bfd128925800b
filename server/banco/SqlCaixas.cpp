/*
 * Stores cash drawers, their movements, and the payments and tickets tied to them. Every method
 * leases the connection before it prepares anything, so nested calls such as PorId inside
 * Movimentar reuse that lease. Queries on caixas share one column list and LerCaixa. The database
 * settles races: a partial unique index for Abrir, and a status guard in Fechar's UPDATE.
 */
#include "SqlCaixas.h"

namespace {
// Ends with FROM caixas, so callers append only the filter. The column order must match the
// indexes LerCaixa reads, 0 to 13.
const char* const ColunasCaixa
    = "id, empresa_id, estacao, status, aberto_por, fechado_por, observacao, aberto_em, valor_abertura, fechado_em, "
      "valor_informado, valor_calculado, diferenca, fechado_por_id FROM caixas ";

TCaixa LerCaixa(const TComando& c)
{
    TCaixa x;
    x.Id = c.Inteiro(0);
    x.EmpresaId = c.Inteiro(1);
    x.Estacao = c.Texto(2);
    x.Status = c.Texto(3);
    x.AbertoPor = c.Texto(4);
    x.FechadoPor = c.Texto(5);
    x.Observacao = c.Texto(6);
    x.AbertoEm = c.Inteiro(7);
    x.Abertura = c.Inteiro(8);
    x.FechadoEm = c.InteiroOpcional(9);
    x.Informado = c.InteiroOpcional(10);
    x.Calculado = c.InteiroOpcional(11);
    x.Diferenca = c.InteiroOpcional(12);
    x.FechadoPorId = c.InteiroOpcional(13);
    return x;
}
} // namespace

template <typename... TValores>
std::vector<TCaixa> TSqlCaixas::Consultar(const std::string& filtro, const TValores&... valores)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar(std::string("SELECT ") + ColunasCaixa + filtro);
    cmd.Ligar(valores...);
    std::vector<TCaixa> lista;
    while (cmd.Passo())
        lista.push_back(LerCaixa(cmd));
    return lista;
}

TDesfecho TSqlCaixas::Abrir(TCaixa& x)
{
    auto trava = FDb.Travar();
    // The partial unique index decides, so two instances opening one workstation's drawer get one.
    x.Id = FDb.Preparar("INSERT INTO caixas (empresa_id, estacao, aberto_por, aberto_em, valor_abertura) "
                        "VALUES (?, ?, ?, ?, ?) ON CONFLICT (empresa_id, estacao) WHERE status = 'aberto' DO NOTHING "
                        "RETURNING id")
               .Ligar(x.EmpresaId, x.Estacao, x.AbertoPor, x.AbertoEm, x.Abertura)
               .Id();
    // When the conflict skips the insert, RETURNING yields no row, and anything but a positive id
    // is reported as Conflito.
    return x.Id > 0 ? TDesfecho::Feito : TDesfecho::Conflito;
}

std::optional<TCaixa> TSqlCaixas::Aberto(int64_t empresaId, const std::string& estacao)
{
    auto l = Consultar("WHERE empresa_id = ? AND status = 'aberto' AND estacao = ?", empresaId, estacao);
    if (l.empty())
        return std::nullopt;
    return l.front();
}

std::optional<TCaixa> TSqlCaixas::PorId(int64_t empresaId, int64_t id)
{
    auto l = Consultar("WHERE empresa_id = ? AND id = ?", empresaId, id);
    if (l.empty())
        return std::nullopt;
    return l.front();
}

// The range is half-open, newest first. For example, de = 100 and ate = 200 includes a drawer
// opened at 100 but not one opened at 200.
std::vector<TCaixa> TSqlCaixas::Listar(int64_t empresaId, int64_t de, int64_t ate)
{
    return Consultar(
        "WHERE empresa_id = ? AND aberto_em >= ? AND aberto_em < ? ORDER BY aberto_em DESC", empresaId, de, ate);
}

// The lookup is scoped by empresaId, so a drawer from another company gives NaoEncontrado, and a
// closed drawer gives Conflito before anything is inserted.
TDesfecho TSqlCaixas::Movimentar(int64_t empresaId, const TMovimento& m)
{
    auto trava = FDb.Travar();
    const auto x = PorId(empresaId, m.CaixaId);
    if (!x)
        return TDesfecho::NaoEncontrado;
    if (x->Status != "aberto")
        return TDesfecho::Conflito;
    FDb.Preparar("INSERT INTO caixa_movimentos (caixa_id, tipo, descricao, valor, criado_em) VALUES (?, ?, ?, ?, ?)")
        .Ligar(m.CaixaId, m.Tipo, m.Descricao, m.Valor, m.Quando)
        .Executar();
    return TDesfecho::Feito;
}

// The status = 'aberto' guard makes a second close, or a wrong company, change zero rows. The
// lease is still held, so Alteradas reads this UPDATE's count.
TDesfecho TSqlCaixas::Fechar(const TCaixa& x)
{
    auto trava = FDb.Travar();
    FDb.Preparar("UPDATE caixas SET status = 'fechado', fechado_por = ?, fechado_por_id = ?, fechado_em = ?, "
                 "valor_informado = ?, valor_calculado = ?, diferenca = ?, observacao = ? "
                 "WHERE id = ? AND empresa_id = ? AND status = 'aberto'")
        .Ligar(x.FechadoPor, x.FechadoPorId, x.FechadoEm, x.Informado, x.Calculado, x.Diferenca, x.Observacao, x.Id,
            x.EmpresaId)
        .Executar();
    return FDb.Alteradas() == 1 ? TDesfecho::Feito : TDesfecho::Conflito;
}

std::vector<TMovimento> TSqlCaixas::Movimentos(int64_t caixaId)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar(
        "SELECT id, caixa_id, tipo, descricao, valor, criado_em FROM caixa_movimentos WHERE caixa_id = ? ORDER BY id");
    cmd.Ligar(caixaId);
    std::vector<TMovimento> lista;
    while (cmd.Passo())
        lista.push_back(
            TMovimento{cmd.Inteiro(0), cmd.Inteiro(1), cmd.Texto(2), cmd.Texto(3), cmd.Inteiro(4), cmd.Inteiro(5)});
    return lista;
}

std::vector<TPagamento> TSqlCaixas::Pagamentos(int64_t caixaId)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar(
        "SELECT id, ticket_id, forma_pagamento_id, forma, tipo, valor, recebido, pix_integrado, ajuste, criado_em "
        "FROM pagamentos WHERE caixa_id = ? ORDER BY id");
    cmd.Ligar(caixaId);
    std::vector<TPagamento> lista;
    // Flag columns become booleans by comparing with 0, and caixaId comes from the argument, not
    // from the query.
    while (cmd.Passo())
        lista.push_back(
            TPagamento{cmd.Inteiro(0), cmd.Inteiro(1), cmd.Inteiro(2), cmd.Texto(3), cmd.Texto(4), cmd.Inteiro(5),
                cmd.Inteiro(6), cmd.Inteiro(7) != 0, caixaId, false, cmd.Inteiro(8) != 0, cmd.InteiroOpcional(9)});
    return lista;
}

// The IN subquery lists a ticket once even when several of its payments went into this drawer.
std::vector<TTicket> TSqlCaixas::Tickets(int64_t caixaId)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar("SELECT t.numero, t.placa, t.valor_total, t.saida, t.id, t.valor_produtos, "
                            "t.valor_servicos FROM tickets t WHERE t.id IN "
                            "(SELECT ticket_id FROM pagamentos WHERE caixa_id = ?) ORDER BY t.saida");
    cmd.Ligar(caixaId);
    std::vector<TTicket> lista;
    while (cmd.Passo()) {
        TTicket t;
        t.Numero = cmd.Inteiro(0);
        t.Placa = cmd.Texto(1);
        t.ValorTotal = cmd.Inteiro(2);
        t.Saida = cmd.InteiroOpcional(3);
        t.Id = cmd.Inteiro(4);
        t.ValorProdutos = cmd.Inteiro(5);
        t.ValorServicos = cmd.Inteiro(6);
        lista.push_back(t);
    }
    return lista;
}
