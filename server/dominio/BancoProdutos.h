#pragma once
// The storage port of the catalogue and of the items put on tickets. Money is centavos;
// stock and quantities are thousandths of a unit (2,5 is 2500), so fractions stay exact.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TProduto {
    int64_t Id = 0, EmpresaId = 0;
    std::string Descricao;
    std::string Tipo = "V"; // "V" a product sold, "S" a service
    int64_t Preco = 0;
    int64_t Estoque = 0, EstoqueMinimo = 0;
    bool ControlaEstoque = false, ValorVariavel = false, Ativo = true;
};

// An item as it was sold: kind, description and price are copied from the catalogue then.
struct TItemTicket {
    int64_t Id = 0, EmpresaId = 0, TicketId = 0, ProdutoId = 0;
    std::string Tipo, Descricao;
    int64_t Quantidade = 0, ValorUnitario = 0, ValorTotal = 0;
    bool BaixouEstoque = false; // the sale took it out of stock, so a removal puts it back
    std::string Operador;
    int64_t CriadoEm = 0;
};

class IProdutos {
public:
    virtual ~IProdutos() = default;
    virtual std::vector<TProduto> Listar(int64_t empresaId, bool incluirInativos) = 0;
    virtual std::optional<TProduto> PorId(int64_t empresaId, int64_t id) = 0;
    virtual int64_t Criar(const TProduto& produto) = 0;
    // Writes every field but the stock, which is replaced only by NovoEstoque: a count read
    // earlier would undo the sales made since. False when the company has no such entry.
    virtual bool Salvar(const TProduto& produto, std::optional<int64_t> novoEstoque) = 0;
};

enum class TLancamento { Feito, TicketFechado, SemEstoque };
enum class TRemocao { Feito, NaoEncontrado, TicketFechado };

class IItensTicket {
public:
    virtual ~IItensTicket() = default;
    virtual std::vector<TItemTicket> Listar(int64_t empresaId, int64_t ticketId) = 0;
    // All or nothing: the ticket must still be open (its totals grow in the same write) and,
    // when Item.BaixouEstoque, the product must hold the quantity, which leaves its stock.
    virtual TLancamento Lancar(TItemTicket& item) = 0;
    // All or nothing: the ticket must still be open; its totals shrink and the stock taken comes back.
    virtual TRemocao Remover(int64_t empresaId, int64_t ticketId, int64_t itemId) = 0;
};
