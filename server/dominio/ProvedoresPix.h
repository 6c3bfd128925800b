#pragma once
// The banks the server can receive Pix through (server setting pix_provedores) and the
// exchange with them: the Central Bank's standard Pix API, reached over mutual TLS with the
// company's certificate, OAuth2 client credentials for the access token.
//
//   tarvola-servidor ajustar pix_provedores '[{"nome": "inter", "rotulo": "Banco Inter",
//       "sandbox": "https://cdpj-sandbox.partners.uatinter.co/pix/v2",
//       "producao": "https://cdpj.partners.bancointer.com.br/pix/v2",
//       "token": "https://cdpj.partners.bancointer.com.br/oauth/v2/token"}]'
//
// "token" is optional: without it the token is asked at the base address + "/oauth/token".
// The setting pix_ca_arquivo names a CA bundle to trust instead of the system's.
#include <optional>
#include <string>
#include <vector>

#include "Banco.h"
#include "Resultado.h"

struct TProvedorPix {
    std::string Nome, Rotulo, Sandbox, Producao, Token;
};

// The providers written in the setting's text; nullopt with Erro filled when the text is not a
// list of providers each with a name, a label and two https:// addresses.
std::optional<std::vector<TProvedorPix>> LerProvedoresPix(const std::string& texto, std::string& erro);
// The providers of the server's setting; none when unset or unreadable.
std::vector<TProvedorPix> ProvedoresPix(IAjustes& ajustes);

// What one exchange with the bank needs: where, which credentials, which certificate.
struct TAcessoPix {
    std::string Base; // the environment's base address
    std::string TokenUrl;
    std::string ClientId, ClientSecret;
    std::string CertificadoPem, ChavePem;
    std::string CaArquivo; // empty: the system's trusted authorities
};

// The bank's answer: Erro empty on success.
struct TRespostaPix {
    std::string Erro;
    std::string AccessToken;
};

// Asks for an access token; a failure carries the bank's own reason or the connection's.
TRespostaPix PedirTokenPix(const TAcessoPix& acesso);
// PUT /webhook/{chave} with the address the bank is to notify.
TRespostaPix RegistrarWebhookPix(const TAcessoPix& acesso, const std::string& chavePix, const std::string& url);
