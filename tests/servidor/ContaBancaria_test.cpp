// The company's bank account for Pix: the certificate read as uploaded, secrets that never come
// back nor sit in the database in clear, the stored provider kept, and the exchanges with the
// bank — against a small provider of the tests speaking TLS with a test CA and requiring the
// company's client certificate.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "BancoPixFalso.h"
#include "CertificadosDeTeste.h"
#include "ServidorTeste.h"

using nlohmann::json;

namespace {

// Drives the server's bank-account routes (/banco, /banco/certificado, /banco/testar,
// /banco/webhook) through a TServidorTeste holding two companies. Each test gets a fixture that
// logs in an admin and an operator of one company and an admin of the other, and issues a
// self-signed test CA with a company certificate under it. Certificates and keys are built in
// memory with OpenSSL, some with an iteration count rewritten after encoding, and are posted as
// base64. The provider list must name "falso" before Configurar runs, since that save picks
// "falso" and an unlisted provider is refused. The fake bank from NovoBanco is registered through
// UsarProvedor before any call that reaches it.
const std::string ClientId = "id-da-empresa";
// The secret and the PFX password are later searched for byte by byte in responses and database
// files, so they are distinctive strings that do not occur there by chance.
const std::string ClientSecret = "s3gr3do-que-nao-volta";
const std::string SenhaPfx = "senha-do-pfx";
const std::string ChavePix = "financeiro@alfa.com.br";

// Building a bundle at 66,051 rounds costs little; the count is then rewritten in place to 0x7FFFFF
// (8.4 million, the same DER length), which a reader that trusts it spends seconds of CPU on.
constexpr uint32_t Marca = 0x010203;

// Finds the single encoded INTEGER holding Marca and overwrites only its three value bytes. It
// skips the tag and length bytes at onde+2, so the DER keeps its size and every enclosing length
// stays valid. With no match the DER comes back unchanged and the EXPECT above reports it.
std::string ComIteracoesEnormes(std::string der)
{
    const std::string marca{'\x02', '\x03', '\x01', '\x02', '\x03'}; // INTEGER 66051
    const auto onde = der.find(marca);
    EXPECT_NE(onde, std::string::npos);
    EXPECT_EQ(der.find(marca, onde + 1), std::string::npos) << "the count is rewritten in one place only";
    if (onde != std::string::npos)
        der.replace(onde + 2, 3, "\x7F\xFF\xFF");
    return der;
}

// nid -1 leaves that part unencrypted, 0 takes OpenSSL's default cipher; macIter -1 leaves out the MAC.
std::string Pkcs12Com(X509* cert, EVP_PKEY* chave, int nidChave, int nidCert, int iter, int macIter)
{
    // iter serves both the key and the certificate encryption and macIter serves the MAC. With -1
    // in the other slots, one call can put Marca in exactly one of the three places, as the
    // refused cases below do.
    PKCS12* p12 = PKCS12_create(SenhaPfx.c_str(), "empresa", chave, cert, nullptr, nidChave, nidCert, iter, macIter, 0);
    BIO* bio = BIO_new(BIO_s_mem());
    i2d_PKCS12_bio(bio, p12);
    PKCS12_free(p12);
    return DoBio(bio);
}

// The key as "ENCRYPTED PRIVATE KEY" (PBES2, PBKDF2 at Iter rounds), with its DER passed through Ajustar.
std::string PemPkcs8(EVP_PKEY* chave, const std::string& senha, int iter, std::string (*ajustar)(std::string))
{
    PKCS8_PRIV_KEY_INFO* p8 = EVP_PKEY2PKCS8(chave);
    // A nid of -1 with an explicit cipher asks OpenSSL for PBES2 with AES-256-CBC. The null salt
    // with length 0 leaves the salt to OpenSSL.
    X509_SIG* cifrada
        = PKCS8_encrypt(-1, EVP_aes_256_cbc(), senha.c_str(), static_cast<int>(senha.size()), nullptr, 0, iter, p8);
    unsigned char* der = nullptr;
    const int tamanho = i2d_X509_SIG(cifrada, &der);
    // The adjustment runs on the DER before PEM wrapping, so the rewritten count reaches the
    // server base64-encoded like any ordinary file.
    const std::string ajustado = ajustar(std::string(reinterpret_cast<char*>(der), static_cast<size_t>(tamanho)));
    OPENSSL_free(der);
    X509_SIG_free(cifrada);
    PKCS8_PRIV_KEY_INFO_free(p8);
    BIO* bio = BIO_new(BIO_s_mem());
    // The header string is empty, so no Proc-Type or DEK-Info lines are written; the encryption
    // parameters live inside the DER itself.
    PEM_write_bio(bio, "ENCRYPTED PRIVATE KEY", "", reinterpret_cast<const unsigned char*>(ajustado.data()),
        static_cast<long>(ajustado.size()));
    return DoBio(bio);
}

// Members are built in declaration order before SetUp: S first, then both companies. Every test
// therefore starts from a fresh server, fresh companies and fresh keys.
class ContaBancaria : public ::testing::Test {
protected:
    void SetUp() override
    {
        Admin = S.EntrarETrocar(Alfa)["access_token"];
        // An operator of the same company, used to show that only the admin role may touch bank
        // settings.
        S.NovoUsuario(Alfa.EmpresaId, "joao", "1234", "operador");
        Operador = S.Entrar(Alfa.Chave, "joao", "1234")["access_token"];
        AdminBeta = S.EntrarETrocar(Beta)["access_token"];
        ChaveCa = NovaChaveTeste();
        // The CA has no issuer, so it is self-signed, and the trailing true marks it as a CA. The
        // company certificate is signed by it, which is what the fake bank, built from the same
        // CA, accepts in the handshake.
        Ca = EmitirTeste("CA de teste", ChaveCa.get(), nullptr, nullptr, Em2036_06_30, true);
        ChaveEmpresa = NovaChaveTeste();
        CertEmpresa = EmitirTeste("Alfa Estacionamento", ChaveEmpresa.get(), Ca.get(), ChaveCa.get(), Em2036_06_30);
    }
    // Each identity's headers are its company key plus its bearer token.
    TCabecalhos A() { return S.Com(Alfa.Chave, Admin); }
    TCabecalhos O() { return S.Com(Alfa.Chave, Operador); }
    TCabecalhos B() { return S.Com(Beta.Chave, AdminBeta); }

    // The list is stored as one JSON string setting and replaces the list the server would
    // otherwise offer (see ServidorNovoConheceOsPrincipaisBancos).
    void Provedores(const json& lista) { S.Banco->Ajustes().Definir("pix_provedores", lista.dump()); }
    // The fake bank as the server's bank "falso", trusted through the test CA.
    void UsarProvedor(const TBancoPixFalso& banco)
    {
        Provedores(json::array({banco.Provedor()}));
        // The CA file is stored alongside the list so the server can verify the fake bank's TLS
        // certificate.
        S.Banco->Ajustes().Definir("pix_ca_arquivo", banco.ArquivoCa());
    }
    std::unique_ptr<TBancoPixFalso> NovoBanco()
    {
        // The bank knows the expected client id and secret, so any other secret draws a 401.
        // Destroying the returned pointer takes the bank offline, which TestarConexaoComOBanco
        // relies on.
        return std::make_unique<TBancoPixFalso>(S.Pasta, Ca.get(), ChaveCa.get(), ClientId, ClientSecret);
    }
    TResultadoHttp EnviarPfx(X509* cert, EVP_PKEY* chave, const std::string& senha, const std::string& digitada)
    {
        return S.Post("/banco/certificado",
            json{{"tipo", "pfx"}, {"arquivo", Base64Mime(Pkcs12Teste(cert, chave, senha))}, {"senha", digitada}}, A());
    }
    // The company fully set up with its client certificate.
    void Configurar(const std::string& segredo = ClientSecret)
    {
        // An ASSERT inside a void helper only returns from the helper. The calling test goes on,
        // so a failed setup also shows up as later failures.
        ASSERT_EQ(S.Put("/banco",
                       json{{"provedor", "falso"}, {"client_id", ClientId}, {"client_secret", segredo},
                           {"chave_pix", ChavePix}, {"ativo", true}},
                       A())
                      .Status,
            200);
        // The same password seals and unlocks the bundle. The upload comes after the PUT so the
        // certificate lands on an account that already has credentials.
        ASSERT_EQ(EnviarPfx(CertEmpresa.get(), ChaveEmpresa.get(), SenhaPfx, SenhaPfx).Status, 200);
    }
    std::string BytesDoBanco()
    {
        std::string bytes;
        // In WAL mode recent writes may exist only in t.db-wal, so both files are scanned. A
        // missing WAL simply adds no bytes.
        for (const char* sufixo : {"", "-wal"}) {
            std::ifstream arquivo(S.Pasta / (std::string("t.db") + sufixo), std::ios::binary);
            bytes.append(std::istreambuf_iterator<char>(arquivo), {});
        }
        return bytes;
    }

    TServidorTeste S;
    TContaCriada Alfa = S.NovaEmpresa("alfa");
    TContaCriada Beta = S.NovaEmpresa("beta");
    std::string Admin, Operador, AdminBeta;
    TChaveTeste ChaveCa, ChaveEmpresa;
    TCertTeste Ca, CertEmpresa;
};

} // namespace

TEST_F(ContaBancaria, CertificadoLidoComoEnviado)
{
    const TChaveTeste outraChave = NovaChaveTeste();
    // Signed with the company key, so the pair matches and only the expiry differs. Its upload
    // must still be accepted, with cert_vencido true.
    const TCertTeste vencido = EmitirTeste("Vencido", ChaveEmpresa.get(), Ca.get(), ChaveCa.get(), Em2026_01_01, false,
        nullptr, Em2026_01_01 - 86400 * 365);
    const std::string certPem = PemDoCert(CertEmpresa.get());
    struct TCaso {
        const char* Nome;
        json Corpo;
        int Status;
        std::string Validade; // or the refusal's message
        bool Vencido = false;
    };
    const std::vector<TCaso> casos{
        {"pfx com a senha certa",
            {{"tipo", "pfx"}, {"arquivo", Base64Mime(Pkcs12Teste(CertEmpresa.get(), ChaveEmpresa.get(), SenhaPfx))},
                {"senha", SenhaPfx}},
            200, "2036-06-30"},
        {"pfx com a senha errada",
            {{"tipo", "pfx"}, {"arquivo", Base64Mime(Pkcs12Teste(CertEmpresa.get(), ChaveEmpresa.get(), SenhaPfx))},
                {"senha", "outra"}},
            422, "Senha do certificado incorreta."},
        {"pfx sem senha",
            {{"tipo", "pfx"}, {"arquivo", Base64Mime(Pkcs12Teste(CertEmpresa.get(), ChaveEmpresa.get(), ""))}}, 200,
            "2036-06-30"},
        {"par pem que confere",
            {{"tipo", "crt_key"}, {"arquivo", Base64Mime(certPem)},
                {"chave", Base64Mime(PemDaChave(ChaveEmpresa.get()))}},
            200, "2036-06-30"},
        {"par pem com chave cifrada e a senha",
            {{"tipo", "crt_key"}, {"arquivo", Base64Mime(certPem)},
                {"chave", Base64Mime(PemDaChave(ChaveEmpresa.get(), "k3y"))}, {"senha", "k3y"}},
            200, "2036-06-30"},
        {"par pem que não confere",
            {{"tipo", "crt_key"}, {"arquivo", Base64Mime(certPem)},
                {"chave", Base64Mime(PemDaChave(outraChave.get()))}},
            422, "A chave privada não corresponde ao certificado."},
        {"certificado vencido",
            {{"tipo", "crt_key"}, {"arquivo", Base64Mime(PemDoCert(vencido.get()))},
                {"chave", Base64Mime(PemDaChave(ChaveEmpresa.get()))}},
            200, "2026-01-01", true},
        {"arquivo que não é certificado", {{"tipo", "pfx"}, {"arquivo", Base64Mime("isto não é um pfx")}}, 422,
            "O arquivo não é um certificado .pfx/.p12 válido."},
        {"crt sem a chave", {{"tipo", "crt_key"}, {"arquivo", Base64Mime(certPem)}}, 422,
            "Envie também o arquivo da chave privada do certificado."},
    };
    // ASSERT on the status stops at the first mismatch, so the body is never inspected in a shape
    // it does not have.
    for (const auto& c : casos) {
        const auto r = S.Post("/banco/certificado", c.Corpo, A());
        ASSERT_EQ(r.Status, c.Status) << c.Nome << ": " << r.Bruto;
        if (c.Status == 200) {
            EXPECT_EQ(r.Corpo["data"]["tem_certificado"], true) << c.Nome;
            EXPECT_EQ(r.Corpo["data"]["cert_validade"], c.Validade) << c.Nome;
            EXPECT_EQ(r.Corpo["data"]["cert_vencido"], c.Vencido) << c.Nome;
        } else {
            EXPECT_EQ(r.Corpo["erro"]["mensagem"], c.Validade) << c.Nome;
        }
    }
}

// Each key derivation runs as many rounds as the file declares: a count past the budget, wherever it
// sits, is refused before any derivation, while bundles as issuers make them (legacy ciphers too) open.
TEST_F(ContaBancaria, CertificadoComIteracoesDemaisRecusadoSemCalcular)
{
    X509* cert = CertEmpresa.get();
    EVP_PKEY* chave = ChaveEmpresa.get();
    // The legacy SHA1/3DES scheme. The accepted cases use it to show that the limit does not
    // reject old bundles.
    const int tresDes = NID_pbe_WithSHA1And3_Key_TripleDES_CBC;
    // Identity adjustment for the ordinary PKCS#8 case, which keeps its 2048 rounds.
    const auto mesmo = [](std::string der) { return der; };
    const std::string certPem = Base64Mime(PemDoCert(cert));
    struct TCaso {
        const char* Nome;
        json Corpo;
        int Status;
        std::string Codigo;
    };
    const auto pfx = [](const std::string& der) {
        return json{{"tipo", "pfx"}, {"arquivo", Base64Mime(der)}, {"senha", SenhaPfx}};
    };
    // Only the key file changes between cases. Every key is encrypted with k3y, the password sent
    // here.
    const auto par = [&](const std::string& chavePem) {
        return json{{"tipo", "crt_key"}, {"arquivo", certPem}, {"chave", Base64Mime(chavePem)}, {"senha", "k3y"}};
    };
    const std::vector<TCaso> casos{
        {"MAC", pfx(ComIteracoesEnormes(Pkcs12Com(cert, chave, 0, 0, 2048, Marca))), 422, "certificado_custoso"},
        {"chave cifrada (PBES2), sem MAC", pfx(ComIteracoesEnormes(Pkcs12Com(cert, chave, 0, -1, Marca, -1))), 422,
            "certificado_custoso"},
        {"certificados cifrados (3DES), sem MAC",
            pfx(ComIteracoesEnormes(Pkcs12Com(cert, chave, -1, tresDes, Marca, -1))), 422, "certificado_custoso"},
        {"chave PKCS#8 cifrada", par(PemPkcs8(chave, "k3y", static_cast<int>(Marca), ComIteracoesEnormes)), 422,
            "certificado_custoso"},
        {"3DES como os bancos antigos", pfx(Pkcs12Com(cert, chave, tresDes, tresDes, 2048, 2048)), 200, ""},
        {"sem MAC e sem cifra", pfx(Pkcs12Com(cert, chave, -1, -1, 2048, -1)), 200, ""},
        {"chave PKCS#8 cifrada comum", par(PemPkcs8(chave, "k3y", 2048, mesmo)), 200, ""},
    };
    for (const auto& c : casos) {
        const auto r = S.Post("/banco/certificado", c.Corpo, A());
        ASSERT_EQ(r.Status, c.Status) << c.Nome << ": " << r.Bruto;
        // Refusals are told apart by their error code, acceptances by the validity echoed back.
        if (!c.Codigo.empty())
            EXPECT_EQ(r.Corpo["erro"]["codigo"], c.Codigo) << c.Nome;
        else
            EXPECT_EQ(r.Corpo["data"]["cert_validade"], "2036-06-30") << c.Nome;
    }
}

TEST_F(ContaBancaria, SegredosNuncaVoltamNemFicamEmClaro)
{
    // These addresses are never contacted, since this test only saves settings and uploads the
    // certificate.
    Provedores(json::array({{{"nome", "falso"}, {"rotulo", "Banco Falso"}, {"sandbox", "https://sandbox.exemplo"},
        {"producao", "https://api.exemplo"}, {"token", "https://api.exemplo/oauth/token"}}}));
    Configurar();
    const auto depois = S.Get("/banco", A());
    ASSERT_EQ(depois.Status, 200);
    EXPECT_EQ(depois.Corpo["data"]["tem_secret"], true);
    EXPECT_EQ(depois.Corpo["data"]["configurado"], true);

    // Saving without a secret keeps the stored one.
    const auto semSegredo = S.Put("/banco", json{{"conta_corrente", "12345-6"}}, A());
    ASSERT_EQ(semSegredo.Status, 200) << semSegredo.Bruto;
    EXPECT_EQ(semSegredo.Corpo["data"]["tem_secret"], true);
    EXPECT_EQ(semSegredo.Corpo["data"]["client_id"], ClientId);

    const std::string pemChave = PemDaChave(ChaveEmpresa.get());
    // Skips the BEGIN line and takes 40 base64 characters of the key body. Finding them in a
    // response or in the database would mean the key is exposed in PEM form.
    const std::string miolo = pemChave.substr(pemChave.find('\n') + 1, 40); // the key's own bytes
    // Read after both saves, so the files hold everything written so far.
    const std::string banco = BytesDoBanco();
    for (const auto& r : {depois, semSegredo}) {
        EXPECT_EQ(r.Bruto.find(ClientSecret), std::string::npos);
        EXPECT_EQ(r.Bruto.find(miolo), std::string::npos);
        EXPECT_EQ(r.Bruto.find(SenhaPfx), std::string::npos);
    }
    EXPECT_EQ(banco.find(ClientSecret), std::string::npos);
    EXPECT_EQ(banco.find(miolo), std::string::npos);
    EXPECT_EQ(banco.find(SenhaPfx), std::string::npos);
}

TEST_F(ContaBancaria, ValoresRecusados)
{
    struct TCaso {
        const char* Nome;
        json Corpo;
        int Status;
    };
    // Both bounds are inclusive: 300 and 86400 are accepted, and one second outside either is
    // refused.
    const std::vector<TCaso> casos{
        {"expira em 4 min e 59 s", {{"expiracao_padrao", 299}}, 422},
        {"expira em 5 min", {{"expiracao_padrao", 300}}, 200},
        {"expira em 24 h", {{"expiracao_padrao", 86400}}, 200},
        {"expira em 24 h e 1 s", {{"expiracao_padrao", 86401}}, 422},
        {"ambiente desconhecido", {{"ambiente", "teste"}}, 422},
        {"chave pix com controle", {{"chave_pix", "a\nb"}}, 422},
        {"client id longo", {{"client_id", std::string(121, 'x')}}, 422},
        {"banco desconhecido", {{"provedor", "zzz"}}, 422},
    };
    // Each PUT carries a single field, so a refused one must leave every stored value as it was.
    for (const auto& c : casos)
        EXPECT_EQ(S.Put("/banco", c.Corpo, A()).Status, c.Status) << c.Nome;
    // Trace: 299 refused, 300 stored, 86400 stored, 86401 refused. The later refusals leave 86400
    // in place.
    EXPECT_EQ(S.Get("/banco", A()).Corpo["data"]["expiracao_padrao"], 86400);
}

TEST_F(ContaBancaria, ProvedorGuardadoFicaAteOAdministradorEscolherOutro)
{
    const json a{{"nome", "a"}, {"rotulo", "Banco A"}, {"sandbox", "https://a.sb"}, {"producao", "https://a.pr"},
        {"token", "https://a.pr/token"}};
    const json b{{"nome", "b"}, {"rotulo", "Banco B"}, {"sandbox", "https://b.sb"}, {"producao", "https://b.pr"},
        {"token", "https://b.pr/token"}};
    Provedores(json::array({a, b}));
    EXPECT_EQ(S.Get("/banco", A()).Corpo["data"]["provedor"], "a") << "nothing stored: the first bank";
    ASSERT_EQ(S.Put("/banco", json{{"provedor", "b"}}, A()).Status, 200);

    // b leaves the offered list but remains the stored provider.
    Provedores(json::array({a}));
    // A save that does not mention the provider keeps the stored b, even though it is no longer
    // listed.
    EXPECT_EQ(S.Put("/banco", json{{"chave_pix", ChavePix}}, A()).Corpo["data"]["provedor"], "b");
    // Re-sending the stored b is accepted too, since it equals what is already saved.
    EXPECT_EQ(S.Put("/banco", json{{"provedor", "b"}}, A()).Corpo["data"]["provedor"], "b");
    EXPECT_EQ(S.Get("/banco", A()).Corpo["data"]["configurado"], false);
    // Once a is stored, b is no longer the saved value, so it is checked against the list and
    // refused.
    EXPECT_EQ(S.Put("/banco", json{{"provedor", "a"}}, A()).Corpo["data"]["provedor"], "a");
    EXPECT_EQ(S.Put("/banco", json{{"provedor", "b"}}, A()).Status, 422) << "once left, b is no longer offered";
}

TEST_F(ContaBancaria, TestarConexaoComOBanco)
{
    auto provedor = NovoBanco();
    UsarProvedor(*provedor);

    // Nothing has been saved yet, so the server refuses without reaching the bank.
    const auto semNada = S.Post("/banco/testar", json::object(), A());
    EXPECT_EQ(semNada.Status, 422);
    EXPECT_EQ(
        semNada.Corpo["erro"]["mensagem"], "Informe o Client ID e o Client Secret e salve antes de falar com o banco.");

    Configurar();
    const auto certo = S.Post("/banco/testar", json::object(), A());
    ASSERT_EQ(certo.Status, 200) << certo.Bruto;
    EXPECT_EQ(certo.Corpo["data"]["mensagem"], "Conexão com o banco funcionando.");

    // A PUT with only client_secret replaces just the secret. The fake bank then answers 401 with
    // its own message, which the server passes on.
    ASSERT_EQ(S.Put("/banco", json{{"client_secret", "errado"}}, A()).Status, 200);
    const auto credencialErrada = S.Post("/banco/testar", json::object(), A());
    EXPECT_EQ(credencialErrada.Status, 422);
    EXPECT_EQ(credencialErrada.Corpo["erro"]["mensagem"], "O banco recusou (HTTP 401): Credenciais invalidas");
    // Restores the right secret so that the next failure can only come from the certificate.
    ASSERT_EQ(S.Put("/banco", json{{"client_secret", ClientSecret}}, A()).Status, 200);

    // A client certificate of another authority: the bank ends the handshake.
    const TChaveTeste chaveEstranha = NovaChaveTeste();
    // No issuer makes this certificate self-signed, outside the test CA the bank accepts.
    const TCertTeste estranho = EmitirTeste("Estranho", chaveEstranha.get(), nullptr, nullptr, Em2036_06_30);
    ASSERT_EQ(EnviarPfx(estranho.get(), chaveEstranha.get(), SenhaPfx, SenhaPfx).Status, 200);
    const auto semMtls = S.Post("/banco/testar", json::object(), A());
    EXPECT_EQ(semMtls.Status, 422);
    // rfind(prefix, 0) == 0 checks that the message starts with the prefix. The remainder carries
    // transport error text, which varies.
    EXPECT_EQ(std::string(semMtls.Corpo["erro"]["mensagem"]).rfind("Não foi possível falar com o banco: ", 0), 0u)
        << semMtls.Bruto;
    // Re-uploading the company certificate brings the connection back, proving that the
    // certificate alone caused the failure.
    ASSERT_EQ(EnviarPfx(CertEmpresa.get(), ChaveEmpresa.get(), SenhaPfx, SenhaPfx).Status, 200);
    EXPECT_EQ(S.Post("/banco/testar", json::object(), A()).Status, 200);

    provedor.reset(); // the bank is down
    const auto foraDoAr = S.Post("/banco/testar", json::object(), A());
    EXPECT_EQ(foraDoAr.Status, 422);
    EXPECT_EQ(std::string(foraDoAr.Corpo["erro"]["mensagem"]).rfind("Não foi possível falar com o banco: ", 0), 0u)
        << foraDoAr.Bruto;
}

TEST_F(ContaBancaria, AvisoDePagamentoRegistradoNoBanco)
{
    const auto banco = NovoBanco();
    TBancoPixFalso& provedor = *banco;
    UsarProvedor(provedor);
    Configurar();
    // Without url_publica the registration is refused and nothing reaches the bank.
    const auto semEndereco = S.Post("/banco/webhook", json::object(), A());
    EXPECT_EQ(semEndereco.Status, 422);
    EXPECT_TRUE(provedor.Webhooks().empty());

    S.Banco->Ajustes().Definir("url_publica", "https://estac.exemplo.com.br");
    const auto r = S.Post("/banco/webhook", json::object(), A());
    ASSERT_EQ(r.Status, 200) << r.Bruto;
    EXPECT_NE(r.Corpo["data"]["webhook_registrado_em"], "");
    const auto avisos = provedor.Webhooks();
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0].first, ChavePix) << "the key reaches the bank whole, escaped in the path";
    const json corpo = json::parse(avisos[0].second);
    // The registered URL is url_publica followed by the notice path and a suffix. The response's
    // webhook_url must be exactly what the bank received.
    EXPECT_EQ(std::string(corpo["webhookUrl"]).rfind("https://estac.exemplo.com.br/api/v1/pix/aviso/", 0), 0u);
    EXPECT_EQ(corpo["webhookUrl"], r.Corpo["data"]["webhook_url"]);
}

TEST_F(ContaBancaria, SoOAdministradorDaPropriaEmpresa)
{
    Provedores(json::array({{{"nome", "falso"}, {"rotulo", "Banco Falso"}, {"sandbox", "https://sb.exemplo"},
        {"producao", "https://pr.exemplo"}, {"token", "https://pr.exemplo/token"}}}));
    Configurar();
    struct TCaso {
        const char* Nome;
        std::function<TResultadoHttp()> Pedir;
    };
    // Every bank route, reading included, must answer 403 to an operator of the same company.
    const std::vector<TCaso> casos{
        {"ler", [&] { return S.Get("/banco", O()); }},
        {"salvar",
            [&] {
                return S.Put("/banco", json{{"ativo", false}}, O());
            }},
        {"certificado",
            [&] {
                // This body carries only a stub file and no password. It still draws 403, so the
                // role is checked whatever the body holds.
                return S.Post("/banco/certificado", json{{"tipo", "pfx"}, {"arquivo", "AA=="}}, O());
            }},
        {"testar", [&] { return S.Post("/banco/testar", json::object(), O()); }},
        {"aviso", [&] { return S.Post("/banco/webhook", json::object(), O()); }},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.Pedir().Status, 403) << c.Nome;
    // The other company's admin sees an empty account, so Alfa's settings do not cross companies.
    const auto beta = S.Get("/banco", B()).Corpo["data"];
    EXPECT_EQ(beta["client_id"], "");
    EXPECT_EQ(beta["tem_secret"], false);
    EXPECT_EQ(beta["tem_certificado"], false);
    // The operator's refused PUT of ativo false left the account active.
    EXPECT_EQ(S.Get("/banco", A()).Corpo["data"]["ativo"], true);
}

TEST_F(ContaBancaria, ServidorNovoConheceOsPrincipaisBancos)
{
    // With no provider setting, the server offers its built-in list of at least five banks.
    const auto provedores = S.Get("/banco", A()).Corpo["data"]["provedores"];
    ASSERT_GE(provedores.size(), 5u) << provedores;
    const auto r = S.Put("/banco", json{{"provedor", "inter"}}, A());
    ASSERT_EQ(r.Status, 200) << r.Bruto;
    EXPECT_EQ(r.Corpo["data"]["provedor"], "inter");

    // The operator's list replaces the default one.
    Provedores(json::array({{{"nome", "proprio"}, {"rotulo", "Banco Próprio"}, {"sandbox", "https://sb.exemplo"},
        {"producao", "https://pr.exemplo"}, {"token", "https://pr.exemplo/token"}}}));
    EXPECT_EQ(S.Get("/banco", A()).Corpo["data"]["provedores"].size(), 1u);
    // A built-in name missing from the operator's list is refused once that list is in place.
    EXPECT_EQ(S.Put("/banco", json{{"provedor", "itau"}}, A()).Status, 422);
}
