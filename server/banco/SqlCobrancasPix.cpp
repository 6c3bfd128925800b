/*
 * Keeps the tickets' Pix charges in cobrancas_pix, each method under the connection's lock and,
 * where a check or a claim needs it, inside one transaction. A charge starts as 'ativa' and leaves
 * that status through Encerrar or MarcarPaga, whose guarded updates let only one caller win.
 * Reservar and ReservarVarreduras serve polling workers: one statement picks the due rows and
 * pushes their next due time forward, so a second claimer does not get them again before then.
 * Every charge read goes through Colunas and Ler, whose indexes must stay in the same order.
 */
#include "SqlCobrancasPix.h"

#include <algorithm>

namespace {
// This order is the contract with Ler, from id at index 0 to sem_baixa at 13. A new column must be
// added here and read there at the matching index.
const std::string Colunas = "id, empresa_id, ticket_id, txid, copia_e_cola, valor, estacao, caixa_id, status, "
                            "criada_em, expira_em, pago_em, end_to_end_id, sem_baixa";

std::vector<TCobrancaTicket> Ler(TComando& cmd)
{
    std::vector<TCobrancaTicket> lista;
    while (cmd.Passo()) {
        TCobrancaTicket c;
        c.Id = cmd.Inteiro(0);
        c.EmpresaId = cmd.Inteiro(1);
        c.TicketId = cmd.Inteiro(2);
        c.Txid = cmd.Texto(3);
        c.CopiaECola = cmd.Texto(4);
        c.Valor = cmd.Inteiro(5);
        c.Estacao = cmd.Texto(6);
        // caixa_id and pago_em may be NULL, hence the optional reads.
        c.CaixaId = cmd.InteiroOpcional(7);
        c.Status = cmd.Texto(8);
        c.CriadaEm = cmd.Inteiro(9);
        c.ExpiraEm = cmd.Inteiro(10);
        c.PagoEm = cmd.InteiroOpcional(11);
        c.EndToEndId = cmd.Texto(12);
        // Stored as an integer; any nonzero value reads as true.
        c.SemBaixa = cmd.Inteiro(13) != 0;
        lista.push_back(std::move(c));
    }
    return lista;
}

// Reads every row and keeps the first; an empty result gives nothing.
std::optional<TCobrancaTicket> Primeira(TComando& cmd)
{
    auto lista = Ler(cmd);
    if (lista.empty())
        return std::nullopt;
    return std::move(lista.front());
}
} // namespace

TDesfecho TSqlCobrancasPix::Criar(TCobrancaTicket& c)
{
    auto trava = FDb.Travar();
    TTransacao tx(FDb);
    // The partial unique index keeps a second live charge out whatever happens; checked first, so that
    // the usual race ends in a conflict rather than a constraint error.
    {
        auto viva = FDb.Preparar("SELECT 1 FROM cobrancas_pix WHERE ticket_id = ? AND status = 'ativa'");
        viva.Ligar(c.TicketId);
        // An existing live charge returns Conflito before Confirmar, so nothing is inserted and
        // the caller's charge keeps its old Id.
        if (viva.Passo())
            return TDesfecho::Conflito;
    }
    // conferir_em starts equal to criada_em, so a new charge is already due for Reservar's first
    // check; the new id is written back into the caller's charge.
    c.Id = FDb.Preparar("INSERT INTO cobrancas_pix (empresa_id, ticket_id, txid, copia_e_cola, valor, estacao, "
                        "caixa_id, status, criada_em, expira_em, conferir_em) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, 'ativa', ?, ?, ?) RETURNING id")
               .Ligar(c.EmpresaId, c.TicketId, c.Txid, c.CopiaECola, c.Valor, c.Estacao, c.CaixaId, c.CriadaEm,
                   c.ExpiraEm, c.CriadaEm)
               .Id();
    tx.Confirmar();
    return TDesfecho::Feito;
}

std::optional<TCobrancaTicket> TSqlCobrancasPix::UltimaDoTicket(int64_t empresaId, int64_t ticketId)
{
    auto trava = FDb.Travar();
    // The highest id is the latest charge inserted, whatever its status, so a paid or closed
    // charge can come back here.
    auto cmd = FDb.Preparar(
        "SELECT " + Colunas + " FROM cobrancas_pix WHERE empresa_id = ? AND ticket_id = ? ORDER BY id DESC LIMIT 1");
    cmd.Ligar(empresaId, ticketId);
    return Primeira(cmd);
}

std::optional<TCobrancaTicket> TSqlCobrancasPix::PorTxid(int64_t empresaId, const std::string& txid)
{
    auto trava = FDb.Travar();
    // txid is matched within the company only, so the same txid under another company is not
    // found.
    auto cmd = FDb.Preparar("SELECT " + Colunas + " FROM cobrancas_pix WHERE empresa_id = ? AND txid = ?");
    cmd.Ligar(empresaId, txid);
    return Primeira(cmd);
}

bool TSqlCobrancasPix::Encerrar(int64_t id, const std::string& status)
{
    auto trava = FDb.Travar();
    // Only a charge still 'ativa' changes. Closing one that is already paid, expired or closed
    // changes no row and returns false, so of two callers closing the same charge exactly one sees
    // true.
    FDb.Preparar("UPDATE cobrancas_pix SET status = ? WHERE id = ? AND status = 'ativa'").Ligar(status, id).Executar();
    return FDb.Alteradas() == 1;
}

bool TSqlCobrancasPix::MarcarPaga(int64_t id, const std::string& endToEndId, int64_t pagoEm)
{
    auto trava = FDb.Travar();
    // 'expirada' is accepted too, so a payment reported after expiry still marks the charge paid.
    // A second report for a charge already 'paga' changes nothing and returns false.
    FDb.Preparar("UPDATE cobrancas_pix SET status = 'paga', end_to_end_id = ?, pago_em = ? "
                 "WHERE id = ? AND status IN ('ativa', 'expirada')")
        .Ligar(endToEndId, pagoEm, id)
        .Executar();
    return FDb.Alteradas() == 1;
}

void TSqlCobrancasPix::MarcarSemBaixa(int64_t id)
{
    auto trava = FDb.Travar();
    FDb.Preparar("UPDATE cobrancas_pix SET sem_baixa = 1 WHERE id = ?").Ligar(id).Executar();
}

std::vector<TCobrancaTicket> TSqlCobrancasPix::Reservar(int limite, int64_t agora, int64_t ate, int64_t desde)
{
    auto trava = FDb.Travar();
    TTransacao tx(FDb);
    // As the outbox's claim: PostgreSQL skips rows another claimer is taking; SQLite runs claims one at a time.
    auto cmd = FDb.Preparar("UPDATE cobrancas_pix SET conferir_em = ? WHERE id IN (SELECT id FROM cobrancas_pix "
                            "WHERE status = 'ativa' AND expira_em > ? AND conferir_em <= ? ORDER BY conferir_em "
                            "LIMIT ?"
        + FDb.ParaAtualizarLivres() + ") RETURNING " + Colunas);
    cmd.Ligar(ate, desde, agora, limite);
    auto lista = Ler(cmd);
    tx.Confirmar();
    // RETURNING gives no order, so the batch is sorted by id.
    std::sort(lista.begin(), lista.end(), [](const auto& a, const auto& b) { return a.Id < b.Id; });
    return lista;
}

std::vector<int64_t> TSqlCobrancasPix::ReservarVarreduras(int64_t agora, int64_t ate)
{
    auto trava = FDb.Travar();
    TTransacao tx(FDb);
    // Accounts that are active and either never swept (varrer_em NULL) or due by agora get
    // varrer_em = ate and return their company id. There is no LIMIT, so every due account is
    // claimed at once, in no set order.
    auto cmd = FDb.Preparar("UPDATE contas_bancarias SET varrer_em = ? WHERE empresa_id IN (SELECT empresa_id FROM "
                            "contas_bancarias WHERE ativo <> 0 AND (varrer_em IS NULL OR varrer_em <= ?)"
        + FDb.ParaAtualizarLivres() + ") RETURNING empresa_id");
    cmd.Ligar(ate, agora);
    std::vector<int64_t> empresas;
    while (cmd.Passo())
        empresas.push_back(cmd.Inteiro(0));
    tx.Confirmar();
    return empresas;
}
