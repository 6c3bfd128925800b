/*
 * Declares SQLite session storage over a connection held by reference, which must outlive it.
 * Buscar is private because it reads without taking the lock and expects the caller to hold it.
 */
#pragma once
// SQLite storage of signed-in sessions and their token pairs.
#include "Banco.h"
#include "Sqlite.h"

class TSqliteSessoes : public ISessoes {
public:
    explicit TSqliteSessoes(TSqlite& Db)
        : FDb(Db)
    {
    }
    int64_t Criar(const TSessao& Sessao) override;
    std::optional<TSessao> PorAccess(const std::string& AccessHash) override;
    std::optional<TSessao> Rotacionar(
        const std::string& RefreshHashAntigo, int64_t Agora, const TSessao& NovosTokens) override;
    void Revogar(int64_t Id) override;
    void RevogarDoUsuario(int64_t UsuarioId, std::optional<int64_t> Exceto) override;

private:
    std::optional<TSessao> Buscar(const std::string& Coluna, const std::string& Valor);
    TSqlite& FDb;
};
