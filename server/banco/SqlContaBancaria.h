/*
 * Declares TSqlContaBancaria over a TConexaoSql held by reference; PorTokenAviso finds the account
 * whose aviso_token matches.
 */
#pragma once
// Storage of each company's bank account for Pix.
#include "Banco.h"
#include "ConexaoSql.h"

class TSqlContaBancaria : public IContasBancarias {
public:
    explicit TSqlContaBancaria(TConexaoSql& db)
        : FDb(db)
    {
    }
    std::optional<TContaBancaria> Ler(int64_t empresaId) override;
    void Salvar(const TContaBancaria& conta) override;
    std::optional<TContaBancaria> PorTokenAviso(const std::string& token) override;

private:
    TConexaoSql& FDb;
};
