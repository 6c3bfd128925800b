#pragma once
// Corrections of a closed ticket (payment method, value, customer document): an
// administrator's, refused for Pix payments the bank confirmed, each recorded with
// its author and the values before and after.
#include <optional>
#include <string>
#include <vector>

#include "Ambiente.h"
#include "Patio.h"
#include "Resultado.h"

// Who corrects which ticket. Dados is the body as read: a refusal there is reported
// once the ticket is known to be correctable.
template <typename TDados> struct TPedidoCorrecao {
    int64_t EmpresaId = 0, TicketId = 0;
    TUsuario Autor;
    TResultado<TDados> Dados = TDados{};
};

struct TNovaForma {
    int64_t PagamentoId = 0, FormaId = 0;
    std::string Observacao;
};
// The ticket's payments after the change.
TResultado<std::vector<TPagamento>> CorrigirForma(TAmbiente& A, const TPedidoCorrecao<TNovaForma>& Pedido);

struct TNovoValor {
    int64_t Valor = -1; // negative when missing or unreadable
    std::string Motivo, Observacao;
    std::optional<int64_t> FormaId; // the method the whole value moves to, when given
};
TResultado<TTicketCalculado> CorrigirValor(TAmbiente& A, const TPedidoCorrecao<TNovoValor>& Pedido);

// The document as it is now kept.
TResultado<std::string> CorrigirDocumento(TAmbiente& A, const TPedidoCorrecao<std::string>& Pedido);
