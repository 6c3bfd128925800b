/*
 * Declares the SQL weekly tariff store: Semana returns one company's seven days and Salvar writes
 * them through the shared connection.
 */
#pragma once
// Storage of weekly tariffs per company.
#include "Banco.h"
#include "ConexaoSql.h"

class TSqlTarifas : public ITarifas {
public:
    explicit TSqlTarifas(TConexaoSql& db)
        : FDb(db)
    {
    }
    std::array<TTarifa, 7> Semana(int64_t empresaId) override;
    void Salvar(int64_t empresaId, const std::vector<TTarifa>& dias) override;

private:
    TConexaoSql& FDb;
};
