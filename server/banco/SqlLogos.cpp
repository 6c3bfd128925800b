/*
 * Keeps one logo row per company in the logos table and copies its mime type, byte count and size
 * text onto the company's own row. Salvar and Remover hold the connection lock and one transaction
 * around both writes, so the two tables change together. Ler reads only the logos table.
 */
#include "SqlLogos.h"

// Takes no lock or transaction of its own; Salvar and Remover already hold both when they call it.
void TSqlLogos::AnotarNaEmpresa(int64_t empresaId, const std::string& mime, int64_t bytes, const std::string& tamanho)
{
    FDb.Preparar("UPDATE empresas SET logo_mime = ?, logo_bytes = ?, logo_tamanho = ? WHERE id = ?")
        .Ligar(mime, bytes, tamanho, empresaId)
        .Executar();
}

void TSqlLogos::Salvar(int64_t empresaId, const TLogo& logo, int64_t bytes, const std::string& tamanho)
{
    auto trava = FDb.Travar();
    TTransacao tx(FDb);
    // ON CONFLICT on empresa_id makes a second save replace the mime and base64 of the existing
    // row instead of adding another.
    FDb.Preparar("INSERT INTO logos (empresa_id, mime, base64) VALUES (?, ?, ?) "
                 "ON CONFLICT (empresa_id) DO UPDATE SET mime = excluded.mime, base64 = excluded.base64")
        .Ligar(empresaId, logo.Mime, logo.Base64)
        .Executar();
    AnotarNaEmpresa(empresaId, logo.Mime, bytes, tamanho);
    tx.Confirmar();
}

void TSqlLogos::Remover(int64_t empresaId)
{
    auto trava = FDb.Travar();
    TTransacao tx(FDb);
    FDb.Preparar("DELETE FROM logos WHERE empresa_id = ?").Ligar(empresaId).Executar();
    // An empty mime and size text with zero bytes clear the company's logo fields.
    AnotarNaEmpresa(empresaId, "", 0, "");
    tx.Confirmar();
}

std::optional<TLogo> TSqlLogos::Ler(int64_t empresaId)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar("SELECT mime, base64 FROM logos WHERE empresa_id = ?");
    cmd.Ligar(empresaId);
    // A company with no logo row yields nullopt.
    if (!cmd.Passo())
        return std::nullopt;
    return TLogo{cmd.Texto(0), cmd.Texto(1)};
}
