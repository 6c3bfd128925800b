#include "SqliteAreas.h"

namespace {
// Column list shared by every company query; the names come from the field table, never from input.
std::string ColunasEmpresa()
{
    std::string Sql = "id, status";
    for (const auto& C : CamposTexto())
        Sql += std::string(", ") + C.Nome;
    for (const auto& C : CamposInteiros())
        Sql += std::string(", ") + C.Nome;
    for (const auto& C : CamposBooleanos())
        Sql += std::string(", ") + C.Nome;
    return Sql + ", smtp_senha_cifrada";
}

TEmpresa LerEmpresa(const TComando& Cmd)
{
    TEmpresa E;
    int Col = 0;
    E.Id = Cmd.Inteiro(Col++);
    E.Status = Cmd.Texto(Col++);
    for (const auto& C : CamposTexto())
        E.Cfg.*C.Membro = Cmd.Texto(Col++);
    for (const auto& C : CamposInteiros())
        E.Cfg.*C.Membro = Cmd.Inteiro(Col++);
    for (const auto& C : CamposBooleanos())
        E.Cfg.*C.Membro = Cmd.Inteiro(Col++) != 0;
    E.Cfg.SmtpSenhaCifrada = Cmd.Texto(Col++);
    return E;
}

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
    return U;
}

const char* const ColunasUsuario
    = "id, empresa_id, login, nome, email, perfil, suporte, deve_trocar_senha, ativo, senha_hash";
} // namespace

std::vector<TEmpresa> TSqliteEmpresas::Consultar(const std::string& Filtro, const std::string& Valor)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar("SELECT " + ColunasEmpresa() + " FROM empresas " + Filtro);
    if (!Valor.empty())
        Cmd.Ligar(1, Valor);
    std::vector<TEmpresa> Lista;
    while (Cmd.Passo())
        Lista.push_back(LerEmpresa(Cmd));
    return Lista;
}

std::optional<TEmpresa> TSqliteEmpresas::PorChave(const std::string& HashChave)
{
    auto Lista = Consultar("WHERE chave_hash = ?", HashChave);
    if (Lista.empty())
        return std::nullopt;
    return Lista.front();
}

std::optional<TEmpresa> TSqliteEmpresas::PorId(int64_t Id)
{
    auto Lista = Consultar("WHERE id = ?", std::to_string(Id));
    if (Lista.empty())
        return std::nullopt;
    return Lista.front();
}

std::vector<TEmpresa> TSqliteEmpresas::Listar()
{
    return Consultar("ORDER BY nome_fantasia COLLATE NOCASE, id", "");
}

int64_t TSqliteEmpresas::Criar(const TConfigEmpresa& Cfg, const std::string& HashChave, const TUsuario& Admin,
    const std::vector<TFormaPagamento>& Formas)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    FDb.Preparar("INSERT INTO empresas (chave_hash) VALUES (?)").Ligar(1, HashChave).Executar();
    const int64_t Id = FDb.UltimoId();
    SalvarConfig(Id, Cfg);
    TUsuario PrimeiroAdmin = Admin;
    PrimeiroAdmin.EmpresaId = Id;
    TSqliteUsuarios(FDb).Criar(PrimeiroAdmin);
    TSqliteFormasPagamento FormasDaEmpresa(FDb);
    for (TFormaPagamento F : Formas) {
        F.EmpresaId = Id;
        FormasDaEmpresa.Criar(F);
    }
    Tx.Confirmar();
    return Id;
}

void TSqliteEmpresas::SalvarConfig(int64_t Id, const TConfigEmpresa& Cfg)
{
    std::string Sql = "UPDATE empresas SET smtp_senha_cifrada = ?";
    for (const auto& C : CamposTexto())
        Sql += std::string(", ") + C.Nome + " = ?";
    for (const auto& C : CamposInteiros())
        Sql += std::string(", ") + C.Nome + " = ?";
    for (const auto& C : CamposBooleanos())
        Sql += std::string(", ") + C.Nome + " = ?";
    Sql += " WHERE id = ?";
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar(Sql);
    int P = 1;
    Cmd.Ligar(P++, Cfg.SmtpSenhaCifrada);
    for (const auto& C : CamposTexto())
        Cmd.Ligar(P++, Cfg.*C.Membro);
    for (const auto& C : CamposInteiros())
        Cmd.Ligar(P++, Cfg.*C.Membro);
    for (const auto& C : CamposBooleanos())
        Cmd.Ligar(P++, int64_t{Cfg.*C.Membro ? 1 : 0});
    Cmd.Ligar(P, Id);
    Cmd.Executar();
}

std::optional<TUsuario> TSqliteUsuarios::PorLogin(std::optional<int64_t> EmpresaId, const std::string& Login)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar(
        std::string("SELECT ") + ColunasUsuario + " FROM usuarios WHERE login = ? COLLATE NOCASE AND empresa_id IS ?");
    Cmd.Ligar(1, Login).Ligar(2, EmpresaId);
    if (!Cmd.Passo())
        return std::nullopt;
    return LerUsuario(Cmd);
}

std::optional<TUsuario> TSqliteUsuarios::PorId(int64_t Id)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar(std::string("SELECT ") + ColunasUsuario + " FROM usuarios WHERE id = ?");
    Cmd.Ligar(1, Id);
    if (!Cmd.Passo())
        return std::nullopt;
    return LerUsuario(Cmd);
}

int64_t TSqliteUsuarios::Criar(const TUsuario& U)
{
    auto Trava = FDb.Travar();
    if (PorLogin(U.EmpresaId, U.Login))
        return 0;
    FDb.Preparar("INSERT INTO usuarios (empresa_id, login, nome, email, perfil, suporte, deve_trocar_senha, ativo, "
                 "senha_hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .Ligar(1, U.EmpresaId)
        .Ligar(2, U.Login)
        .Ligar(3, U.Nome)
        .Ligar(4, U.Email)
        .Ligar(5, U.Perfil)
        .Ligar(6, int64_t{U.Suporte})
        .Ligar(7, int64_t{U.DeveTrocarSenha})
        .Ligar(8, int64_t{U.Ativo})
        .Ligar(9, U.SenhaHash)
        .Executar();
    return FDb.UltimoId();
}

void TSqliteUsuarios::DefinirSenha(int64_t Id, const std::string& Hash, bool DeveTrocar)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("UPDATE usuarios SET senha_hash = ?, deve_trocar_senha = ? WHERE id = ?")
        .Ligar(1, Hash)
        .Ligar(2, int64_t{DeveTrocar})
        .Ligar(3, Id)
        .Executar();
}
