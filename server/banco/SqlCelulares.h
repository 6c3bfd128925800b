/*
 * Implements ICelulares over a TConexaoSql held by reference, so the connection must outlive the
 * store. Keys are found by company or by hash, and phones by company, id or token hash. CriarChave
 * and Decidir report success as a bool, and Decidir also takes the status the phone had before.
 */
#pragma once
// Storage of the companion app's phones and of each company's phone key.
#include "Banco.h"
#include "ConexaoSql.h"

class TSqlCelulares : public ICelulares {
public:
    explicit TSqlCelulares(TConexaoSql& db)
        : FDb(db)
    {
    }
    std::optional<TChaveCelular> Chave(int64_t empresaId) override;
    std::optional<TChaveCelular> ChavePorHash(const std::string& hash) override;
    void TrocarChave(const TChaveCelular& chave, int64_t agora) override;
    bool CriarChave(const TChaveCelular& chave) override;
    int64_t Pedir(const TCelular& celular) override;
    int64_t Pendentes(int64_t empresaId) override;
    std::vector<TCelular> Listar(int64_t empresaId) override;
    std::optional<TCelular> PorId(int64_t empresaId, int64_t id) override;
    std::optional<TCelular> PorToken(const std::string& tokenHash) override;
    bool Decidir(const TCelular& celular, const std::string& statusAntes) override;
    void MarcarUso(int64_t id, int64_t agora) override;

private:
    TConexaoSql& FDb;
};
