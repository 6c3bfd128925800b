#pragma once
// Throw-away certificates for the tests that speak TLS, made with OpenSSL at run time: a test CA, the
// certificates it signs (a TLS server on 127.0.0.1, a company's client certificate), PEM and
// PKCS#12 forms, and the MIME Base64 the client sends files in. EC P-256 keys, so they are quick.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sodium.h>

#include <ctime>
#include <memory>
#include <string>

struct TLiberaChaveTeste {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct TLiberaCertTeste {
    void operator()(X509* p) const { X509_free(p); }
};
using TChaveTeste = std::unique_ptr<EVP_PKEY, TLiberaChaveTeste>;
using TCertTeste = std::unique_ptr<X509, TLiberaCertTeste>;

inline TChaveTeste NovaChaveTeste()
{
    return TChaveTeste(EVP_EC_gen("P-256"));
}

// Moments the tests name: validity ends on a day they can compare.
inline constexpr time_t Em2026_01_01 = 1767225600;
inline constexpr time_t Em2036_06_30 = 2098396800;

// A certificate for `chave`, signed by `emissor` (self-signed when null), valid from a day ago
// (or `inicio`) until `fim`; `ip` puts a subjectAltName for a TLS server.
inline TCertTeste EmitirTeste(const std::string& nome, EVP_PKEY* chave, X509* emissor, EVP_PKEY* chaveEmissor,
    time_t fim, bool ca = false, const char* ip = nullptr, time_t inicio = 0)
{
    static long serie = 1;
    TCertTeste cert(X509_new());
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serie++);
    ASN1_TIME_set(X509_getm_notBefore(cert.get()), inicio ? inicio : std::time(nullptr) - 86400);
    ASN1_TIME_set(X509_getm_notAfter(cert.get()), fim);
    X509_set_pubkey(cert.get(), chave);
    X509_NAME* sujeito = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(
        sujeito, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(nome.c_str()), -1, -1, 0);
    X509_set_issuer_name(cert.get(), emissor ? X509_get_subject_name(emissor) : sujeito);
    X509V3_CTX contexto;
    X509V3_set_ctx(&contexto, emissor ? emissor : cert.get(), cert.get(), nullptr, nullptr, 0);
    const auto estender = [&](int nid, const char* valor) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &contexto, nid, valor);
        X509_add_ext(cert.get(), ext, -1);
        X509_EXTENSION_free(ext);
    };
    estender(NID_basic_constraints, ca ? "critical,CA:TRUE" : "critical,CA:FALSE");
    if (ca)
        estender(NID_key_usage, "critical,keyCertSign,cRLSign");
    if (ip)
        estender(NID_subject_alt_name, (std::string("IP:") + ip).c_str());
    X509_sign(cert.get(), chaveEmissor ? chaveEmissor : chave, EVP_sha256());
    return cert;
}

inline std::string DoBio(BIO* bio)
{
    char* dados = nullptr;
    const long tamanho = BIO_get_mem_data(bio, &dados);
    std::string texto(dados, static_cast<size_t>(tamanho));
    BIO_free(bio);
    return texto;
}

inline std::string PemDoCert(X509* cert)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    return DoBio(bio);
}

// The private key in PEM; with a password, encrypted (AES-256).
inline std::string PemDaChave(EVP_PKEY* chave, const std::string& senha = "")
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, chave, senha.empty() ? nullptr : EVP_aes_256_cbc(),
        reinterpret_cast<const unsigned char*>(senha.data()), static_cast<int>(senha.size()), nullptr, nullptr);
    return DoBio(bio);
}

inline std::string Pkcs12Teste(X509* cert, EVP_PKEY* chave, const std::string& senha)
{
    PKCS12* p12 = PKCS12_create(senha.c_str(), "empresa", chave, cert, nullptr, 0, 0, 0, 0, 0);
    BIO* bio = BIO_new(BIO_s_mem());
    i2d_PKCS12_bio(bio, p12);
    PKCS12_free(p12);
    return DoBio(bio);
}

// Lines of 76 characters separated by CR LF, as the client sends files.
inline std::string Base64Mime(const std::string& bytes)
{
    std::string corrido(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(corrido.data(), corrido.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
        bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    corrido.resize(corrido.size() - 1); // the terminating NUL
    std::string linhas;
    for (size_t i = 0; i < corrido.size(); i += 76)
        linhas += (i ? "\r\n" : "") + corrido.substr(i, 76);
    return linhas;
}
