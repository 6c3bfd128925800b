/*
 * Persists sessions as pairs of token hashes with expiry times and a revoked flag. The public
 * methods take the database lock. Buscar reads a single row and relies on its caller to hold the
 * lock. Rotacionar swaps a refresh hash for a new pair inside a transaction.
 */
#include "SqliteSessoes.h"

#include <algorithm>

int64_t TSqliteSessoes::Criar(const TSessao& S)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("INSERT INTO sessoes (usuario_id, empresa_id, estacao, access_hash, access_expira, refresh_hash, "
                 "refresh_expira) VALUES (?, ?, ?, ?, ?, ?, ?)")
        .Ligar(S.UsuarioId, S.EmpresaId, S.Estacao, S.AccessHash, S.AccessExpira, S.RefreshHash, S.RefreshExpira)
        .Executar();
    return FDb.UltimoId();
}

std::optional<TSessao> TSqliteSessoes::Buscar(const std::string& Coluna, const std::string& Valor)
{
    // Coluna is spliced into the SQL while only Valor is bound, so callers pass a fixed column
    // name; only the first matching row is read.
    auto Cmd = FDb.Preparar(
        "SELECT id, usuario_id, empresa_id, estacao, access_hash, access_expira, refresh_hash, refresh_expira, "
        "revogada FROM sessoes WHERE "
        + Coluna + " = ?");
    Cmd.Ligar(Valor);
    if (!Cmd.Passo())
        return std::nullopt;
    TSessao S;
    S.Id = Cmd.Inteiro(0);
    S.UsuarioId = Cmd.Inteiro(1);
    S.EmpresaId = Cmd.Inteiro(2);
    S.Estacao = Cmd.Texto(3);
    S.AccessHash = Cmd.Texto(4);
    S.AccessExpira = Cmd.Inteiro(5);
    S.RefreshHash = Cmd.Texto(6);
    S.RefreshExpira = Cmd.Inteiro(7);
    S.Revogada = Cmd.Inteiro(8) != 0;
    return S;
}

std::optional<TSessao> TSqliteSessoes::PorAccess(const std::string& AccessHash)
{
    auto Trava = FDb.Travar();
    return Buscar("access_hash", AccessHash);
}

std::optional<TSessao> TSqliteSessoes::Rotacionar(
    const std::string& RefreshHashAntigo, int64_t Agora, const TSessao& Novos)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    auto Atual = Buscar("refresh_hash", RefreshHashAntigo);
    // An unknown, revoked or expired refresh hash yields nullopt, and the early return skips
    // Confirmar.
    if (!Atual || Atual->Revogada || Atual->RefreshExpira <= Agora)
        return std::nullopt;
    // A support session never outlives its original limit, whatever the caller asks.
    const int64_t RefreshExpira = std::min(Novos.RefreshExpira, Atual->RefreshExpira);
    // Matching the old refresh hash again lets only one concurrent rotation change the row. Access
    // expiry is clamped to the refresh limit: a request of 1800 against a limit of 1500 stores
    // 1500.
    FDb.Preparar("UPDATE sessoes SET access_hash = ?, access_expira = ?, refresh_hash = ?, refresh_expira = ? "
                 "WHERE id = ? AND refresh_hash = ?")
        .Ligar(Novos.AccessHash, std::min(Novos.AccessExpira, RefreshExpira), Novos.RefreshHash, RefreshExpira,
            Atual->Id, RefreshHashAntigo)
        .Executar();
    if (FDb.Alteradas() != 1)
        return std::nullopt;
    auto Resultado = Buscar("refresh_hash", Novos.RefreshHash);
    Tx.Confirmar();
    return Resultado;
}

void TSqliteSessoes::Revogar(int64_t Id)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("UPDATE sessoes SET revogada = 1 WHERE id = ?").Ligar(Id).Executar();
}

void TSqliteSessoes::RevogarDoUsuario(int64_t UsuarioId, std::optional<int64_t> Exceto)
{
    auto Trava = FDb.Travar();
    // IS NOT rather than <> keeps the filter true for every session when Exceto is empty and NULL
    // is bound; with <> no row would match.
    FDb.Preparar("UPDATE sessoes SET revogada = 1 WHERE usuario_id = ? AND id IS NOT ?")
        .Ligar(UsuarioId, Exceto)
        .Executar();
}
