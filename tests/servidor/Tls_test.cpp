// HTTPS served by the server itself: the options of "servir --certificado --chave" and their
// refusals, and the connection handling over TLS (kept-alive requests, bodies read in many
// records, the body limit, a caller that speaks plain HTTP to the TLS port, slow handshakes).
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CertificadosDeTeste.h"
#include "Comandos.h"
#include "ContextoTls.h"
#include "ServidorTeste.h"
#include "SocketCru.h"

using namespace std::chrono_literals;

namespace {
namespace fs = std::filesystem;

// The first flight of a real TLS client (its ClientHello), made in memory.
std::string SaudacaoTls()
{
    // The read BIO stays empty, so the handshake writes the ClientHello and then stops waiting for
    // a reply. Nothing goes over the network.
    SSL_CTX* contexto = SSL_CTX_new(TLS_client_method());
    SSL* sessao = SSL_new(contexto);
    BIO* saida = BIO_new(BIO_s_mem());
    SSL_set_bio(sessao, BIO_new(BIO_s_mem()), saida);
    SSL_set_connect_state(sessao);
    SSL_do_handshake(sessao); // stops waiting for the server, the hello written
    // BIO_pending gives the number of bytes the handshake wrote, so ola holds exactly the hello.
    std::string ola(static_cast<size_t>(BIO_pending(saida)), '\0');
    BIO_read(saida, ola.data(), static_cast<int>(ola.size()));
    // SSL_free also frees the two BIOs handed over by SSL_set_bio.
    SSL_free(sessao);
    SSL_CTX_free(contexto);
    return ola;
}

// A test CA, a certificate for 127.0.0.1 signed by it with its key, and the odd files the
// refusals need; all in a folder removed at the end.
class ArquivosTls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder name carries the process id, so two test programs running at once do not
        // share files.
        Pasta = fs::temp_directory_path() / ("tarvola-tls-" + std::to_string(::getpid()));
        fs::create_directories(Pasta);
        const auto chaveCa = NovaChaveTeste();
        // Issued with no issuer certificate or key, so the CA signs itself.
        const auto ca = EmitirTeste("CA de teste", chaveCa.get(), nullptr, nullptr, Em2036_06_30, true);
        ChaveServidor = NovaChaveTeste();
        const auto cert
            = EmitirTeste("127.0.0.1", ChaveServidor.get(), ca.get(), chaveCa.get(), Em2036_06_30, false, "127.0.0.1");
        Gravar("ca.pem", PemDoCert(ca.get()));
        Gravar("cert.pem", PemDoCert(cert.get()));
        Gravar("chave.pem", PemDaChave(ChaveServidor.get()));
        // This key is unrelated to cert.pem; it feeds the "chave de outro certificado" case.
        Gravar("outra-chave.pem", PemDaChave(NovaChaveTeste().get()));
        // This is the server's own key, stored encrypted with a password, for the "chave com
        // senha" case.
        Gravar("chave-com-senha.pem", PemDaChave(ChaveServidor.get(), "segredo"));
        Gravar("texto.pem", "não é PEM\n");
    }
    void TearDown() override { fs::remove_all(Pasta); }

    void Gravar(const std::string& nome, const std::string& conteudo)
    {
        std::ofstream(Pasta / nome, std::ios::binary) << conteudo;
    }
    std::string Caminho(const std::string& nome) const { return (Pasta / nome).string(); }

    fs::path Pasta;
    TChaveTeste ChaveServidor;
};

using ServirComTls = ArquivosTls;

TEST_F(ServirComTls, RecusasDizemOQueHaDeErradoSemMostrarAChave)
{
    struct TCaso {
        const char* Nome;
        std::vector<std::string> Opcoes;
        int Codigo;
        std::string Erro;
    };
    // Each case lists the extra options, the expected exit code and a fragment of the error text.
    // Code 2 is for an option given without its partner; code 1 is for a file that is missing or
    // unusable.
    const TCaso casos[] = {
        {"só o certificado", {"--certificado", Caminho("cert.pem")}, 2, "juntos"},
        {"só a chave", {"--chave", Caminho("chave.pem")}, 2, "juntos"},
        {"certificado ausente", {"--certificado", Caminho("nao-ha.pem"), "--chave", Caminho("chave.pem")}, 1,
            "O certificado " + Caminho("nao-ha.pem") + " não existe."},
        {"chave ausente", {"--certificado", Caminho("cert.pem"), "--chave", Caminho("nao-ha.pem")}, 1,
            "A chave " + Caminho("nao-ha.pem") + " não existe."},
        {"certificado que não é PEM", {"--certificado", Caminho("texto.pem"), "--chave", Caminho("chave.pem")}, 1,
            "não é um certificado PEM"},
        {"chave que não é PEM", {"--certificado", Caminho("cert.pem"), "--chave", Caminho("texto.pem")}, 1,
            "não é uma chave privada PEM"},
        {"chave com senha", {"--certificado", Caminho("cert.pem"), "--chave", Caminho("chave-com-senha.pem")}, 1,
            "sem senha"},
        {"chave de outro certificado", {"--certificado", Caminho("cert.pem"), "--chave", Caminho("outra-chave.pem")}, 1,
            "não corresponde ao certificado"},
    };
    const std::string pemDaChave = PemDaChave(ChaveServidor.get());
    // Takes up to 40 characters after the PEM header line, which is the start of the key body. No
    // error text may contain them.
    const std::string corpoDaChave = pemDaChave.substr(pemDaChave.find('\n') + 1, 40);
    for (const auto& caso : casos) {
        // Port 0 and a database inside the folder. The check after the loop confirms that t.db was
        // never created.
        std::vector<std::string> args{"servir", "--porta", "0", "--banco", Caminho("t.db")};
        args.insert(args.end(), caso.Opcoes.begin(), caso.Opcoes.end());
        std::ostringstream saida, erros;
        EXPECT_EQ(ExecutarComando(args, saida, erros), caso.Codigo) << caso.Nome;
        EXPECT_NE(erros.str().find(caso.Erro), std::string::npos) << caso.Nome << ": " << erros.str();
        EXPECT_EQ(erros.str().find(corpoDaChave), std::string::npos) << caso.Nome;
        // "Ouvindo" on the output would mean the server got as far as listening.
        EXPECT_EQ(saida.str().find("Ouvindo"), std::string::npos) << caso.Nome;
    }
    EXPECT_FALSE(fs::exists(Caminho("t.db"))) << "refused before the database is opened";
}

class ConexaoTls : public ArquivosTls {
protected:
    void SetUp() override
    {
        ArquivosTls::SetUp();
        // OpenSSL writes with write(2): a refused body's connection closing under the client must
        // fail the request, not end the test program.
        std::signal(SIGPIPE, SIG_IGN);
        std::string erro;
        // If the certificate and key fail to load, the ASSERT ends SetUp and the error text says
        // why.
        auto contexto = TContextoTls::Carregar(Caminho("cert.pem"), Caminho("chave.pem"), erro);
        ASSERT_TRUE(contexto) << erro;
        Tls = std::make_unique<TServidor>(*Base.Ambiente);
        Tls->UsarTls(contexto);
        // Ligar on port 0 returns the port the system picked; the clients use it.
        Porta = Tls->Ligar("127.0.0.1", 0);
        ASSERT_GT(Porta, 0);
        // Ouvir runs on its own thread. TearDown calls Parar before joining that thread.
        FOuvir = std::thread([this] { Tls->Ouvir(); });
    }
    void TearDown() override
    {
        Tls->Parar();
        FOuvir.join();
        ArquivosTls::TearDown();
    }

    // Each client trusts only the test CA, verifies the server certificate and waits up to 10 s
    // for a reply.
    std::unique_ptr<httplib::SSLClient> Cliente()
    {
        auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", Porta);
        c->set_ca_cert_path(Caminho("ca.pem").c_str());
        c->enable_server_certificate_verification(true);
        c->set_read_timeout(10);
        return c;
    }

    TServidorTeste Base; // the environment; its own plain port goes unused
    std::unique_ptr<TServidor> Tls;
    int Porta = 0;

private:
    std::thread FOuvir;
};

TEST_F(ConexaoTls, PedidosSeguidosNaMesmaConexaoEVerificados)
{
    auto c = Cliente();
    // Five requests on one kept-alive connection, each checked through the same TLS session.
    c->set_keep_alive(true);
    for (int i = 0; i < 5; ++i) {
        const auto r = c->Get("/api/v1/ping");
        ASSERT_TRUE(r) << "request " << i << ": " << httplib::to_string(r.error());
        EXPECT_EQ(r->status, 200) << r->body;
        EXPECT_NE(r->body.find("\"schema\":\"ok\""), std::string::npos);
    }
}

TEST_F(ConexaoTls, CorposGrandesChegamInteirosEOLimiteValeIgual)
{
    struct TCaso {
        size_t Tamanho;
        int Status;
    };
    // Under the limit the sign-in reads the whole body and refuses the login; over it, the 413 envelope.
    // A known key: an unknown one is refused from the head, before any body is read.
    const auto conta = Base.NovaEmpresa("alfa");
    // A TLS record carries at most 16 KiB, so the 1 MiB body arrives in at least 64 records. The
    // second case passes the limit by 1024 bytes.
    for (const TCaso caso : {TCaso{1024 * 1024, 401}, TCaso{TServidor::CorpoMaximoPadrao + 1024, 413}}) {
        auto c = Cliente();
        const nlohmann::json corpo{{"login", std::string(caso.Tamanho, 'a')}, {"senha", "x"}};
        const auto r
            = c->Post("/api/v1/auth/login", TServidorTeste::Com(conta.Chave), corpo.dump(), "application/json");
        ASSERT_TRUE(r) << caso.Tamanho << ": " << httplib::to_string(r.error());
        const auto envelope = nlohmann::json::parse(r->body, nullptr, false);
        EXPECT_TRUE(envelope.is_object() && envelope.contains("ok")) << caso.Tamanho << ": " << r->body;
        // Only the over-limit case must be exactly 413. The other only needs to be something else,
        // because the refused login decides its status.
        if (caso.Status == 413)
            EXPECT_EQ(r->status, 413);
        else
            EXPECT_NE(r->status, 413) << r->body;
    }
}

TEST_F(ConexaoTls, QuemFalaHttpSemTlsEhDespedidoSemAtrapalhar)
{
    // A plain HTTP client on the TLS port either fails or gets an error status. A TLS client right
    // after it must still get 200.
    httplib::Client semTls("127.0.0.1", Porta);
    semTls.set_read_timeout(5);
    const auto recusado = semTls.Get("/api/v1/ping");
    EXPECT_TRUE(!recusado || recusado->status >= 400);
    auto c = Cliente();
    const auto r = c->Get("/api/v1/ping");
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, 200);
}

TEST_F(ConexaoTls, ApertosDeMaoLentosNaoAtrasamOPing)
{
    const std::string ola = SaudacaoTls();
    // A hello this long takes many drip steps, so the handshakes stay unfinished throughout the
    // pings.
    ASSERT_GT(ola.size(), 100u);
    // Many connections that each send their hello a few bytes at a time.
    std::vector<std::unique_ptr<TSocketCru>> lentas;
    for (int i = 0; i < 20; ++i) {
        lentas.push_back(std::make_unique<TSocketCru>(Porta));
        ASSERT_TRUE(lentas.back()->Conectada);
    }
    std::atomic<bool> parar{false};
    std::thread gotejador([&] {
        // Each step sends 3 bytes to every connection and then pauses 200 ms; a 300-byte hello
        // would take 100 steps, about 20 s. The pause checks parar every 100 ms so the join is
        // quick.
        for (size_t byte = 0; !parar && byte < ola.size(); byte += 3) {
            for (auto& lenta : lentas)
                lenta->Enviar(ola.substr(byte, 3));
            for (int pausa = 0; !parar && pausa < 2; ++pausa)
                std::this_thread::sleep_for(100ms);
        }
    });
    // Gives the slow connections time to start their handshakes before the first ping.
    std::this_thread::sleep_for(500ms);

    for (int vez = 0; vez < 3; ++vez) {
        auto c = Cliente();
        c->set_connection_timeout(10);
        const auto inicio = std::chrono::steady_clock::now();
        const auto r = c->Get("/api/v1/ping");
        const auto demora = std::chrono::steady_clock::now() - inicio;
        ASSERT_TRUE(r) << "ping " << vez << ": " << httplib::to_string(r.error());
        EXPECT_EQ(r->status, 200);
        // Each ping must finish within 3 s while the 20 handshakes are stalled.
        EXPECT_LT(demora, 3s) << "ping " << vez;
        std::this_thread::sleep_for(500ms);
    }
    parar = true;
    gotejador.join();
}

TEST_F(ConexaoTls, ClienteQueNaoConfiaNaCaNaoConversa)
{
    // A second self-signed CA that never signed the server certificate. Trusting only it makes
    // verification fail, so Get returns no result.
    Gravar("estranha.pem",
        PemDoCert(EmitirTeste("Outra", NovaChaveTeste().get(), nullptr, nullptr, Em2036_06_30, true).get()));
    httplib::SSLClient c("127.0.0.1", Porta);
    c.set_ca_cert_path(Caminho("estranha.pem").c_str());
    c.enable_server_certificate_verification(true);
    EXPECT_FALSE(c.Get("/api/v1/ping"));
}
} // namespace
