/*
 * Keeps two kinds of codes, both looked up by hash. Resume codes in retomadas are spent by
 * ConsumirRetomada on their first read. Password codes in codigos_senha are found with
 * CodigoSenhaAtivo, counted with ContarTentativa and spent once with ConsumirCodigoSenha.
 */
#include "SqlCodigos.h"

void TSqlCodigos::CriarRetomada(const std::string& hash, const TRetomada& r)
{
    auto trava = FDb.Travar();
    FDb.Preparar("INSERT INTO retomadas (codigo_hash, usuario_id, empresa_id, estacao, expira) VALUES (?, ?, ?, ?, ?)")
        .Ligar(hash, r.UsuarioId, r.EmpresaId, r.Estacao, r.Expira)
        .Executar();
}

std::optional<TRetomada> TSqlCodigos::ConsumirRetomada(const std::string& hash, int64_t agora)
{
    auto trava = FDb.Travar();
    TTransacao tx(FDb);
    auto cmd = FDb.Preparar("SELECT usuario_id, empresa_id, estacao, expira FROM retomadas WHERE codigo_hash = ?");
    cmd.Ligar(hash);
    if (!cmd.Passo())
        return std::nullopt;
    TRetomada r{cmd.Inteiro(0), cmd.Inteiro(1), cmd.Texto(2), cmd.Inteiro(3)};
    // The found code and every expired one are deleted in the same transaction, so a code reads
    // only once. Expiry is checked afterwards, so an expired code is still removed: with expira
    // 100 and agora 100 it is deleted and gives nothing.
    FDb.Preparar("DELETE FROM retomadas WHERE codigo_hash = ? OR expira <= ?").Ligar(hash, agora).Executar();
    tx.Confirmar();
    if (r.Expira <= agora)
        return std::nullopt;
    return r;
}

void TSqlCodigos::CriarCodigoSenha(const TCodigoSenha& c)
{
    auto trava = FDb.Travar();
    TTransacao tx(FDb);
    // The user's older codes are marked used first, so only the code inserted next can be active.
    FDb.Preparar("UPDATE codigos_senha SET usado = 1 WHERE usuario_id = ?").Ligar(c.UsuarioId).Executar();
    FDb.Preparar("INSERT INTO codigos_senha (usuario_id, codigo_hash, expira) VALUES (?, ?, ?)")
        .Ligar(c.UsuarioId, c.CodigoHash, c.Expira)
        .Executar();
    tx.Confirmar();
}

std::optional<TCodigoSenha> TSqlCodigos::CodigoSenhaAtivo(int64_t usuarioId, int64_t agora)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar("SELECT id, usuario_id, codigo_hash, expira, tentativas FROM codigos_senha "
                            "WHERE usuario_id = ? AND usado = 0 AND expira > ? ORDER BY id DESC LIMIT 1");
    cmd.Ligar(usuarioId, agora);
    if (!cmd.Passo())
        return std::nullopt;
    return TCodigoSenha{cmd.Inteiro(0), cmd.Inteiro(1), cmd.Texto(2), cmd.Inteiro(3), cmd.Inteiro(4)};
}

void TSqlCodigos::ContarTentativa(int64_t codigoId)
{
    auto trava = FDb.Travar();
    FDb.Preparar("UPDATE codigos_senha SET tentativas = tentativas + 1 WHERE id = ?").Ligar(codigoId).Executar();
}

bool TSqlCodigos::ConsumirCodigoSenha(int64_t codigoId)
{
    auto trava = FDb.Travar();
    // Only the call that turns usado from 0 to 1 gets true; a repeated or concurrent second use
    // gets false.
    FDb.Preparar("UPDATE codigos_senha SET usado = 1 WHERE id = ? AND usado = 0").Ligar(codigoId).Executar();
    return FDb.Alteradas() == 1;
}
