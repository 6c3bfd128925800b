// The server serving HTTPS itself, and the client trusting it only through the CA it is
// given: a throw-away CA signs a certificate for 127.0.0.1, the client signs in over TLS,
// and a client that does not trust that CA gets its usual connection error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CertificadosDeTeste.h"
#include "Rvx.Conexao.h"
#include "ServidorComAdmin.h"

namespace {
namespace fs = std::filesystem;

// Writes in binary mode so the PEM text reaches the file without newline translation.
void Gravar(const fs::path& caminho, const std::string& conteudo)
{
    std::ofstream(caminho, std::ios::binary) << conteudo;
}

class HttpsContraServidorReal : public ::testing::Test {
protected:
    static inline TServidorReal* Servidor = nullptr;
    static inline fs::path Pasta;

    static fs::path CaConfiavel() { return Pasta / "ca.pem"; }
    static fs::path CaEstranha() { return Pasta / "outra-ca.pem"; }

    static void SetUpTestSuite()
    {
        // The process id in the folder name keeps concurrent runs from sharing certificate files.
        Pasta = fs::temp_directory_path() / ("tarvola-https-" + std::to_string(::getpid()));
        fs::create_directories(Pasta);
        const auto chaveCa = NovaChaveTeste();
        // The CA is self-signed: no issuer certificate or key is given, and the last flag is true,
        // as for the other CA below.
        const auto ca = EmitirTeste("CA de teste", chaveCa.get(), nullptr, nullptr, Em2036_06_30, true);
        const auto chaveServidor = NovaChaveTeste();
        const auto certificado
            = EmitirTeste("127.0.0.1", chaveServidor.get(), ca.get(), chaveCa.get(), Em2036_06_30, false, "127.0.0.1");
        const auto chaveOutra = NovaChaveTeste();
        // A second, unrelated CA; trusting only this one has to make the connection fail.
        const auto outra = EmitirTeste("Outra CA", chaveOutra.get(), nullptr, nullptr, Em2036_06_30, true);
        Gravar(CaConfiavel(), PemDoCert(ca.get()));
        Gravar(CaEstranha(), PemDoCert(outra.get()));
        Gravar(Pasta / "servidor.pem", PemDoCert(certificado.get()));
        Gravar(Pasta / "servidor.chave", PemDaChave(chaveServidor.get()));

        Servidor = new TServidorReal;
        // The TLS files are set before Iniciar, so the server comes up on an https base URL, which
        // SetUp checks.
        Servidor->UsarTls((Pasta / "servidor.pem").string(), (Pasta / "servidor.chave").string());
        std::string erro;
        ASSERT_TRUE(Servidor->Iniciar(erro)) << erro;
        DefinirUrlBase(Servidor->UrlBase());
        DefinirArquivoCa(CaConfiavel().string());
        // The schema may still be migrating when the port opens.
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Polls /ping without signing in, every 50 ms for up to 30 s. On timeout the loop just
        // ends, and the tests then report the failure.
        while (!TApi::Get("/ping", false).Sucesso() && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    static void TearDownTestSuite()
    {
        delete Servidor;
        Servidor = nullptr;
        // The empty CA path clears the custom CA for whatever runs after this suite.
        DefinirArquivoCa("");
        fs::remove_all(Pasta);
    }
    void SetUp() override
    {
        ASSERT_NE(Servidor, nullptr);
        ASSERT_EQ(Servidor->UrlBase().rfind("https://", 0), 0u);
        DefinirUrlBase(Servidor->UrlBase());
        DefinirChaveEmpresa(Servidor->Chave());
        DefinirArquivoCa(CaConfiavel().string());
        Sessao().Limpar();
    }
    void TearDown() override
    {
        TAuthService::Sair();
        DefinirChaveEmpresa("");
        // The trusted CA is put back because the second test switches it for each case.
        DefinirArquivoCa(CaConfiavel().string());
    }
};

TEST_F(HttpsContraServidorReal, ClienteVerificaOServidorPelaCaEEntra)
{
    const TValidacao v = ValidarServidor();
    EXPECT_TRUE(v.Online) << v.Mensagem.toStdString();
    EXPECT_FALSE(v.Empresa.isEmpty());
    EntrarComoAdmin(*Servidor);
    EXPECT_FALSE(Sessao().AccessToken().empty());
    const TApiResposta patio = TApi::Get("/patio");
    EXPECT_TRUE(patio.Sucesso()) << patio.Status << " " << patio.Corpo;
}

TEST_F(HttpsContraServidorReal, CertificadoNaoConfiavelDaOErroDeConexao)
{
    struct TCaso {
        const char* Nome;
        std::string Ca;
    };
    // Both a foreign CA and an empty path, which leaves only the system authorities, must reject
    // the test certificate.
    const TCaso casos[] = {
        {"outra CA", CaEstranha().string()},
        {"só as autoridades do sistema", ""},
    };
    for (const auto& caso : casos) {
        DefinirArquivoCa(caso.Ca);
        const TApiResposta r = TApi::Post(
            "/auth/login", TJson{{"login", Servidor->Login()}, {"senha", SenhaDoAdmin.toStdString()}}, false);
        // A TLS failure comes back as the ordinary no-connection result, with Conectou false and
        // MsgSemConexao. The server validation reports offline as well.
        EXPECT_FALSE(r.Conectou) << caso.Nome;
        EXPECT_EQ(r.Mensagem, MsgSemConexao) << caso.Nome;
        const TValidacao v = ValidarServidor();
        EXPECT_FALSE(v.Online) << caso.Nome;
    }
}
} // namespace
