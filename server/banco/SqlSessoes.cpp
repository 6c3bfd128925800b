/*
 * Stores sessions with hashed access and refresh tokens and their expiry times. Criar inserts one,
 * PorAccess looks one up by access hash, and Rotacionar swaps a valid refresh hash for a new token
 * pair in one transaction. Revogar and RevogarDoUsuario only set the revoked flag; nothing is
 * deleted. Buscar takes no lock, so it is called only while the caller holds one.
 */
#include "SqlSessoes.h"

#include <algorithm>

int64_t TSqlSessoes::Criar(const TSessao& s)
{
    auto trava = FDb.Travar();
    return FDb
        .Preparar("INSERT INTO sessoes (usuario_id, empresa_id, estacao, access_hash, access_expira, refresh_hash, "
                  "refresh_expira) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id")
        .Ligar(s.UsuarioId, s.EmpresaId, s.Estacao, s.AccessHash, s.AccessExpira, s.RefreshHash, s.RefreshExpira)
        .Id();
}

// The column name is spliced into the query text and only the value is bound; a missing row gives
// nullopt.
std::optional<TSessao> TSqlSessoes::Buscar(const std::string& coluna, const std::string& valor)
{
    auto cmd = FDb.Preparar(
        "SELECT id, usuario_id, empresa_id, estacao, access_hash, access_expira, refresh_hash, refresh_expira, "
        "revogada FROM sessoes WHERE "
        + coluna + " = ?");
    cmd.Ligar(valor);
    if (!cmd.Passo())
        return std::nullopt;
    TSessao s;
    s.Id = cmd.Inteiro(0);
    s.UsuarioId = cmd.Inteiro(1);
    s.EmpresaId = cmd.Inteiro(2);
    s.Estacao = cmd.Texto(3);
    s.AccessHash = cmd.Texto(4);
    s.AccessExpira = cmd.Inteiro(5);
    s.RefreshHash = cmd.Texto(6);
    s.RefreshExpira = cmd.Inteiro(7);
    s.Revogada = cmd.Inteiro(8) != 0;
    return s;
}

std::optional<TSessao> TSqlSessoes::PorAccess(const std::string& accessHash)
{
    auto trava = FDb.Travar();
    return Buscar("access_hash", accessHash);
}

std::optional<TSessao> TSqlSessoes::Rotacionar(
    const std::string& refreshHashAntigo, int64_t agora, const TSessao& novos)
{
    auto trava = FDb.Travar();
    TTransacao tx(FDb);
    auto atual = Buscar("refresh_hash", refreshHashAntigo);
    // Unknown, revoked or expired refresh hashes give nullopt before anything is written.
    if (!atual || atual->Revogada || atual->RefreshExpira <= agora)
        return std::nullopt;
    // A support session never outlives its original limit, whatever the caller asks.
    const int64_t refreshExpira = std::min(novos.RefreshExpira, atual->RefreshExpira);
    // New expiry times are capped: with a requested refresh limit of 2000 and a current one of
    // 1500, refresh stays 1500, and a requested access limit of 1800 becomes 1500.
    FDb.Preparar("UPDATE sessoes SET access_hash = ?, access_expira = ?, refresh_hash = ?, refresh_expira = ? "
                 "WHERE id = ? AND refresh_hash = ?")
        .Ligar(novos.AccessHash, std::min(novos.AccessExpira, refreshExpira), novos.RefreshHash, refreshExpira,
            atual->Id, refreshHashAntigo)
        .Executar();
    // The WHERE also matches the old refresh hash, so if a parallel rotation already replaced it
    // no row changes and the call fails.
    if (FDb.Alteradas() != 1)
        return std::nullopt;
    // Reread by the new hash, so the caller gets the stored, capped times.
    auto resultado = Buscar("refresh_hash", novos.RefreshHash);
    tx.Confirmar();
    return resultado;
}

void TSqlSessoes::Revogar(int64_t id)
{
    auto trava = FDb.Travar();
    FDb.Preparar("UPDATE sessoes SET revogada = 1 WHERE id = ?").Ligar(id).Executar();
}

void TSqlSessoes::RevogarDoUsuario(int64_t usuarioId, std::optional<int64_t> exceto)
{
    auto trava = FDb.Travar();
    // IS DISTINCT FROM, unlike <>, is true when compared with NULL, so an empty exceto revokes
    // every session of the user.
    FDb.Preparar("UPDATE sessoes SET revogada = 1 WHERE usuario_id = ? AND id IS DISTINCT FROM ?")
        .Ligar(usuarioId, exceto)
        .Executar();
}
