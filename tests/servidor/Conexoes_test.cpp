// Hostile connections: bodies past the limit in any framing, slow and idle callers, and the
// requests that share a connection.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ServidorHttp.h"
#include "ServidorTeste.h"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {
// A connection the test drives byte by byte.
class TSocketCru {
public:
    explicit TSocketCru(int porta)
        : FSocket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_port = htons(static_cast<uint16_t>(porta));
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        Conectada = ::connect(FSocket, reinterpret_cast<sockaddr*>(&endereco), sizeof(endereco)) == 0;
    }
    ~TSocketCru() { ::close(FSocket); }

    bool Enviar(const std::string& texto)
    {
        size_t enviados = 0;
        while (enviados < texto.size()) {
            const auto n = ::send(FSocket, texto.data() + enviados, texto.size() - enviados, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            enviados += static_cast<size_t>(n);
        }
        return true;
    }

    // Everything received until the server closes, or until Espera passes with nothing new.
    std::string LerAteFechar(std::chrono::milliseconds espera = 5s)
    {
        std::string recebido;
        char bloco[4096];
        for (;;) {
            pollfd alvo{FSocket, POLLIN, 0};
            if (::poll(&alvo, 1, static_cast<int>(espera.count())) <= 0)
                return recebido;
            const auto n = ::recv(FSocket, bloco, sizeof(bloco), 0);
            if (n <= 0) {
                Fechou = true;
                return recebido;
            }
            recebido.append(bloco, static_cast<size_t>(n));
        }
    }

    bool Conectada = false;
    bool Fechou = false; // by the server, seen by LerAteFechar

private:
    int FSocket;
};

int StatusDe(const std::string& resposta)
{
    if (resposta.rfind("HTTP/1.1 ", 0) != 0 || resposta.size() < 12)
        return 0;
    return std::stoi(resposta.substr(9, 3));
}

json CorpoDe(const std::string& resposta)
{
    const auto inicio = resposta.find("\r\n\r\n");
    return inicio == std::string::npos ? json() : json::parse(resposta.substr(inicio + 4), nullptr, false);
}

std::string PedacoChunked(const std::string& dados)
{
    char tamanho[32];
    std::snprintf(tamanho, sizeof(tamanho), "%zx\r\n", dados.size());
    return tamanho + dados + "\r\n";
}

std::string CabecalhoLogin(const std::string& chave, const std::string& enquadramento)
{
    return "POST /api/v1/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
           "X-App-Key: "
        + chave + "\r\n" + enquadramento + "\r\n\r\n";
}
} // namespace

class CorpoLimitado : public ::testing::Test {
protected:
    static constexpr size_t Limite = 64 * 1024;
    TServidorTeste S{Limite};
    TContaCriada Conta = S.NovaEmpresa("alfa");
};

TEST_F(CorpoLimitado, CorpoEmPedacosAlemDoLimiteRecebe413AntesDeSerLidoInteiro)
{
    TSocketCru conexao(S.Porta);
    ASSERT_TRUE(conexao.Conectada);
    ASSERT_TRUE(conexao.Enviar(CabecalhoLogin(Conta.Chave, "Transfer-Encoding: chunked")));
    // Far more than the limit, sent until the server stops taking it.
    const size_t oferecidos = 512 * Limite;
    std::atomic<size_t> enviados{0};
    std::thread remetente([&] {
        const std::string pedaco = PedacoChunked(std::string(4096, ' '));
        while (enviados < oferecidos && conexao.Enviar(pedaco))
            enviados += pedaco.size();
    });
    const std::string resposta = conexao.LerAteFechar();
    remetente.join();
    EXPECT_TRUE(conexao.Fechou);

    EXPECT_EQ(StatusDe(resposta), 413) << resposta.substr(0, 200);
    const json corpo = CorpoDe(resposta);
    ASSERT_TRUE(corpo.is_object()) << resposta;
    EXPECT_EQ(corpo.value("ok", true), false);
    EXPECT_EQ(corpo["erro"].value("codigo", ""), "corpo_grande");
    EXPECT_LT(enviados.load(), oferecidos) << "the server read the whole body";
}

TEST_F(CorpoLimitado, CorpoEmPedacosDentroDoLimiteChegaARota)
{
    TSocketCru conexao(S.Porta);
    ASSERT_TRUE(conexao.Conectada);
    const std::string login = json{{"login", Conta.Login}, {"senha", "errada"}}.dump();
    ASSERT_TRUE(conexao.Enviar(CabecalhoLogin(Conta.Chave, "Transfer-Encoding: chunked\r\nConnection: close")
        + PedacoChunked(login.substr(0, 10)) + PedacoChunked(login.substr(10)) + "0\r\n\r\n"));
    const std::string resposta = conexao.LerAteFechar();
    EXPECT_EQ(StatusDe(resposta), 401) << resposta;
    EXPECT_EQ(CorpoDe(resposta)["erro"].value("codigo", ""), "credenciais");
}

TEST_F(CorpoLimitado, TamanhoDeclaradoAteOLimitePassaEAlemDeleRecebe413)
{
    struct TCaso {
        size_t Tamanho;
        int Status;
    };
    // Blank bodies reach the route as empty objects, which then misses the fields.
    for (const TCaso c : {TCaso{Limite, 422}, TCaso{Limite + 1, 413}}) {
        SCOPED_TRACE(c.Tamanho);
        EXPECT_EQ(S.Post("/auth/login", std::string(c.Tamanho, ' '), S.Com(Conta.Chave)).Status, c.Status);
    }
}

TEST_F(CorpoLimitado, CorpoComprimidoERecusadoSemSerAberto)
{
    // A few bytes of deflate could open into far more than the limit.
    TSocketCru conexao(S.Porta);
    ASSERT_TRUE(conexao.Conectada);
    const std::string comprimido(1000, '\x1f');
    ASSERT_TRUE(conexao.Enviar(
        CabecalhoLogin(Conta.Chave, "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(comprimido.size()))
        + comprimido));
    const std::string resposta = conexao.LerAteFechar();
    EXPECT_EQ(StatusDe(resposta), 415) << resposta;
    EXPECT_EQ(CorpoDe(resposta).value("ok", true), false) << resposta;
    EXPECT_TRUE(conexao.Fechou) << "the unread body must not be taken for another request";
}

TEST(ConexoesLentas, VinteCabecalhosLentosNaoAtrasamOPing)
{
    TServidorTeste s;
    std::vector<std::unique_ptr<TSocketCru>> lentas;
    for (int i = 0; i < 20; ++i) {
        lentas.push_back(std::make_unique<TSocketCru>(s.Porta));
        ASSERT_TRUE(lentas.back()->Conectada);
    }
    // One header byte every two seconds on each, for as long as the test lasts.
    std::atomic<bool> parar{false};
    std::thread gotejador([&] {
        const std::string cabecalho = "GET /api/v1/ping HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (size_t byte = 0; !parar && byte < cabecalho.size(); ++byte) {
            for (auto& lenta : lentas)
                lenta->Enviar(cabecalho.substr(byte, 1));
            for (int pausa = 0; !parar && pausa < 20; ++pausa)
                std::this_thread::sleep_for(100ms);
        }
    });
    std::this_thread::sleep_for(500ms); // every slow connection has been accepted and sent a byte

    for (int vez = 0; vez < 3; ++vez) {
        const auto inicio = std::chrono::steady_clock::now();
        const auto ping = s.Get("/ping");
        const auto demora = std::chrono::steady_clock::now() - inicio;
        EXPECT_EQ(ping.Status, 200);
        EXPECT_LT(demora, 1s) << "ping " << vez;
        std::this_thread::sleep_for(700ms);
    }
    parar = true;
    gotejador.join();
}

// The connection rules on their own, with short deadlines and a one-route server.
class PrazosDaConexao : public ::testing::Test {
protected:
    PrazosDaConexao()
        : Http(Limites())
    {
        Http.Get("/eco", [](const httplib::Request&, httplib::Response& res) { res.set_content("eco", "text/plain"); });
        Porta = Http.bind_to_any_port("127.0.0.1");
        Ouvinte = std::thread([this] { Http.listen_after_bind(); });
    }
    ~PrazosDaConexao() override
    {
        Http.Parar();
        Ouvinte.join();
    }
    static TLimitesConexao Limites()
    {
        TLimitesConexao l;
        l.PrazoCabecalho = 600ms;
        l.Ocioso = 300ms;
        l.LeituraEscrita = 300ms;
        l.CabecalhoMaximo = 1024;
        return l;
    }

    TServidorHttp Http;
    int Porta = 0;
    std::thread Ouvinte;
};

TEST_F(PrazosDaConexao, CabecalhoQueNaoTerminaNoPrazoFechaAConexao)
{
    TSocketCru lenta(Porta);
    ASSERT_TRUE(lenta.Conectada);
    std::atomic<bool> fechada{false};
    std::thread gotejador([&] {
        // A byte every 100 ms never lets the connection go idle, yet the head never ends.
        for (int i = 0; i < 100 && !fechada; ++i) {
            lenta.Enviar("X");
            std::this_thread::sleep_for(100ms);
        }
    });
    lenta.LerAteFechar();
    fechada = true;
    gotejador.join();
    EXPECT_TRUE(lenta.Fechou);
}

TEST_F(PrazosDaConexao, CabecalhoGrandeDemaisFechaAConexao)
{
    TSocketCru conexao(Porta);
    ASSERT_TRUE(conexao.Conectada);
    conexao.Enviar("GET /eco HTTP/1.1\r\nX-Enchimento: " + std::string(4096, 'a'));
    EXPECT_EQ(conexao.LerAteFechar(), "");
    EXPECT_TRUE(conexao.Fechou);
}

TEST_F(PrazosDaConexao, ConexaoMantidaSemNovoPedidoFechaAoFicarOciosa)
{
    TSocketCru conexao(Porta);
    ASSERT_TRUE(conexao.Conectada);
    ASSERT_TRUE(conexao.Enviar("GET /eco HTTP/1.1\r\nHost: x\r\n\r\n"));
    const std::string resposta = conexao.LerAteFechar();
    EXPECT_EQ(StatusDe(resposta), 200) << resposta;
    EXPECT_EQ(resposta.find("Connection: close"), std::string::npos) << "kept alive, then closed when idle";
    EXPECT_TRUE(conexao.Fechou);
}

TEST_F(PrazosDaConexao, PedidosSeguidosNumaConexaoSaoTodosAtendidos)
{
    TSocketCru conexao(Porta);
    ASSERT_TRUE(conexao.Conectada);
    // Three requests in one write: the later heads arrive together with the first.
    const std::string pedido = "GET /eco HTTP/1.1\r\nHost: x\r\n\r\n";
    ASSERT_TRUE(conexao.Enviar(pedido + pedido + "GET /eco HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    const std::string respostas = conexao.LerAteFechar();
    size_t atendidos = 0;
    for (auto p = respostas.find("HTTP/1.1 200"); p != std::string::npos; p = respostas.find("HTTP/1.1 200", p + 1))
        ++atendidos;
    EXPECT_EQ(atendidos, 3u) << respostas;
}
