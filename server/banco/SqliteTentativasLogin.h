#pragma once
// SQLite storage of failed sign-ins per login.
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

private:
    TSqlite& FDb;
};
