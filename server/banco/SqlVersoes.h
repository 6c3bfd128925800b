#pragma once
// Storage of published builds of the client.
#include "Banco.h"
#include "ConexaoSql.h"

class TSqlVersoes : public IVersoes {
public:
    explicit TSqlVersoes(TConexaoSql& db)
        : FDb(db)
    {
    }
    void Publicar(const TVersaoPublicada& versao) override;
    std::optional<TVersaoPublicada> Ultima() override;

private:
    TConexaoSql& FDb;
};
