#pragma once
// Storage of the items sold on tickets, with the ticket totals and the stock they move.
#include "Banco.h"
#include "ConexaoSql.h"

class TSqlItensTicket : public IItensTicket {
public:
    explicit TSqlItensTicket(TConexaoSql& db)
        : FDb(db)
    {
    }
    std::vector<TItemTicket> Listar(int64_t empresaId, int64_t ticketId) override;
    TLancamento Lancar(TItemTicket& item) override;
    TRemocao Remover(int64_t empresaId, int64_t ticketId, int64_t itemId) override;

private:
    // Adds Sinal times the item's value to its ticket's totals, only while the ticket is open.
    bool SomarAoTicket(const TItemTicket& item, int64_t sinal);
    TConexaoSql& FDb;
};
