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
    TReservaIdempotencia Reservar(
        int64_t EmpresaId, const std::string& Rota, const std::string& Chave, int64_t Agora) override;
    void Concluir(int64_t EmpresaId, const std::string& Rota, const std::string& Chave, int Status,
        const std::string& Corpo) override;
    void Liberar(int64_t EmpresaId, const std::string& Rota, const std::string& Chave) override;

private:
    TSqlite& FDb;
};
