#include "SqlCorreio.h"

#include <algorithm>

namespace {
const std::string Colunas = "id, empresa_id, destino, assunto, corpo, criado_em, enviado_em, erro";

std::vector<TEmail> Ler(TComando& cmd)
{
    std::vector<TEmail> lista;
    while (cmd.Passo())
        lista.push_back(TEmail{cmd.Inteiro(0), cmd.InteiroOpcional(1), cmd.Texto(2), cmd.Texto(3), cmd.Texto(4),
            cmd.Inteiro(5), cmd.InteiroOpcional(6), cmd.Texto(7)});
    return lista;
}
} // namespace

int64_t TSqlCorreio::Enfileirar(const TEmail& e)
{
    auto trava = FDb.Travar();
    // A delivered message keeps no body, as MarcarEnviado leaves it.
    const std::string corpo = e.EnviadoEm ? "" : e.Corpo;
    return FDb
        .Preparar("INSERT INTO emails (empresa_id, destino, assunto, corpo, criado_em, enviado_em, erro) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id")
        .Ligar(e.EmpresaId, e.Destino, e.Assunto, corpo, e.CriadoEm, e.EnviadoEm, e.Erro)
        .Id();
}

std::vector<TEmail> TSqlCorreio::Reservar(int limite, int64_t agora, int64_t ate)
{
    auto trava = FDb.Travar();
    TTransacao tx(FDb);
    // On PostgreSQL rows another claimer is taking are skipped, and a row it took meanwhile is read
    // again with its new hold and left out; on SQLite the write transaction runs claims one at a time.
    auto cmd = FDb.Preparar("UPDATE emails SET reservado_ate = ? WHERE id IN (SELECT id FROM emails "
                            "WHERE enviado_em IS NULL AND (reservado_ate IS NULL OR reservado_ate <= ?) ORDER BY id "
                            "LIMIT ?"
        + FDb.ParaAtualizarLivres() + ") RETURNING " + Colunas);
    cmd.Ligar(ate, agora, limite);
    auto lista = Ler(cmd);
    tx.Confirmar();
    // RETURNING follows no order.
    std::sort(lista.begin(), lista.end(), [](const TEmail& a, const TEmail& b) { return a.Id < b.Id; });
    return lista;
}

std::vector<TEmail> TSqlCorreio::Recentes(int limite)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar("SELECT " + Colunas + " FROM emails ORDER BY id DESC LIMIT ?");
    cmd.Ligar(limite);
    return Ler(cmd);
}

void TSqlCorreio::MarcarEnviado(int64_t id, int64_t agora)
{
    auto trava = FDb.Travar();
    // Once delivered the body (which may hold a code) has no reason to stay on the server.
    FDb.Preparar("UPDATE emails SET enviado_em = ?, erro = '', corpo = '' WHERE id = ?").Ligar(agora, id).Executar();
}

void TSqlCorreio::MarcarErro(int64_t id, const std::string& erro)
{
    auto trava = FDb.Travar();
    // The hold only keeps a second sender away while a delivery is under way. After a failure nothing is,
    // so the message is free again and the next round (of any instance) retries it, as a lone sender
    // always did; leaving the hold to run out would put off the retry by a whole batch's worth of time.
    FDb.Preparar("UPDATE emails SET erro = ?, reservado_ate = NULL WHERE id = ?").Ligar(erro, id).Executar();
}
