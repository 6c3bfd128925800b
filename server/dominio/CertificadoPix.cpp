#include "CertificadoPix.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

#include <ctime>
#include <memory>
#include <mutex>

namespace {
template <auto Liberar> struct TLiberador {
    template <typename T> void operator()(T* p) const { Liberar(p); }
};
using TBio = std::unique_ptr<BIO, TLiberador<BIO_free_all>>;
using TX509 = std::unique_ptr<X509, TLiberador<X509_free>>;
using TChave = std::unique_ptr<EVP_PKEY, TLiberador<EVP_PKEY_free>>;
using TPkcs12 = std::unique_ptr<PKCS12, TLiberador<PKCS12_free>>;

TBio Leitor(const std::string& bytes)
{
    return TBio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

// Banks still hand out bundles sealed with RC2 or 3DES, which OpenSSL 3 keeps in its legacy provider.
void CarregarAlgoritmosAntigos()
{
    static std::once_flag feito;
    std::call_once(feito, [] {
        OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER_load(nullptr, "default");
        ERR_clear_error();
    });
}

// The password for an encrypted PEM key; never a prompt on the terminal.
int SenhaDaChave(char* destino, int tamanho, int, void* dado)
{
    const auto* senha = static_cast<const std::string*>(dado);
    if (!senha || senha->empty() || static_cast<int>(senha->size()) > tamanho)
        return 0;
    senha->copy(destino, senha->size());
    return static_cast<int>(senha->size());
}

std::string Pem(int (*escrever)(BIO*, const void*), const void* objeto)
{
    TBio saida(BIO_new(BIO_s_mem()));
    escrever(saida.get(), objeto);
    char* dados = nullptr;
    const long tamanho = BIO_get_mem_data(saida.get(), &dados);
    return std::string(dados, static_cast<size_t>(tamanho));
}

int EscreverCertificado(BIO* bio, const void* cert)
{
    return PEM_write_bio_X509(bio, static_cast<X509*>(const_cast<void*>(cert)));
}

int EscreverChave(BIO* bio, const void* chave)
{
    return PEM_write_bio_PrivateKey(bio, static_cast<const EVP_PKEY*>(chave), nullptr, nullptr, 0, nullptr, nullptr);
}

TResultado<TCertificadoLido> Montar(X509* cert, EVP_PKEY* chave)
{
    ERR_clear_error();
    if (X509_check_private_key(cert, chave) != 1) {
        ERR_clear_error();
        return Invalido("A chave privada não corresponde ao certificado.", "chave_nao_confere");
    }
    std::tm fim{};
    if (ASN1_TIME_to_tm(X509_get0_notAfter(cert), &fim) != 1)
        return Invalido("O certificado não informa até quando vale.", "certificado_invalido");
    TCertificadoLido lido;
    lido.CertificadoPem = Pem(EscreverCertificado, cert);
    lido.ChavePem = Pem(EscreverChave, chave);
    lido.ValidoAte = static_cast<int64_t>(timegm(&fim));
    char data[16];
    std::strftime(data, sizeof data, "%Y-%m-%d", &fim);
    lido.Validade = data;
    return lido;
}
} // namespace

TResultado<TCertificadoLido> LerPkcs12(const std::string& bundle, const std::string& senha)
{
    CarregarAlgoritmosAntigos();
    TBio bio = Leitor(bundle);
    TPkcs12 p12(d2i_PKCS12_bio(bio.get(), nullptr));
    if (!p12) {
        ERR_clear_error();
        return Invalido("O arquivo não é um certificado .pfx/.p12 válido.", "certificado_invalido");
    }
    EVP_PKEY* chave = nullptr;
    X509* cert = nullptr;
    bool aberto = PKCS12_parse(p12.get(), senha.c_str(), &chave, &cert, nullptr) == 1;
    if (!aberto && senha.empty())
        aberto = PKCS12_parse(p12.get(), nullptr, &chave, &cert, nullptr) == 1;
    ERR_clear_error();
    TChave chaveGuardada(chave);
    TX509 certGuardado(cert);
    if (!aberto)
        return Invalido("Senha do certificado incorreta.", "senha_certificado");
    if (!cert || !chave)
        return Invalido("O arquivo .pfx/.p12 não traz o certificado com a sua chave privada.", "certificado_invalido");
    return Montar(cert, chave);
}

TResultado<TCertificadoLido> LerParPem(
    const std::string& certificado, const std::string& chave, const std::string& senha)
{
    TBio bioCert = Leitor(certificado);
    TX509 cert(PEM_read_bio_X509(bioCert.get(), nullptr, nullptr, nullptr));
    if (!cert) {
        TBio der = Leitor(certificado);
        cert.reset(d2i_X509_bio(der.get(), nullptr));
    }
    ERR_clear_error();
    if (!cert)
        return Invalido("O arquivo não é um certificado .crt/.pem válido.", "certificado_invalido");
    TBio bioChave = Leitor(chave);
    std::string senhaDaChave = senha;
    TChave privada(PEM_read_bio_PrivateKey(bioChave.get(), nullptr, SenhaDaChave, &senhaDaChave));
    ERR_clear_error();
    if (!privada)
        return Invalido(
            "Não consegui ler a chave privada (arquivo inválido ou protegido por outra senha).", "chave_invalida");
    return Montar(cert.get(), privada.get());
}
