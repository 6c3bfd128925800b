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
    explicit TSocketCru(int Porta)
        : FSocket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in Endereco{};
        Endereco.sin_family = AF_INET;
        Endereco.sin_port = htons(static_cast<uint16_t>(Porta));
        Endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        Conectada = ::connect(FSocket, reinterpret_cast<sockaddr*>(&Endereco), sizeof(Endereco)) == 0;
    }
    ~TSocketCru() { ::close(FSocket); }

    bool Enviar(const std::string& Texto)
    {
        size_t Enviados = 0;
        while (Enviados < Texto.size()) {
            const auto N = ::send(FSocket, Texto.data() + Enviados, Texto.size() - Enviados, MSG_NOSIGNAL);
            if (N <= 0)
                return false;
            Enviados += static_cast<size_t>(N);
        }
        return true;
    }

    // Everything received until the server closes, or until Espera passes with nothing new.
    std::string LerAteFechar(std::chrono::milliseconds Espera = 5s)
    {
        std::string Recebido;
        char Bloco[4096];
        for (;;) {
            pollfd Alvo{FSocket, POLLIN, 0};
            if (::poll(&Alvo, 1, static_cast<int>(Espera.count())) <= 0)
                return Recebido;
            const auto N = ::recv(FSocket, Bloco, sizeof(Bloco), 0);
            if (N <= 0) {
                Fechou = true;
                return Recebido;
            }
            Recebido.append(Bloco, static_cast<size_t>(N));
        }
    }

    bool Conectada = false;
    bool Fechou = false; // by the server, seen by LerAteFechar

private:
    int FSocket;
};

int StatusDe(const std::string& Resposta)
{
    if (Resposta.rfind("HTTP/1.1 ", 0) != 0 || Resposta.size() < 12)
        return 0;
    return std::stoi(Resposta.substr(9, 3));
}

json CorpoDe(const std::string& Resposta)
{
    const auto Inicio = Resposta.find("\r\n\r\n");
    return Inicio == std::string::npos ? json() : json::parse(Resposta.substr(Inicio + 4), nullptr, false);
}

std::string PedacoChunked(const std::string& Dados)
{
    char Tamanho[32];
    std::snprintf(Tamanho, sizeof(Tamanho), "%zx\r\n", Dados.size());
    return Tamanho + Dados + "\r\n";
}

std::string CabecalhoLogin(const std::string& Chave, const std::string& Enquadramento)
{
    return "POST /api/v1/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
           "X-App-Key: "
        + Chave + "\r\n" + Enquadramento + "\r\n\r\n";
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
    TSocketCru Conexao(S.Porta);
    ASSERT_TRUE(Conexao.Conectada);
    ASSERT_TRUE(Conexao.Enviar(CabecalhoLogin(Conta.Chave, "Transfer-Encoding: chunked")));
    // Far more than the limit, sent until the server stops taking it.
    const size_t Oferecidos = 512 * Limite;
    std::atomic<size_t> Enviados{0};
    std::thread Remetente([&] {
        const std::string Pedaco = PedacoChunked(std::string(4096, ' '));
        while (Enviados < Oferecidos && Conexao.Enviar(Pedaco))
            Enviados += Pedaco.size();
    });
    const std::string Resposta = Conexao.LerAteFechar();
    Remetente.join();
    EXPECT_TRUE(Conexao.Fechou);

    EXPECT_EQ(StatusDe(Resposta), 413) << Resposta.substr(0, 200);
    const json Corpo = CorpoDe(Resposta);
    ASSERT_TRUE(Corpo.is_object()) << Resposta;
    EXPECT_EQ(Corpo.value("ok", true), false);
    EXPECT_EQ(Corpo["erro"].value("codigo", ""), "corpo_grande");
    EXPECT_LT(Enviados.load(), Oferecidos) << "the server read the whole body";
}

TEST_F(CorpoLimitado, CorpoEmPedacosDentroDoLimiteChegaARota)
{
    TSocketCru Conexao(S.Porta);
    ASSERT_TRUE(Conexao.Conectada);
    const std::string Login = json{{"login", Conta.Login}, {"senha", "errada"}}.dump();
    ASSERT_TRUE(Conexao.Enviar(CabecalhoLogin(Conta.Chave, "Transfer-Encoding: chunked\r\nConnection: close")
        + PedacoChunked(Login.substr(0, 10)) + PedacoChunked(Login.substr(10)) + "0\r\n\r\n"));
    const std::string Resposta = Conexao.LerAteFechar();
    EXPECT_EQ(StatusDe(Resposta), 401) << Resposta;
    EXPECT_EQ(CorpoDe(Resposta)["erro"].value("codigo", ""), "credenciais");
}

TEST_F(CorpoLimitado, TamanhoDeclaradoAteOLimitePassaEAlemDeleRecebe413)
{
    struct TCaso {
        size_t Tamanho;
        int Status;
    };
    // Blank bodies reach the route as empty objects, which then misses the fields.
    for (const TCaso C : {TCaso{Limite, 422}, TCaso{Limite + 1, 413}}) {
        SCOPED_TRACE(C.Tamanho);
        EXPECT_EQ(S.Post("/auth/login", std::string(C.Tamanho, ' '), S.Com(Conta.Chave)).Status, C.Status);
    }
}

TEST_F(CorpoLimitado, CorpoComprimidoERecusadoSemSerAberto)
{
    // A few bytes of deflate could open into far more than the limit.
    TSocketCru Conexao(S.Porta);
    ASSERT_TRUE(Conexao.Conectada);
    const std::string Comprimido(1000, '\x1f');
    ASSERT_TRUE(Conexao.Enviar(
        CabecalhoLogin(Conta.Chave, "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(Comprimido.size()))
        + Comprimido));
    const std::string Resposta = Conexao.LerAteFechar();
    EXPECT_EQ(StatusDe(Resposta), 415) << Resposta;
    EXPECT_EQ(CorpoDe(Resposta).value("ok", true), false) << Resposta;
    EXPECT_TRUE(Conexao.Fechou) << "the unread body must not be taken for another request";
}

TEST(ConexoesLentas, VinteCabecalhosLentosNaoAtrasamOPing)
{
    TServidorTeste S;
    std::vector<std::unique_ptr<TSocketCru>> Lentas;
    for (int I = 0; I < 20; ++I) {
        Lentas.push_back(std::make_unique<TSocketCru>(S.Porta));
        ASSERT_TRUE(Lentas.back()->Conectada);
    }
    // One header byte every two seconds on each, for as long as the test lasts.
    std::atomic<bool> Parar{false};
    std::thread Gotejador([&] {
        const std::string Cabecalho = "GET /api/v1/ping HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (size_t Byte = 0; !Parar && Byte < Cabecalho.size(); ++Byte) {
            for (auto& Lenta : Lentas)
                Lenta->Enviar(Cabecalho.substr(Byte, 1));
            for (int Pausa = 0; !Parar && Pausa < 20; ++Pausa)
                std::this_thread::sleep_for(100ms);
        }
    });
    std::this_thread::sleep_for(500ms); // every slow connection has been accepted and sent a byte

    for (int Vez = 0; Vez < 3; ++Vez) {
        const auto Inicio = std::chrono::steady_clock::now();
        const auto Ping = S.Get("/ping");
        const auto Demora = std::chrono::steady_clock::now() - Inicio;
        EXPECT_EQ(Ping.Status, 200);
        EXPECT_LT(Demora, 1s) << "ping " << Vez;
        std::this_thread::sleep_for(700ms);
    }
    Parar = true;
    Gotejador.join();
}

// The connection rules on their own, with short deadlines and a one-route server.
class PrazosDaConexao : public ::testing::Test {
protected:
    PrazosDaConexao()
        : Http(Limites())
    {
        Http.Get("/eco", [](const httplib::Request&, httplib::Response& Res) { Res.set_content("eco", "text/plain"); });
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
        TLimitesConexao L;
        L.PrazoCabecalho = 600ms;
        L.Ocioso = 300ms;
        L.LeituraEscrita = 300ms;
        L.CabecalhoMaximo = 1024;
        return L;
    }

    TServidorHttp Http;
    int Porta = 0;
    std::thread Ouvinte;
};

TEST_F(PrazosDaConexao, CabecalhoQueNaoTerminaNoPrazoFechaAConexao)
{
    TSocketCru Lenta(Porta);
    ASSERT_TRUE(Lenta.Conectada);
    std::atomic<bool> Fechada{false};
    std::thread Gotejador([&] {
        // A byte every 100 ms never lets the connection go idle, yet the head never ends.
        for (int I = 0; I < 100 && !Fechada; ++I) {
            Lenta.Enviar("X");
            std::this_thread::sleep_for(100ms);
        }
    });
    Lenta.LerAteFechar();
    Fechada = true;
    Gotejador.join();
    EXPECT_TRUE(Lenta.Fechou);
}

TEST_F(PrazosDaConexao, CabecalhoGrandeDemaisFechaAConexao)
{
    TSocketCru Conexao(Porta);
    ASSERT_TRUE(Conexao.Conectada);
    Conexao.Enviar("GET /eco HTTP/1.1\r\nX-Enchimento: " + std::string(4096, 'a'));
    EXPECT_EQ(Conexao.LerAteFechar(), "");
    EXPECT_TRUE(Conexao.Fechou);
}

TEST_F(PrazosDaConexao, ConexaoMantidaSemNovoPedidoFechaAoFicarOciosa)
{
    TSocketCru Conexao(Porta);
    ASSERT_TRUE(Conexao.Conectada);
    ASSERT_TRUE(Conexao.Enviar("GET /eco HTTP/1.1\r\nHost: x\r\n\r\n"));
    const std::string Resposta = Conexao.LerAteFechar();
    EXPECT_EQ(StatusDe(Resposta), 200) << Resposta;
    EXPECT_EQ(Resposta.find("Connection: close"), std::string::npos) << "kept alive, then closed when idle";
    EXPECT_TRUE(Conexao.Fechou);
}

TEST_F(PrazosDaConexao, PedidosSeguidosNumaConexaoSaoTodosAtendidos)
{
    TSocketCru Conexao(Porta);
    ASSERT_TRUE(Conexao.Conectada);
    // Three requests in one write: the later heads arrive together with the first.
    const std::string Pedido = "GET /eco HTTP/1.1\r\nHost: x\r\n\r\n";
    ASSERT_TRUE(Conexao.Enviar(Pedido + Pedido + "GET /eco HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    const std::string Respostas = Conexao.LerAteFechar();
    size_t Atendidos = 0;
    for (auto P = Respostas.find("HTTP/1.1 200"); P != std::string::npos; P = Respostas.find("HTTP/1.1 200", P + 1))
        ++Atendidos;
    EXPECT_EQ(Atendidos, 3u) << Respostas;
}
