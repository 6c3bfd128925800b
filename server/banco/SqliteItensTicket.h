#pragma once
// SQLite storage of the items sold on tickets, with the ticket totals and the stock they move.
#include "Banco.h"
#include "Sqlite.h"

class TSqliteItensTicket : public IItensTicket {
public:
    explicit TSqliteItensTicket(TSqlite& Db)
        : FDb(Db)
    {
    }
    std::vector<TItemTicket> Listar(int64_t EmpresaId, int64_t TicketId) override;
    TLancamento Lancar(TItemTicket& Item) override;
    TRemocao Remover(int64_t EmpresaId, int64_t TicketId, int64_t ItemId) override;

private:
    // Adds Sinal times the item's value to its ticket's totals, only while the ticket is open.
    bool SomarAoTicket(const TItemTicket& Item, int64_t Sinal);
    TSqlite& FDb;
};
