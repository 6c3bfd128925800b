#pragma once
// The server's certificate and private key, loaded once, from which each accepted connection
// gets its own TLS session. The key stays inside OpenSSL: no message ever carries its content.
#include <openssl/ssl.h>

#include <memory>
#include <string>

class TContextoTls {
public:
    // Null, with a message for the operator in Erro, when a file is missing, unreadable, not PEM,
    // or the key does not belong to the certificate.
    static std::shared_ptr<TContextoTls> Carregar(
        const std::string& certificado, const std::string& chave, std::string& erro);
    ~TContextoTls();
    TContextoTls(const TContextoTls&) = delete;
    TContextoTls& operator=(const TContextoTls&) = delete;

    // A server-side session on the accepted socket, its handshake still to be done; null on failure.
    SSL* NovaSessao(int socket) const;

private:
    explicit TContextoTls(SSL_CTX* contexto)
        : FContexto(contexto)
    {
    }
    SSL_CTX* FContexto;
};
