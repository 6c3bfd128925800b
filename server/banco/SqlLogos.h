/*
 * Implements ILogos over a shared connection; the private helper updates the company row inside
 * the caller's transaction.
 */
#pragma once
// Storage of the company logos.
#include "Banco.h"
#include "ConexaoSql.h"

class TSqlLogos : public ILogos {
public:
    explicit TSqlLogos(TConexaoSql& db)
        : FDb(db)
    {
    }
    void Salvar(int64_t empresaId, const TLogo& logo, int64_t bytes, const std::string& tamanho) override;
    void Remover(int64_t empresaId) override;
    std::optional<TLogo> Ler(int64_t empresaId) override;

private:
    void AnotarNaEmpresa(int64_t empresaId, const std::string& mime, int64_t bytes, const std::string& tamanho);
    // Held by reference, so the connection must outlive this object.
    TConexaoSql& FDb;
};
