/*
 * Declares the logo store. AnotarNaEmpresa is the private step that copies logo metadata into the
 * company row.
 */
#pragma once
// SQLite storage of the company logos.
#include "Banco.h"
#include "Sqlite.h"

class TSqliteLogos : public ILogos {
public:
    explicit TSqliteLogos(TSqlite& Db)
        : FDb(Db)
    {
    }
    void Salvar(int64_t EmpresaId, const TLogo& Logo, int64_t Bytes, const std::string& Tamanho) override;
    void Remover(int64_t EmpresaId) override;
    std::optional<TLogo> Ler(int64_t EmpresaId) override;

private:
    // Must run inside the caller's lock and transaction.
    void AnotarNaEmpresa(int64_t EmpresaId, const std::string& Mime, int64_t Bytes, const std::string& Tamanho);
    TSqlite& FDb;
};
