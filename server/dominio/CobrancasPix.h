#pragma once
// Pix charges for tickets: the charge the cashier shows as a QR code (or the driver opens on the
// ticket's page), and the booking of its payment once the bank confirms it. The bank's word is the
// only proof of payment: a notice only says which charge to ask the bank about.
#include <cstdint>
#include <string>
#include <vector>

#include "Ambiente.h"
#include "Resultado.h"

// A charge as the caller sees it: Status "ativa", "paga", "expirada" or "removida".
struct TEstadoPix {
    TCobrancaTicket Cobranca;
    std::string Status;
};

struct TPedidoPix {
    int64_t EmpresaId = 0, TicketId = 0;
    std::string Estacao; // empty: asked from the ticket's public page
};

// The ticket's live charge for its current total: the one it has when the total is the same, a new
// one (the old removed at the bank) otherwise.
TResultado<TEstadoPix> CobrarPix(TAmbiente& a, const TPedidoPix& pedido);
TResultado<TEstadoPix> ConsultarPix(TAmbiente& a, int64_t empresaId, int64_t ticketId);
TResultado<TEstadoPix> RemoverPix(TAmbiente& a, int64_t empresaId, int64_t ticketId);

// The bank's notice at the address registered with it (its secret Token): each charge named is asked
// to the bank and booked when paid. NaoEncontrado for an unknown token, before anything else.
TResultado<int> ReceberAvisoPix(TAmbiente& a, const std::string& token, const std::vector<std::string>& txids);

// The reconciliation's period (server setting pix_conciliacao_segundos, at least 5 s).
int64_t PeriodoConciliacaoPix(IAjustes& ajustes);

// What the notices may have missed: checks the live charges with the bank, and once a day per company
// what the bank received. Instances sharing the database run it side by side; each charge is checked
// by one of them per round.
class TConciliadorPix {
public:
    explicit TConciliadorPix(TAmbiente& ambiente)
        : FAmbiente(ambiente)
    {
    }
    // One round; returns how many payments it booked.
    int Rodada();

private:
    TAmbiente& FAmbiente;
};
