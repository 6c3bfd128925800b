/*
 * Declares the workstation store over a referenced SQL connection. Registrar creates or fetches a
 * station, and Salvar edits it.
 */
#pragma once
// SQLite storage of workstations per company.
#include <optional>

#include "Banco.h"
#include "ConexaoSql.h"

class TSqliteEstacoes : public IEstacoes {
public:
    explicit TSqliteEstacoes(TConexaoSql& db)
        : FDb(db)
    {
    }
    TEstacao Registrar(int64_t empresaId, const std::string& codigo, int64_t agora) override;
    void Salvar(const TEstacao& estacao) override;

private:
    std::optional<TEstacao> Buscar(int64_t empresaId, const std::string& codigo);
    TConexaoSql& FDb;
};
