#pragma once
// SQLite storage of published builds of the client.
#include "Banco.h"
#include "Sqlite.h"

class TSqliteVersoes : public IVersoes {
public:
    explicit TSqliteVersoes(TSqlite& db)
        : FDb(db)
    {
    }
    void Publicar(const TVersaoPublicada& versao) override;
    std::optional<TVersaoPublicada> Ultima() override;

private:
    TSqlite& FDb;
};
