/*
 * Declares the SQLite-backed IUsuarios store. Every method overrides the interface and runs on the
 * TSqlite connection passed in, which is held by reference and so must outlive the store.
 */
#pragma once
// SQLite storage of users of the companies and support users.
#include "Banco.h"
#include "Sqlite.h"

class TSqliteUsuarios : public IUsuarios {
public:
    explicit TSqliteUsuarios(TSqlite& Db)
        : FDb(Db)
    {
    }
    std::optional<TUsuario> PorLogin(std::optional<int64_t> EmpresaId, const std::string& Login) override;
    std::optional<TUsuario> PorId(int64_t Id) override;
    int64_t Criar(const TUsuario& Usuario) override;
    void DefinirSenha(int64_t Id, const std::string& Hash, bool DeveTrocar) override;
    std::vector<TUsuario> DaEmpresa(int64_t EmpresaId) override;
    void RegistrarAcesso(int64_t Id, int64_t Agora) override;
    TDesfecho Alterar(const TUsuario& Usuario) override;

private:
    TSqlite& FDb;
};
