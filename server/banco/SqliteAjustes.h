#pragma once
// SQLite storage of operator settings of the server.
#include "Banco.h"
#include "Sqlite.h"

class TSqliteAjustes : public IAjustes {
public:
    explicit TSqliteAjustes(TSqlite& Db)
        : FDb(Db)
    {
    }
    std::optional<std::string> Ler(const std::string& Nome) override;
    void Definir(const std::string& Nome, const std::string& Valor) override;

private:
    TSqlite& FDb;
};
