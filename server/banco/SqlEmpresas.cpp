/*
 * Reads and writes companies in empresas. The settings columns come from the CamposTexto,
 * CamposInteiros and CamposBooleanos tables, each pairing a column name with a TConfigEmpresa
 * member pointer. ColunasEmpresa and LerEmpresa walk those tables in one fixed order, so a SELECT
 * and its reading stay aligned, and SalvarConfig walks them again to build and bind its UPDATE.
 * Criar runs in one transaction on one connection: it writes the company row, its settings, its
 * first admin through TSqlUsuarios and its payment methods through TSqlFormasPagamento.
 */
#include "SqlEmpresas.h"

#include "SqlFormasPagamento.h"
#include "SqlUsuarios.h"

#include <string_view>

namespace {
// The logo's columns are written with the image itself (TSqlLogos), so that a settings save
// made from an older reading never undoes an upload that crossed it.
bool DoLogo(const char* coluna)
{
    return std::string_view(coluna).starts_with("logo_");
}

// Column list shared by every company query; the names come from the field table, never from input.
std::string ColunasEmpresa()
{
    // The order is id, status, text fields, integer fields, booleans, then smtp_senha_cifrada, and
    // LerEmpresa's running col must follow it. Example: with two text fields, one integer and one
    // boolean, they sit at 2–3, 4 and 5, and smtp_senha_cifrada at 6.
    std::string sql = "id, status";
    for (const auto& c : CamposTexto())
        sql += std::string(", ") + c.Nome;
    for (const auto& c : CamposInteiros())
        sql += std::string(", ") + c.Nome;
    for (const auto& c : CamposBooleanos())
        sql += std::string(", ") + c.Nome;
    return sql + ", smtp_senha_cifrada";
}

TEmpresa LerEmpresa(const TComando& cmd)
{
    TEmpresa e;
    int col = 0;
    e.Id = cmd.Inteiro(col++);
    e.Status = cmd.Texto(col++);
    for (const auto& c : CamposTexto())
        e.Cfg.*c.Membro = cmd.Texto(col++);
    for (const auto& c : CamposInteiros())
        e.Cfg.*c.Membro = cmd.Inteiro(col++);
    for (const auto& c : CamposBooleanos())
        e.Cfg.*c.Membro = cmd.Inteiro(col++) != 0;
    e.Cfg.SmtpSenhaCifrada = cmd.Texto(col++);
    return e;
}
} // namespace

template <typename... TValores>
std::vector<TEmpresa> TSqlEmpresas::Consultar(const std::string& filtro, const TValores&... valores)
{
    auto trava = FDb.Travar();
    // filtro is pasted into the SQL, so it must hold only fixed text with ? placeholders; their
    // values come in valores, in order.
    auto cmd = FDb.Preparar("SELECT " + ColunasEmpresa() + " FROM empresas " + filtro);
    cmd.Ligar(valores...);
    std::vector<TEmpresa> lista;
    while (cmd.Passo())
        lista.push_back(LerEmpresa(cmd));
    return lista;
}

std::optional<TEmpresa> TSqlEmpresas::PorChave(const std::string& hashChave)
{
    auto lista = Consultar("WHERE chave_hash = ?", hashChave);
    if (lista.empty())
        return std::nullopt;
    return lista.front();
}

std::optional<TEmpresa> TSqlEmpresas::PorId(int64_t id)
{
    auto lista = Consultar("WHERE id = ?", id);
    if (lista.empty())
        return std::nullopt;
    return lista.front();
}

std::vector<TEmpresa> TSqlEmpresas::Listar()
{
    // id comes after the name so that companies with the same name keep a stable order.
    return Consultar("ORDER BY " + FDb.SemCaixa("nome_fantasia") + ", id");
}

int64_t TSqlEmpresas::Criar(const TConfigEmpresa& cfg, const std::string& hashChave, const TUsuario& admin,
    const std::vector<TFormaPagamento>& formas)
{
    auto trava = FDb.Travar();
    TTransacao tx(FDb);
    // Only chave_hash is inserted here; SalvarConfig fills the rest on the new id, within the same
    // transaction.
    const int64_t id = FDb.Preparar("INSERT INTO empresas (chave_hash) VALUES (?) RETURNING id").Ligar(hashChave).Id();
    SalvarConfig(id, cfg);
    TUsuario primeiroAdmin = admin;
    // The new company id replaces whatever EmpresaId the caller set.
    primeiroAdmin.EmpresaId = id;
    TSqlUsuarios(FDb).Criar(primeiroAdmin);
    TSqlFormasPagamento formasDaEmpresa(FDb);
    for (TFormaPagamento f : formas) {
        f.EmpresaId = id;
        formasDaEmpresa.Criar(f);
    }
    tx.Confirmar();
    return id;
}

void TSqlEmpresas::SalvarConfig(int64_t id, const TConfigEmpresa& cfg)
{
    // Logo fields are skipped and booleans never are. The binding loops below must skip exactly
    // the same fields, or every later value lands on the wrong column.
    std::string sql = "UPDATE empresas SET smtp_senha_cifrada = ?";
    for (const auto& c : CamposTexto())
        if (!DoLogo(c.Nome))
            sql += std::string(", ") + c.Nome + " = ?";
    for (const auto& c : CamposInteiros())
        if (!DoLogo(c.Nome))
            sql += std::string(", ") + c.Nome + " = ?";
    for (const auto& c : CamposBooleanos())
        sql += std::string(", ") + c.Nome + " = ?";
    sql += " WHERE id = ?";
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar(sql);
    cmd.Ligar(cfg.SmtpSenhaCifrada);
    for (const auto& c : CamposTexto())
        if (!DoLogo(c.Nome))
            cmd.Ligar(cfg.*c.Membro);
    for (const auto& c : CamposInteiros())
        if (!DoLogo(c.Nome))
            cmd.Ligar(cfg.*c.Membro);
    for (const auto& c : CamposBooleanos())
        cmd.Ligar(cfg.*c.Membro);
    cmd.Ligar(id);
    cmd.Executar();
}
