#pragma once
// Products and services put on a ticket besides the parking: the price they are charged,
// the stock they take and give back, and the ticket totals they move. Every ticket pays
// its items, monthly customers' and courtesy ones too: only their parking is free.
#include <optional>
#include <vector>

#include "Ambiente.h"
#include "Resultado.h"

struct TItensDoTicket {
    std::vector<TItemTicket> Itens;
    int64_t ValorProdutos = 0, ValorServicos = 0;
};
TResultado<TItensDoTicket> ItensDoTicket(TAmbiente& a, int64_t empresaId, int64_t ticketId);

// One item as it arrived: 0 stands for a missing id or quantity.
struct TNovoItem {
    int64_t ProdutoId = 0;
    int64_t Quantidade = 0; // thousandths
    std::optional<int64_t> ValorUnitario; // heard only for an entry with a variable price
};
struct TPedidoItem {
    int64_t EmpresaId = 0, TicketId = 0;
    TUsuario Operador;
    // The body as read; a refusal here is reported once the ticket is known to take items.
    TResultado<TNovoItem> Dados = TNovoItem{};
};
TResultado<TItensDoTicket> LancarItem(TAmbiente& a, const TPedidoItem& pedido);
TResultado<TItensDoTicket> RemoverItem(TAmbiente& a, int64_t empresaId, int64_t ticketId, int64_t itemId);
