/*
 * Turns catalogue products and a ticket's items into nlohmann trees, with money going through
 * EmReais and stock and quantities through EmUnidades.
 */
#include "ProdutosJson.h"

#include "Produtos.h"
#include "Tarifa.h"

nlohmann::json ProdutoJson(const TProduto& P)
{
    return {{"id", P.Id}, {"descricao", P.Descricao}, {"tipo", P.Tipo}, {"preco", EmReais(P.Preco)},
        {"estoque", EmUnidades(P.Estoque)}, {"estoque_minimo", EmUnidades(P.EstoqueMinimo)},
        {"controla_estoque", P.ControlaEstoque}, {"valor_variavel", P.ValorVariavel}, {"ativo", P.Ativo}};
}

nlohmann::json ItensJson(const TItensDoTicket& I)
{
    nlohmann::json Lista = nlohmann::json::array();
    for (const auto& Item : I.Itens)
        Lista.push_back({{"id", Item.Id}, {"produto_id", Item.ProdutoId}, {"tipo", Item.Tipo},
            {"descricao", Item.Descricao}, {"quantidade", EmUnidades(Item.Quantidade)},
            {"valor_unitario", EmReais(Item.ValorUnitario)}, {"valor_total", EmReais(Item.ValorTotal)}});
    return {
        {"itens", Lista}, {"valor_produtos", EmReais(I.ValorProdutos)}, {"valor_servicos", EmReais(I.ValorServicos)}};
}
