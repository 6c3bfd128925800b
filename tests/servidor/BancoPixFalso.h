#pragma once
// A bank as the server meets it: the Central Bank's standard Pix API (v2) over TLS that demands a
// client certificate of the test CA. OAuth2 client credentials at the host's root (/oauth/token),
// the API under /api/v2: PUT/GET/PATCH /cob/{txid}, GET /pix, PUT /webhook/{chave}. The test plays
// the payer: it pays a charge, and the bank posts its notice to the registered address normally,
// twice, never or later on.
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <atomic>
#include <ctime>
#include <functional>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class TBancoPixFalso {
public:
    TBancoPixFalso(const std::filesystem::path& pasta, X509* ca, EVP_PKEY* chaveCa, std::string clientId,
        std::string clientSecret);
    ~TBancoPixFalso();

    // Where the server reaches it, and the authority its certificate comes from.
    std::string Base() const;
    std::string TokenUrl() const;
    std::string ArquivoCa() const { return FArquivoCa; }
    // The provider entry for the server's pix_provedores setting.
    nlohmann::json Provedor(const std::string& nome = "falso") const;

    // The notices meant for ExternoPrefixo (the server's public address) go to Local instead
    // ("http://127.0.0.1:port"), as a tunnel would take them.
    void Redirecionar(const std::string& externoPrefixo, const std::string& local);

    enum class TAviso { Normal, Duas, Nunca, Atrasado };
    // Pays an active, unexpired charge, as a payer's bank would, and notices it as told: in full, or the
    // amount given ("12.34") where the payer changed it. False when the bank refuses the payment
    // (unknown, removed, already paid or expired charge).
    bool Pagar(const std::string& txid, TAviso aviso = TAviso::Normal, const std::string& valor = "");
    // Posts the notices kept back by TAviso::Atrasado.
    void AvisarAtrasados();
    // Posts a notice body to the address registered for the receiving key; the reply's status.
    int Avisar(const nlohmann::json& corpo, const std::string& chave);
    // The charge's time runs out at the bank.
    void Expirar(const std::string& txid);
    // The charge as the bank keeps it (the standard's JSON), if it exists.
    std::optional<nlohmann::json> Cobranca(const std::string& txid);
    std::vector<std::pair<std::string, std::string>> Webhooks();
    int TokensEmitidos() const { return FTokens; }

    // The bank's clock (UTC seconds): charge creation, expiry and payment times. The tests give it theirs.
    std::function<int64_t()> Agora = [] { return static_cast<int64_t>(std::time(nullptr)); };

private:
    struct TCobranca {
        nlohmann::json Dados;
        bool Expirada = false;
    };
    bool TokenValido(const httplib::Request& req);
    void Registrar();
    static nlohmann::json Aviso(const nlohmann::json& pix);

    std::string FClientId, FClientSecret, FArquivoCa;
    std::unique_ptr<httplib::SSLServer> FServidor;
    int FPorta = 0;
    std::thread FLinha;
    std::mutex FTrava;
    std::map<std::string, TCobranca> FCobrancas;
    std::vector<nlohmann::json> FRecebidos; // every "pix" entry, in payment order
    std::vector<std::pair<nlohmann::json, std::string>> FAtrasados; // the notice and its key
    std::vector<std::pair<std::string, std::string>> FWebhooks;
    std::vector<std::string> FTokensValidos;
    std::atomic<int> FTokens{0};
    std::string FExterno, FLocal;
};
