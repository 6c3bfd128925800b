/*
 * Declares the outbox store over a TConexaoSql reference that must outlive it; Consultar is the
 * shared SELECT that Pendentes and Recentes complete with their own filter and order.
 */
#pragma once
// SQLite storage of the e-mail outbox.
#include "Banco.h"
#include "ConexaoSql.h"

class TSqliteCorreio : public ICorreio {
public:
    explicit TSqliteCorreio(TConexaoSql& db)
        : FDb(db)
    {
    }
    int64_t Enfileirar(const TEmail& email) override;
    std::vector<TEmail> Pendentes(int limite) override;
    void MarcarEnviado(int64_t id, int64_t agora) override;
    void MarcarErro(int64_t id, const std::string& erro) override;
    std::vector<TEmail> Recentes(int limite) override;

private:
    std::vector<TEmail> Consultar(const std::string& sql, int limite);
    TConexaoSql& FDb;
};
