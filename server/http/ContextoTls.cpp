#include "ContextoTls.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <filesystem>
#include <fstream>

namespace {
// An encrypted key would make OpenSSL ask for its password on the terminal; a server started by
// systemd has none to give, so it is refused instead.
int SemSenha(char*, int, int, void*)
{
    return 0;
}

// Empty when the file can be read; otherwise why not, for the operator.
std::string ProblemaDeLeitura(const std::string& caminho, const std::string& oQue)
{
    std::error_code falha;
    if (!std::filesystem::exists(caminho, falha))
        return oQue + " " + caminho + " não existe.";
    if (!std::ifstream(caminho))
        return "Não foi possível ler " + oQue + " " + caminho + " (permissão negada?).";
    return {};
}
} // namespace

std::shared_ptr<TContextoTls> TContextoTls::Carregar(
    const std::string& certificado, const std::string& chave, std::string& erro)
{
    erro = ProblemaDeLeitura(certificado, "o certificado");
    if (erro.empty())
        erro = ProblemaDeLeitura(chave, "a chave");
    if (!erro.empty()) {
        erro[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(erro[0])));
        return nullptr;
    }
    SSL_CTX* contexto = SSL_CTX_new(TLS_server_method());
    if (!contexto) {
        erro = "Não foi possível preparar o TLS.";
        return nullptr;
    }
    std::shared_ptr<TContextoTls> tls(new TContextoTls(contexto));
    SSL_CTX_set_min_proto_version(contexto, TLS1_2_VERSION);
    // A write interrupted by a full socket is repeated with the same bytes, not always the same buffer.
    SSL_CTX_set_mode(contexto, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // The key is read apart from the certificate, so that a key that cannot be read and a key of
    // another certificate get their own messages.
    EVP_PKEY* privada = nullptr;
    if (BIO* arquivo = BIO_new_file(chave.c_str(), "r")) {
        privada = PEM_read_bio_PrivateKey(arquivo, nullptr, &SemSenha, nullptr);
        BIO_free(arquivo);
    }
    if (SSL_CTX_use_certificate_chain_file(contexto, certificado.c_str()) != 1)
        erro = "O certificado " + certificado + " não é um certificado PEM válido.";
    else if (!privada)
        erro = "A chave " + chave + " não é uma chave privada PEM sem senha.";
    else if (SSL_CTX_use_PrivateKey(contexto, privada) != 1 || SSL_CTX_check_private_key(contexto) != 1)
        erro = "A chave " + chave + " não corresponde ao certificado " + certificado + ".";
    EVP_PKEY_free(privada);
    ERR_clear_error();
    return erro.empty() ? tls : nullptr;
}

TContextoTls::~TContextoTls()
{
    SSL_CTX_free(FContexto);
}

SSL* TContextoTls::NovaSessao(int socket) const
{
    SSL* sessao = SSL_new(FContexto);
    if (sessao && SSL_set_fd(sessao, socket) != 1) {
        SSL_free(sessao);
        return nullptr;
    }
    if (sessao)
        SSL_set_accept_state(sessao);
    return sessao;
}
