#pragma once
// SQLite storage of workstations per company.
#include "Banco.h"
#include "Sqlite.h"

class TSqliteEstacoes : public IEstacoes {
public:
    explicit TSqliteEstacoes(TSqlite& Db)
        : FDb(Db)
    {
    }
    TEstacao Registrar(int64_t EmpresaId, const std::string& Codigo, int64_t Agora) override;
    void Salvar(const TEstacao& Estacao) override;

private:
    TSqlite& FDb;
};
