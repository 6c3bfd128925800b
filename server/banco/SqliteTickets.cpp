/*
 * Stores parking tickets, their payments and the audit log of corrections for each company. Reads
 * go through Consultar, which appends a filter to a shared column list decoded by LerTicket.
 * Writes take the database lock and a transaction, and state changes use guarded UPDATEs whose
 * affected-row count decides between Feito and Conflito. CaixaAberto, Inserir and Registrar take
 * no lock and run inside their callers' transactions.
 */
#include "SqliteTickets.h"

namespace {
// Column order must match the indexes in LerTicket. The subquery lists the ticket's distinct
// payment methods joined by ", " and is NULL when there are no payments.
const char* const ColunasTicket
    = "t.id, t.empresa_id, t.numero, t.placa, t.marca, t.modelo, t.cor, t.tipo_ticket, t.is_mensalista, t.is_cortesia, "
      "t.status, t.entrada, t.saida, t.cpf_cliente, t.estacao, t.operador_entrada, t.operador_saida, "
      "t.valor_estacionamento, t.desconto, t.valor_produtos, t.valor_servicos, t.valor_total, t.link, "
      "(SELECT group_concat(forma, ', ') FROM (SELECT DISTINCT forma FROM pagamentos WHERE ticket_id = t.id)), "
      "t.estadia_fixada";

TTicket LerTicket(const TComando& C)
{
    TTicket T;
    T.Id = C.Inteiro(0);
    T.EmpresaId = C.Inteiro(1);
    T.Numero = C.Inteiro(2);
    T.Placa = C.Texto(3);
    T.Marca = C.Texto(4);
    T.Modelo = C.Texto(5);
    T.Cor = C.Texto(6);
    T.Tipo = C.Texto(7);
    T.Mensalista = C.Inteiro(8) != 0;
    T.Cortesia = C.Inteiro(9) != 0;
    T.Status = C.Texto(10);
    T.Entrada = C.Inteiro(11);
    T.Saida = C.InteiroOpcional(12);
    T.Documento = C.Texto(13);
    T.Estacao = C.Texto(14);
    T.OperadorEntrada = C.Texto(15);
    T.OperadorSaida = C.Texto(16);
    T.ValorEstacionamento = C.Inteiro(17);
    T.Desconto = C.Inteiro(18);
    T.ValorProdutos = C.Inteiro(19);
    T.ValorServicos = C.Inteiro(20);
    T.ValorTotal = C.Inteiro(21);
    T.Link = C.Texto(22);
    // A ticket without payments gets an empty string here.
    T.Formas = C.Nulo(23) ? "" : C.Texto(23);
    T.EstadiaFixada = C.InteiroOpcional(24);
    return T;
}

// The tenth column is 1 only when the payment's drawer exists and is closed, and COALESCE gives 0
// when there is no drawer. Column order must match LerPagamento.
const char* const ColunasPagamento
    = "p.id, p.ticket_id, p.forma_pagamento_id, p.forma, p.tipo, p.valor, p.recebido, p.pix_integrado, p.caixa_id, "
      "COALESCE((SELECT status = 'fechado' FROM caixas WHERE id = p.caixa_id), 0), p.ajuste, p.criado_em";

TPagamento LerPagamento(const TComando& C)
{
    return TPagamento{C.Inteiro(0), C.Inteiro(1), C.Inteiro(2), C.Texto(3), C.Texto(4), C.Inteiro(5), C.Inteiro(6),
        C.Inteiro(7) != 0, C.InteiroOpcional(8), C.Inteiro(9) != 0, C.Inteiro(10) != 0, C.InteiroOpcional(11)};
}
} // namespace

template <typename... TValores>
std::vector<TTicket> TSqliteTickets::Consultar(const std::string& Filtro, const TValores&... Valores)
{
    // Filtro is spliced after "FROM tickets t", and its placeholders take Valores in order.
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar(std::string("SELECT ") + ColunasTicket + " FROM tickets t " + Filtro);
    Cmd.Ligar(Valores...);
    std::vector<TTicket> Lista;
    while (Cmd.Passo())
        Lista.push_back(LerTicket(Cmd));
    return Lista;
}

TDesfecho TSqliteTickets::Entrar(TTicket& T)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    {
        // A plate may have only one open ticket per company; the early return skips Confirmar.
        auto Aberto = FDb.Preparar("SELECT 1 FROM tickets WHERE empresa_id = ? AND placa = ? AND status = 'aberto'");
        Aberto.Ligar(T.EmpresaId, T.Placa);
        if (Aberto.Passo())
            return TDesfecho::Conflito;
    }
    // Numbers run per company: with tickets up to 41 the next is 42, and a company's first ticket
    // gets 1. The lock and transaction keep this read and the insert together.
    auto Proximo = FDb.Preparar("SELECT COALESCE(MAX(numero), 0) + 1 FROM tickets WHERE empresa_id = ?");
    Proximo.Ligar(T.EmpresaId);
    Proximo.Passo();
    T.Numero = Proximo.Inteiro(0);
    FDb.Preparar(
           "INSERT INTO tickets (empresa_id, numero, placa, marca, modelo, cor, tipo_ticket, is_mensalista, "
           "is_cortesia, entrada, estacao, operador_entrada, link) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .Ligar(T.EmpresaId, T.Numero, T.Placa, T.Marca, T.Modelo, T.Cor, T.Tipo, T.Mensalista, T.Cortesia, T.Entrada,
            T.Estacao, T.OperadorEntrada, T.Link)
        .Executar();
    // The caller's ticket receives its new id, as it already received its number.
    T.Id = FDb.UltimoId();
    Tx.Confirmar();
    return TDesfecho::Feito;
}

std::optional<TTicket> TSqliteTickets::PorId(int64_t EmpresaId, int64_t Id)
{
    auto L = Consultar("WHERE t.empresa_id = ? AND t.id = ?", EmpresaId, Id);
    if (L.empty())
        return std::nullopt;
    return L.front();
}

std::optional<TTicket> TSqliteTickets::PorLink(const std::string& Link)
{
    auto L = Consultar("WHERE t.link = ?", Link);
    if (L.empty())
        return std::nullopt;
    return L.front();
}

std::vector<TTicket> TSqliteTickets::Abertos(int64_t EmpresaId)
{
    return Consultar("WHERE t.empresa_id = ? AND t.status = 'aberto' ORDER BY t.entrada, t.id", EmpresaId);
}

std::vector<TTicket> TSqliteTickets::Buscar(int64_t EmpresaId, const std::string& Termo, int Limite)
{
    // LIKE's own wildcards in the term are taken literally.
    std::string Padrao = "%";
    for (char C : Termo) {
        if (C == '%' || C == '_' || C == '\\')
            Padrao += '\\';
        Padrao += C;
    }
    // The unescaped term is also compared with the ticket number, e.g. "00042" finds ticket 42.
    Padrao += "%";
    // A number typed with leading zeros (a scanned barcode) is still that ticket's number.
    return Consultar(
        "WHERE t.empresa_id = ? AND (t.placa LIKE ? ESCAPE '\\' OR CAST(t.numero AS TEXT) = ltrim(?, '0')) "
        "ORDER BY t.id DESC LIMIT "
            + std::to_string(Limite),
        EmpresaId, Padrao, Termo);
}

std::optional<TTicket> TSqliteTickets::UltimoDaPlaca(int64_t EmpresaId, const std::string& Placa)
{
    // The latest ticket for the plate by id, whatever its status.
    auto L = Consultar("WHERE t.empresa_id = ? AND t.placa = ? ORDER BY t.id DESC LIMIT 1", EmpresaId, Placa);
    if (L.empty())
        return std::nullopt;
    return L.front();
}

std::vector<TTicket> TSqliteTickets::Fechados(int64_t EmpresaId, int64_t De, int64_t Ate)
{
    return Consultar("WHERE t.empresa_id = ? AND t.status = 'finalizado' AND t.saida >= ? AND t.saida < ? "
                     "ORDER BY t.saida DESC",
        EmpresaId, De, Ate);
}

TDesfecho TSqliteTickets::Fechar(const TFechamento& F)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    // Succeeds only while the ticket is still open and its product and service totals equal those
    // the caller priced with. Any change in between leaves no row updated and yields Conflito.
    FDb.Preparar("UPDATE tickets SET status = 'finalizado', saida = ?, operador_saida = ?, cpf_cliente = ?, "
                 "valor_estacionamento = ?, desconto = ?, valor_total = ? "
                 "WHERE id = ? AND empresa_id = ? AND status = 'aberto' AND valor_produtos = ? AND valor_servicos = ?")
        .Ligar(F.Saida, F.Operador, F.Documento, F.ValorEstacionamento, F.Desconto, F.ValorTotal, F.TicketId,
            F.EmpresaId, F.ValorProdutos, F.ValorServicos)
        .Executar();
    if (FDb.Alteradas() != 1)
        return TDesfecho::Conflito;
    // Payments go to the station's open drawer, or carry no drawer when none is open. Each copy is
    // stamped with the exit time.
    const auto Caixa = CaixaAberto(F.EmpresaId, F.Estacao);
    for (TPagamento P : F.Pagamentos) {
        P.Quando = F.Saida;
        Inserir(F.TicketId, P, Caixa);
    }
    Tx.Confirmar();
    return TDesfecho::Feito;
}

std::optional<int64_t> TSqliteTickets::CaixaAberto(int64_t empresaId, const std::string& estacao)
{
    // Takes no lock; its callers already hold it.
    auto Cmd = FDb.Preparar("SELECT id FROM caixas WHERE empresa_id = ? AND estacao = ? AND status = 'aberto'");
    Cmd.Ligar(empresaId, estacao);
    if (Cmd.Passo())
        return Cmd.Inteiro(0);
    return std::nullopt;
}

void TSqliteTickets::Inserir(int64_t ticketId, const TPagamento& pagamento, std::optional<int64_t> caixaId)
{
    FDb.Preparar("INSERT INTO pagamentos (ticket_id, forma_pagamento_id, forma, tipo, valor, recebido, caixa_id, "
                 "ajuste, criado_em) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .Ligar(ticketId, pagamento.FormaId, pagamento.Forma, pagamento.Tipo, pagamento.Valor, pagamento.Recebido,
            caixaId, pagamento.Ajuste, pagamento.Quando)
        .Executar();
}

std::vector<TPagamento> TSqliteTickets::Pagamentos(int64_t EmpresaId, int64_t TicketId)
{
    auto Trava = FDb.Travar();
    // The join on tickets limits results to payments of a ticket belonging to the given company.
    auto Cmd = FDb.Preparar(std::string("SELECT ") + ColunasPagamento
        + " FROM pagamentos p JOIN tickets t ON t.id = p.ticket_id "
          "WHERE t.empresa_id = ? AND p.ticket_id = ? ORDER BY p.id");
    Cmd.Ligar(EmpresaId, TicketId);
    std::vector<TPagamento> Lista;
    while (Cmd.Passo())
        Lista.push_back(LerPagamento(Cmd));
    return Lista;
}

std::vector<std::string> TSqliteTickets::Sugestoes(int64_t EmpresaId, const std::string& Coluna)
{
    // The column name comes from the routes' fixed choice, never from the request.
    const std::string Nome = Coluna == "cor" ? "cor" : "modelo";
    auto Trava = FDb.Travar();
    // Blank values are left out, and at most 200 are returned, most frequent first.
    auto Cmd = FDb.Preparar("SELECT " + Nome + " FROM tickets WHERE empresa_id = ? AND " + Nome + " <> '' GROUP BY "
        + Nome + " ORDER BY COUNT(*) DESC LIMIT 200");
    Cmd.Ligar(EmpresaId);
    std::vector<std::string> Lista;
    while (Cmd.Passo())
        Lista.push_back(Cmd.Texto(0));
    return Lista;
}

void TSqliteTickets::Registrar(const TCorrecao& C)
{
    FDb.Preparar("INSERT INTO correcoes (empresa_id, ticket_id, usuario_id, campo, antes, depois, motivo, observacao, "
                 "criado_em) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .Ligar(C.EmpresaId, C.TicketId, C.UsuarioId, C.Campo, C.Antes, C.Depois, C.Motivo, C.Observacao, C.Quando)
        .Executar();
}

void TSqliteTickets::TrocarForma(int64_t PagamentoId, const TFormaPagamento& Forma, const TCorrecao& C)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    // A method that gives no change cannot have received more than it paid.
    FDb.Preparar("UPDATE pagamentos SET forma_pagamento_id = ?, forma = ?, tipo = ?, "
                 "recebido = CASE WHEN ? THEN recebido ELSE valor END WHERE id = ? AND ticket_id = ?")
        .Ligar(Forma.Id, Forma.Nome, Forma.Tipo, Forma.PermiteTroco, PagamentoId, C.TicketId)
        .Executar();
    Registrar(C);
    Tx.Confirmar();
}

TDesfecho TSqliteTickets::AjustarFechado(const TAjusteFechado& ajuste, const TCorrecao& correcao)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    // The payments already made and their drawers stay as they were: the difference is one more payment.
    FDb.Preparar("UPDATE tickets SET desconto = desconto + valor_total - ?, valor_total = ? "
                 "WHERE id = ? AND empresa_id = ? AND status = 'finalizado' AND valor_total = ?")
        .Ligar(ajuste.TotalDepois, ajuste.TotalDepois, correcao.TicketId, correcao.EmpresaId, ajuste.TotalAntes)
        .Executar();
    if (FDb.Alteradas() != 1)
        return TDesfecho::Conflito;
    // The difference is booked to the drawer now open at the adjusting station, not to the drawer
    // of the original payments.
    Inserir(correcao.TicketId, ajuste.Diferenca, CaixaAberto(correcao.EmpresaId, ajuste.Estacao));
    Registrar(correcao);
    Tx.Confirmar();
    return TDesfecho::Feito;
}

TDesfecho TSqliteTickets::FixarEstadia(int64_t estadiaFixada, const TCorrecao& correcao)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    // Only open tickets can have their stay fixed; otherwise the result is Conflito and no
    // correction is logged.
    FDb.Preparar("UPDATE tickets SET estadia_fixada = ? WHERE id = ? AND empresa_id = ? AND status = 'aberto'")
        .Ligar(estadiaFixada, correcao.TicketId, correcao.EmpresaId)
        .Executar();
    if (FDb.Alteradas() != 1)
        return TDesfecho::Conflito;
    Registrar(correcao);
    Tx.Confirmar();
    return TDesfecho::Feito;
}

void TSqliteTickets::AlterarDocumento(const std::string& Documento, const TCorrecao& C)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    // Applies to a ticket of any status, and the correction row is written in the same
    // transaction.
    FDb.Preparar("UPDATE tickets SET cpf_cliente = ? WHERE id = ? AND empresa_id = ?")
        .Ligar(Documento, C.TicketId, C.EmpresaId)
        .Executar();
    Registrar(C);
    Tx.Confirmar();
}

std::vector<TCorrecao> TSqliteTickets::Correcoes(int64_t EmpresaId, int64_t TicketId)
{
    auto Trava = FDb.Travar();
    // Rows come back in insertion order by id, and EmpresaId and TicketId are filled from the
    // arguments.
    auto Cmd = FDb.Preparar("SELECT usuario_id, campo, antes, depois, motivo, observacao, criado_em FROM correcoes "
                            "WHERE empresa_id = ? AND ticket_id = ? ORDER BY id");
    Cmd.Ligar(EmpresaId, TicketId);
    std::vector<TCorrecao> Lista;
    while (Cmd.Passo())
        Lista.push_back(TCorrecao{EmpresaId, TicketId, Cmd.Inteiro(0), Cmd.Texto(1), Cmd.Texto(2), Cmd.Texto(3),
            Cmd.Texto(4), Cmd.Texto(5), Cmd.Inteiro(6)});
    return Lista;
}
