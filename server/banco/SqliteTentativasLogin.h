#pragma once
// SQLite storage of counted calls (failed sign-ins, reset requests) per login or address.
#include "Banco.h"
#include "ConexaoSql.h"

class TSqliteTentativasLogin : public ITentativasLogin {
public:
    explicit TSqliteTentativasLogin(TConexaoSql& db)
        : FDb(db)
    {
    }
    int64_t Contar(const std::string& chave, int64_t desde) override;
    void Registrar(const std::string& chave, int64_t agora) override;
    void Limpar(const std::string& chave) override;
    void Podar(int64_t antes) override;

private:
    TConexaoSql& FDb;
};
