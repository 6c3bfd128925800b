/*
 * Keeps one logo per company in its own table and mirrors its type, byte count and size into the
 * company row. Salvar and Remover each do both writes inside one lock and transaction.
 */
#include "SqliteLogos.h"

// Takes no lock or transaction of its own. Salvar and Remover call it while holding both.
void TSqliteLogos::AnotarNaEmpresa(
    int64_t EmpresaId, const std::string& Mime, int64_t Bytes, const std::string& Tamanho)
{
    FDb.Preparar("UPDATE empresas SET logo_mime = ?, logo_bytes = ?, logo_tamanho = ? WHERE id = ?")
        .Ligar(Mime, Bytes, Tamanho, EmpresaId)
        .Executar();
}

void TSqliteLogos::Salvar(int64_t EmpresaId, const TLogo& Logo, int64_t Bytes, const std::string& Tamanho)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    // The upsert replaces an existing logo, so a company has at most one row here.
    FDb.Preparar("INSERT INTO logos (empresa_id, mime, base64) VALUES (?, ?, ?) "
                 "ON CONFLICT (empresa_id) DO UPDATE SET mime = excluded.mime, base64 = excluded.base64")
        .Ligar(EmpresaId, Logo.Mime, Logo.Base64)
        .Executar();
    AnotarNaEmpresa(EmpresaId, Logo.Mime, Bytes, Tamanho);
    Tx.Confirmar();
}

void TSqliteLogos::Remover(int64_t EmpresaId)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    FDb.Preparar("DELETE FROM logos WHERE empresa_id = ?").Ligar(EmpresaId).Executar();
    // Blank type and size, with zero bytes, mark the company as having no logo.
    AnotarNaEmpresa(EmpresaId, "", 0, "");
    Tx.Confirmar();
}

std::optional<TLogo> TSqliteLogos::Ler(int64_t EmpresaId)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar("SELECT mime, base64 FROM logos WHERE empresa_id = ?");
    Cmd.Ligar(EmpresaId);
    if (!Cmd.Passo())
        return std::nullopt;
    return TLogo{Cmd.Texto(0), Cmd.Texto(1)};
}
