#pragma once
// SQLite storage of weekly tariffs per company.
#include "Banco.h"
#include "Sqlite.h"

class TSqliteTarifas : public ITarifas {
public:
    explicit TSqliteTarifas(TSqlite& Db)
        : FDb(Db)
    {
    }
    std::array<TTarifa, 7> Semana(int64_t EmpresaId) override;
    void Salvar(int64_t EmpresaId, const std::vector<TTarifa>& Dias) override;

private:
    TSqlite& FDb;
};
