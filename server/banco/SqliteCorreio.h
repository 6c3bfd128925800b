#pragma once
// SQLite storage of the e-mail outbox.
#include "Banco.h"
#include "Sqlite.h"

class TSqliteCorreio : public ICorreio {
public:
    explicit TSqliteCorreio(TSqlite& Db)
        : FDb(Db)
    {
    }
    int64_t Enfileirar(const TEmail& Email) override;
    std::vector<TEmail> Pendentes(int Limite) override;
    void MarcarEnviado(int64_t Id, int64_t Agora) override;
    void MarcarErro(int64_t Id, const std::string& Erro) override;
    std::vector<TEmail> Recentes(int Limite) override;

private:
    std::vector<TEmail> Consultar(const std::string& Sql, int Limite);
    TSqlite& FDb;
};
