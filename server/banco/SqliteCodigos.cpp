/*
 * Keeps resume codes and password-reset codes, each looked up by its hash. A resume code is
 * single-use, because ConsumirRetomada deletes it in the same transaction that reads it. A
 * password code stays valid until it is marked used or expires, and issuing a new code retires the
 * user's earlier ones.
 */
#include "SqliteCodigos.h"

void TSqliteCodigos::CriarRetomada(const std::string& Hash, const TRetomada& R)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("INSERT INTO retomadas (codigo_hash, usuario_id, empresa_id, estacao, expira) VALUES (?, ?, ?, ?, ?)")
        .Ligar(Hash, R.UsuarioId, R.EmpresaId, R.Estacao, R.Expira)
        .Executar();
}

std::optional<TRetomada> TSqliteCodigos::ConsumirRetomada(const std::string& Hash, int64_t Agora)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    auto Cmd = FDb.Preparar("SELECT usuario_id, empresa_id, estacao, expira FROM retomadas WHERE codigo_hash = ?");
    Cmd.Ligar(Hash);
    if (!Cmd.Passo())
        return std::nullopt;
    TRetomada R{Cmd.Inteiro(0), Cmd.Inteiro(1), Cmd.Texto(2), Cmd.Inteiro(3)};
    // Deletes the code that was read along with every expired code, so even an expired code cannot
    // be read twice; the expiry check comes after the commit so that this cleanup is kept.
    FDb.Preparar("DELETE FROM retomadas WHERE codigo_hash = ? OR expira <= ?").Ligar(Hash, Agora).Executar();
    Tx.Confirmar();
    if (R.Expira <= Agora)
        return std::nullopt;
    return R;
}

void TSqliteCodigos::CriarCodigoSenha(const TCodigoSenha& C)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    // Retires all earlier codes of the user before the insert, so among codes created here at most
    // one per user is unused.
    FDb.Preparar("UPDATE codigos_senha SET usado = 1 WHERE usuario_id = ?").Ligar(C.UsuarioId).Executar();
    FDb.Preparar("INSERT INTO codigos_senha (usuario_id, codigo_hash, expira) VALUES (?, ?, ?)")
        .Ligar(C.UsuarioId, C.CodigoHash, C.Expira)
        .Executar();
    Tx.Confirmar();
}

std::optional<TCodigoSenha> TSqliteCodigos::CodigoSenhaAtivo(int64_t UsuarioId, int64_t Agora)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar("SELECT id, usuario_id, codigo_hash, expira, tentativas FROM codigos_senha "
                            "WHERE usuario_id = ? AND usado = 0 AND expira > ? ORDER BY id DESC LIMIT 1");
    Cmd.Ligar(UsuarioId, Agora);
    if (!Cmd.Passo())
        return std::nullopt;
    return TCodigoSenha{Cmd.Inteiro(0), Cmd.Inteiro(1), Cmd.Texto(2), Cmd.Inteiro(3), Cmd.Inteiro(4)};
}

void TSqliteCodigos::ContarTentativa(int64_t CodigoId)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("UPDATE codigos_senha SET tentativas = tentativas + 1 WHERE id = ?").Ligar(CodigoId).Executar();
}

bool TSqliteCodigos::ConsumirCodigoSenha(int64_t CodigoId)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("UPDATE codigos_senha SET usado = 1 WHERE id = ? AND usado = 0").Ligar(CodigoId).Executar();
    // True only for the call that changes usado from 0 to 1, so the same code cannot be consumed
    // twice.
    return FDb.Alteradas() == 1;
}
