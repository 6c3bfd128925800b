/*
 * Declares TSqlEstacoes over a TConexaoSql held by reference. Buscar is the shared lookup and
 * takes no lock of its own, so Registrar and PorCodigo take the lock before calling it.
 */
#pragma once
// Storage of workstations per company.
#include <optional>

#include "Banco.h"
#include "ConexaoSql.h"

class TSqlEstacoes : public IEstacoes {
public:
    explicit TSqlEstacoes(TConexaoSql& db)
        : FDb(db)
    {
    }
    TEstacao Registrar(int64_t empresaId, const std::string& codigo, int64_t agora) override;
    std::optional<TEstacao> PorCodigo(int64_t empresaId, const std::string& codigo) override;
    void Salvar(const TEstacao& estacao) override;

private:
    std::optional<TEstacao> Buscar(int64_t empresaId, const std::string& codigo);
    TConexaoSql& FDb;
};
