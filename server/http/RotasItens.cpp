/*
 * Handles the products and services on a parked ticket: list, add and remove. Each answers with
 * the ticket's item list through ItensJson. Ticket and item ids come from path groups 1 and 2.
 */
#include "Campos.h"
#include "Itens.h"
#include "Produtos.h"
#include "ProdutosJson.h"
#include "Rotas.h"
#include "Tarifa.h"

namespace {
const std::string Id = R"((\d{1,18}))";

// The item's body: the entry, how many, and the unit price for an entry whose price varies.
TResultado<TNovoItem> LerItem(const nlohmann::json& Corpo)
{
    TCampos C(Corpo);
    TNovoItem Novo;
    // A missing produto_id makes Ok() false; the 0 only lets the assignment compile.
    Novo.ProdutoId = C.Inteiro("produto_id").value_or(0);
    if (!C.Ok())
        return C.Recusa();
    if (Corpo.contains("quantidade"))
        Novo.Quantidade = LerMilesimos(Corpo["quantidade"]).value_or(0);
    // A null valor_unitario counts as absent, but a present value that fails to read is refused.
    if (Corpo.contains("valor_unitario") && !Corpo["valor_unitario"].is_null()) {
        Novo.ValorUnitario = LerCentavos(Corpo["valor_unitario"]);
        if (!Novo.ValorUnitario)
            return Invalido("Informe um valor válido.");
    }
    return Novo;
}
} // namespace

void RegistrarRotasItens(TRoteador& Rotas)
{
    TAmbiente& A = Rotas.Ambiente();

    Rotas.Get(Api + "/patio/" + Id + "/itens", TAcesso::Sessao, [&A](TPedido& P) {
        return Responder(ItensDoTicket(A, P.Sessao->EmpresaId, std::stoll(P.Parametro(1))), ItensJson);
    });

    Rotas.Post(Api + "/patio/" + Id + "/itens", TAcesso::Sessao, [&A](TPedido& P) {
        TPedidoItem Pedido;
        Pedido.EmpresaId = P.Sessao->EmpresaId;
        Pedido.TicketId = std::stoll(P.Parametro(1));
        Pedido.Operador = *P.Usuario;
        // The parse result is stored as a TResultado, refusal included, and LancarItem receives
        // it.
        Pedido.Dados = LerItem(P.Corpo);
        return Responder(LancarItem(A, Pedido), ItensJson, 201);
    });

    Rotas.Delete(Api + "/patio/" + Id + "/itens/" + Id, TAcesso::Sessao, [&A](TPedido& P) {
        // Group 1 is the ticket and group 2 the item.
        return Responder(
            RemoverItem(A, P.Sessao->EmpresaId, std::stoll(P.Parametro(1)), std::stoll(P.Parametro(2))), ItensJson);
    });
}
