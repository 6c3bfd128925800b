#pragma once
// SQLite storage of outcomes of writes that carried an idempotency key.
#include "Banco.h"
#include "Sqlite.h"

class TSqliteIdempotencia : public IIdempotencia {
public:
    explicit TSqliteIdempotencia(TSqlite& Db)
        : FDb(Db)
    {
    }
    std::optional<TRegistroIdempotencia> Buscar(
        int64_t EmpresaId, const std::string& Chamador, const std::string& Operacao, const std::string& Chave) override;
    void Guardar(const TRegistroIdempotencia& Registro) override;
    void Podar(int64_t Antes) override;

private:
    TSqlite& FDb;
};
