/*
 * Keeps at most one bank account per company in contas_bancarias. Reads share Colunas and
 * LerConta, and Salvar upserts on empresa_id, so it either creates the row or overwrites every
 * listed column. The sealed secret and private key are stored exactly as the caller passes them
 * in.
 */
#include "SqlContaBancaria.h"

namespace {
// The index order here must match LerConta's reads, from empresa_id at 0 to aviso_token at 14.
const std::string Colunas = "empresa_id, provedor, ambiente, ativo, client_id, client_secret_selado, chave_pix, "
                            "conta_corrente, expiracao_padrao, certificado_pem, chave_privada_selada, cert_validade, "
                            "webhook_url, webhook_registrado_em, aviso_token";

std::optional<TContaBancaria> LerConta(TComando& cmd)
{
    // Only the first row is read; an empty result gives nothing.
    if (!cmd.Passo())
        return std::nullopt;
    TContaBancaria c;
    c.EmpresaId = cmd.Inteiro(0);
    c.Provedor = cmd.Texto(1);
    c.Ambiente = cmd.Texto(2);
    c.Ativo = cmd.Inteiro(3) != 0;
    c.ClientId = cmd.Texto(4);
    c.SecretSelado = cmd.Texto(5);
    c.ChavePix = cmd.Texto(6);
    c.ContaCorrente = cmd.Texto(7);
    c.ExpiracaoPadrao = cmd.Inteiro(8);
    c.CertificadoPem = cmd.Texto(9);
    c.ChavePrivadaSelada = cmd.Texto(10);
    c.CertValidade = cmd.Texto(11);
    c.WebhookUrl = cmd.Texto(12);
    c.WebhookRegistradoEm = cmd.InteiroOpcional(13);
    c.TokenAviso = cmd.Texto(14);
    return c;
}
} // namespace

std::optional<TContaBancaria> TSqlContaBancaria::Ler(int64_t empresaId)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar("SELECT " + Colunas + " FROM contas_bancarias WHERE empresa_id = ?");
    cmd.Ligar(empresaId);
    return LerConta(cmd);
}

std::optional<TContaBancaria> TSqlContaBancaria::PorTokenAviso(const std::string& token)
{
    // An empty token is refused before any query, so accounts whose aviso_token is empty are never
    // found through it.
    if (token.empty())
        return std::nullopt;
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar("SELECT " + Colunas + " FROM contas_bancarias WHERE aviso_token = ?");
    cmd.Ligar(token);
    return LerConta(cmd);
}

void TSqlContaBancaria::Salvar(const TContaBancaria& c)
{
    auto trava = FDb.Travar();
    // The update overwrites every column except empresa_id, so fields left at their defaults are
    // written that way too. To change one field, read the account with Ler, edit it and save the
    // whole account. varrer_em is not in the list and survives the save.
    FDb.Preparar(
           "INSERT INTO contas_bancarias (empresa_id, provedor, ambiente, ativo, client_id, client_secret_selado, "
           "chave_pix, conta_corrente, expiracao_padrao, certificado_pem, chave_privada_selada, cert_validade, "
           "webhook_url, webhook_registrado_em, aviso_token) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
           "ON CONFLICT (empresa_id) DO UPDATE SET provedor = excluded.provedor, ambiente = excluded.ambiente, "
           "ativo = excluded.ativo, client_id = excluded.client_id, "
           "client_secret_selado = excluded.client_secret_selado, chave_pix = excluded.chave_pix, "
           "conta_corrente = excluded.conta_corrente, expiracao_padrao = excluded.expiracao_padrao, "
           "certificado_pem = excluded.certificado_pem, chave_privada_selada = excluded.chave_privada_selada, "
           "cert_validade = excluded.cert_validade, webhook_url = excluded.webhook_url, "
           "webhook_registrado_em = excluded.webhook_registrado_em, aviso_token = excluded.aviso_token")
        .Ligar(c.EmpresaId, c.Provedor, c.Ambiente, c.Ativo, c.ClientId, c.SecretSelado, c.ChavePix, c.ContaCorrente,
            c.ExpiracaoPadrao, c.CertificadoPem, c.ChavePrivadaSelada, c.CertValidade, c.WebhookUrl,
            c.WebhookRegistradoEm, c.TokenAviso)
        .Executar();
}
