/*
 * Keeps ticket items and their tickets' running totals in step. Lancar and Remover each run in one
 * transaction that changes the ticket's product or service total through SomarAoTicket, moves
 * stock when BaixouEstoque is set, and inserts or deletes the item. Reads are scoped to a company
 * through the joined ticket, whose empresa_id fills each item's EmpresaId.
 */
#include "SqlItensTicket.h"

namespace {
// The order matches LerItem's indexes; t.empresa_id comes from the ticket, so every query using
// this list joins tickets as t.
const char* const ColunasItem = "i.id, t.empresa_id, i.ticket_id, i.produto_id, i.tipo, i.descricao, i.quantidade, "
                                "i.valor_unitario, i.valor_total, i.baixou_estoque, i.operador, i.criado_em";

TItemTicket LerItem(const TComando& Cmd)
{
    return TItemTicket{Cmd.Inteiro(0), Cmd.Inteiro(1), Cmd.Inteiro(2), Cmd.Inteiro(3), Cmd.Texto(4), Cmd.Texto(5),
        Cmd.Inteiro(6), Cmd.Inteiro(7), Cmd.Inteiro(8), Cmd.Inteiro(9) != 0, Cmd.Texto(10), Cmd.Inteiro(11)};
}
} // namespace

std::vector<TItemTicket> TSqlItensTicket::Listar(int64_t EmpresaId, int64_t TicketId)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar(std::string("SELECT ") + ColunasItem
        + " FROM ticket_itens i JOIN tickets t ON t.id = i.ticket_id WHERE t.empresa_id = ? AND i.ticket_id = ? "
          "ORDER BY i.id");
    Cmd.Ligar(EmpresaId, TicketId);
    std::vector<TItemTicket> Lista;
    while (Cmd.Passo())
        Lista.push_back(LerItem(Cmd));
    return Lista;
}

// Takes no lock or transaction of its own; callers hold both. Tipo "S" goes to valor_servicos and
// anything else to valor_produtos. Example: ValorTotal 1500 with Tipo "P" and Sinal -1 subtracts
// 1500 from valor_produtos. Returns false when the ticket is not open, belongs to another company
// or does not exist.
bool TSqlItensTicket::SomarAoTicket(const TItemTicket& Item, int64_t Sinal)
{
    const int64_t Valor = Sinal * Item.ValorTotal;
    const bool Servico = Item.Tipo == "S";
    FDb.Preparar("UPDATE tickets SET valor_produtos = valor_produtos + ?, valor_servicos = valor_servicos + ? "
                 "WHERE id = ? AND empresa_id = ? AND status = 'aberto'")
        .Ligar(Servico ? int64_t{0} : Valor, Servico ? Valor : int64_t{0}, Item.TicketId, Item.EmpresaId)
        .Executar();
    return FDb.Alteradas() == 1;
}

TLancamento TSqlItensTicket::Lancar(TItemTicket& Item)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    // The totals grow only on a ticket still open, in the same write a closing would have to wait
    // for, so a closing either charges this item or this item is refused.
    if (!SomarAoTicket(Item, 1))
        return TLancamento::TicketFechado;
    if (Item.BaixouEstoque) {
        // The estoque >= quantity guard keeps stock from going below zero: with stock 2 and
        // quantity 3, no row changes.
        FDb.Preparar("UPDATE produtos SET estoque = estoque - ? WHERE id = ? AND empresa_id = ? AND estoque >= ?")
            .Ligar(Item.Quantidade, Item.ProdutoId, Item.EmpresaId, Item.Quantidade)
            .Executar();
        // SemEstoque returns before Confirmar, so the total added above is left unconfirmed along
        // with it.
        if (FDb.Alteradas() != 1)
            return TLancamento::SemEstoque;
    }
    Item.Id
        = FDb.Preparar(
                 "INSERT INTO ticket_itens (ticket_id, produto_id, tipo, descricao, quantidade, valor_unitario, "
                 "valor_total, baixou_estoque, operador, criado_em) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id")
              .Ligar(Item.TicketId, Item.ProdutoId, Item.Tipo, Item.Descricao, Item.Quantidade, Item.ValorUnitario,
                  Item.ValorTotal, Item.BaixouEstoque, Item.Operador, Item.CriadoEm)
              .Id();
    Tx.Confirmar();
    return TLancamento::Feito;
}

TRemocao TSqlItensTicket::Remover(int64_t EmpresaId, int64_t TicketId, int64_t ItemId)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    std::optional<TItemTicket> Item;
    {
        // The item is read through the join with all three ids, so an item of another ticket or
        // company counts as NaoEncontrado.
        auto Cmd = FDb.Preparar(std::string("SELECT ") + ColunasItem
            + " FROM ticket_itens i JOIN tickets t ON t.id = i.ticket_id "
              "WHERE t.empresa_id = ? AND i.ticket_id = ? AND i.id = ?");
        Cmd.Ligar(EmpresaId, TicketId, ItemId);
        if (Cmd.Passo())
            Item = LerItem(Cmd);
    }
    if (!Item)
        return TRemocao::NaoEncontrado;
    // A closed ticket stops the removal before any stock or item is touched.
    if (!SomarAoTicket(*Item, -1))
        return TRemocao::TicketFechado;
    // A parking charge fixed below zero (as corrections once stored) would leave a negative total
    // once the items that covered it are gone.
    FDb.Preparar("UPDATE tickets SET estadia_fixada = 0 WHERE id = ? AND empresa_id = ? AND estadia_fixada < 0")
        .Ligar(TicketId, EmpresaId)
        .Executar();
    // Stock is restored without a guard, reversing Lancar's decrease.
    if (Item->BaixouEstoque)
        FDb.Preparar("UPDATE produtos SET estoque = estoque + ? WHERE id = ? AND empresa_id = ?")
            .Ligar(Item->Quantidade, Item->ProdutoId, EmpresaId)
            .Executar();
    FDb.Preparar("DELETE FROM ticket_itens WHERE id = ?").Ligar(ItemId).Executar();
    Tx.Confirmar();
    return TRemocao::Feito;
}
