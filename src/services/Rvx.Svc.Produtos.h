#pragma once
// The catalogue of products and services and the items of a ticket on the server. Every
// operation is one blocking exchange (run it through TAsync::Run) mapped into a plain record;
// failures are records, never exceptions.

#include <QString>
#include <cstdint>
#include <vector>

#include "Rvx.Svc.Resultado.h"

inline constexpr char TipoProdutoVenda[] = "V";
inline constexpr char TipoProdutoServico[] = "S";

struct TProduto {
    int32_t Id = 0;
    QString Descricao;
    QString Tipo = QString::fromLatin1(TipoProdutoVenda);
    double Preco = 0;
    double Estoque = 0;
    double EstoqueMin = 0;
    bool ControlaEstoque = false;
    bool ValorVariavel = false;
    bool Ativo = false;
};

struct TItemTicket {
    int32_t Id = 0;
    int32_t ProdutoId = 0;
    QString Tipo;
    QString Descricao;
    double Quantidade = 0;
    double ValorUnit = 0;
    double ValorTotal = 0;
};

struct TResultadoProdutos : TResultadoBase {
    std::vector<TProduto> Lista; // in server order
};

struct TResultadoProduto : TResultadoBase {
    TProduto Produto; // as the server stored it
};

struct TResultadoItens : TResultadoBase {
    std::vector<TItemTicket> Itens;
    double TotalProdutos = 0; // the ticket's totals after the operation
    double TotalServicos = 0;
};

// A quantity or stock count as people read it: up to three decimals with the decimal comma,
// no thousands separator ("2", "2,5", "12,125").
QString FormatarQuantidade(double valor);
// A price for an edit box: two decimals with the decimal comma ("4,50").
QString FormatarPreco(double valor);

// Writes that must not happen twice (a new entry, an item put on a ticket) take the caller's
// idempotency key, sent as "Idempotency-Key" so that a retry after a lost reply is applied
// once; an empty key sends none.
class TProdutosService {
public:
    // `todos` lists the inactive entries too (administrators only).
    static TResultadoProdutos Listar(bool todos);
    // Id 0 creates the entry (POST), any other id changes it (PUT /produtos/{id}). The stock is
    // sent only with `comEstoque`: a count read earlier would undo the sales made since, so a
    // change that did not touch it leaves it out and the server keeps its own.
    static TResultadoProduto Salvar(const TProduto& produto, bool comEstoque, const QString& chave = {});
    static TResultadoItens Itens(int32_t patioId);
    // A negative `valorUnitario` stands for the catalogue price and is not sent.
    static TResultadoItens AdicionarItem(
        int32_t patioId, int32_t produtoId, double quantidade, double valorUnitario, const QString& chave = {});
    static TResultadoItens RemoverItem(int32_t patioId, int32_t itemId);
};
