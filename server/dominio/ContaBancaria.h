#pragma once
// The company's bank account for receiving by Pix: what an administrator may set, the
// certificate he uploads, and the two exchanges with the bank he can start (a connection test
// and the payment notice). Secrets go in sealed and never come back out: a reply only says
// whether one is stored.
#include <optional>
#include <string>
#include <vector>

#include "Ambiente.h"
#include "BancoPix.h"
#include "ProvedoresPix.h"
#include "Resultado.h"

struct TVisaoBanco {
    TContaBancaria Conta;
    std::vector<TProvedorPix> Provedores;
    bool Configurado = false; // enough stored to talk to the bank
    bool CertificadoVencido = false;
};

// Values left out keep the stored ones; an empty secret keeps the stored secret.
struct TAlteracaoBanco {
    std::optional<std::string> Provedor, Ambiente, ClientId, ClientSecret, ChavePix, ContaCorrente;
    std::optional<int64_t> ExpiracaoPadrao;
    std::optional<bool> Ativo;
};

// "pfx" (Arquivo is the bundle) or "crt_key" (Arquivo the certificate, Chave its key), in Base64.
struct TEnvioCertificado {
    std::string Tipo, Arquivo, Chave, Senha;
};

TResultado<TVisaoBanco> ContaBancaria(TAmbiente& a, int64_t empresaId);
TResultado<TVisaoBanco> SalvarContaBancaria(TAmbiente& a, int64_t empresaId, const TAlteracaoBanco& alteracao);
TResultado<TVisaoBanco> EnviarCertificadoBanco(TAmbiente& a, int64_t empresaId, const TEnvioCertificado& envio);
// The bank's own words on failure; the success text on success.
TResultado<std::string> TestarBanco(TAmbiente& a, int64_t empresaId);
TResultado<TVisaoBanco> RegistrarAvisoPix(TAmbiente& a, int64_t empresaId);
// What a talk with the bank needs, opened from the stored configuration; refused, saying what is
// missing, when the company has not given enough.
TResultado<TAcessoPix> AcessoPix(TAmbiente& a, const TVisaoBanco& visao);
