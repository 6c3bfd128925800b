/*
 * Declares the SQL user store over a borrowed TConexaoSql that must outlive it. Criar returns 0
 * for a duplicate login; Alterar reports Feito, Conflito or NaoEncontrado.
 */
#pragma once
// Storage of users of the companies and support users.
#include "Banco.h"
#include "ConexaoSql.h"

class TSqlUsuarios : public IUsuarios {
public:
    explicit TSqlUsuarios(TConexaoSql& db)
        : FDb(db)
    {
    }
    std::optional<TUsuario> PorLogin(std::optional<int64_t> empresaId, const std::string& login) override;
    std::optional<TUsuario> PorId(int64_t id) override;
    int64_t Criar(const TUsuario& usuario) override;
    void DefinirSenha(int64_t id, const std::string& hash, bool deveTrocar) override;
    std::vector<TUsuario> DaEmpresa(int64_t empresaId) override;
    void RegistrarAcesso(int64_t id, int64_t agora) override;
    TDesfecho Alterar(const TUsuario& usuario) override;

private:
    TConexaoSql& FDb;
};
