/*
 * Declares TSqlCodigos over a TConexaoSql held by reference, which must outlive it; codes are
 * stored and found by hash or id only.
 */
#pragma once
// Storage of resume codes and forgotten-password codes.
#include "Banco.h"
#include "ConexaoSql.h"

class TSqlCodigos : public ICodigos {
public:
    explicit TSqlCodigos(TConexaoSql& db)
        : FDb(db)
    {
    }
    void CriarRetomada(const std::string& hash, const TRetomada& retomada) override;
    std::optional<TRetomada> ConsumirRetomada(const std::string& hash, int64_t agora) override;
    void CriarCodigoSenha(const TCodigoSenha& codigo) override;
    std::optional<TCodigoSenha> CodigoSenhaAtivo(int64_t usuarioId, int64_t agora) override;
    void ContarTentativa(int64_t codigoId) override;
    bool ConsumirCodigoSenha(int64_t codigoId) override;

private:
    TConexaoSql& FDb;
};
