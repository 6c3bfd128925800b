/*
 * Reads and writes user rows through a shared TSqlite connection, taking the connection's lock at
 * the start of each method. Every SELECT uses the ColunasUsuario list and LerUsuario decodes a row
 * by position, so the two must keep the same column order. Criar and Alterar reuse PorLogin and
 * PorId from inside their own locked section.
 */
#include "SqliteUsuarios.h"

namespace {
// Columns 1 and 10 may be NULL and become empty optionals. The three flag columns are integers,
// where any nonzero value means true.
TUsuario LerUsuario(const TComando& Cmd)
{
    TUsuario U;
    U.Id = Cmd.Inteiro(0);
    U.EmpresaId = Cmd.InteiroOpcional(1);
    U.Login = Cmd.Texto(2);
    U.Nome = Cmd.Texto(3);
    U.Email = Cmd.Texto(4);
    U.Perfil = Cmd.Texto(5);
    U.Suporte = Cmd.Inteiro(6) != 0;
    U.DeveTrocarSenha = Cmd.Inteiro(7) != 0;
    U.Ativo = Cmd.Inteiro(8) != 0;
    U.SenhaHash = Cmd.Texto(9);
    U.UltimoAcesso = Cmd.InteiroOpcional(10);
    return U;
}

const char* const ColunasUsuario
    = "id, empresa_id, login, nome, email, perfil, suporte, deve_trocar_senha, ativo, senha_hash, ultimo_acesso";
} // namespace

std::optional<TUsuario> TSqliteUsuarios::PorLogin(std::optional<int64_t> EmpresaId, const std::string& Login)
{
    auto Trava = FDb.Travar();
    // "IS ?" makes an empty EmpresaId match rows whose empresa_id is NULL, which "=" would never
    // do. The login matches regardless of letter case.
    auto Cmd = FDb.Preparar(
        std::string("SELECT ") + ColunasUsuario + " FROM usuarios WHERE login = ? COLLATE NOCASE AND empresa_id IS ?");
    Cmd.Ligar(Login, EmpresaId);
    if (!Cmd.Passo())
        return std::nullopt;
    return LerUsuario(Cmd);
}

std::optional<TUsuario> TSqliteUsuarios::PorId(int64_t Id)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar(std::string("SELECT ") + ColunasUsuario + " FROM usuarios WHERE id = ?");
    Cmd.Ligar(Id);
    if (!Cmd.Passo())
        return std::nullopt;
    return LerUsuario(Cmd);
}

int64_t TSqliteUsuarios::Criar(const TUsuario& U)
{
    auto Trava = FDb.Travar();
    // If the same login, in any letter case, already exists for that company (or among rows with a
    // NULL company), this returns 0 without inserting. Otherwise it returns the new row's id.
    // ultimo_acesso is left unset.
    if (PorLogin(U.EmpresaId, U.Login))
        return 0;
    FDb.Preparar("INSERT INTO usuarios (empresa_id, login, nome, email, perfil, suporte, deve_trocar_senha, ativo, "
                 "senha_hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .Ligar(U.EmpresaId, U.Login, U.Nome, U.Email, U.Perfil, U.Suporte, U.DeveTrocarSenha, U.Ativo, U.SenhaHash)
        .Executar();
    return FDb.UltimoId();
}

void TSqliteUsuarios::DefinirSenha(int64_t Id, const std::string& Hash, bool DeveTrocar)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("UPDATE usuarios SET senha_hash = ?, deve_trocar_senha = ? WHERE id = ?")
        .Ligar(Hash, DeveTrocar, Id)
        .Executar();
}

std::vector<TUsuario> TSqliteUsuarios::DaEmpresa(int64_t EmpresaId)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar(
        std::string("SELECT ") + ColunasUsuario + " FROM usuarios WHERE empresa_id = ? ORDER BY login COLLATE NOCASE");
    Cmd.Ligar(EmpresaId);
    std::vector<TUsuario> Lista;
    while (Cmd.Passo())
        Lista.push_back(LerUsuario(Cmd));
    return Lista;
}

void TSqliteUsuarios::RegistrarAcesso(int64_t Id, int64_t Agora)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("UPDATE usuarios SET ultimo_acesso = ? WHERE id = ?").Ligar(Agora, Id).Executar();
}

TDesfecho TSqliteUsuarios::Alterar(const TUsuario& U)
{
    auto Trava = FDb.Travar();
    // One statement, so that two administrators demoting each other at once cannot both pass.
    FDb.Preparar("UPDATE usuarios SET nome = ?, perfil = ?, ativo = ? WHERE id = ? AND empresa_id = ? AND "
                 "((? = 'admin' AND ? = 1) OR EXISTS (SELECT 1 FROM usuarios o WHERE o.empresa_id = ? AND o.id <> ? "
                 "AND o.perfil = 'admin' AND o.ativo = 1))")
        .Ligar(U.Nome, U.Perfil, U.Ativo, U.Id, U.EmpresaId, U.Perfil, U.Ativo, U.EmpresaId, U.Id)
        .Executar();
    // The UPDATE changes the row only if it stays an active admin or another active admin remains
    // in the company. For example, demoting the company's only active admin matches no row, so
    // Alteradas is 0.
    if (FDb.Alteradas() == 1)
        return TDesfecho::Feito;
    // No row changed. If the user still exists in the same company, the admin rule refused the
    // change and the result is Conflito; otherwise the id was wrong or belongs to another company.
    const auto Atual = PorId(U.Id);
    return Atual && Atual->EmpresaId == U.EmpresaId ? TDesfecho::Conflito : TDesfecho::NaoEncontrado;
}
