#pragma once
// SQLite storage of operator settings of the server.
#include "Banco.h"
#include "Sqlite.h"

class TSqliteAjustes : public IAjustes {
public:
    explicit TSqliteAjustes(TSqlite& db)
        : FDb(db)
    {
    }
    std::optional<std::string> Ler(const std::string& nome) override;
    void Definir(const std::string& nome, const std::string& valor) override;

private:
    TSqlite& FDb;
};
