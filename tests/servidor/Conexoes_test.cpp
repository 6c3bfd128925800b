// Hostile connections: bodies past the limit in any framing, framing two readers could take
// differently, refusals that come before the body, slow and idle callers (heads and bodies), and
// the requests that share a connection.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ServidorHttp.h"
#include "ServidorTeste.h"
#include "SocketCru.h"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {
// Returns 0 unless the reply starts with "HTTP/1.1 " and is long enough to hold the code. It then
// reads the three digits that follow the nine-character prefix, so the minimum length is 9 + 3 =
// 12.
int StatusDe(const std::string& resposta)
{
    if (resposta.rfind("HTTP/1.1 ", 0) != 0 || resposta.size() < 12)
        return 0;
    return std::stoi(resposta.substr(9, 3));
}

// The body starts after the first blank line. json::parse is called without exceptions, so text
// that is not JSON yields a discarded value, which the callers' is_object checks reject. A reply
// with no blank line gives a null json.
json CorpoDe(const std::string& resposta)
{
    const auto inicio = resposta.find("\r\n\r\n");
    return inicio == std::string::npos ? json() : json::parse(resposta.substr(inicio + 4), nullptr, false);
}

// Chunk framing: size in hex, CRLF, data, CRLF. For example, 10 bytes become "a\r\n" followed by
// the data and "\r\n".
std::string PedacoChunked(const std::string& dados)
{
    char tamanho[32];
    std::snprintf(tamanho, sizeof(tamanho), "%zx\r\n", dados.size());
    return tamanho + dados + "\r\n";
}

// Login request head with the company key and the caller's framing headers, ending in the blank
// line; the caller appends any body.
std::string CabecalhoLogin(const std::string& chave, const std::string& enquadramento)
{
    return "POST /api/v1/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
           "X-App-Key: "
        + chave + "\r\n" + enquadramento + "\r\n\r\n";
}
} // namespace

// Server limited to 64 KiB bodies, with one company created for the tests.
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
    // Sends 4 KiB chunks until Enviar fails or everything is sent; the thread is joined only after
    // the reply was read, so a server that keeps reading would show up in the count.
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
    // Sending stopped short of the offered total, so the 413 came before the server had taken the
    // whole body.
    EXPECT_LT(enviados.load(), oferecidos) << "the server read the whole body";
}

TEST_F(CorpoLimitado, CorpoEmPedacosDentroDoLimiteChegaARota)
{
    TSocketCru conexao(S.Porta);
    ASSERT_TRUE(conexao.Conectada);
    const std::string login = json{{"login", Conta.Login}, {"senha", "errada"}}.dump();
    // The JSON is split at byte 10 across two chunks and ended with the zero-size chunk; the route
    // sees it reassembled and answers 401 for the wrong password.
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
    // The body bytes were never read, so the connection must close; otherwise they would be parsed
    // as the start of the next request.
    EXPECT_TRUE(conexao.Fechou) << "the unread body must not be taken for another request";
}

TEST_F(CorpoLimitado, EnquadramentoAmbiguoRecebe400SemServirOQueVemDepois)
{
    struct TCaso {
        const char* Nome;
        std::string Enquadramento;
        std::string Corpo;
        int Status;
        std::string Codigo;
    };
    const TCaso casos[] = {
        {"tamanho e pedaços", "Content-Length: 5\r\nTransfer-Encoding: chunked", "0\r\n\r\n", 400,
            "enquadramento_ambiguo"},
        {"pedaços e tamanho", "Transfer-Encoding: chunked\r\nContent-Length: 0", "0\r\n\r\n", 400,
            "enquadramento_ambiguo"},
        {"dois tamanhos diferentes", "Content-Length: 2\r\nContent-Length: 7", "{}12345", 400, "enquadramento_ambiguo"},
        {"tamanho que não é número", "Content-Length: 2x", "{}", 400, "enquadramento_ambiguo"},
        {"pedaços depois de outra codificação", "Transfer-Encoding: gzip, chunked", "0\r\n\r\n", 400,
            "enquadramento_ambiguo"},
        {"quebra de linha sem CR", "X-Nada: a\nContent-Length: 2", "{}", 400, "requisicao_invalida"},
        {"tamanho de pedaço que não é número", "Transfer-Encoding: chunked", "zz\r\n{}\r\n0\r\n\r\n", 400,
            "requisicao_invalida"},
        // Repeating the same length is no ambiguity: the request reaches the route (which misses its fields).
        {"dois tamanhos iguais", "Content-Length: 2\r\nContent-Length: 2\r\nConnection: close", "{}", 422, ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TSocketCru conexao(S.Porta);
        ASSERT_TRUE(conexao.Conectada);
        // What a proxy reading the framing otherwise would take for a second request.
        ASSERT_TRUE(conexao.Enviar(CabecalhoLogin(Conta.Chave, caso.Enquadramento) + caso.Corpo
            + "GET /api/v1/ping HTTP/1.1\r\nHost: x\r\n\r\n"));
        const std::string resposta = conexao.LerAteFechar();
        EXPECT_EQ(StatusDe(resposta), caso.Status) << resposta;
        if (!caso.Codigo.empty()) {
            EXPECT_EQ(CorpoDe(resposta)["erro"].value("codigo", ""), caso.Codigo) << resposta;
        }
        // Searching from position 1 skips the first status line; a second "HTTP/1.1" would mean
        // the trailing ping was answered.
        EXPECT_EQ(resposta.find("HTTP/1.1", 1), std::string::npos) << "one reply only: " << resposta;
        EXPECT_TRUE(conexao.Fechou);
    }
}

TEST_F(CorpoLimitado, RecusaPeloCabecalhoNaoEsperaPeloCorpo)
{
    struct TCaso {
        const char* Nome;
        std::string Rota;
        std::string Cabecalhos;
        int Status;
        std::string Codigo;
    };
    const TCaso casos[] = {
        {"chave desconhecida", "/api/v1/patio", "X-App-Key: nao-existe", 403, "chave_invalida"},
        {"chave desconhecida numa rota livre", "/api/v1/auth/login", "X-App-Key: nao-existe", 403, "chave_invalida"},
        {"sem token", "/api/v1/patio", "X-App-Key: " + Conta.Chave, 401, "sem_token"},
        {"token que não existe", "/api/v1/patio", "X-App-Key: " + Conta.Chave + "\r\nAuthorization: Bearer falso", 401,
            "sessao_expirada"},
        {"token em pedaços", "/api/v1/caixa/abrir", "Authorization: Bearer falso\r\nTransfer-Encoding: chunked", 401,
            "sessao_expirada"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TSocketCru conexao(S.Porta);
        ASSERT_TRUE(conexao.Conectada);
        // Chunked cases get no Content-Length, since both together would be refused as ambiguous
        // framing instead of by the header check.
        const bool emPedacos = caso.Cabecalhos.find("chunked") != std::string::npos;
        // The head promises a body that never comes.
        ASSERT_TRUE(conexao.Enviar("POST " + caso.Rota + " HTTP/1.1\r\nHost: x\r\n" + caso.Cabecalhos
            + (emPedacos ? "" : "\r\nContent-Length: 1000") + "\r\n\r\n"));
        // The reply must arrive within 3 s even though the promised 1000-byte body is never sent.
        const std::string resposta = conexao.LerAteFechar(3s);
        EXPECT_EQ(StatusDe(resposta), caso.Status) << resposta;
        EXPECT_EQ(CorpoDe(resposta)["erro"].value("codigo", ""), caso.Codigo) << resposta;
        EXPECT_TRUE(conexao.Fechou);
    }
}

TEST_F(CorpoLimitado, CorpoQueChegaAosPoucosNoRitmoChegaARota)
{
    // 6 KiB over about three seconds, in small pieces: slow, but well above the minimum rate.
    const std::string login
        = json{{"login", Conta.Login}, {"senha", "errada"}, {"enchimento", std::string(6 * 1024, 'a')}}.dump();
    TSocketCru conexao(S.Porta);
    ASSERT_TRUE(conexao.Conectada);
    // With Expect: 100-continue, no body byte is sent until the interim reply arrives.
    ASSERT_TRUE(conexao.Enviar(
        CabecalhoLogin(Conta.Chave, "Content-Length: " + std::to_string(login.size()) + "\r\nExpect: 100-continue")));
    const std::string continuar = conexao.LerAteFechar(1s);
    EXPECT_EQ(continuar.rfind("HTTP/1.1 100 Continue\r\n\r\n", 0), 0u) << "a caller waiting to send is told to";
    // 512-byte pieces every 250 ms: about 6.2 KB becomes roughly 13 pieces over about 3 s.
    for (size_t i = 0; i < login.size(); i += 512) {
        ASSERT_TRUE(conexao.Enviar(login.substr(i, 512)));
        std::this_thread::sleep_for(250ms);
    }
    const std::string resposta = conexao.LerAteFechar(1s);
    // The last status line starting with "HTTP/1.1 4" skips the earlier 100 Continue.
    const auto final = resposta.rfind("HTTP/1.1 4");
    ASSERT_NE(final, std::string::npos) << resposta;
    EXPECT_EQ(StatusDe(resposta.substr(final)), 401) << resposta;
    EXPECT_EQ(CorpoDe(resposta.substr(final))["erro"].value("codigo", ""), "credenciais");
}

TEST(ConexoesLentas, CorposGotejadosNaoAtrasamOPingEAsConexoesCaem)
{
    TServidorTeste s;
    // Far more connections than the server has workers, each trickling a declared body, with no key:
    // the sign-in route takes anyone's body.
    std::vector<std::unique_ptr<TSocketCru>> lentas;
    // 40 connections, each with a complete head declaring 1000 bytes of body but only "{" sent.
    for (int i = 0; i < 40; ++i) {
        lentas.push_back(std::make_unique<TSocketCru>(s.Porta));
        ASSERT_TRUE(lentas.back()->Conectada);
        ASSERT_TRUE(lentas.back()->Enviar("POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\n"
                                          "Content-Type: application/json\r\nContent-Length: 1000\r\n\r\n{"));
    }
    std::atomic<bool> parar{false};
    // One space to every connection about every 500 ms (five 100 ms pauses). parar is checked
    // between pauses, so the thread stops within about 100 ms.
    std::thread gotejador([&] {
        while (!parar) {
            for (auto& lenta : lentas)
                lenta->Enviar(" ");
            for (int pausa = 0; !parar && pausa < 5; ++pausa)
                std::this_thread::sleep_for(100ms);
        }
    });
    std::this_thread::sleep_for(300ms); // every head is in

    // A client of its own with a short time-out: a stalled server fails the request instead of
    // keeping the test for a minute.
    httplib::Client cliente("127.0.0.1", s.Porta);
    // A 10-second read time-out, against the 3 s each ping must beat.
    cliente.set_read_timeout(10);
    for (int vez = 0; vez < 3; ++vez) {
        const auto inicio = std::chrono::steady_clock::now();
        const auto ping = cliente.Get("/api/v1/ping");
        const auto demora = std::chrono::steady_clock::now() - inicio;
        ASSERT_TRUE(ping) << "ping " << vez << ": " << httplib::to_string(ping.error());
        EXPECT_EQ(ping->status, 200);
        EXPECT_LT(demora, 3s) << "ping " << vez;
        std::this_thread::sleep_for(700ms);
    }
    // By now every trickle has fallen behind the minimum rate and been hung up on.
    for (auto& lenta : lentas) {
        lenta->LerAteFechar(3s);
        EXPECT_TRUE(lenta->Fechou);
    }
    parar = true;
    gotejador.join();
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
        // One byte every 2 s means the roughly 45-byte head never completes during the test.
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
    // Binds to any free local port and serves on its own thread; the destructor stops the server
    // before joining that thread.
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
    // Head deadline 600 ms, idle 300 ms, read and write 300 ms, head at most 1024 bytes.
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
    // Bytes every 100 ms stay under the 300 ms idle limit, so only the 600 ms head deadline can
    // close the connection. The loop ends once the connection is seen as closed, or after 100
    // bytes.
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
    // 4096 bytes of a single header exceed the 1024-byte head limit; the connection closes with no
    // reply at all.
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
    // The reply keeps the connection open; it then closes only after 300 ms without a new request.
    EXPECT_EQ(resposta.find("Connection: close"), std::string::npos) << "kept alive, then closed when idle";
    EXPECT_TRUE(conexao.Fechou);
}

TEST_F(PrazosDaConexao, PedidosSeguidosNumaConexaoSaoTodosAtendidos)
{
    TSocketCru conexao(Porta);
    ASSERT_TRUE(conexao.Conectada);
    // Three requests in one write: the later heads arrive together with the first.
    const std::string pedido = "GET /eco HTTP/1.1\r\nHost: x\r\n\r\n";
    // Three requests in one write; only the last asks for close, so the connection ends after
    // three replies.
    ASSERT_TRUE(conexao.Enviar(pedido + pedido + "GET /eco HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    const std::string respostas = conexao.LerAteFechar();
    size_t atendidos = 0;
    for (auto p = respostas.find("HTTP/1.1 200"); p != std::string::npos; p = respostas.find("HTTP/1.1 200", p + 1))
        ++atendidos;
    EXPECT_EQ(atendidos, 3u) << respostas;
}

TEST_F(PrazosDaConexao, ConexaoAtendeTantosPedidosQuantosAnunciaEFechaNoUltimo)
{
    TSocketCru conexao(Porta);
    ASSERT_TRUE(conexao.Conectada);
    const std::string pedido = "GET /eco HTTP/1.1\r\nHost: x\r\n\r\n";
    ASSERT_TRUE(conexao.Enviar(pedido));
    // The 200 ms window is long enough to read the first reply while the connection is still open.
    const std::string primeira = conexao.LerAteFechar(200ms);
    // The number after max= in the reply to the first request is the request count the connection
    // announces it will serve.
    const auto max = primeira.find("max=");
    ASSERT_NE(max, std::string::npos) << primeira;
    const int anunciados = std::stoi(primeira.substr(max + 4));
    ASSERT_GT(anunciados, 1);

    std::string resto;
    // anunciados − 1 more requests, so together with the first, exactly the announced number is
    // sent.
    for (int i = 1; i < anunciados; ++i)
        resto += pedido;
    ASSERT_TRUE(conexao.Enviar(resto));
    const std::string respostas = conexao.LerAteFechar();
    // The count starts at 1 for the first reply, which was read earlier.
    int atendidos = 1;
    for (auto p = respostas.find("HTTP/1.1 200"); p != std::string::npos; p = respostas.find("HTTP/1.1 200", p + 1))
        ++atendidos;
    EXPECT_EQ(atendidos, anunciados) << "a client that trusts the announcement must not lose a request";
    // The last reply announces the close.
    EXPECT_NE(respostas.rfind("Connection: close"), std::string::npos);
    EXPECT_TRUE(conexao.Fechou);
}
