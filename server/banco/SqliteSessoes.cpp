#include "SqliteAreas.h"

#include <algorithm>

int64_t TSqliteSessoes::Criar(const TSessao& S)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("INSERT INTO sessoes (usuario_id, empresa_id, estacao, access_hash, access_expira, refresh_hash, "
                 "refresh_expira) VALUES (?, ?, ?, ?, ?, ?, ?)")
        .Ligar(1, S.UsuarioId)
        .Ligar(2, S.EmpresaId)
        .Ligar(3, S.Estacao)
        .Ligar(4, S.AccessHash)
        .Ligar(5, S.AccessExpira)
        .Ligar(6, S.RefreshHash)
        .Ligar(7, S.RefreshExpira)
        .Executar();
    return FDb.UltimoId();
}

std::optional<TSessao> TSqliteSessoes::Buscar(const std::string& Coluna, const std::string& Valor)
{
    auto Cmd = FDb.Preparar(
        "SELECT id, usuario_id, empresa_id, estacao, access_hash, access_expira, refresh_hash, refresh_expira, "
        "revogada FROM sessoes WHERE "
        + Coluna + " = ?");
    Cmd.Ligar(1, Valor);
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
    if (!Atual || Atual->Revogada || Atual->RefreshExpira <= Agora)
        return std::nullopt;
    // A support session never outlives its original limit, whatever the caller asks.
    const int64_t RefreshExpira = std::min(Novos.RefreshExpira, Atual->RefreshExpira);
    FDb.Preparar("UPDATE sessoes SET access_hash = ?, access_expira = ?, refresh_hash = ?, refresh_expira = ? "
                 "WHERE id = ? AND refresh_hash = ?")
        .Ligar(1, Novos.AccessHash)
        .Ligar(2, std::min(Novos.AccessExpira, RefreshExpira))
        .Ligar(3, Novos.RefreshHash)
        .Ligar(4, RefreshExpira)
        .Ligar(5, Atual->Id)
        .Ligar(6, RefreshHashAntigo)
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
    FDb.Preparar("UPDATE sessoes SET revogada = 1 WHERE id = ?").Ligar(1, Id).Executar();
}

void TSqliteSessoes::RevogarDoUsuario(int64_t UsuarioId, std::optional<int64_t> Exceto)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("UPDATE sessoes SET revogada = 1 WHERE usuario_id = ? AND id IS NOT ?")
        .Ligar(1, UsuarioId)
        .Ligar(2, Exceto)
        .Executar();
}

void TSqliteCodigos::CriarRetomada(const std::string& Hash, const TRetomada& R)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("INSERT INTO retomadas (codigo_hash, usuario_id, empresa_id, estacao, expira) VALUES (?, ?, ?, ?, ?)")
        .Ligar(1, Hash)
        .Ligar(2, R.UsuarioId)
        .Ligar(3, R.EmpresaId)
        .Ligar(4, R.Estacao)
        .Ligar(5, R.Expira)
        .Executar();
}

std::optional<TRetomada> TSqliteCodigos::ConsumirRetomada(const std::string& Hash, int64_t Agora)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    auto Cmd = FDb.Preparar("SELECT usuario_id, empresa_id, estacao, expira FROM retomadas WHERE codigo_hash = ?");
    Cmd.Ligar(1, Hash);
    if (!Cmd.Passo())
        return std::nullopt;
    TRetomada R{Cmd.Inteiro(0), Cmd.Inteiro(1), Cmd.Texto(2), Cmd.Inteiro(3)};
    FDb.Preparar("DELETE FROM retomadas WHERE codigo_hash = ? OR expira <= ?")
        .Ligar(1, Hash)
        .Ligar(2, Agora)
        .Executar();
    Tx.Confirmar();
    if (R.Expira <= Agora)
        return std::nullopt;
    return R;
}

void TSqliteCodigos::CriarCodigoSenha(const TCodigoSenha& C)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    FDb.Preparar("UPDATE codigos_senha SET usado = 1 WHERE usuario_id = ?").Ligar(1, C.UsuarioId).Executar();
    FDb.Preparar("INSERT INTO codigos_senha (usuario_id, codigo_hash, expira) VALUES (?, ?, ?)")
        .Ligar(1, C.UsuarioId)
        .Ligar(2, C.CodigoHash)
        .Ligar(3, C.Expira)
        .Executar();
    Tx.Confirmar();
}

std::optional<TCodigoSenha> TSqliteCodigos::CodigoSenhaAtivo(int64_t UsuarioId, int64_t Agora)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar("SELECT id, usuario_id, codigo_hash, expira, tentativas FROM codigos_senha "
                            "WHERE usuario_id = ? AND usado = 0 AND expira > ? ORDER BY id DESC LIMIT 1");
    Cmd.Ligar(1, UsuarioId).Ligar(2, Agora);
    if (!Cmd.Passo())
        return std::nullopt;
    return TCodigoSenha{Cmd.Inteiro(0), Cmd.Inteiro(1), Cmd.Texto(2), Cmd.Inteiro(3), Cmd.Inteiro(4)};
}

void TSqliteCodigos::ContarTentativa(int64_t CodigoId)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("UPDATE codigos_senha SET tentativas = tentativas + 1 WHERE id = ?").Ligar(1, CodigoId).Executar();
}

bool TSqliteCodigos::ConsumirCodigoSenha(int64_t CodigoId)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("UPDATE codigos_senha SET usado = 1 WHERE id = ? AND usado = 0").Ligar(1, CodigoId).Executar();
    return FDb.Alteradas() == 1;
}

int64_t TSqliteTentativasLogin::Contar(const std::string& Chave, int64_t Desde)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar("SELECT COUNT(*) FROM falhas_login WHERE chave = ? AND momento > ?");
    Cmd.Ligar(1, Chave).Ligar(2, Desde);
    return Cmd.Passo() ? Cmd.Inteiro(0) : 0;
}

void TSqliteTentativasLogin::Registrar(const std::string& Chave, int64_t Agora)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("INSERT INTO falhas_login (chave, momento) VALUES (?, ?)").Ligar(1, Chave).Ligar(2, Agora).Executar();
}

void TSqliteTentativasLogin::Limpar(const std::string& Chave)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("DELETE FROM falhas_login WHERE chave = ?").Ligar(1, Chave).Executar();
}
