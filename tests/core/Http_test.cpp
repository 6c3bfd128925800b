/*
 * Exercises the HTTP client (TApi) against an in-process fake server. It checks which headers each
 * method sends and in what order, how request bodies are serialised, and how the JSON envelope and
 * status become a TApiResposta. It also checks that transport failures map to the no-connection
 * message, and that a 401 triggers one token refresh and a single retry. The session and company
 * key are process-wide, so the fixture resets both around each test and points the client at its
 * own TServidorFalso. What the server received is read back with Requisicoes, optionally filtered
 * by method and route.
 */
#include <algorithm>
#include <thread>

#include <QBuffer>
#include <gtest/gtest.h>

#include "Rvx.Config.h"
#include "Rvx.Estacao.h"
#include "Rvx.Http.h"
#include "Rvx.Session.h"
#include "ServidorFalso.h"

using namespace std::chrono_literals;

namespace {

// Base fixture; RenovacaoTest builds on it and also installs tokens that the scripted server
// treats as expired.
class HttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before any request so every call in the test lands on this fixture's server.
        ApontarClientePara(FServidor);
        // The session is process-wide, so tokens left by an earlier test would add an
        // Authorization header and change the expected header lists.
        Sessao().Limpar();
        DefinirChaveEmpresa("");
    }
    void TearDown() override
    {
        // Cleared again on the way out so later suites start without these tokens or key.
        Sessao().Limpar();
        DefinirChaveEmpresa("");
    }

    // Header names as sent, minus those libcurl owns.
    static std::vector<std::string> NossosCabecalhos(const TRequisicaoFalsa& requisicao)
    {
        std::vector<std::string> nomes = requisicao.NomesCabecalhos();
        // Those two are set by the transport per request, so leaving them in would tie the
        // expected order to transport internals.
        std::erase_if(nomes, [](const std::string& n) { return n == "Host" || n == "Content-Length"; });
        return nomes;
    }

    // Records every request it receives; answers are scripted per test with Roteirizar or
    // DefinirRespostaPadrao.
    TServidorFalso FServidor;
};

TEST_F(HttpTest, CabecalhosNaOrdemCombinadaParaCadaMetodo)
{
    Sessao().DefinirTokens("tok", "ref");
    DefinirChaveEmpresa("chave-1");
    // One default answer serves all five routes, so no per-route scripting is needed.
    FServidor.DefinirRespostaPadrao({200, EnvelopeOk()});

    TApi::Get("/a", true, 0);
    TApi::Post("/b", TJson{{"x", 1}}, true, 0, "11111111-2222-3333-4444-555555555555");
    TApi::Put("/c", TJson(), true);
    TApi::Delete("/d", true);
    // Without the token flag, Authorization is dropped even though a token is set, while the key
    // and workstation headers stay.
    TApi::Get("/e", /*ComToken=*/false, 0);

    using V = std::vector<std::string>;
    const auto pedidos = FServidor.Requisicoes();
    ASSERT_EQ(pedidos.size(), 5u);
    // The prefix is the same for every method, with Authorization last among the common headers;
    // Idempotency-Key and Content-Type follow only where they apply.
    EXPECT_EQ(NossosCabecalhos(pedidos[0]), (V{"User-Agent", "Accept", "X-App-Key", "X-Estacao", "Authorization"}));
    EXPECT_EQ(NossosCabecalhos(pedidos[1]),
        (V{"User-Agent", "Accept", "X-App-Key", "X-Estacao", "Authorization", "Idempotency-Key", "Content-Type"}));
    EXPECT_EQ(NossosCabecalhos(pedidos[2]),
        (V{"User-Agent", "Accept", "X-App-Key", "X-Estacao", "Authorization", "Content-Type"}));
    EXPECT_EQ(NossosCabecalhos(pedidos[3]), (V{"User-Agent", "Accept", "X-App-Key", "X-Estacao", "Authorization"}));
    EXPECT_EQ(NossosCabecalhos(pedidos[4]), (V{"User-Agent", "Accept", "X-App-Key", "X-Estacao"}));

    EXPECT_EQ(pedidos[0].Metodo, "GET");
    EXPECT_EQ(pedidos[1].Metodo, "POST");
    EXPECT_EQ(pedidos[2].Metodo, "PUT");
    EXPECT_EQ(pedidos[3].Metodo, "DELETE");
    EXPECT_EQ(pedidos[0].Cabecalho("User-Agent"), "Tarvola/1.5.4");
    EXPECT_EQ(pedidos[0].Cabecalho("Accept"), "application/json");
    EXPECT_EQ(pedidos[0].Cabecalho("X-App-Key"), "chave-1");
    EXPECT_EQ(pedidos[0].Cabecalho("X-Estacao"), CodigoEstacao());
    EXPECT_EQ(pedidos[0].Cabecalho("Authorization"), "Bearer tok");
    EXPECT_EQ(pedidos[1].Cabecalho("Idempotency-Key"), "11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(pedidos[1].Cabecalho("Content-Type"), "application/json");
    // A null TJson sent with PUT goes out as an empty object, not as the text null.
    EXPECT_EQ(pedidos[2].Corpo, "{}");
    // DELETE sends no body, which is also why pedidos[3] carries no Content-Type.
    EXPECT_EQ(pedidos[3].Corpo, "");
}

TEST_F(HttpTest, SemChaveNemTokenOsCabecalhosOpcionaisFicamDeFora)
{
    FServidor.DefinirRespostaPadrao({200, EnvelopeOk()});
    TApi::Get("/a", true, 0);
    // An empty idempotency key counts as none: the header is left out rather than sent empty.
    TApi::Post("/b", TJson(), true, 0, "");

    const auto pedidos = FServidor.Requisicoes();
    ASSERT_EQ(pedidos.size(), 2u);
    for (const auto& pedido : pedidos) {
        EXPECT_FALSE(pedido.TemCabecalho("X-App-Key"));
        EXPECT_FALSE(pedido.TemCabecalho("Authorization"));
        EXPECT_FALSE(pedido.TemCabecalho("Idempotency-Key"));
    }
    // TJson() becomes {} here, just as in the PUT case above.
    EXPECT_EQ(pedidos[1].Corpo, "{}");
}

TEST_F(HttpTest, CorpoEmAsciiPuroComEscapesDeQuatroDigitosEOrdemDasChaves)
{
    FServidor.Roteirizar("POST", "/x", {200, EnvelopeOk()});
    TJson corpo;
    // Keys are inserted in reverse alphabetical order to show the output keeps insertion order
    // instead of sorting.
    corpo["zeta"] = "Conceição\nfim";
    corpo["alfa"] = "\t\x01~";
    corpo["emoji"] = "\xF0\x9F\x98\x80";
    corpo["valor"] = 12.5;
    TApi::Post("/x", corpo, true, 0, "");

    const auto pedidos = FServidor.Requisicoes("POST", "/x");
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].Corpo,
        R"({"zeta":"Concei\u00e7\u00e3o\u000afim","alfa":"\u0009\u0001~","emoji":"\ud83d\ude00","valor":12.5})");
}

TEST_F(HttpTest, EnvelopeJulgadoConformeStatusECorpo)
{
    struct Caso {
        int Status;
        std::string Corpo;
        bool Sucesso;
        std::string Mensagem;
        std::string Codigo;
        bool TemDados;
        bool TemLista;
    };
    // Success needs a 2xx status and an ok field that is the boolean true. A data object fills
    // Dados and a data array fills Lista. A body that is not a JSON object gives
    // MsgRespostaInesperada, and a failing envelope without its own message gives
    // MsgFalhaGenerica. The 503 row shows that a good envelope cannot rescue an error status; the
    // string "true" row shows that Dados is still exposed on failure.
    const std::vector<Caso> casos = {
        {200, R"({"ok":true,"data":{"a":1}})", true, "", "", true, false},
        {200, R"({"ok":true,"data":[1,2]})", true, "", "", false, true},
        {200, R"({"ok":true})", true, "", "", false, false},
        {200, "[1,2]", false, MsgRespostaInesperada, "", false, false},
        {200, "", false, MsgRespostaInesperada, "", false, false},
        {200, "<html>", false, MsgRespostaInesperada, "", false, false},
        {500, EnvelopeErro("interno", "Falha no banco."), false, "Falha no banco.", "interno", false, false},
        {400, R"({"ok":false})", false, MsgFalhaGenerica, "", false, false},
        {200, R"({"ok":"true","data":{}})", false, MsgFalhaGenerica, "", true, false},
        {503, R"({"ok":true,"data":{}})", false, "", "", true, false},
    };
    for (size_t i = 0; i < casos.size(); ++i) {
        const Caso& c = casos[i];
        SCOPED_TRACE(std::to_string(c.Status) + " " + c.Corpo);
        // A distinct route per row keeps the scripted answers of different rows apart.
        const std::string rota = "/envelope/" + std::to_string(i);
        FServidor.Roteirizar("GET", rota, {c.Status, c.Corpo});
        const TApiResposta r = TApi::Get(rota, true, 0);
        EXPECT_TRUE(r.Conectou);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(r.Sucesso(), c.Sucesso);
        EXPECT_EQ(r.Mensagem, c.Mensagem);
        EXPECT_EQ(r.Codigo, c.Codigo);
        EXPECT_EQ(r.Dados() != nullptr, c.TemDados);
        EXPECT_EQ(r.Lista() != nullptr, c.TemLista);
        // The raw body is kept untouched in every row, the non-JSON ones included.
        EXPECT_EQ(r.Corpo, c.Corpo);
    }
}

// HTTP gives a 204 no body, so whatever the server writes after it never
// reaches the client; the status alone must read as success.
TEST_F(HttpTest, Status204ComSoOkSucede)
{
    FServidor.Roteirizar("DELETE", "/item/1", {204, R"({"ok":true})"});
    const TApiResposta r = TApi::Delete("/item/1", true);
    EXPECT_EQ(r.Status, 204);
    EXPECT_TRUE(r.Sucesso()) << r.Corpo;
    // With no body there is nothing to parse, so Dados and Lista stay null despite the success.
    EXPECT_EQ(r.Dados(), nullptr);
    EXPECT_EQ(r.Lista(), nullptr);
}

TEST_F(HttpTest, FalhasSemRespostaViramSemConexao)
{
    // The 3000 ms delay outlasts the 300 ms time-out given to the request below.
    FServidor.Roteirizar("GET", "/lento", {200, EnvelopeOk(), 3000ms});
    // The connection is closed without sending any reply.
    FServidor.Roteirizar("GET", "/derruba", {200, EnvelopeOk(), 0ms, /*Derrubar=*/true});

    const TApiResposta lento = TApi::Get("/lento", true, 300);
    const TApiResposta derrubada = TApi::Get("/derruba", true, 0);
    // Port 1 on the loopback normally refuses connections, which gives the third kind of failure.
    DefinirUrlBase("http://127.0.0.1:1/api/v1");
    const TApiResposta recusada = TApi::Get("/qualquer", true, 0);

    for (const TApiResposta* r : {&lento, &derrubada, &recusada}) {
        // All three failures reach the same outcome: Conectou false, Status 0 and MsgSemConexao.
        EXPECT_FALSE(r->Conectou);
        EXPECT_EQ(r->Status, 0);
        EXPECT_EQ(r->Mensagem, MsgSemConexao);
        EXPECT_FALSE(r->Sucesso());
    }
    // The time-out cut the exchange rather than waiting for the slow reply.
    EXPECT_LT(lento.Milissegundos, 3000);
    // The lower bound sits 50 ms under the 300 ms time-out so small timer differences do not fail
    // the test.
    EXPECT_GE(lento.Milissegundos, 250);
}

class RenovacaoTest : public HttpTest {
protected:
    void SetUp() override
    {
        HttpTest::SetUp();
        // Every renewal test starts logged in with access token velho and refresh token r1.
        Sessao().DefinirTokens("velho", "r1");
    }
};

TEST_F(RenovacaoTest, Um401RenovaERepeteComONovoToken)
{
    // Two answers scripted on one route are served in order: first the 401, then the 200 for the
    // retry.
    FServidor.Roteirizar("GET", "/patio", {401, EnvelopeErro("token_expirado", "Sessão expirada.")});
    FServidor.Roteirizar("GET", "/patio", {200, EnvelopeOk("[]")});
    FServidor.Roteirizar("POST", "/auth/refresh", {200, EnvelopeOk(R"({"access_token":"novo","refresh_token":"r2"})")});

    const TApiResposta r = TApi::Get("/patio", true, 0);

    EXPECT_TRUE(r.Sucesso());
    const auto gets = FServidor.Requisicoes("GET", "/patio");
    ASSERT_EQ(gets.size(), 2u);
    EXPECT_EQ(gets[0].Cabecalho("Authorization"), "Bearer velho");
    EXPECT_EQ(gets[1].Cabecalho("Authorization"), "Bearer novo");
    const auto renovacoes = FServidor.Requisicoes("POST", "/auth/refresh");
    ASSERT_EQ(renovacoes.size(), 1u);
    // The refresh sends only the refresh token in its body. As checked next, it carries no
    // Authorization header, since the access token is the expired one.
    EXPECT_EQ(renovacoes[0].Corpo, R"({"refresh_token":"r1"})");
    EXPECT_FALSE(renovacoes[0].TemCabecalho("Authorization"));
    EXPECT_EQ(Sessao().AccessToken(), "novo");
    EXPECT_EQ(Sessao().RefreshToken(), "r2");
}

TEST_F(RenovacaoTest, RenovacaoSemRefreshTokenMantemOAntigo)
{
    FServidor.Roteirizar("GET", "/patio", {401, EnvelopeErro("token_expirado", "Sessão expirada.")});
    FServidor.Roteirizar("GET", "/patio", {200, EnvelopeOk("[]")});
    // This refresh answer carries no refresh_token.
    FServidor.Roteirizar("POST", "/auth/refresh", {200, EnvelopeOk(R"({"access_token":"novo"})")});

    EXPECT_TRUE(TApi::Get("/patio", true, 0).Sucesso());
    EXPECT_EQ(Sessao().AccessToken(), "novo");
    // A refresh answer without refresh_token keeps the stored one instead of clearing it.
    EXPECT_EQ(Sessao().RefreshToken(), "r1");
}

TEST_F(RenovacaoTest, RenovacaoRecusadaDevolveOPrimeiro401)
{
    FServidor.Roteirizar("GET", "/patio", {401, EnvelopeErro("token_expirado", "Sessão expirada.")});
    // The refresh itself is refused.
    FServidor.Roteirizar("POST", "/auth/refresh", {401, EnvelopeErro("refresh_invalido", "Entre novamente.")});

    const TApiResposta r = TApi::Get("/patio", true, 0);

    EXPECT_EQ(r.Status, 401);
    // The caller sees the original 401 and its message, not the refresh's answer. No retry is made
    // and both tokens stay as they were.
    EXPECT_EQ(r.Mensagem, "Sessão expirada.");
    EXPECT_EQ(FServidor.Requisicoes("GET", "/patio").size(), 1u);
    EXPECT_EQ(Sessao().AccessToken(), "velho");
    EXPECT_EQ(Sessao().RefreshToken(), "r1");
}

TEST_F(RenovacaoTest, SemRenovacaoParaAuthSemTokenOuSemRefreshToken)
{
    // Every unscripted route answers 401, so each of the three calls below would be a candidate
    // for renewal.
    FServidor.DefinirRespostaPadrao({401, EnvelopeErro("nao_autorizado", "Usuário ou senha inválidos.")});
    FServidor.Roteirizar("POST", "/auth/refresh", {200, EnvelopeOk(R"({"access_token":"novo"})")});

    // Paths under /auth are not renewed, because a 401 there means the credentials themselves were
    // refused.
    const TApiResposta login = TApi::Post("/auth/login", TJson{{"login", "ana"}}, true, 0, "");
    // No token was sent, so there is nothing to renew.
    const TApiResposta semToken = TApi::Get("/publico", /*ComToken=*/false, 0);
    Sessao().DefinirTokens("velho", "");
    // With an empty refresh token there is nothing to renew with.
    const TApiResposta semRefresh = TApi::Get("/patio", true, 0);

    EXPECT_EQ(login.Status, 401);
    EXPECT_EQ(login.Mensagem, "Usuário ou senha inválidos.");
    EXPECT_EQ(semToken.Status, 401);
    EXPECT_EQ(semRefresh.Status, 401);
    EXPECT_TRUE(FServidor.Requisicoes("POST", "/auth/refresh").empty());
    // Only the three calls reached the server: no refresh and no retries.
    EXPECT_EQ(FServidor.Requisicoes().size(), 3u);
}

TEST_F(RenovacaoTest, Dois401SimultaneosFazemUmaSoRenovacao)
{
    // Both first answers are held back so that both requests carry the old token.
    for (const char* rota : {"/a", "/b"}) {
        // The 300 ms delay lets both requests leave with the old token before either 401 comes
        // back.
        FServidor.Roteirizar("GET", rota, {401, EnvelopeErro("token_expirado", "Sessão expirada."), 300ms});
        FServidor.Roteirizar("GET", rota, {200, EnvelopeOk()});
    }
    // The 200 ms delay keeps the refresh in flight when the second 401 arrives, so that request
    // has to wait for it instead of starting its own.
    FServidor.Roteirizar(
        "POST", "/auth/refresh", {200, EnvelopeOk(R"({"access_token":"novo","refresh_token":"r2"})"), 200ms});

    TApiResposta respostaA, respostaB;
    std::thread a([&] { respostaA = TApi::Get("/a", true, 0); });
    std::thread b([&] { respostaB = TApi::Get("/b", true, 0); });
    a.join();
    b.join();

    EXPECT_TRUE(respostaA.Sucesso());
    EXPECT_TRUE(respostaB.Sucesso());
    // One refresh serves both threads, and both retries carry the new token.
    EXPECT_EQ(FServidor.Requisicoes("POST", "/auth/refresh").size(), 1u);
    for (const char* rota : {"/a", "/b"}) {
        const auto gets = FServidor.Requisicoes("GET", rota);
        ASSERT_EQ(gets.size(), 2u);
        EXPECT_EQ(gets[0].Cabecalho("Authorization"), "Bearer velho");
        EXPECT_EQ(gets[1].Cabecalho("Authorization"), "Bearer novo");
    }
}

TEST_F(RenovacaoTest, RepeticaoAposRenovacaoLevaAMesmaChaveDeIdempotencia)
{
    FServidor.Roteirizar("POST", "/patio/entrada", {401, EnvelopeErro("token_expirado", "Sessão expirada.")});
    FServidor.Roteirizar("POST", "/patio/entrada", {201, EnvelopeOk(R"({"ticket":7})")});
    FServidor.Roteirizar("POST", "/auth/refresh", {200, EnvelopeOk(R"({"access_token":"novo"})")});
    const std::string chave = "0f8fad5b-d9cb-469f-a165-70867728950e";

    // The key is passed once; the client has to reuse it on the retry after renewal.
    const TApiResposta r = TApi::Post("/patio/entrada", TJson{{"placa", "ABC1D23"}}, true, 0, chave);

    EXPECT_TRUE(r.Sucesso());
    EXPECT_EQ(JsonInteiro(r.Dados(), "ticket", 0), 7);
    const auto posts = FServidor.Requisicoes("POST", "/patio/entrada");
    ASSERT_EQ(posts.size(), 2u);
    for (const auto& post : posts) {
        // Both attempts share the key and the exact body, so the server can treat the retry as the
        // same operation.
        EXPECT_EQ(post.Cabecalho("Idempotency-Key"), chave);
        EXPECT_EQ(post.Corpo, R"({"placa":"ABC1D23"})");
    }
}

TEST_F(HttpTest, BaixarEscreveNoDestinoEJulgaSoOStatus)
{
    Sessao().DefinirTokens("tok", "");
    // Seven bytes with an embedded NUL, built with an explicit length so the NUL does not end the
    // string.
    const std::string binario("\x7f"
                              "ELF\0\x01\x02",
        7);
    FServidor.Roteirizar("GET", "/app/download", {200, binario, 0ms, false, "application/octet-stream"});
    FServidor.Roteirizar("GET", "/app/ausente", {404, EnvelopeErro("nao_encontrado", "x")});
    FServidor.Roteirizar("GET", "/app/quebrado", {500, "falha"});

    QBuffer destino;
    destino.open(QIODevice::WriteOnly);
    // Baixar writes the body into the open device instead of parsing it as an envelope.
    const TApiResposta ok = TApi::Baixar("/app/download", destino, 0);
    QBuffer descarte;
    descarte.open(QIODevice::WriteOnly);
    const TApiResposta ausente = TApi::Baixar("/app/ausente", descarte, 0);
    const TApiResposta quebrado = TApi::Baixar("/app/quebrado", descarte, 0);

    EXPECT_TRUE(ok.Conectou);
    EXPECT_EQ(ok.Status, 200);
    EXPECT_EQ(ok.Mensagem, "");
    EXPECT_EQ(destino.data().toStdString(), binario);
    // Sucesso stays false for the 200 because the binary is no envelope, so callers of Baixar read
    // Status and Mensagem instead.
    EXPECT_FALSE(ok.Sucesso());
    EXPECT_EQ(ausente.Status, 404);
    // Download errors use their own messages rather than the envelope's: the 404 gives
    // MsgArquivoNaoEncontrado and the 500 gives MsgFalhaDownload.
    EXPECT_EQ(ausente.Mensagem, MsgArquivoNaoEncontrado);
    EXPECT_EQ(quebrado.Status, 500);
    EXPECT_EQ(quebrado.Mensagem, MsgFalhaDownload);

    const auto pedido = FServidor.Requisicoes("GET", "/app/download").at(0);
    // Downloads send no Accept: application/json header, but they still carry the bearer token.
    EXPECT_FALSE(pedido.TemCabecalho("Accept"));
    EXPECT_EQ(pedido.Cabecalho("Authorization"), "Bearer tok");
}

TEST_F(HttpTest, BaixarSemRespostaViraSemConexao)
{
    // The connection drops without a reply, and the result matches the no-connection case of plain
    // requests.
    FServidor.Roteirizar("GET", "/app/download", {200, "abc", 0ms, /*Derrubar=*/true});
    QBuffer destino;
    destino.open(QIODevice::WriteOnly);
    const TApiResposta r = TApi::Baixar("/app/download", destino, 0);
    EXPECT_FALSE(r.Conectou);
    EXPECT_EQ(r.Mensagem, MsgSemConexao);
}

} // namespace
