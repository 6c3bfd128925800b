#pragma once
// The company's bank account for receiving by Pix, as the domain and its storage exchange it.
// Secrets are stored sealed by the server's vault (TCofre); the certificate itself is public.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
    std::string TokenAviso; // the secret ending WebhookUrl, by which a notice finds its company
    std::optional<int64_t> WebhookRegistradoEm;
};

class IContasBancarias {
public:
    virtual ~IContasBancarias() = default;
    virtual std::optional<TContaBancaria> Ler(int64_t empresaId) = 0;
    virtual void Salvar(const TContaBancaria& conta) = 0;
    virtual std::optional<TContaBancaria> PorTokenAviso(const std::string& token) = 0;
};

// A ticket's Pix charge. Money is centavos, times UTC seconds.
struct TCobrancaTicket {
    int64_t Id = 0, EmpresaId = 0, TicketId = 0;
    std::string Txid, CopiaECola;
    int64_t Valor = 0;
    std::string Estacao; // the workstation that asked for it; empty from the public page
    std::optional<int64_t> CaixaId; // the drawer open there when it was asked
    std::string Status = "ativa"; // "ativa", "paga", "expirada", "removida"
    int64_t CriadaEm = 0, ExpiraEm = 0;
    std::optional<int64_t> PagoEm;
    std::string EndToEndId;
    bool SemBaixa = false; // paid after the ticket was closed another way: kept for the administrator
};
