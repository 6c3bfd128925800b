/*
 * Keeps the e-mail outbox over a TConexaoSql. Enfileirar adds a message and returns its id through
 * RETURNING, Pendentes lists unsent messages oldest first, Recentes lists all messages newest
 * first, and MarcarEnviado or MarcarErro records the outcome of a send.
 */
#include "SqliteCorreio.h"

std::vector<TEmail> TSqliteCorreio::Consultar(const std::string& sql, int limite)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar(
        "SELECT id, empresa_id, destino, assunto, corpo, criado_em, enviado_em, erro FROM emails " + sql + " LIMIT ?");
    cmd.Ligar(limite);
    std::vector<TEmail> lista;
    while (cmd.Passo())
        lista.push_back(TEmail{cmd.Inteiro(0), cmd.InteiroOpcional(1), cmd.Texto(2), cmd.Texto(3), cmd.Texto(4),
            cmd.Inteiro(5), cmd.InteiroOpcional(6), cmd.Texto(7)});
    return lista;
}

int64_t TSqliteCorreio::Enfileirar(const TEmail& e)
{
    auto trava = FDb.Travar();
    return FDb
        .Preparar(
            "INSERT INTO emails (empresa_id, destino, assunto, corpo, criado_em) VALUES (?, ?, ?, ?, ?) RETURNING id")
        .Ligar(e.EmpresaId, e.Destino, e.Assunto, e.Corpo, e.CriadoEm)
        .Id();
}

std::vector<TEmail> TSqliteCorreio::Pendentes(int limite)
{
    return Consultar("WHERE enviado_em IS NULL ORDER BY id", limite);
}

std::vector<TEmail> TSqliteCorreio::Recentes(int limite)
{
    return Consultar("ORDER BY id DESC", limite);
}

void TSqliteCorreio::MarcarEnviado(int64_t id, int64_t agora)
{
    auto trava = FDb.Travar();
    // Once delivered the body (which may hold a code) has no reason to stay on the server.
    FDb.Preparar("UPDATE emails SET enviado_em = ?, erro = '', corpo = '' WHERE id = ?").Ligar(agora, id).Executar();
}

void TSqliteCorreio::MarcarErro(int64_t id, const std::string& erro)
{
    auto trava = FDb.Travar();
    // Leaves enviado_em null, so the message stays listed by Pendentes.
    FDb.Preparar("UPDATE emails SET erro = ? WHERE id = ?").Ligar(erro, id).Executar();
}
