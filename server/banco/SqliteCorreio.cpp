#include "SqliteCorreio.h"

std::vector<TEmail> TSqliteCorreio::Consultar(const std::string& Sql, int Limite)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar(
        "SELECT id, empresa_id, destino, assunto, corpo, criado_em, enviado_em, erro FROM emails " + Sql + " LIMIT ?");
    Cmd.Ligar(Limite);
    std::vector<TEmail> Lista;
    while (Cmd.Passo())
        Lista.push_back(TEmail{Cmd.Inteiro(0), Cmd.InteiroOpcional(1), Cmd.Texto(2), Cmd.Texto(3), Cmd.Texto(4),
            Cmd.Inteiro(5), Cmd.InteiroOpcional(6), Cmd.Texto(7)});
    return Lista;
}

int64_t TSqliteCorreio::Enfileirar(const TEmail& E)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("INSERT INTO emails (empresa_id, destino, assunto, corpo, criado_em) VALUES (?, ?, ?, ?, ?)")
        .Ligar(E.EmpresaId, E.Destino, E.Assunto, E.Corpo, E.CriadoEm)
        .Executar();
    return FDb.UltimoId();
}

std::vector<TEmail> TSqliteCorreio::Pendentes(int Limite)
{
    return Consultar("WHERE enviado_em IS NULL ORDER BY id", Limite);
}

std::vector<TEmail> TSqliteCorreio::Recentes(int Limite)
{
    return Consultar("ORDER BY id DESC", Limite);
}

void TSqliteCorreio::MarcarEnviado(int64_t Id, int64_t Agora)
{
    auto Trava = FDb.Travar();
    // Once delivered the body (which may hold a code) has no reason to stay on the server.
    FDb.Preparar("UPDATE emails SET enviado_em = ?, erro = '', corpo = '' WHERE id = ?").Ligar(Agora, Id).Executar();
}

void TSqliteCorreio::MarcarErro(int64_t Id, const std::string& Erro)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("UPDATE emails SET erro = ? WHERE id = ?").Ligar(Erro, Id).Executar();
}
