/*
 * Lists, reads, creates and updates catalogue rows of one company, each call under the
 * connection's lock. LerProduto turns a row into TProduto by column position. Salvar can change
 * the stock or leave it as it is, depending on whether a new value is given.
 */
#include "SqlProdutos.h"

namespace {
// The order must match the positions read in LerProduto and the field order of TProduto.
const char* const ColunasProduto
    = "id, empresa_id, descricao, tipo, preco, estoque, estoque_minimo, controla_estoque, valor_variavel, ativo";

TProduto LerProduto(const TComando& Cmd)
{
    // Columns 7 to 9 are integer flags, true when nonzero.
    return TProduto{Cmd.Inteiro(0), Cmd.Inteiro(1), Cmd.Texto(2), Cmd.Texto(3), Cmd.Inteiro(4), Cmd.Inteiro(5),
        Cmd.Inteiro(6), Cmd.Inteiro(7) != 0, Cmd.Inteiro(8) != 0, Cmd.Inteiro(9) != 0};
}
} // namespace

std::vector<TProduto> TSqlProdutos::Listar(int64_t EmpresaId, bool IncluirInativos)
{
    auto Trava = FDb.Travar();
    // When IncluirInativos is bound as true the OR makes the ativo test pass for every row;
    // otherwise only active products are listed.
    auto Cmd = FDb.Preparar(std::string("SELECT ") + ColunasProduto
        + " FROM produtos WHERE empresa_id = ? AND (ativo = 1 OR ?) ORDER BY " + FDb.SemCaixa("descricao") + ", id");
    Cmd.Ligar(EmpresaId, IncluirInativos);
    std::vector<TProduto> Lista;
    while (Cmd.Passo())
        Lista.push_back(LerProduto(Cmd));
    return Lista;
}

std::optional<TProduto> TSqlProdutos::PorId(int64_t EmpresaId, int64_t Id)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar(std::string("SELECT ") + ColunasProduto + " FROM produtos WHERE empresa_id = ? AND id = ?");
    Cmd.Ligar(EmpresaId, Id);
    if (!Cmd.Passo())
        return std::nullopt;
    return LerProduto(Cmd);
}

int64_t TSqlProdutos::Criar(const TProduto& P)
{
    auto Trava = FDb.Travar();
    return FDb
        .Preparar(
            "INSERT INTO produtos (empresa_id, descricao, tipo, preco, estoque, estoque_minimo, controla_estoque, "
            "valor_variavel, ativo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id")
        .Ligar(P.EmpresaId, P.Descricao, P.Tipo, P.Preco, P.Estoque, P.EstoqueMinimo, P.ControlaEstoque,
            P.ValorVariavel, P.Ativo)
        .Id();
}

bool TSqlProdutos::Salvar(const TProduto& P, std::optional<int64_t> NovoEstoque)
{
    auto Trava = FDb.Travar();
    // COALESCE keeps the stored stock when NovoEstoque is empty. The tipo column is not written,
    // so a product's type stays as created.
    FDb.Preparar("UPDATE produtos SET descricao = ?, preco = ?, estoque = COALESCE(?, estoque), estoque_minimo = ?, "
                 "controla_estoque = ?, valor_variavel = ?, ativo = ? WHERE id = ? AND empresa_id = ?")
        .Ligar(P.Descricao, P.Preco, NovoEstoque, P.EstoqueMinimo, P.ControlaEstoque, P.ValorVariavel, P.Ativo, P.Id,
            P.EmpresaId)
        .Executar();
    // True only when one row matched both the id and the company.
    return FDb.Alteradas() == 1;
}
