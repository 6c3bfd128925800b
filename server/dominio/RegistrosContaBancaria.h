#pragma once
// The company's bank account for receiving by Pix, as the domain and its storage exchange it.
// Secrets are stored sealed by the server's vault (TCofre); the certificate itself is public.
#include <cstdint>
#include <optional>
#include <string>

struct TContaBancaria {
    int64_t EmpresaId = 0;
    std::string Provedor; // the provider's key in the server setting pix_provedores
    std::string Ambiente = "sandbox"; // "sandbox" or "producao"
    bool Ativo = false;
    std::string ClientId;
    std::string SecretSelado; // empty: no client secret stored
    std::string ChavePix, ContaCorrente;
    int64_t ExpiracaoPadrao = 3600; // seconds
    std::string CertificadoPem; // empty: no certificate stored
    std::string ChavePrivadaSelada; // the certificate's private key (PEM), sealed
    std::string CertValidade; // "yyyy-mm-dd", the certificate's last valid day (UTC)
    std::string WebhookUrl;
    std::optional<int64_t> WebhookRegistradoEm;
};

class IContasBancarias {
public:
    virtual ~IContasBancarias() = default;
    virtual std::optional<TContaBancaria> Ler(int64_t empresaId) = 0;
    virtual void Salvar(const TContaBancaria& conta) = 0;
};
