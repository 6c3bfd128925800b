/*
 * Implements IProdutos over a shared connection held by reference, which must outlive the object;
 * each method locks that connection.
 */
#pragma once
// Storage of the catalogue of products and services.
#include "Banco.h"
#include "ConexaoSql.h"

class TSqlProdutos : public IProdutos {
public:
    explicit TSqlProdutos(TConexaoSql& db)
        : FDb(db)
    {
    }
    std::vector<TProduto> Listar(int64_t empresaId, bool incluirInativos) override;
    std::optional<TProduto> PorId(int64_t empresaId, int64_t id) override;
    int64_t Criar(const TProduto& produto) override;
    bool Salvar(const TProduto& produto, std::optional<int64_t> novoEstoque) override;

private:
    TConexaoSql& FDb;
};
