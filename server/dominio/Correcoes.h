#pragma once
// Corrections of a ticket (payment method, value, customer document, cancelling): an administrator's,
// refused for Pix payments the bank confirmed, each kept in the audit trail with its author,
// its time and the values before and after. Money already received is never rewritten: a
// closed ticket's new value books the difference as a payment of its own.
#include <optional>
#include <string>
#include <vector>

#include "Ambiente.h"
#include "Patio.h"
#include "Resultado.h"

// Who corrects which ticket, from which workstation. Dados is the body as read: a refusal
// there is reported once the ticket is known to be correctable.
template <typename TDados> struct TPedidoCorrecao {
    int64_t EmpresaId = 0, TicketId = 0;
    TUsuario Autor;
    TResultado<TDados> Dados = TDados{};
    std::string Estacao; // its open drawer receives a closed ticket's difference
};

struct TNovaForma {
    int64_t PagamentoId = 0, FormaId = 0;
    std::string Observacao;
};
// The ticket's payments after the change. A payment moved to a method without change keeps
// no change: what it received becomes what it paid.
TResultado<std::vector<TPagamento>> CorrigirForma(TAmbiente& a, const TPedidoCorrecao<TNovaForma>& pedido);

// The reasons a value may change, as the client sends them.
inline constexpr const char* MotivosDeValor[]
    = {"cortesia", "acordo", "erro_tarifa", "avaria", "perda_ticket", "outro"};

struct TNovoValor {
    int64_t Valor = -1; // negative when missing or unreadable
    std::string Motivo, Observacao;
    std::optional<int64_t> FormaId; // how a closed ticket's difference is paid (or paid back)
};
// An open ticket's new value is what its closing charges; a closed ticket's difference to the
// stored total becomes a payment of the chosen method in the drawer open now at the workstation.
// A value equal to the stored one changes nothing (a retry books nothing twice).
TResultado<TTicketCalculado> CorrigirValor(TAmbiente& a, const TPedidoCorrecao<TNovoValor>& pedido);

// Why a ticket is cancelled, as the client sends it: a plate typed wrong, a vehicle that never came
// in, a ticket entered twice, or another reason the observation must then tell.
inline constexpr const char* MotivosDeCancelamento[] = {"digitacao", "nao_entrou", "duplicado", "outro"};

struct TCancelamento {
    std::string Motivo, Observacao;
};
// Only an open ticket nothing was paid on is cancelled: it leaves the yard and the audit trail
// keeps who cancelled it, when and why. Unchecked cancelling is how a cashier pockets a stay.
TResultado<TTicketCalculado> CancelarTicket(TAmbiente& a, const TPedidoCorrecao<TCancelamento>& pedido);

// The document as it is now kept: the digits of a valid CPF or CNPJ, or "" (removed).
TResultado<std::string> CorrigirDocumento(TAmbiente& a, const TPedidoCorrecao<std::string>& pedido);
