/*
 * Declares the settings store behind IAjustes, built on a referenced SQL connection that must
 * outlive it.
 */
#pragma once
// Storage of operator settings of the server.
#include "Banco.h"
#include "ConexaoSql.h"

class TSqlAjustes : public IAjustes {
public:
    explicit TSqlAjustes(TConexaoSql& db)
        : FDb(db)
    {
    }
    std::optional<std::string> Ler(const std::string& nome) override;
    void Definir(const std::string& nome, const std::string& valor) override;

private:
    TConexaoSql& FDb;
};
