/*
 * Stores companies in SQLite. Every read selects the column list that ColunasEmpresa builds from
 * the field tables, and LerEmpresa decodes that list by position, so the two must change together.
 * Criar writes the company, its settings, its first admin user and its payment methods in one
 * transaction. SalvarConfig rewrites every settings column except the logo ones, and binds its
 * values in the same order it built the SQL.
 */
#include "SqliteEmpresas.h"

#include "SqliteFormasPagamento.h"
#include "SqliteUsuarios.h"

#include <string_view>

namespace {
// The logo's columns are written with the image itself (TSqliteLogos), so that a settings save
// made from an older reading never undoes an upload that crossed it.
bool DoLogo(const char* coluna)
{
    // The match is by prefix, so SalvarConfig leaves out any text or integer field whose name
    // starts with logo_.
    return std::string_view(coluna).starts_with("logo_");
}

// Column list shared by every company query; the names come from the field table, never from input.
std::string ColunasEmpresa()
{
    // id and status come first and smtp_senha_cifrada comes last. LerEmpresa reads the columns by
    // position in exactly this order.
    std::string Sql = "id, status";
    for (const auto& C : CamposTexto())
        Sql += std::string(", ") + C.Nome;
    for (const auto& C : CamposInteiros())
        Sql += std::string(", ") + C.Nome;
    for (const auto& C : CamposBooleanos())
        Sql += std::string(", ") + C.Nome;
    return Sql + ", smtp_senha_cifrada";
}

// Col walks the columns by position. With two text fields, one integer and one boolean, the text
// fields are columns 2 and 3, the integer is 4, the boolean is 5 and the SMTP secret is 6.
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
    // Booleans are stored as integers, and any nonzero value reads as true.
    for (const auto& C : CamposBooleanos())
        E.Cfg.*C.Membro = Cmd.Inteiro(Col++) != 0;
    E.Cfg.SmtpSenhaCifrada = Cmd.Texto(Col++);
    return E;
}
} // namespace

template <typename... TValores>
std::vector<TEmpresa> TSqliteEmpresas::Consultar(const std::string& Filtro, const TValores&... Valores)
{
    auto Trava = FDb.Travar();
    // Filtro is appended after FROM, so it may hold WHERE, ORDER BY or both.
    auto Cmd = FDb.Preparar("SELECT " + ColunasEmpresa() + " FROM empresas " + Filtro);
    Cmd.Ligar(Valores...);
    std::vector<TEmpresa> Lista;
    while (Cmd.Passo())
        Lista.push_back(LerEmpresa(Cmd));
    return Lista;
}

std::optional<TEmpresa> TSqliteEmpresas::PorChave(const std::string& HashChave)
{
    // Gives the first matching row, or an empty optional when no company has that hash.
    auto Lista = Consultar("WHERE chave_hash = ?", HashChave);
    if (Lista.empty())
        return std::nullopt;
    return Lista.front();
}

std::optional<TEmpresa> TSqliteEmpresas::PorId(int64_t Id)
{
    auto Lista = Consultar("WHERE id = ?", Id);
    if (Lista.empty())
        return std::nullopt;
    return Lista.front();
}

std::vector<TEmpresa> TSqliteEmpresas::Listar()
{
    // Sorted by trade name without regard to case, with id breaking ties between equal names.
    return Consultar("ORDER BY nome_fantasia COLLATE NOCASE, id");
}

int64_t TSqliteEmpresas::Criar(const TConfigEmpresa& Cfg, const std::string& HashChave, const TUsuario& Admin,
    const std::vector<TFormaPagamento>& Formas)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    // Only the key hash goes in first. SalvarConfig writes the settings once the new id is known.
    FDb.Preparar("INSERT INTO empresas (chave_hash) VALUES (?)").Ligar(HashChave).Executar();
    const int64_t Id = FDb.UltimoId();
    SalvarConfig(Id, Cfg);
    TUsuario PrimeiroAdmin = Admin;
    PrimeiroAdmin.EmpresaId = Id;
    TSqliteUsuarios(FDb).Criar(PrimeiroAdmin);
    TSqliteFormasPagamento FormasDaEmpresa(FDb);
    // F is a copy, so setting its EmpresaId leaves the caller's list untouched.
    for (TFormaPagamento F : Formas) {
        F.EmpresaId = Id;
        FormasDaEmpresa.Criar(F);
    }
    // Nothing is confirmed until the admin and every payment method have been inserted.
    Tx.Confirmar();
    return Id;
}

void TSqliteEmpresas::SalvarConfig(int64_t Id, const TConfigEmpresa& Cfg)
{
    std::string Sql = "UPDATE empresas SET smtp_senha_cifrada = ?";
    for (const auto& C : CamposTexto())
        if (!DoLogo(C.Nome))
            Sql += std::string(", ") + C.Nome + " = ?";
    for (const auto& C : CamposInteiros())
        if (!DoLogo(C.Nome))
            Sql += std::string(", ") + C.Nome + " = ?";
    // Boolean fields have no logo exclusion, so all of them are always written.
    for (const auto& C : CamposBooleanos())
        Sql += std::string(", ") + C.Nome + " = ?";
    Sql += " WHERE id = ?";
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar(Sql);
    // The bind order must mirror the SET list built above: the secret first, then the same
    // filtered fields in the same order, and the id last for the WHERE.
    Cmd.Ligar(Cfg.SmtpSenhaCifrada);
    for (const auto& C : CamposTexto())
        if (!DoLogo(C.Nome))
            Cmd.Ligar(Cfg.*C.Membro);
    for (const auto& C : CamposInteiros())
        if (!DoLogo(C.Nome))
            Cmd.Ligar(Cfg.*C.Membro);
    for (const auto& C : CamposBooleanos())
        Cmd.Ligar(Cfg.*C.Membro);
    Cmd.Ligar(Id);
    Cmd.Executar();
}
