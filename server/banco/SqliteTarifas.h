/*
 * Declares weekly tariff storage over a shared SQL connection that must outlive this object.
 */
#pragma once
// SQLite storage of weekly tariffs per company.
#include "Banco.h"
#include "ConexaoSql.h"

class TSqliteTarifas : public ITarifas {
public:
    explicit TSqliteTarifas(TConexaoSql& db)
        : FDb(db)
    {
    }
    std::array<TTarifa, 7> Semana(int64_t empresaId) override;
    void Salvar(int64_t empresaId, const std::vector<TTarifa>& dias) override;

private:
    TConexaoSql& FDb;
};
