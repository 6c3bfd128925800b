#pragma once
// Storage of outcomes of writes that carried an idempotency key.
#include "Banco.h"
#include "ConexaoSql.h"

class TSqlIdempotencia : public IIdempotencia {
public:
    explicit TSqlIdempotencia(TConexaoSql& db)
        : FDb(db)
    {
    }
    std::optional<TRegistroIdempotencia> Buscar(
        int64_t empresaId, const std::string& chamador, const std::string& operacao, const std::string& chave) override;
    void Guardar(const TRegistroIdempotencia& registro) override;
    void Podar(int64_t antes) override;

private:
    TConexaoSql& FDb;
};
