#pragma once
// Storage of counted calls (failed sign-ins, reset requests) per login or address.
#include "Banco.h"
#include "ConexaoSql.h"

class TSqlTentativasLogin : public ITentativasLogin {
public:
    explicit TSqlTentativasLogin(TConexaoSql& db)
        : FDb(db)
    {
    }
    int64_t Registrar(const std::string& chave, int64_t agora) override;
    int64_t ContarAte(const std::string& chave, int64_t desde, int64_t ate) override;
    void Remover(int64_t id) override;
    void Limpar(const std::string& chave) override;
    void Podar(int64_t antes) override;

private:
    TConexaoSql& FDb;
};
