/*
 * Declares TSqlCorreio over a TConexaoSql held by reference, which must outlive it. Reservar
 * claims unsent messages until ate, and MarcarEnviado or MarcarErro then settles each one.
 */
#pragma once
// Storage of the e-mail outbox, on either engine.
#include "Banco.h"
#include "ConexaoSql.h"

class TSqlCorreio : public ICorreio {
public:
    explicit TSqlCorreio(TConexaoSql& db)
        : FDb(db)
    {
    }
    int64_t Enfileirar(const TEmail& email) override;
    std::vector<TEmail> Reservar(int limite, int64_t agora, int64_t ate) override;
    void MarcarEnviado(int64_t id, int64_t agora) override;
    void MarcarErro(int64_t id, const std::string& erro) override;
    std::vector<TEmail> Recentes(int limite) override;

private:
    TConexaoSql& FDb;
};
