/*
 * Keeps the stored reply of each write made with an idempotency key, looked up by company, caller,
 * operation and key. Podar drops records older than a cutoff.
 */
#include "SqliteIdempotencia.h"

std::optional<TRegistroIdempotencia> TSqliteIdempotencia::Buscar(
    int64_t EmpresaId, const std::string& Chamador, const std::string& Operacao, const std::string& Chave)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar("SELECT corpo_hash, status, resposta, criado_em FROM idempotencia"
                            " WHERE empresa_id = ? AND chamador = ? AND operacao = ? AND chave = ?");
    Cmd.Ligar(EmpresaId, Chamador, Operacao, Chave);
    if (!Cmd.Passo())
        return std::nullopt;
    // Company, caller, operation and key are echoed from the arguments. Only the body hash,
    // status, reply and time come from the row.
    return TRegistroIdempotencia{EmpresaId, Chamador, Operacao, Chave, Cmd.Texto(0), static_cast<int>(Cmd.Inteiro(1)),
        Cmd.Texto(2), Cmd.Inteiro(3)};
}

void TSqliteIdempotencia::Guardar(const TRegistroIdempotencia& R)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("INSERT INTO idempotencia (empresa_id, chamador, operacao, chave, corpo_hash, status, resposta,"
                 " criado_em) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .Ligar(R.EmpresaId, R.Chamador, R.Operacao, R.Chave, R.HashCorpo, R.Status, R.Resposta, R.CriadoEm)
        .Executar();
}

void TSqliteIdempotencia::Podar(int64_t Antes)
{
    auto Trava = FDb.Travar();
    // Only strictly older records go: a record created exactly at Antes survives.
    FDb.Preparar("DELETE FROM idempotencia WHERE criado_em < ?").Ligar(Antes).Executar();
}
