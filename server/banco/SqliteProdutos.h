/*
 * Declares the SQLite-backed product catalogue storage. Each call goes through the connection
 * passed to the constructor, which is held by reference and so must outlive this object.
 */
#pragma once
// SQLite storage of the catalogue of products and services.
#include "Banco.h"
#include "Sqlite.h"

class TSqliteProdutos : public IProdutos {
public:
    explicit TSqliteProdutos(TSqlite& Db)
        : FDb(Db)
    {
    }
    std::vector<TProduto> Listar(int64_t EmpresaId, bool IncluirInativos) override;
    std::optional<TProduto> PorId(int64_t EmpresaId, int64_t Id) override;
    int64_t Criar(const TProduto& Produto) override;
    bool Salvar(const TProduto& Produto, std::optional<int64_t> NovoEstoque) override;

private:
    TSqlite& FDb;
};
