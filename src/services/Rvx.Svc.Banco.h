#pragma once
// The company's bank account for Pix on the server: provider, credentials, receiving key,
// charge lifetime, the certificate, a connection test and the payment notice. The server
// never sends a stored secret back, only whether one is stored. One blocking exchange per
// call (run it through TAsync::Run); failures are records, never exceptions.

#include <QString>
#include <vector>

#include "Rvx.Svc.Resultado.h"

struct TBancoProvedor {
    QString Nome; // the key
    QString Rotulo; // what the administrator reads
};

struct TBancoConfig {
    bool Configurado = false;
    QString Provedor;
    QString Ambiente; // "sandbox" or "producao"
    bool Ativo = false;
    QString ClientId;
    QString ChavePix;
    QString ContaCorrente;
    bool TemSecret = false;
    bool TemCertificado = false;
    bool CertVencido = false; // the server's clock is past the certificate's last day
    QString CertValidade; // "yyyy-mm-dd..."; empty when unknown
    QString WebhookUrl;
    QString WebhookRegistradoEm; // empty: not registered
    int ExpiracaoPadrao = 0; // seconds
    std::vector<TBancoProvedor> Provedores;
};

struct TResultadoBanco : TResultadoBase {
    TBancoConfig Config;
};

// Mensagem (of the base) is the failure's text; Resposta is what the server said on success.
struct TResultadoTesteBanco : TResultadoBase {
    QString Resposta;
    QString WebhookNoBanco;
};

class TBancoService {
public:
    static TResultadoBanco Obter();
    // An empty `segredo` keeps the stored client secret.
    static TResultadoBanco Salvar(const TBancoConfig& config, const QString& segredo);
    // `tipo` "pfx" (a bundle and its password) or "crt_key" (a certificate and its key file);
    // files in MIME Base64. An empty key or password is not sent.
    static TResultadoBanco EnviarCertificado(
        const QString& tipo, const QString& arquivoB64, const QString& chaveB64, const QString& senha);
    static TResultadoTesteBanco Testar();
    static TResultadoBanco RegistrarWebhook();
};
