#pragma once
// SQLite storage of counted calls (failed sign-ins, reset requests) per login or address.
#include "Banco.h"
#include "Sqlite.h"

class TSqliteTentativasLogin : public ITentativasLogin {
public:
    explicit TSqliteTentativasLogin(TSqlite& Db)
        : FDb(Db)
    {
    }
    int64_t Contar(const std::string& Chave, int64_t Desde) override;
    void Registrar(const std::string& Chave, int64_t Agora) override;
    void Limpar(const std::string& Chave) override;
    void Podar(int64_t Antes) override;

private:
    TSqlite& FDb;
};
