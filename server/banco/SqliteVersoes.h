#pragma once
// SQLite storage of published builds of the client.
#include "Banco.h"
#include "ConexaoSql.h"

class TSqliteVersoes : public IVersoes {
public:
    explicit TSqliteVersoes(TConexaoSql& db)
        : FDb(db)
    {
    }
    void Publicar(const TVersaoPublicada& versao) override;
    std::optional<TVersaoPublicada> Ultima() override;

private:
    TConexaoSql& FDb;
};
