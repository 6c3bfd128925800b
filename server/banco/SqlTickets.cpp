/*
 * Keeps parking tickets, their payments and their audited corrections in SQL through the shared
 * connection. Every ticket read goes through Consultar, which pairs the column list from
 * ColunasTicket with LerTicket's fixed positions, so the two must change together. Each write
 * takes the connection lock, opens a TTransacao and guards its change with a conditional UPDATE;
 * the changed-row count picks Conflito or Feito, and a Conflito returns before Confirmar. Payments
 * go in through Inserir, tied to the station's open drawer from CaixaAberto, and each method given
 * a TCorrecao records it through Registrar inside that same transaction.
 */
#include "SqlTickets.h"

namespace {
// Index 23 is the CASE with no ELSE, so a ticket with no payment gets NULL there, which LerTicket
// turns into an empty string. The connection is passed in only for its dialect's text aggregate.
// Example: payments 5 pix, 6 dinheiro, 7 pix give primeiro 5 for pix and 6 for dinheiro, so pix is
// listed first.
std::string ColunasTicket(const TConexaoSql& db)
{
    return "t.id, t.empresa_id, t.numero, t.placa, t.marca, t.modelo, t.cor, t.tipo_ticket, t.is_mensalista, "
           "t.is_cortesia, "
           "t.status, t.entrada, t.saida, t.cpf_cliente, t.estacao, t.operador_entrada, t.operador_saida, "
           "t.valor_estacionamento, t.desconto, t.valor_produtos, t.valor_servicos, t.valor_total, t.link, "
           // In the order each method was first paid with. Tickets in the yard have no payment
           // yet: the index probe spares them the sorting, which cost more than the rest of the row.
           "CASE WHEN EXISTS (SELECT 1 FROM pagamentos WHERE ticket_id = t.id) THEN (SELECT "
        + db.JuntarTextos("forma")
        + " FROM (SELECT forma, MIN(id) AS primeiro FROM pagamentos WHERE ticket_id = t.id GROUP BY forma "
          "ORDER BY primeiro) AS formas) END, t.estadia_fixada";
}

// Reads positions 0 to 24 in ColunasTicket's order. Positions 12 and 24 use InteiroOpcional and 23
// is checked with Nulo first, because those columns can be NULL for a ticket still in the yard.
TTicket LerTicket(const TComando& c)
{
    TTicket t;
    t.Id = c.Inteiro(0);
    t.EmpresaId = c.Inteiro(1);
    t.Numero = c.Inteiro(2);
    t.Placa = c.Texto(3);
    t.Marca = c.Texto(4);
    t.Modelo = c.Texto(5);
    t.Cor = c.Texto(6);
    t.Tipo = c.Texto(7);
    // Flags are stored as integers; any nonzero value reads as true.
    t.Mensalista = c.Inteiro(8) != 0;
    t.Cortesia = c.Inteiro(9) != 0;
    t.Status = c.Texto(10);
    t.Entrada = c.Inteiro(11);
    t.Saida = c.InteiroOpcional(12);
    t.Documento = c.Texto(13);
    t.Estacao = c.Texto(14);
    t.OperadorEntrada = c.Texto(15);
    t.OperadorSaida = c.Texto(16);
    t.ValorEstacionamento = c.Inteiro(17);
    t.Desconto = c.Inteiro(18);
    t.ValorProdutos = c.Inteiro(19);
    t.ValorServicos = c.Inteiro(20);
    t.ValorTotal = c.Inteiro(21);
    t.Link = c.Texto(22);
    t.Formas = c.Nulo(23) ? "" : c.Texto(23);
    t.EstadiaFixada = c.InteiroOpcional(24);
    return t;
}

// Column 9 is derived. It is 1 when the payment's drawer is closed, and 0 when that drawer is
// open, when caixa_id is NULL, or when caixa_id names no drawer. In the last two cases the
// subquery yields no row, and COALESCE turns that into 0.
const char* const ColunasPagamento
    = "p.id, p.ticket_id, p.forma_pagamento_id, p.forma, p.tipo, p.valor, p.recebido, p.pix_integrado, p.caixa_id, "
      "COALESCE((SELECT CASE WHEN status = 'fechado' THEN 1 ELSE 0 END FROM caixas WHERE id = p.caixa_id), 0), "
      "p.ajuste, p.criado_em";

// Aggregate initialization is positional, so this brace order must follow both TPagamento's member
// order and ColunasPagamento's column order.
TPagamento LerPagamento(const TComando& c)
{
    return TPagamento{c.Inteiro(0), c.Inteiro(1), c.Inteiro(2), c.Texto(3), c.Texto(4), c.Inteiro(5), c.Inteiro(6),
        c.Inteiro(7) != 0, c.InteiroOpcional(8), c.Inteiro(9) != 0, c.Inteiro(10) != 0, c.InteiroOpcional(11)};
}
} // namespace

// Holds the lock from Travar across prepare and every step. The filter is appended after "FROM
// tickets t", so it must call the table t and carry one placeholder per value, in order.
template <typename... TValores>
std::vector<TTicket> TSqlTickets::Consultar(const std::string& filtro, const TValores&... valores)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar("SELECT " + ColunasTicket(FDb) + " FROM tickets t " + filtro);
    cmd.Ligar(valores...);
    std::vector<TTicket> lista;
    while (cmd.Passo())
        lista.push_back(LerTicket(cmd));
    return lista;
}

// On success, writes Numero and Id back into t. Conflito means the plate already has an open
// ticket in this company; it returns before Confirmar, and t is left unchanged.
TDesfecho TSqlTickets::Entrar(TTicket& t)
{
    auto trava = FDb.Travar();
    TTransacao tx(FDb);
    // Entries of one company queue on its row, so that instances sharing the database neither
    // take the same number nor let one plate in twice (SQLite's transaction already holds the file).
    FDb.Preparar("SELECT id FROM empresas WHERE id = ?" + FDb.ParaAtualizar()).Ligar(t.EmpresaId).Executar();
    {
        auto aberto = FDb.Preparar("SELECT 1 FROM tickets WHERE empresa_id = ? AND placa = ? AND status = 'aberto'");
        aberto.Ligar(t.EmpresaId, t.Placa);
        if (aberto.Passo())
            return TDesfecho::Conflito;
    }
    // One above the company's highest number: highest 41 gives 42. With no tickets, MAX yields
    // NULL, COALESCE makes it 0, and the first ticket gets 1.
    auto proximo = FDb.Preparar("SELECT COALESCE(MAX(numero), 0) + 1 FROM tickets WHERE empresa_id = ?");
    proximo.Ligar(t.EmpresaId);
    // An aggregate with no GROUP BY always yields exactly one row, so the result of Passo needs no
    // check.
    proximo.Passo();
    t.Numero = proximo.Inteiro(0);
    t.Id = FDb.Preparar(
                  "INSERT INTO tickets (empresa_id, numero, placa, marca, modelo, cor, tipo_ticket, is_mensalista, "
                  "is_cortesia, entrada, estacao, operador_entrada, link) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                  "?) RETURNING id")
               .Ligar(t.EmpresaId, t.Numero, t.Placa, t.Marca, t.Modelo, t.Cor, t.Tipo, t.Mensalista, t.Cortesia,
                   t.Entrada, t.Estacao, t.OperadorEntrada, t.Link)
               .Id();
    tx.Confirmar();
    return TDesfecho::Feito;
}

std::optional<TTicket> TSqlTickets::PorId(int64_t empresaId, int64_t id)
{
    auto l = Consultar("WHERE t.empresa_id = ? AND t.id = ?", empresaId, id);
    if (l.empty())
        return std::nullopt;
    return l.front();
}

std::optional<TTicket> TSqlTickets::PorLink(const std::string& link)
{
    auto l = Consultar("WHERE t.link = ?", link);
    if (l.empty())
        return std::nullopt;
    return l.front();
}

std::vector<TTicket> TSqlTickets::Abertos(int64_t empresaId)
{
    return Consultar("WHERE t.empresa_id = ? AND t.status = 'aberto' ORDER BY t.entrada, t.id", empresaId);
}

std::vector<TTicket> TSqlTickets::Buscar(int64_t empresaId, const std::string& termo, int limite)
{
    // LIKE's own wildcards in the term are taken literally.
    std::string padrao = "%";
    // Each wildcard or backslash is prefixed with a backslash: the term a_1 becomes %a\_1%, which
    // matches plates containing a_1 but not ab1. The number comparison uses the raw term, so
    // 000123 trims to 123 and finds ticket 123. An all-zero term trims to an empty string and
    // matches no number.
    for (char c : termo) {
        if (c == '%' || c == '_' || c == '\\')
            padrao += '\\';
        padrao += c;
    }
    padrao += "%";
    // A number typed with leading zeros (a scanned barcode) is still that ticket's number.
    return Consultar(
        "WHERE t.empresa_id = ? AND (t.placa LIKE ? ESCAPE '\\' OR CAST(t.numero AS TEXT) = ltrim(?, '0')) "
        "ORDER BY t.id DESC LIMIT "
            + std::to_string(limite),
        empresaId, padrao, termo);
}

// Returns the latest ticket by id, whatever its status, not the latest by entrada.
std::optional<TTicket> TSqlTickets::UltimoDaPlaca(int64_t empresaId, const std::string& placa)
{
    auto l = Consultar("WHERE t.empresa_id = ? AND t.placa = ? ORDER BY t.id DESC LIMIT 1", empresaId, placa);
    if (l.empty())
        return std::nullopt;
    return l.front();
}

// The range on saida is half-open. A ticket closed exactly at ate falls into the next period, so
// back-to-back ranges never count it twice.
std::vector<TTicket> TSqlTickets::Fechados(int64_t empresaId, int64_t de, int64_t ate)
{
    return Consultar("WHERE t.empresa_id = ? AND t.status = 'finalizado' AND t.saida >= ? AND t.saida < ? "
                     "ORDER BY t.saida DESC",
        empresaId, de, ate);
}

// The UPDATE matches only while the ticket is still open and its product and service totals equal
// what the caller priced. A second close, or items added since pricing, changes no row and returns
// Conflito before any payment is written.
TDesfecho TSqlTickets::Fechar(const TFechamento& f)
{
    auto trava = FDb.Travar();
    TTransacao tx(FDb);
    FDb.Preparar("UPDATE tickets SET status = 'finalizado', saida = ?, operador_saida = ?, cpf_cliente = ?, "
                 "valor_estacionamento = ?, desconto = ?, valor_total = ? "
                 "WHERE id = ? AND empresa_id = ? AND status = 'aberto' AND valor_produtos = ? AND valor_servicos = ?")
        .Ligar(f.Saida, f.Operador, f.Documento, f.ValorEstacionamento, f.Desconto, f.ValorTotal, f.TicketId,
            f.EmpresaId, f.ValorProdutos, f.ValorServicos)
        .Executar();
    if (FDb.Alteradas() != 1)
        return TDesfecho::Conflito;
    // Looked up once for all payments. If the station has no open drawer, caixa is empty and the
    // payments go to Inserir without one.
    const auto caixa = CaixaAberto(f.EmpresaId, f.Estacao);
    // p is a copy, so stamping it with the closing time f.Saida leaves f untouched.
    for (TPagamento p : f.Pagamentos) {
        p.Quando = f.Saida;
        Inserir(f.TicketId, p, caixa);
    }
    tx.Confirmar();
    return TDesfecho::Feito;
}

// Takes no lock; it runs inside the caller's locked transaction and uses the first open drawer row
// that the station returns.
std::optional<int64_t> TSqlTickets::CaixaAberto(int64_t empresaId, const std::string& estacao)
{
    auto cmd = FDb.Preparar("SELECT id FROM caixas WHERE empresa_id = ? AND estacao = ? AND status = 'aberto'");
    cmd.Ligar(empresaId, estacao);
    if (cmd.Passo())
        return cmd.Inteiro(0);
    return std::nullopt;
}

// Takes no lock or transaction of its own. Quando is written as given, so callers set it first, as
// Fechar does.
void TSqlTickets::Inserir(int64_t ticketId, const TPagamento& pagamento, std::optional<int64_t> caixaId)
{
    FDb.Preparar("INSERT INTO pagamentos (ticket_id, forma_pagamento_id, forma, tipo, valor, recebido, caixa_id, "
                 "ajuste, pix_integrado, criado_em) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .Ligar(ticketId, pagamento.FormaId, pagamento.Forma, pagamento.Tipo, pagamento.Valor, pagamento.Recebido,
            caixaId, pagamento.Ajuste, pagamento.PixIntegrado, pagamento.Quando)
        .Executar();
}

// The join on tickets limits the result to the company, so another company's ticket id yields an
// empty list. Rows come in payment id order.
std::vector<TPagamento> TSqlTickets::Pagamentos(int64_t empresaId, int64_t ticketId)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar(std::string("SELECT ") + ColunasPagamento
        + " FROM pagamentos p JOIN tickets t ON t.id = p.ticket_id "
          "WHERE t.empresa_id = ? AND p.ticket_id = ? ORDER BY p.id");
    cmd.Ligar(empresaId, ticketId);
    std::vector<TPagamento> lista;
    while (cmd.Passo())
        lista.push_back(LerPagamento(cmd));
    return lista;
}

std::vector<std::string> TSqlTickets::Sugestoes(int64_t empresaId, const std::string& coluna)
{
    // The column name comes from the routes' fixed choice, never from the request.
    const std::string nome = coluna == "cor" ? "cor" : "modelo";
    auto trava = FDb.Travar();
    // Any coluna other than "cor" reads modelo. The result holds distinct non-empty values, most
    // used first, at most 200.
    auto cmd = FDb.Preparar("SELECT " + nome + " FROM tickets WHERE empresa_id = ? AND " + nome + " <> '' GROUP BY "
        + nome + " ORDER BY COUNT(*) DESC LIMIT 200");
    cmd.Ligar(empresaId);
    std::vector<std::string> lista;
    while (cmd.Passo())
        lista.push_back(cmd.Texto(0));
    return lista;
}

// Writes one audit row without a lock or transaction of its own. Every caller runs it inside the
// transaction of the change it records, so both commit together.
void TSqlTickets::Registrar(const TCorrecao& c)
{
    FDb.Preparar("INSERT INTO correcoes (empresa_id, ticket_id, usuario_id, campo, antes, depois, motivo, observacao, "
                 "criado_em) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .Ligar(c.EmpresaId, c.TicketId, c.UsuarioId, c.Campo, c.Antes, c.Depois, c.Motivo, c.Observacao, c.Quando)
        .Executar();
}

// The ticket_id condition limits the change to payments of the ticket the correction names.
// Example: a payment of valor 30 with recebido 50 keeps recebido 50 if the new method gives
// change; otherwise it becomes 30.
void TSqlTickets::TrocarForma(int64_t pagamentoId, const TFormaPagamento& forma, const TCorrecao& c)
{
    auto trava = FDb.Travar();
    TTransacao tx(FDb);
    // A method that gives no change cannot have received more than it paid.
    FDb.Preparar("UPDATE pagamentos SET forma_pagamento_id = ?, forma = ?, tipo = ?, "
                 "recebido = CASE WHEN ? THEN recebido ELSE valor END WHERE id = ? AND ticket_id = ?")
        .Ligar(forma.Id, forma.Nome, forma.Tipo, forma.PermiteTroco, pagamentoId, c.TicketId)
        .Executar();
    Registrar(c);
    tx.Confirmar();
}

// Applies only while the stored total still equals TotalAntes; otherwise it returns Conflito. SET
// expressions see the old row, so with total 50, desconto 5 and TotalDepois 40, desconto becomes 5
// + 50 - 40 = 15 and the total becomes 40. desconto + valor_total is unchanged.
TDesfecho TSqlTickets::AjustarFechado(const TAjusteFechado& ajuste, const TCorrecao& correcao)
{
    auto trava = FDb.Travar();
    TTransacao tx(FDb);
    // The payments already made and their drawers stay as they were: the difference is one more payment.
    FDb.Preparar("UPDATE tickets SET desconto = desconto + valor_total - ?, valor_total = ? "
                 "WHERE id = ? AND empresa_id = ? AND status = 'finalizado' AND valor_total = ?")
        .Ligar(ajuste.TotalDepois, ajuste.TotalDepois, correcao.TicketId, correcao.EmpresaId, ajuste.TotalAntes)
        .Executar();
    if (FDb.Alteradas() != 1)
        return TDesfecho::Conflito;
    // The difference payment goes to the drawer open now at ajuste.Estacao, with the Quando set in
    // ajuste.Diferenca, not to the drawers of the earlier payments.
    Inserir(correcao.TicketId, ajuste.Diferenca, CaixaAberto(correcao.EmpresaId, ajuste.Estacao));
    Registrar(correcao);
    tx.Confirmar();
    return TDesfecho::Feito;
}

// Only an open ticket of the given company can be changed. A closed, cancelled, missing or foreign
// ticket changes no row and returns Conflito, with nothing recorded.
TDesfecho TSqlTickets::FixarEstadia(int64_t estadiaFixada, const TCorrecao& correcao)
{
    auto trava = FDb.Travar();
    TTransacao tx(FDb);
    FDb.Preparar("UPDATE tickets SET estadia_fixada = ? WHERE id = ? AND empresa_id = ? AND status = 'aberto'")
        .Ligar(estadiaFixada, correcao.TicketId, correcao.EmpresaId)
        .Executar();
    if (FDb.Alteradas() != 1)
        return TDesfecho::Conflito;
    Registrar(correcao);
    tx.Confirmar();
    return TDesfecho::Feito;
}

// Has no status condition, so it changes the document on open, closed and cancelled tickets alike.
void TSqlTickets::AlterarDocumento(const std::string& documento, const TCorrecao& c)
{
    auto trava = FDb.Travar();
    TTransacao tx(FDb);
    FDb.Preparar("UPDATE tickets SET cpf_cliente = ? WHERE id = ? AND empresa_id = ?")
        .Ligar(documento, c.TicketId, c.EmpresaId)
        .Executar();
    Registrar(c);
    tx.Confirmar();
}

// Only an open ticket with no payment rows can be cancelled. A paid, closed, already cancelled or
// foreign ticket changes no row and returns Conflito.
TDesfecho TSqlTickets::Cancelar(const TCorrecao& c)
{
    auto trava = FDb.Travar();
    TTransacao tx(FDb);
    FDb.Preparar("UPDATE tickets SET status = 'cancelado', cancelado_em = ? WHERE id = ? AND empresa_id = ? AND "
                 "status = 'aberto' AND NOT EXISTS (SELECT 1 FROM pagamentos WHERE ticket_id = tickets.id)")
        .Ligar(c.Quando, c.TicketId, c.EmpresaId)
        .Executar();
    if (FDb.Alteradas() != 1)
        return TDesfecho::Conflito;
    Registrar(c);
    tx.Confirmar();
    return TDesfecho::Feito;
}

// Rebuilds each correction in recording order, filling the company and ticket from the arguments
// rather than from the row.
std::vector<TCorrecao> TSqlTickets::Correcoes(int64_t empresaId, int64_t ticketId)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar("SELECT usuario_id, campo, antes, depois, motivo, observacao, criado_em FROM correcoes "
                            "WHERE empresa_id = ? AND ticket_id = ? ORDER BY id");
    cmd.Ligar(empresaId, ticketId);
    std::vector<TCorrecao> lista;
    while (cmd.Passo())
        lista.push_back(TCorrecao{empresaId, ticketId, cmd.Inteiro(0), cmd.Texto(1), cmd.Texto(2), cmd.Texto(3),
            cmd.Texto(4), cmd.Texto(5), cmd.Inteiro(6)});
    return lista;
}
