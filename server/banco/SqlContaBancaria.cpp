#include "SqlContaBancaria.h"

std::optional<TContaBancaria> TSqlContaBancaria::Ler(int64_t empresaId)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar("SELECT provedor, ambiente, ativo, client_id, client_secret_selado, chave_pix, "
                            "conta_corrente, expiracao_padrao, certificado_pem, chave_privada_selada, cert_validade, "
                            "webhook_url, webhook_registrado_em FROM contas_bancarias WHERE empresa_id = ?");
    cmd.Ligar(empresaId);
    if (!cmd.Passo())
        return std::nullopt;
    TContaBancaria c;
    c.EmpresaId = empresaId;
    c.Provedor = cmd.Texto(0);
    c.Ambiente = cmd.Texto(1);
    c.Ativo = cmd.Inteiro(2) != 0;
    c.ClientId = cmd.Texto(3);
    c.SecretSelado = cmd.Texto(4);
    c.ChavePix = cmd.Texto(5);
    c.ContaCorrente = cmd.Texto(6);
    c.ExpiracaoPadrao = cmd.Inteiro(7);
    c.CertificadoPem = cmd.Texto(8);
    c.ChavePrivadaSelada = cmd.Texto(9);
    c.CertValidade = cmd.Texto(10);
    c.WebhookUrl = cmd.Texto(11);
    c.WebhookRegistradoEm = cmd.InteiroOpcional(12);
    return c;
}

void TSqlContaBancaria::Salvar(const TContaBancaria& c)
{
    auto trava = FDb.Travar();
    FDb.Preparar(
           "INSERT INTO contas_bancarias (empresa_id, provedor, ambiente, ativo, client_id, client_secret_selado, "
           "chave_pix, conta_corrente, expiracao_padrao, certificado_pem, chave_privada_selada, cert_validade, "
           "webhook_url, webhook_registrado_em) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
           "ON CONFLICT (empresa_id) DO UPDATE SET provedor = excluded.provedor, ambiente = excluded.ambiente, "
           "ativo = excluded.ativo, client_id = excluded.client_id, "
           "client_secret_selado = excluded.client_secret_selado, chave_pix = excluded.chave_pix, "
           "conta_corrente = excluded.conta_corrente, expiracao_padrao = excluded.expiracao_padrao, "
           "certificado_pem = excluded.certificado_pem, chave_privada_selada = excluded.chave_privada_selada, "
           "cert_validade = excluded.cert_validade, webhook_url = excluded.webhook_url, "
           "webhook_registrado_em = excluded.webhook_registrado_em")
        .Ligar(c.EmpresaId, c.Provedor, c.Ambiente, c.Ativo, c.ClientId, c.SecretSelado, c.ChavePix, c.ContaCorrente,
            c.ExpiracaoPadrao, c.CertificadoPem, c.ChavePrivadaSelada, c.CertValidade, c.WebhookUrl,
            c.WebhookRegistradoEm)
        .Executar();
}
