/*
 * Stores the outcome of keyed writes, identified by company, caller, operation and key. Buscar
 * takes a named lock over all four parts before reading, and Guardar inserts the record
 * afterwards. Podar removes records older than a cutoff.
 */
#include "SqlIdempotencia.h"

std::optional<TRegistroIdempotencia> TSqlIdempotencia::Buscar(
    int64_t empresaId, const std::string& chamador, const std::string& operacao, const std::string& chave)
{
    auto trava = FDb.Travar();
    // Looked up inside the keyed write's transaction: the same key arriving at another instance waits
    // here until this one's record is written, and then replays it.
    FDb.TravarNome("idempotencia " + std::to_string(empresaId) + " " + chamador + " " + operacao + " " + chave);
    auto cmd = FDb.Preparar("SELECT corpo_hash, status, resposta, criado_em FROM idempotencia"
                            " WHERE empresa_id = ? AND chamador = ? AND operacao = ? AND chave = ?");
    cmd.Ligar(empresaId, chamador, operacao, chave);
    if (!cmd.Passo())
        return std::nullopt;
    // The four key parts are echoed from the arguments; only the hash, status, response and
    // creation time come from the row.
    return TRegistroIdempotencia{empresaId, chamador, operacao, chave, cmd.Texto(0), static_cast<int>(cmd.Inteiro(1)),
        cmd.Texto(2), cmd.Inteiro(3)};
}

void TSqlIdempotencia::Guardar(const TRegistroIdempotencia& r)
{
    auto trava = FDb.Travar();
    FDb.Preparar("INSERT INTO idempotencia (empresa_id, chamador, operacao, chave, corpo_hash, status, resposta,"
                 " criado_em) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .Ligar(r.EmpresaId, r.Chamador, r.Operacao, r.Chave, r.HashCorpo, r.Status, r.Resposta, r.CriadoEm)
        .Executar();
}

void TSqlIdempotencia::Podar(int64_t antes)
{
    auto trava = FDb.Travar();
    // Only strictly older records go: with antes 1000, a record made at 1000 stays and one made at
    // 999 is deleted.
    FDb.Preparar("DELETE FROM idempotencia WHERE criado_em < ?").Ligar(antes).Executar();
}
