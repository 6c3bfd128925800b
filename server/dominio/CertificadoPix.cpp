/*
 * Turns a Pix client certificate into a PEM certificate, a plain PEM private key and an expiry,
 * reading either a PKCS#12 bundle or a PEM/DER certificate plus a PEM key. Because the file
 * declares its own key-derivation rounds, every derivation is checked against a per-file budget
 * before it runs. TLeitorPkcs12 first settles the password on the MAC, and Ler then relies on that
 * choice. Ler walks the encrypted parts and bags, charging each one's cost before decrypting it.
 * Montar checks that the key matches the certificate and formats the result. Both public entries
 * pass through ComVaga, so only one read runs at a time.
 */
#include "CertificadoPix.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "Vagas.h"

namespace {
// Passes an OpenSSL free function as a template argument, so each unique_ptr alias frees with the
// right function.
template <auto Liberar> struct TLiberador {
    template <typename T> void operator()(T* p) const { Liberar(p); }
};
using TBio = std::unique_ptr<BIO, TLiberador<BIO_free_all>>;
using TX509 = std::unique_ptr<X509, TLiberador<X509_free>>;
using TChave = std::unique_ptr<EVP_PKEY, TLiberador<EVP_PKEY_free>>;
using TPkcs12 = std::unique_ptr<PKCS12, TLiberador<PKCS12_free>>;

TBio Leitor(const std::string& bytes)
{
    // Wraps the string's bytes in a read-only memory BIO, so the string must outlive the BIO.
    return TBio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

// Banks still hand out bundles sealed with RC2 or 3DES, which OpenSSL 3 keeps in its legacy provider.
void CarregarAlgoritmosAntigos()
{
    // In OpenSSL 3, loading any provider explicitly stops the default one from loading on its own,
    // so both are loaded. Clearing the queue afterwards removes any error left if the legacy
    // module is absent.
    static std::once_flag feito;
    std::call_once(feito, [] {
        OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER_load(nullptr, "default");
        ERR_clear_error();
    });
}

// Every key derivation in a bundle (its MAC, each encrypted part, the shrouded key) runs as many
// rounds as the file declares, and the file is the uploader's. Issuers use 2,048 (OpenSSL), 2,000
// (Windows), 10,000 (Java) and up to 600,000 (tools following current PBKDF2 advice), and a bundle
// derives about three times; 2^21 rounds in all covers that (3 x 600,000 opens in about 0.35 s of
// one core) and bounds what any file can cost.
constexpr uint64_t IteracoesPorArquivo = uint64_t{1} << 21;

// One reading at a time; a burst of uploads queues here for at most 10 s.
TVagas Leituras(1, std::chrono::seconds(10));

// The same refusal covers a spent budget and a scheme whose rounds cannot be read.
TRecusa CustoExcessivo()
{
    return Invalido("O certificado usa uma proteção que exige processamento excessivo (muitas iterações ou "
                    "método desconhecido). Exporte-o de novo com as opções padrão.",
        "certificado_custoso");
}

// Empty for a missing value, one that does not fit in uint64, or zero. Those cases then count as
// unboundable.
std::optional<uint64_t> Inteiro(const ASN1_INTEGER* valor)
{
    uint64_t v = 0;
    if (!valor || ASN1_INTEGER_get_uint64(&v, valor) != 1 || v == 0)
        return std::nullopt;
    return v;
}

// Frees ASN.1 parameter structures through a function-pointer deleter.
template <typename T> using TAsn1 = std::unique_ptr<T, void (*)(T*)>;

// Rounds a password-based cipher declares: PBES1 and PKCS#12 ciphers carry them in their own
// parameters, PBES2 in its PBKDF2 ones. Anything else (scrypt, unknown schemes) cannot be bounded here.
std::optional<uint64_t> IteracoesDaCifra(const X509_ALGOR* cifra)
{
    const ASN1_OBJECT* oid = nullptr;
    int tipo = 0;
    const void* valor = nullptr;
    if (!cifra)
        return std::nullopt;
    X509_ALGOR_get0(&oid, &tipo, &valor, cifra);
    // Password-based parameters are always a SEQUENCE; anything else is treated as unknown.
    if (tipo != V_ASN1_SEQUENCE)
        return std::nullopt;
    const auto* sequencia = static_cast<const ASN1_STRING*>(valor);
    // Every OID other than PBES2 is tried as a PBEPARAM (salt and rounds). Parameters that do not
    // fit leave the cost unknown.
    if (OBJ_obj2nid(oid) != NID_pbes2) {
        TAsn1<PBEPARAM> pbe(
            static_cast<PBEPARAM*>(ASN1_item_unpack(sequencia, ASN1_ITEM_rptr(PBEPARAM))), PBEPARAM_free);
        return pbe ? Inteiro(pbe->iter) : std::nullopt;
    }
    TAsn1<PBE2PARAM> pbes2(
        static_cast<PBE2PARAM*>(ASN1_item_unpack(sequencia, ASN1_ITEM_rptr(PBE2PARAM))), PBE2PARAM_free);
    // A PBES2 key function other than PBKDF2 leaves the cost unknown, so the cipher is refused.
    if (!pbes2 || !pbes2->keyfunc || OBJ_obj2nid(pbes2->keyfunc->algorithm) != NID_id_pbkdf2)
        return std::nullopt;
    TAsn1<PBKDF2PARAM> pbkdf2(
        static_cast<PBKDF2PARAM*>(ASN1_TYPE_unpack_sequence(ASN1_ITEM_rptr(PBKDF2PARAM), pbes2->keyfunc->parameter)),
        PBKDF2PARAM_free);
    return pbkdf2 ? Inteiro(pbkdf2->iter) : std::nullopt;
}

// The password for an encrypted PEM key; never a prompt on the terminal.
int SenhaDaChave(char* destino, int tamanho, int, void* dado)
{
    const auto* senha = static_cast<const std::string*>(dado);
    // Returning 0 makes OpenSSL fail instead of prompting. A password longer than the buffer is
    // handled the same way.
    if (!senha || senha->empty() || static_cast<int>(senha->size()) > tamanho)
        return 0;
    senha->copy(destino, senha->size());
    return static_cast<int>(senha->size());
}

// Writes the object into a memory BIO and copies the bytes out before the BIO is freed.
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
    // Adapts PEM_write_bio_X509 to the single signature Pem takes.
    return PEM_write_bio_X509(bio, static_cast<X509*>(const_cast<void*>(cert)));
}

int EscreverChave(BIO* bio, const void* chave)
{
    // No cipher is given, so ChavePem holds the key unencrypted.
    return PEM_write_bio_PrivateKey(bio, static_cast<const EVP_PKEY*>(chave), nullptr, nullptr, 0, nullptr, nullptr);
}

TResultado<TCertificadoLido> Montar(X509* cert, EVP_PKEY* chave)
{
    // Clearing first means any error in the queue belongs to this check.
    ERR_clear_error();
    if (X509_check_private_key(cert, chave) != 1) {
        ERR_clear_error();
        return Invalido("A chave privada não corresponde ao certificado.", "chave_nao_confere");
    }
    // The expiry is read as UTC and converted with timegm. Validade holds the same date as
    // yyyy-mm-dd.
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

// Reads a bundle's parts, deriving each key only after its declared cost was counted, so a file
// cannot make the server spend more than the budget whatever it declares.
class TLeitorPkcs12 {
public:
    // Does not own the bundle; LerBundle's TPkcs12 frees it, so the reader must not outlive it.
    explicit TLeitorPkcs12(PKCS12* p12)
        : FP12(p12)
    {
    }

    // The password that opens the MAC; as OpenSSL does, an empty one is tried both absent and empty.
    std::optional<TRecusa> EscolherSenha(const std::string& senha)
    {
        // Without a MAC no password can be checked here. An empty password becomes a null pointer.
        if (!PKCS12_mac_present(FP12)) {
            FSenha = senha.empty() ? nullptr : senha.c_str();
            return std::nullopt;
        }
        const ASN1_INTEGER* iteracoes = nullptr;
        PKCS12_get0_mac(nullptr, nullptr, nullptr, &iteracoes, FP12);
        // A MAC with no round count is charged as one round.
        const auto custo = iteracoes ? Inteiro(iteracoes) : std::optional<uint64_t>(1);
        // Every attempt is charged before verifying. For example, with an empty password and a
        // 600,000-round MAC, the null try and the empty-string try together spend 1,200,000 of the
        // 2,097,152.
        const auto confere
            = [&](const char* tentativa) { return Gastar(custo) && PKCS12_verify_mac(FP12, tentativa, -1) == 1; };
        if (senha.empty() && confere(nullptr))
            FSenha = nullptr;
        else if (confere(senha.c_str()))
            FSenha = senha.c_str();
        else
            return FExcedeu ? CustoExcessivo() : Invalido("Senha do certificado incorreta.", "senha_certificado");
        return std::nullopt;
    }

    std::optional<TRecusa> Ler()
    {
        // A bundle is a list of PKCS#7 parts. Only plain data and encrypted data are read; other
        // types are skipped.
        std::unique_ptr<STACK_OF(PKCS7), TLiberador<LiberarPkcs7s>> partes(PKCS12_unpack_authsafes(FP12));
        if (!partes)
            return Danificado();
        for (int i = 0; i < sk_PKCS7_num(partes.get()); ++i) {
            PKCS7* parte = sk_PKCS7_value(partes.get(), i);
            std::unique_ptr<STACK_OF(PKCS12_SAFEBAG), TLiberador<LiberarSacos>> sacos;
            switch (OBJ_obj2nid(parte->type)) {
            case NID_pkcs7_data:
                sacos.reset(PKCS12_unpack_p7data(parte));
                break;
            case NID_pkcs7_encrypted:
                if (!parte->d.encrypted || !parte->d.encrypted->enc_data)
                    return Danificado();
                // The part's declared rounds are charged before it is decrypted.
                if (!Gastar(IteracoesDaCifra(parte->d.encrypted->enc_data->algorithm)))
                    return CustoExcessivo();
                // Uses the password EscolherSenha chose; -1 lets OpenSSL take its length.
                sacos.reset(PKCS12_unpack_p7encdata(parte, FSenha, -1));
                break;
            default:
                continue;
            }
            if (!sacos)
                return Danificado();
            if (auto recusa = LerSacos(sacos.get()))
                return recusa;
        }
        return std::nullopt;
    }

    // The first key found, and every X.509 certificate in the order the bags list them.
    TChave Chave;
    std::vector<TX509> Certificados;

private:
    static void LiberarPkcs7s(STACK_OF(PKCS7) * p) { sk_PKCS7_pop_free(p, PKCS7_free); }
    static void LiberarSacos(STACK_OF(PKCS12_SAFEBAG) * p) { sk_PKCS12_SAFEBAG_pop_free(p, PKCS12_SAFEBAG_free); }

    std::optional<TRecusa> LerSacos(const STACK_OF(PKCS12_SAFEBAG) * sacos)
    {
        for (int i = 0; i < sk_PKCS12_SAFEBAG_num(sacos); ++i) {
            const PKCS12_SAFEBAG* saco = sk_PKCS12_SAFEBAG_value(sacos, i);
            switch (PKCS12_SAFEBAG_get_nid(saco)) {
            case NID_keyBag:
                // Only the first key is kept. A later shrouded key bag is then skipped without
                // being charged.
                if (!Chave)
                    Chave.reset(EVP_PKCS82PKEY(PKCS12_SAFEBAG_get0_p8inf(saco)));
                break;
            case NID_pkcs8ShroudedKeyBag: {
                if (Chave)
                    break;
                const X509_ALGOR* cifra = nullptr;
                X509_SIG_get0(PKCS12_SAFEBAG_get0_pkcs8(saco), &cifra, nullptr);
                if (!Gastar(IteracoesDaCifra(cifra)))
                    return CustoExcessivo();
                std::unique_ptr<PKCS8_PRIV_KEY_INFO, TLiberador<PKCS8_PRIV_KEY_INFO_free>> aberta(
                    PKCS12_decrypt_skey(saco, FSenha, -1));
                // A key that does not decrypt is reported as a wrong password.
                if (!aberta)
                    return Invalido("Senha do certificado incorreta.", "senha_certificado");
                Chave.reset(EVP_PKCS82PKEY(aberta.get()));
                break;
            }
            case NID_certBag:
                if (PKCS12_SAFEBAG_get_bag_nid(saco) == NID_x509Certificate)
                    if (X509* cert = PKCS12_SAFEBAG_get1_cert(saco))
                        Certificados.emplace_back(cert);
                break;
            // Nested bags are read with the same budget and the same first-key rule.
            case NID_safeContentsBag:
                if (auto recusa = LerSacos(PKCS12_SAFEBAG_get0_safes(saco)))
                    return recusa;
                break;
            default:
                break;
            }
        }
        return std::nullopt;
    }

    bool Gastar(std::optional<uint64_t> iteracoes)
    {
        // Comparing against the remaining budget, rather than adding, means the sum cannot
        // overflow. For example, with 2,000,000 spent, a request for 100,000 exceeds the 97,152
        // left. Once exceeded, every later call fails.
        FExcedeu = FExcedeu || !iteracoes || *iteracoes > IteracoesPorArquivo - FGastas;
        if (!FExcedeu)
            FGastas += *iteracoes;
        return !FExcedeu;
    }

    static TRecusa Danificado()
    {
        return Invalido("O arquivo não é um certificado .pfx/.p12 válido.", "certificado_invalido");
    }

    PKCS12* FP12;
    const char* FSenha = nullptr;
    uint64_t FGastas = 0;
    bool FExcedeu = false;
};

// The certificate that goes with the key: the bundle may also carry the bank's chain.
X509* CertificadoDaChave(const std::vector<TX509>& certificados, EVP_PKEY* chave)
{
    // The first certificate whose public key matches the key is chosen. Otherwise the first
    // certificate is used, and Montar then refuses it as not matching.
    for (const auto& cert : certificados)
        if (X509_check_private_key(cert.get(), chave) == 1)
            return cert.get();
    ERR_clear_error();
    return certificados.empty() ? nullptr : certificados.front().get();
}

template <typename TLeitura> TResultado<TCertificadoLido> ComVaga(TLeitura ler)
{
    // Ocupar runs the read once the single slot frees. lido is empty when no slot freed within the
    // wait. The error queue is cleared on the worker side after each read.
    auto lido = Leituras.Ocupar([&] {
        auto resultado = ler();
        ERR_clear_error();
        return resultado;
    });
    if (!lido)
        return MuitasTentativas("O servidor está lendo outro certificado. Tente de novo em instantes.");
    return std::move(*lido);
}

TResultado<TCertificadoLido> LerBundle(const std::string& bundle, const std::string& senha)
{
    CarregarAlgoritmosAntigos();
    TBio bio = Leitor(bundle);
    // Parses the bundle as DER; input that is not PKCS#12 stops here.
    TPkcs12 p12(d2i_PKCS12_bio(bio.get(), nullptr));
    if (!p12)
        return Invalido("O arquivo não é um certificado .pfx/.p12 válido.", "certificado_invalido");
    TLeitorPkcs12 leitor(p12.get());
    // The password must be chosen before Ler, which decrypts with it.
    if (auto recusa = leitor.EscolherSenha(senha))
        return *recusa;
    if (auto recusa = leitor.Ler())
        return *recusa;
    X509* cert = leitor.Chave ? CertificadoDaChave(leitor.Certificados, leitor.Chave.get()) : nullptr;
    if (!cert)
        return Invalido("O arquivo .pfx/.p12 não traz o certificado com a sua chave privada.", "certificado_invalido");
    return Montar(cert, leitor.Chave.get());
}

// A PKCS#8 key ("ENCRYPTED PRIVATE KEY") is opened here, after its declared cost was checked; any
// other PEM key (plain, or the traditional form whose derivation runs once) goes to OpenSSL as it is.
TResultado<TChave> LerChavePem(const std::string& chave, const std::string& senha)
{
    const auto ilegivel = [] {
        return Invalido(
            "Não consegui ler a chave privada (arquivo inválido ou protegido por outra senha).", "chave_invalida");
    };
    TBio blocos = Leitor(chave);
    char* nome = nullptr;
    char* cabecalho = nullptr;
    unsigned char* dados = nullptr;
    long tamanho = 0;
    // Scans PEM blocks in order. The first "ENCRYPTED PRIVATE KEY" block decides the result, and
    // blocks of other kinds are skipped.
    while (PEM_read_bio(blocos.get(), &nome, &cabecalho, &dados, &tamanho) == 1) {
        const bool cifrada = std::string_view(nome) == PEM_STRING_PKCS8;
        std::unique_ptr<X509_SIG, TLiberador<X509_SIG_free>> envelope;
        if (cifrada) {
            const unsigned char* cursor = dados;
            envelope.reset(d2i_X509_SIG(nullptr, &cursor, tamanho));
        }
        // The PEM buffers are freed before any continue or return. The envelope was parsed into
        // its own structure.
        OPENSSL_free(nome);
        OPENSSL_free(cabecalho);
        OPENSSL_free(dados);
        if (!cifrada)
            continue;
        if (!envelope)
            return ilegivel();
        const X509_ALGOR* cifra = nullptr;
        X509_SIG_get0(envelope.get(), &cifra, nullptr);
        const auto iteracoes = IteracoesDaCifra(cifra);
        // A PEM key has a single derivation, so it may use the whole budget. An unknown scheme is
        // refused.
        if (!iteracoes || *iteracoes > IteracoesPorArquivo)
            return CustoExcessivo();
        std::unique_ptr<PKCS8_PRIV_KEY_INFO, TLiberador<PKCS8_PRIV_KEY_INFO_free>> aberta(
            PKCS8_decrypt(envelope.get(), senha.c_str(), static_cast<int>(senha.size())));
        TChave privada(aberta ? EVP_PKCS82PKEY(aberta.get()) : nullptr);
        if (!privada)
            return ilegivel();
        return privada;
    }
    // The first BIO has already been consumed, so a fresh one is read, with SenhaDaChave supplying
    // the password.
    TBio bioChave = Leitor(chave);
    std::string senhaDaChave = senha;
    TChave privada(PEM_read_bio_PrivateKey(bioChave.get(), nullptr, SenhaDaChave, &senhaDaChave));
    if (!privada)
        return ilegivel();
    return privada;
}

TResultado<TCertificadoLido> LerPar(const std::string& certificado, const std::string& chave, const std::string& senha)
{
    TBio bioCert = Leitor(certificado);
    // Tries PEM first, then DER from a fresh BIO.
    TX509 cert(PEM_read_bio_X509(bioCert.get(), nullptr, nullptr, nullptr));
    if (!cert) {
        TBio der = Leitor(certificado);
        cert.reset(d2i_X509_bio(der.get(), nullptr));
    }
    // Clears errors left by the failed PEM attempt.
    ERR_clear_error();
    if (!cert)
        return Invalido("O arquivo não é um certificado .crt/.pem válido.", "certificado_invalido");
    const auto privada = LerChavePem(chave, senha);
    ERR_clear_error();
    if (!privada.Ok())
        return privada.Recusa();
    return Montar(cert.get(), privada.Valor().get());
}
} // namespace

TResultado<TCertificadoLido> LerPkcs12(const std::string& bundle, const std::string& senha)
{
    // Both public readers share the one slot in Leituras.
    return ComVaga([&] { return LerBundle(bundle, senha); });
}

TResultado<TCertificadoLido> LerParPem(
    const std::string& certificado, const std::string& chave, const std::string& senha)
{
    return ComVaga([&] { return LerPar(certificado, chave, senha); });
}
