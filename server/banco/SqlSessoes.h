/*
 * Implements ISessoes over a shared connection held by reference, which must outlive the object;
 * Buscar reads one session by a given column and value without locking.
 */
#pragma once
// Storage of signed-in sessions and their token pairs.
#include "Banco.h"
#include "ConexaoSql.h"

class TSqlSessoes : public ISessoes {
public:
    explicit TSqlSessoes(TConexaoSql& db)
        : FDb(db)
    {
    }
    int64_t Criar(const TSessao& sessao) override;
    std::optional<TSessao> PorAccess(const std::string& accessHash) override;
    std::optional<TSessao> Rotacionar(
        const std::string& refreshHashAntigo, int64_t agora, const TSessao& novosTokens) override;
    void Revogar(int64_t id) override;
    void RevogarDoUsuario(int64_t usuarioId, std::optional<int64_t> exceto) override;

private:
    std::optional<TSessao> Buscar(const std::string& coluna, const std::string& valor);
    TConexaoSql& FDb;
};
