/*
 * Implements the outbox, stations, payment forms, idempotency reservations, published versions and
 * settings over the shared TSqlite, binding parameters by 1-based position. Each method holds
 * FDb's guard while its statements run, and Reservar also wraps its read and its insert in one
 * transaction. Writes scoped to a company match both id and empresa_id, so a row of another
 * company is left untouched.
 */
#include "SqliteAreas.h"

std::vector<TEmail> TSqliteCorreio::Consultar(const std::string& Sql, int Limite)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar(
        "SELECT id, empresa_id, destino, assunto, corpo, criado_em, enviado_em, erro FROM emails " + Sql + " LIMIT ?");
    // Limite is widened to int64_t for binding, and the caller's fragment must not carry its own
    // LIMIT.
    Cmd.Ligar(1, int64_t{Limite});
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
        .Ligar(1, E.EmpresaId)
        .Ligar(2, E.Destino)
        .Ligar(3, E.Assunto)
        .Ligar(4, E.Corpo)
        .Ligar(5, E.CriadoEm)
        .Executar();
    // UltimoId is read while the guard is still held, so no other insert made under that guard can
    // come between the INSERT and this read.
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
    FDb.Preparar("UPDATE emails SET enviado_em = ?, erro = '', corpo = '' WHERE id = ?")
        .Ligar(1, Agora)
        .Ligar(2, Id)
        .Executar();
}

void TSqliteCorreio::MarcarErro(int64_t Id, const std::string& Erro)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("UPDATE emails SET erro = ? WHERE id = ?").Ligar(1, Erro).Ligar(2, Id).Executar();
}

TEstacao TSqliteEstacoes::Registrar(int64_t EmpresaId, const std::string& Codigo, int64_t Agora)
{
    auto Trava = FDb.Travar();
    // DO NOTHING makes a repeated registration keep the existing row, including an apelido that
    // Salvar may have changed.
    FDb.Preparar("INSERT INTO estacoes (empresa_id, codigo, apelido, criada_em) VALUES (?, ?, ?, ?) "
                 "ON CONFLICT (empresa_id, codigo) DO NOTHING")
        .Ligar(1, EmpresaId)
        .Ligar(2, Codigo)
        .Ligar(3, Codigo.substr(0, Codigo.find('-')))
        .Ligar(4, Agora)
        .Executar();
    auto Cmd = FDb.Preparar("SELECT id, empresa_id, codigo, apelido, impressora_ticket, papel FROM estacoes WHERE "
                            "empresa_id = ? AND codigo = ?");
    Cmd.Ligar(1, EmpresaId).Ligar(2, Codigo);
    if (!Cmd.Passo())
        throw TErroBanco("estação não registrada");
    return TEstacao{Cmd.Inteiro(0), Cmd.Inteiro(1), Cmd.Texto(2), Cmd.Texto(3), Cmd.Texto(4), Cmd.Texto(5)};
}

void TSqliteEstacoes::Salvar(const TEstacao& E)
{
    auto Trava = FDb.Travar();
    // Matches both id and empresa_id, so a station of another company is not updated and no error
    // is reported.
    FDb.Preparar("UPDATE estacoes SET apelido = ?, impressora_ticket = ?, papel = ? WHERE id = ? AND empresa_id = ?")
        .Ligar(1, E.Apelido)
        .Ligar(2, E.Impressora)
        .Ligar(3, E.Papel)
        .Ligar(4, E.Id)
        .Ligar(5, E.EmpresaId)
        .Executar();
}

namespace {
const char* const ColunasForma = "id, empresa_id, nome, tipo, agrupa, permite_troco, ordem, ativo";

TFormaPagamento LerForma(const TComando& Cmd)
{
    return TFormaPagamento{Cmd.Inteiro(0), Cmd.Inteiro(1), Cmd.Texto(2), Cmd.Texto(3), Cmd.Inteiro(4) != 0,
        Cmd.Inteiro(5) != 0, Cmd.Inteiro(6), Cmd.Inteiro(7) != 0};
}
} // namespace

std::vector<TFormaPagamento> TSqliteFormasPagamento::Listar(int64_t EmpresaId, bool IncluirInativas)
{
    auto Trava = FDb.Travar();
    // IncluirInativas is bound as 0 or 1: with 1 the condition holds for every row, and with 0
    // only active forms are listed.
    auto Cmd = FDb.Preparar(std::string("SELECT ") + ColunasForma
        + " FROM formas_pagamento WHERE empresa_id = ? AND (ativo = 1 OR ?) ORDER BY ordem, id");
    Cmd.Ligar(1, EmpresaId).Ligar(2, int64_t{IncluirInativas});
    std::vector<TFormaPagamento> Lista;
    while (Cmd.Passo())
        Lista.push_back(LerForma(Cmd));
    return Lista;
}

std::optional<TFormaPagamento> TSqliteFormasPagamento::PorId(int64_t EmpresaId, int64_t Id)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar(
        std::string("SELECT ") + ColunasForma + " FROM formas_pagamento WHERE empresa_id = ? AND id = ?");
    Cmd.Ligar(1, EmpresaId).Ligar(2, Id);
    if (!Cmd.Passo())
        return std::nullopt;
    return LerForma(Cmd);
}

int64_t TSqliteFormasPagamento::Criar(const TFormaPagamento& F)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("INSERT INTO formas_pagamento (empresa_id, nome, tipo, agrupa, permite_troco, ordem, ativo) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?)")
        .Ligar(1, F.EmpresaId)
        .Ligar(2, F.Nome)
        .Ligar(3, F.Tipo)
        .Ligar(4, int64_t{F.Agrupa})
        .Ligar(5, int64_t{F.PermiteTroco})
        .Ligar(6, F.Ordem)
        .Ligar(7, int64_t{F.Ativo})
        .Executar();
    return FDb.UltimoId();
}

bool TSqliteFormasPagamento::Salvar(const TFormaPagamento& F)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("UPDATE formas_pagamento SET nome = ?, tipo = ?, agrupa = ?, permite_troco = ?, ordem = ?, ativo = ? "
                 "WHERE id = ? AND empresa_id = ?")
        .Ligar(1, F.Nome)
        .Ligar(2, F.Tipo)
        .Ligar(3, int64_t{F.Agrupa})
        .Ligar(4, int64_t{F.PermiteTroco})
        .Ligar(5, F.Ordem)
        .Ligar(6, int64_t{F.Ativo})
        .Ligar(7, F.Id)
        .Ligar(8, F.EmpresaId)
        .Executar();
    // False when no row matched, for example when the id belongs to another company.
    return FDb.Alteradas() == 1;
}

TReservaIdempotencia TSqliteIdempotencia::Reservar(
    int64_t EmpresaId, const std::string& Rota, const std::string& Chave, int64_t Agora)
{
    auto Trava = FDb.Travar();
    // The read and the insert share one transaction; the early return when a row exists ends Tx
    // without Confirmar.
    TTransacao Tx(FDb);
    auto Cmd = FDb.Preparar("SELECT status, corpo FROM idempotencia WHERE empresa_id = ? AND rota = ? AND chave = ?");
    Cmd.Ligar(1, EmpresaId).Ligar(2, Rota).Ligar(3, Chave);
    TReservaIdempotencia R;
    if (Cmd.Passo()) {
        // A null status means the key was reserved but Concluir has not stored a response yet.
        if (Cmd.Nulo(0)) {
            R.Estado = TReservaIdempotencia::TEstado::EmAndamento;
        } else {
            R.Estado = TReservaIdempotencia::TEstado::Concluida;
            R.Status = static_cast<int>(Cmd.Inteiro(0));
            R.Corpo = Cmd.Texto(1);
        }
        return R;
    }
    FDb.Preparar("INSERT INTO idempotencia (empresa_id, rota, chave, criado_em) VALUES (?, ?, ?, ?)")
        .Ligar(1, EmpresaId)
        .Ligar(2, Rota)
        .Ligar(3, Chave)
        .Ligar(4, Agora)
        .Executar();
    Tx.Confirmar();
    // R is returned with its default-constructed Estado, the case for a newly inserted
    // reservation.
    return R;
}

void TSqliteIdempotencia::Concluir(
    int64_t EmpresaId, const std::string& Rota, const std::string& Chave, int Status, const std::string& Corpo)
{
    auto Trava = FDb.Travar();
    // Writes status and body together; once status is non-null, Reservar returns them as
    // Concluida.
    FDb.Preparar("UPDATE idempotencia SET status = ?, corpo = ? WHERE empresa_id = ? AND rota = ? AND chave = ?")
        .Ligar(1, int64_t{Status})
        .Ligar(2, Corpo)
        .Ligar(3, EmpresaId)
        .Ligar(4, Rota)
        .Ligar(5, Chave)
        .Executar();
}

void TSqliteIdempotencia::Liberar(int64_t EmpresaId, const std::string& Rota, const std::string& Chave)
{
    auto Trava = FDb.Travar();
    // Deleting the row lets Reservar insert a new reservation for the same key.
    FDb.Preparar("DELETE FROM idempotencia WHERE empresa_id = ? AND rota = ? AND chave = ?")
        .Ligar(1, EmpresaId)
        .Ligar(2, Rota)
        .Ligar(3, Chave)
        .Executar();
}

void TSqliteVersoes::Publicar(const TVersaoPublicada& V)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("INSERT INTO versoes (versao, versao_min, notas, sha256, tamanho, arquivo, assinatura, publicada_em) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .Ligar(1, V.Versao)
        .Ligar(2, V.VersaoMin)
        .Ligar(3, V.Notas)
        .Ligar(4, V.Sha256)
        .Ligar(5, V.Tamanho)
        .Ligar(6, V.Arquivo)
        .Ligar(7, V.Assinatura)
        .Ligar(8, V.PublicadaEm)
        .Executar();
}

std::optional<TVersaoPublicada> TSqliteVersoes::Ultima()
{
    auto Trava = FDb.Travar();
    // The latest version is chosen by insertion id.
    auto Cmd = FDb.Preparar(
        "SELECT id, versao, versao_min, notas, sha256, tamanho, arquivo, assinatura, publicada_em FROM versoes "
        "ORDER BY id DESC LIMIT 1");
    if (!Cmd.Passo())
        return std::nullopt;
    return TVersaoPublicada{Cmd.Inteiro(0), Cmd.Texto(1), Cmd.Texto(2), Cmd.Texto(3), Cmd.Texto(4), Cmd.Inteiro(5),
        Cmd.Texto(6), Cmd.Texto(7), Cmd.Inteiro(8)};
}

std::optional<std::string> TSqliteAjustes::Ler(const std::string& Nome)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar("SELECT valor FROM ajustes WHERE nome = ?");
    Cmd.Ligar(1, Nome);
    if (!Cmd.Passo())
        return std::nullopt;
    return Cmd.Texto(0);
}

void TSqliteAjustes::Definir(const std::string& Nome, const std::string& Valor)
{
    auto Trava = FDb.Travar();
    // excluded.valor is the value from the rejected insert, so an existing name receives the new
    // value.
    FDb.Preparar(
           "INSERT INTO ajustes (nome, valor) VALUES (?, ?) ON CONFLICT (nome) DO UPDATE SET valor = excluded.valor")
        .Ligar(1, Nome)
        .Ligar(2, Valor)
        .Executar();
}
