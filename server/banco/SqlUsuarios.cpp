/*
 * Reads and writes user accounts through the shared connection, with every public method under the
 * connection lock. Rows map through ColunasUsuario and LerUsuario by position, so the two must
 * change together.
 */
#include "SqlUsuarios.h"

namespace {
TUsuario LerUsuario(const TComando& cmd)
{
    TUsuario u;
    u.Id = cmd.Inteiro(0);
    u.EmpresaId = cmd.InteiroOpcional(1);
    u.Login = cmd.Texto(2);
    u.Nome = cmd.Texto(3);
    u.Email = cmd.Texto(4);
    u.Perfil = cmd.Texto(5);
    u.Suporte = cmd.Inteiro(6) != 0;
    u.DeveTrocarSenha = cmd.Inteiro(7) != 0;
    u.Ativo = cmd.Inteiro(8) != 0;
    u.SenhaHash = cmd.Texto(9);
    u.UltimoAcesso = cmd.InteiroOpcional(10);
    return u;
}

const char* const ColunasUsuario
    = "id, empresa_id, login, nome, email, perfil, suporte, deve_trocar_senha, ativo, senha_hash, ultimo_acesso";
} // namespace

// The login comparison ignores case through the dialect's SemCaixa. IS NOT DISTINCT FROM makes an
// empty empresaId match only accounts whose empresa_id is NULL, which a plain = would never match.
std::optional<TUsuario> TSqlUsuarios::PorLogin(std::optional<int64_t> empresaId, const std::string& login)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar(std::string("SELECT ") + ColunasUsuario + " FROM usuarios WHERE " + FDb.SemCaixa("login")
        + " = " + FDb.SemCaixa("?") + " AND empresa_id IS NOT DISTINCT FROM ?");
    cmd.Ligar(login, empresaId);
    if (!cmd.Passo())
        return std::nullopt;
    return LerUsuario(cmd);
}

std::optional<TUsuario> TSqlUsuarios::PorId(int64_t id)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar(std::string("SELECT ") + ColunasUsuario + " FROM usuarios WHERE id = ?");
    cmd.Ligar(id);
    if (!cmd.Passo())
        return std::nullopt;
    return LerUsuario(cmd);
}

// Returns 0 when the login already exists in the same company scope, ignoring case. The nested
// PorLogin takes the lock again while it is held, so Travar must allow re-entry; holding it across
// check and insert keeps this process from inserting the login twice.
int64_t TSqlUsuarios::Criar(const TUsuario& u)
{
    auto trava = FDb.Travar();
    if (PorLogin(u.EmpresaId, u.Login))
        return 0;
    return FDb
        .Preparar("INSERT INTO usuarios (empresa_id, login, nome, email, perfil, suporte, deve_trocar_senha, ativo, "
                  "senha_hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id")
        .Ligar(u.EmpresaId, u.Login, u.Nome, u.Email, u.Perfil, u.Suporte, u.DeveTrocarSenha, u.Ativo, u.SenhaHash)
        .Id();
}

void TSqlUsuarios::DefinirSenha(int64_t id, const std::string& hash, bool deveTrocar)
{
    auto trava = FDb.Travar();
    FDb.Preparar("UPDATE usuarios SET senha_hash = ?, deve_trocar_senha = ? WHERE id = ?")
        .Ligar(hash, deveTrocar, id)
        .Executar();
}

std::vector<TUsuario> TSqlUsuarios::DaEmpresa(int64_t empresaId)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar(std::string("SELECT ") + ColunasUsuario + " FROM usuarios WHERE empresa_id = ? ORDER BY "
        + FDb.SemCaixa("login"));
    cmd.Ligar(empresaId);
    std::vector<TUsuario> lista;
    while (cmd.Passo())
        lista.push_back(LerUsuario(cmd));
    return lista;
}

void TSqlUsuarios::RegistrarAcesso(int64_t id, int64_t agora)
{
    auto trava = FDb.Travar();
    FDb.Preparar("UPDATE usuarios SET ultimo_acesso = ? WHERE id = ?").Ligar(agora, id).Executar();
}

// A change passes when the user ends as an active admin, or when another active admin remains in
// the company. Example: demoting the company's only active admin finds no other admin and changes
// no row.
TDesfecho TSqlUsuarios::Alterar(const TUsuario& u)
{
    auto trava = FDb.Travar();
    // One statement, so that two administrators demoting each other at once cannot both pass.
    FDb.Preparar("UPDATE usuarios SET nome = ?, perfil = ?, ativo = ? WHERE id = ? AND empresa_id = ? AND "
                 "((? = 'admin' AND ? = 1) OR EXISTS (SELECT 1 FROM usuarios o WHERE o.empresa_id = ? AND o.id <> ? "
                 "AND o.perfil = 'admin' AND o.ativo = 1))")
        .Ligar(u.Nome, u.Perfil, u.Ativo, u.Id, u.EmpresaId, u.Perfil, u.Ativo, u.EmpresaId, u.Id)
        .Executar();
    if (FDb.Alteradas() == 1)
        return TDesfecho::Feito;
    // When no row changed, the result is Conflito if the user exists in that company, meaning the
    // admin rule refused the change; otherwise it is NaoEncontrado.
    const auto atual = PorId(u.Id);
    return atual && atual->EmpresaId == u.EmpresaId ? TDesfecho::Conflito : TDesfecho::NaoEncontrado;
}
