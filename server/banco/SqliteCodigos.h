/*
 * Declares the SQLite store for resume and password codes, which holds only a reference to the
 * shared TSqlite; that connection must outlive it.
 */
#pragma once
// SQLite storage of resume codes and forgotten-password codes.
#include "Banco.h"
#include "Sqlite.h"

class TSqliteCodigos : public ICodigos {
public:
    explicit TSqliteCodigos(TSqlite& Db)
        : FDb(Db)
    {
    }
    void CriarRetomada(const std::string& Hash, const TRetomada& Retomada) override;
    std::optional<TRetomada> ConsumirRetomada(const std::string& Hash, int64_t Agora) override;
    void CriarCodigoSenha(const TCodigoSenha& Codigo) override;
    std::optional<TCodigoSenha> CodigoSenhaAtivo(int64_t UsuarioId, int64_t Agora) override;
    void ContarTentativa(int64_t CodigoId) override;
    bool ConsumirCodigoSenha(int64_t CodigoId) override;

private:
    TSqlite& FDb;
};
