/*
 * Reads, adds and removes a ticket's items; each call first finds the ticket within the company
 * and answers with its current items and its product and service totals. Adding checks, in this
 * order, that the ticket is open, the body was read, the quantity is positive and the product
 * exists and is active. It then prices the item and leaves the last word on an open ticket and
 * enough stock to the database's Lancar.
 */
#include "Itens.h"

#include "Operador.h"
#include "Produtos.h"

namespace {
TRecusa TicketNaoEncontrado()
{
    return NaoEncontrado("Ticket não encontrado.");
}

TRecusa TicketFechado()
{
    return Conflito("ticket_fechado", "Este ticket já foi fechado: não dá para mudar os itens dele.");
}

// Quantity in thousandths times the unit price, to the nearest centavo.
int64_t ValorDoItem(int64_t Quantidade, int64_t ValorUnitario)
{
    // Example: quantity 1500 (1.5 units) at 1999 centavos gives (2998500 + 500) / 1000 = 2999, so
    // an exact half centavo rounds up.
    return (Quantidade * ValorUnitario + 500) / 1000;
}
} // namespace

TResultado<TItensDoTicket> ItensDoTicket(TAmbiente& A, int64_t EmpresaId, int64_t TicketId)
{
    const auto T = A.Banco.Tickets().PorId(EmpresaId, TicketId);
    if (!T)
        return TicketNaoEncontrado();
    return TItensDoTicket{A.Banco.ItensTicket().Listar(EmpresaId, TicketId), T->ValorProdutos, T->ValorServicos};
}

TResultado<TItensDoTicket> LancarItem(TAmbiente& A, const TPedidoItem& Pedido)
{
    const auto T = A.Banco.Tickets().PorId(Pedido.EmpresaId, Pedido.TicketId);
    if (!T)
        return TicketNaoEncontrado();
    if (T->Status != "aberto")
        return TicketFechado();
    if (!Pedido.Dados.Ok())
        return Pedido.Dados.Recusa();
    const TNovoItem& Novo = Pedido.Dados.Valor();
    if (Novo.Quantidade <= 0)
        return Invalido("Informe uma quantidade maior que zero.");
    const auto P = A.Banco.Produtos().PorId(Pedido.EmpresaId, Novo.ProdutoId);
    if (!P)
        return NaoEncontrado("Produto não encontrado.");
    if (!P->Ativo)
        return Conflito("produto_inativo", "Este produto está inativo: o administrador reativa em Configurações.");

    TItemTicket Item;
    Item.EmpresaId = T->EmpresaId;
    Item.TicketId = T->Id;
    Item.ProdutoId = P->Id;
    Item.Tipo = P->Tipo;
    Item.Descricao = P->Descricao;
    Item.Quantidade = Novo.Quantidade;
    // A fixed price is the catalogue's whatever the workstation sent.
    Item.ValorUnitario = P->ValorVariavel ? Novo.ValorUnitario.value_or(P->Preco) : P->Preco;
    Item.ValorTotal = ValorDoItem(Item.Quantidade, Item.ValorUnitario);
    Item.BaixouEstoque = P->Tipo == "V" && P->ControlaEstoque;
    Item.Operador = NomeDoOperador(Pedido.Operador);
    Item.CriadoEm = A.Relogio.Agora();
    // Lancar reports a closed ticket or missing stock itself, so its answer decides over the check
    // above. On SemEstoque the product is read again to quote its stock as it stands now, or 0 if
    // it is gone.
    switch (A.Banco.ItensTicket().Lancar(Item)) {
    case TLancamento::TicketFechado:
        return TicketFechado();
    case TLancamento::SemEstoque: {
        const auto Agora = A.Banco.Produtos().PorId(Pedido.EmpresaId, P->Id);
        return Conflito("estoque_insuficiente",
            "Estoque insuficiente: há " + QuantidadeTexto(Agora ? Agora->Estoque : 0) + " de " + P->Descricao + ".");
    }
    case TLancamento::Feito:
        break;
    }
    return ItensDoTicket(A, Pedido.EmpresaId, Pedido.TicketId);
}

TResultado<TItensDoTicket> RemoverItem(TAmbiente& A, int64_t EmpresaId, int64_t TicketId, int64_t ItemId)
{
    const auto T = A.Banco.Tickets().PorId(EmpresaId, TicketId);
    if (!T)
        return TicketNaoEncontrado();
    // The ticket's status is not checked here; Remover itself answers with a closed ticket or an
    // item that is not on it.
    switch (A.Banco.ItensTicket().Remover(EmpresaId, TicketId, ItemId)) {
    case TRemocao::NaoEncontrado:
        return NaoEncontrado("Item não encontrado.");
    case TRemocao::TicketFechado:
        return TicketFechado();
    case TRemocao::Feito:
        break;
    }
    return ItensDoTicket(A, EmpresaId, TicketId);
}
