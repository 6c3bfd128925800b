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

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ApontarClientePara(FServidor);
        Sessao().Limpar();
        DefinirChaveEmpresa("");
    }
    void TearDown() override
    {
        Sessao().Limpar();
        DefinirChaveEmpresa("");
    }

    // Header names as sent, minus those libcurl owns.
    static std::vector<std::string> NossosCabecalhos(const TRequisicaoFalsa& Requisicao)
    {
        std::vector<std::string> Nomes = Requisicao.NomesCabecalhos();
        std::erase_if(Nomes, [](const std::string& N) { return N == "Host" || N == "Content-Length"; });
        return Nomes;
    }

    TServidorFalso FServidor;
};

TEST_F(HttpTest, CabecalhosNaOrdemCombinadaParaCadaMetodo)
{
    Sessao().DefinirTokens("tok", "ref");
    DefinirChaveEmpresa("chave-1");
    FServidor.DefinirRespostaPadrao({200, EnvelopeOk()});

    TApi::Get("/a", true, 0);
    TApi::Post("/b", TJson{{"x", 1}}, true, 0, "11111111-2222-3333-4444-555555555555");
    TApi::Put("/c", TJson(), true);
    TApi::Delete("/d", true);
    TApi::Get("/e", /*ComToken=*/false, 0);

    using V = std::vector<std::string>;
    const auto Pedidos = FServidor.Requisicoes();
    ASSERT_EQ(Pedidos.size(), 5u);
    EXPECT_EQ(NossosCabecalhos(Pedidos[0]), (V{"User-Agent", "Accept", "X-App-Key", "X-Estacao", "Authorization"}));
    EXPECT_EQ(NossosCabecalhos(Pedidos[1]),
        (V{"User-Agent", "Accept", "X-App-Key", "X-Estacao", "Authorization", "Idempotency-Key", "Content-Type"}));
    EXPECT_EQ(NossosCabecalhos(Pedidos[2]),
        (V{"User-Agent", "Accept", "X-App-Key", "X-Estacao", "Authorization", "Content-Type"}));
    EXPECT_EQ(NossosCabecalhos(Pedidos[3]), (V{"User-Agent", "Accept", "X-App-Key", "X-Estacao", "Authorization"}));
    EXPECT_EQ(NossosCabecalhos(Pedidos[4]), (V{"User-Agent", "Accept", "X-App-Key", "X-Estacao"}));

    EXPECT_EQ(Pedidos[0].Metodo, "GET");
    EXPECT_EQ(Pedidos[1].Metodo, "POST");
    EXPECT_EQ(Pedidos[2].Metodo, "PUT");
    EXPECT_EQ(Pedidos[3].Metodo, "DELETE");
    EXPECT_EQ(Pedidos[0].Cabecalho("User-Agent"), "Tarvola/1.5.4");
    EXPECT_EQ(Pedidos[0].Cabecalho("Accept"), "application/json");
    EXPECT_EQ(Pedidos[0].Cabecalho("X-App-Key"), "chave-1");
    EXPECT_EQ(Pedidos[0].Cabecalho("X-Estacao"), CodigoEstacao());
    EXPECT_EQ(Pedidos[0].Cabecalho("Authorization"), "Bearer tok");
    EXPECT_EQ(Pedidos[1].Cabecalho("Idempotency-Key"), "11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(Pedidos[1].Cabecalho("Content-Type"), "application/json");
    EXPECT_EQ(Pedidos[2].Corpo, "{}");
    EXPECT_EQ(Pedidos[3].Corpo, "");
}

TEST_F(HttpTest, SemChaveNemTokenOsCabecalhosOpcionaisFicamDeFora)
{
    FServidor.DefinirRespostaPadrao({200, EnvelopeOk()});
    TApi::Get("/a", true, 0);
    TApi::Post("/b", TJson(), true, 0, "");

    const auto Pedidos = FServidor.Requisicoes();
    ASSERT_EQ(Pedidos.size(), 2u);
    for (const auto& Pedido : Pedidos) {
        EXPECT_FALSE(Pedido.TemCabecalho("X-App-Key"));
        EXPECT_FALSE(Pedido.TemCabecalho("Authorization"));
        EXPECT_FALSE(Pedido.TemCabecalho("Idempotency-Key"));
    }
    EXPECT_EQ(Pedidos[1].Corpo, "{}");
}

TEST_F(HttpTest, CorpoEmAsciiPuroComEscapesDeQuatroDigitosEOrdemDasChaves)
{
    FServidor.Roteirizar("POST", "/x", {200, EnvelopeOk()});
    TJson Corpo;
    Corpo["zeta"] = "Conceição\nfim";
    Corpo["alfa"] = "\t\x01~";
    Corpo["emoji"] = "\xF0\x9F\x98\x80";
    Corpo["valor"] = 12.5;
    TApi::Post("/x", Corpo, true, 0, "");

    const auto Pedidos = FServidor.Requisicoes("POST", "/x");
    ASSERT_EQ(Pedidos.size(), 1u);
    EXPECT_EQ(Pedidos[0].Corpo,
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
    const std::vector<Caso> Casos = {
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
    for (size_t I = 0; I < Casos.size(); ++I) {
        const Caso& C = Casos[I];
        SCOPED_TRACE(std::to_string(C.Status) + " " + C.Corpo);
        const std::string Rota = "/envelope/" + std::to_string(I);
        FServidor.Roteirizar("GET", Rota, {C.Status, C.Corpo});
        const TApiResposta R = TApi::Get(Rota, true, 0);
        EXPECT_TRUE(R.Conectou);
        EXPECT_EQ(R.Status, C.Status);
        EXPECT_EQ(R.Sucesso(), C.Sucesso);
        EXPECT_EQ(R.Mensagem, C.Mensagem);
        EXPECT_EQ(R.Codigo, C.Codigo);
        EXPECT_EQ(R.Dados() != nullptr, C.TemDados);
        EXPECT_EQ(R.Lista() != nullptr, C.TemLista);
        EXPECT_EQ(R.Corpo, C.Corpo);
    }
}

// HTTP gives a 204 no body, so whatever the server writes after it never
// reaches the client; the status alone must read as success.
TEST_F(HttpTest, Status204ComSoOkSucede)
{
    FServidor.Roteirizar("DELETE", "/item/1", {204, R"({"ok":true})"});
    const TApiResposta R = TApi::Delete("/item/1", true);
    EXPECT_EQ(R.Status, 204);
    EXPECT_TRUE(R.Sucesso()) << R.Corpo;
    EXPECT_EQ(R.Dados(), nullptr);
    EXPECT_EQ(R.Lista(), nullptr);
}

TEST_F(HttpTest, FalhasSemRespostaViramSemConexao)
{
    FServidor.Roteirizar("GET", "/lento", {200, EnvelopeOk(), 3000ms});
    FServidor.Roteirizar("GET", "/derruba", {200, EnvelopeOk(), 0ms, /*Derrubar=*/true});

    const TApiResposta Lento = TApi::Get("/lento", true, 300);
    const TApiResposta Derrubada = TApi::Get("/derruba", true, 0);
    DefinirUrlBase("http://127.0.0.1:1/api/v1");
    const TApiResposta Recusada = TApi::Get("/qualquer", true, 0);

    for (const TApiResposta* R : {&Lento, &Derrubada, &Recusada}) {
        EXPECT_FALSE(R->Conectou);
        EXPECT_EQ(R->Status, 0);
        EXPECT_EQ(R->Mensagem, MsgSemConexao);
        EXPECT_FALSE(R->Sucesso());
    }
    // The time-out cut the exchange rather than waiting for the slow reply.
    EXPECT_LT(Lento.Milissegundos, 3000);
    EXPECT_GE(Lento.Milissegundos, 250);
}

class RenovacaoTest : public HttpTest {
protected:
    void SetUp() override
    {
        HttpTest::SetUp();
        Sessao().DefinirTokens("velho", "r1");
    }
};

TEST_F(RenovacaoTest, Um401RenovaERepeteComONovoToken)
{
    FServidor.Roteirizar("GET", "/patio", {401, EnvelopeErro("token_expirado", "Sessão expirada.")});
    FServidor.Roteirizar("GET", "/patio", {200, EnvelopeOk("[]")});
    FServidor.Roteirizar("POST", "/auth/refresh", {200, EnvelopeOk(R"({"access_token":"novo","refresh_token":"r2"})")});

    const TApiResposta R = TApi::Get("/patio", true, 0);

    EXPECT_TRUE(R.Sucesso());
    const auto Gets = FServidor.Requisicoes("GET", "/patio");
    ASSERT_EQ(Gets.size(), 2u);
    EXPECT_EQ(Gets[0].Cabecalho("Authorization"), "Bearer velho");
    EXPECT_EQ(Gets[1].Cabecalho("Authorization"), "Bearer novo");
    const auto Renovacoes = FServidor.Requisicoes("POST", "/auth/refresh");
    ASSERT_EQ(Renovacoes.size(), 1u);
    EXPECT_EQ(Renovacoes[0].Corpo, R"({"refresh_token":"r1"})");
    EXPECT_FALSE(Renovacoes[0].TemCabecalho("Authorization"));
    EXPECT_EQ(Sessao().AccessToken(), "novo");
    EXPECT_EQ(Sessao().RefreshToken(), "r2");
}

TEST_F(RenovacaoTest, RenovacaoSemRefreshTokenMantemOAntigo)
{
    FServidor.Roteirizar("GET", "/patio", {401, EnvelopeErro("token_expirado", "Sessão expirada.")});
    FServidor.Roteirizar("GET", "/patio", {200, EnvelopeOk("[]")});
    FServidor.Roteirizar("POST", "/auth/refresh", {200, EnvelopeOk(R"({"access_token":"novo"})")});

    EXPECT_TRUE(TApi::Get("/patio", true, 0).Sucesso());
    EXPECT_EQ(Sessao().AccessToken(), "novo");
    EXPECT_EQ(Sessao().RefreshToken(), "r1");
}

TEST_F(RenovacaoTest, RenovacaoRecusadaDevolveOPrimeiro401)
{
    FServidor.Roteirizar("GET", "/patio", {401, EnvelopeErro("token_expirado", "Sessão expirada.")});
    FServidor.Roteirizar("POST", "/auth/refresh", {401, EnvelopeErro("refresh_invalido", "Entre novamente.")});

    const TApiResposta R = TApi::Get("/patio", true, 0);

    EXPECT_EQ(R.Status, 401);
    EXPECT_EQ(R.Mensagem, "Sessão expirada.");
    EXPECT_EQ(FServidor.Requisicoes("GET", "/patio").size(), 1u);
    EXPECT_EQ(Sessao().AccessToken(), "velho");
    EXPECT_EQ(Sessao().RefreshToken(), "r1");
}

TEST_F(RenovacaoTest, SemRenovacaoParaAuthSemTokenOuSemRefreshToken)
{
    FServidor.DefinirRespostaPadrao({401, EnvelopeErro("nao_autorizado", "Usuário ou senha inválidos.")});
    FServidor.Roteirizar("POST", "/auth/refresh", {200, EnvelopeOk(R"({"access_token":"novo"})")});

    const TApiResposta Login = TApi::Post("/auth/login", TJson{{"login", "ana"}}, true, 0, "");
    const TApiResposta SemToken = TApi::Get("/publico", /*ComToken=*/false, 0);
    Sessao().DefinirTokens("velho", "");
    const TApiResposta SemRefresh = TApi::Get("/patio", true, 0);

    EXPECT_EQ(Login.Status, 401);
    EXPECT_EQ(Login.Mensagem, "Usuário ou senha inválidos.");
    EXPECT_EQ(SemToken.Status, 401);
    EXPECT_EQ(SemRefresh.Status, 401);
    EXPECT_TRUE(FServidor.Requisicoes("POST", "/auth/refresh").empty());
    EXPECT_EQ(FServidor.Requisicoes().size(), 3u);
}

TEST_F(RenovacaoTest, Dois401SimultaneosFazemUmaSoRenovacao)
{
    // Both first answers are held back so that both requests carry the old token.
    for (const char* Rota : {"/a", "/b"}) {
        FServidor.Roteirizar("GET", Rota, {401, EnvelopeErro("token_expirado", "Sessão expirada."), 300ms});
        FServidor.Roteirizar("GET", Rota, {200, EnvelopeOk()});
    }
    FServidor.Roteirizar(
        "POST", "/auth/refresh", {200, EnvelopeOk(R"({"access_token":"novo","refresh_token":"r2"})"), 200ms});

    TApiResposta RespostaA, RespostaB;
    std::thread A([&] { RespostaA = TApi::Get("/a", true, 0); });
    std::thread B([&] { RespostaB = TApi::Get("/b", true, 0); });
    A.join();
    B.join();

    EXPECT_TRUE(RespostaA.Sucesso());
    EXPECT_TRUE(RespostaB.Sucesso());
    EXPECT_EQ(FServidor.Requisicoes("POST", "/auth/refresh").size(), 1u);
    for (const char* Rota : {"/a", "/b"}) {
        const auto Gets = FServidor.Requisicoes("GET", Rota);
        ASSERT_EQ(Gets.size(), 2u);
        EXPECT_EQ(Gets[0].Cabecalho("Authorization"), "Bearer velho");
        EXPECT_EQ(Gets[1].Cabecalho("Authorization"), "Bearer novo");
    }
}

TEST_F(RenovacaoTest, RepeticaoAposRenovacaoLevaAMesmaChaveDeIdempotencia)
{
    FServidor.Roteirizar("POST", "/patio/entrada", {401, EnvelopeErro("token_expirado", "Sessão expirada.")});
    FServidor.Roteirizar("POST", "/patio/entrada", {201, EnvelopeOk(R"({"ticket":7})")});
    FServidor.Roteirizar("POST", "/auth/refresh", {200, EnvelopeOk(R"({"access_token":"novo"})")});
    const std::string Chave = "0f8fad5b-d9cb-469f-a165-70867728950e";

    const TApiResposta R = TApi::Post("/patio/entrada", TJson{{"placa", "ABC1D23"}}, true, 0, Chave);

    EXPECT_TRUE(R.Sucesso());
    EXPECT_EQ(JsonInteiro(R.Dados(), "ticket", 0), 7);
    const auto Posts = FServidor.Requisicoes("POST", "/patio/entrada");
    ASSERT_EQ(Posts.size(), 2u);
    for (const auto& Post : Posts) {
        EXPECT_EQ(Post.Cabecalho("Idempotency-Key"), Chave);
        EXPECT_EQ(Post.Corpo, R"({"placa":"ABC1D23"})");
    }
}

TEST_F(HttpTest, BaixarEscreveNoDestinoEJulgaSoOStatus)
{
    Sessao().DefinirTokens("tok", "");
    const std::string Binario("\x7f"
                              "ELF\0\x01\x02",
        7);
    FServidor.Roteirizar("GET", "/app/download", {200, Binario, 0ms, false, "application/octet-stream"});
    FServidor.Roteirizar("GET", "/app/ausente", {404, EnvelopeErro("nao_encontrado", "x")});
    FServidor.Roteirizar("GET", "/app/quebrado", {500, "falha"});

    QBuffer Destino;
    Destino.open(QIODevice::WriteOnly);
    const TApiResposta Ok = TApi::Baixar("/app/download", Destino, 0);
    QBuffer Descarte;
    Descarte.open(QIODevice::WriteOnly);
    const TApiResposta Ausente = TApi::Baixar("/app/ausente", Descarte, 0);
    const TApiResposta Quebrado = TApi::Baixar("/app/quebrado", Descarte, 0);

    EXPECT_TRUE(Ok.Conectou);
    EXPECT_EQ(Ok.Status, 200);
    EXPECT_EQ(Ok.Mensagem, "");
    EXPECT_EQ(Destino.data().toStdString(), Binario);
    EXPECT_FALSE(Ok.Sucesso());
    EXPECT_EQ(Ausente.Status, 404);
    EXPECT_EQ(Ausente.Mensagem, MsgArquivoNaoEncontrado);
    EXPECT_EQ(Quebrado.Status, 500);
    EXPECT_EQ(Quebrado.Mensagem, MsgFalhaDownload);

    const auto Pedido = FServidor.Requisicoes("GET", "/app/download").at(0);
    EXPECT_FALSE(Pedido.TemCabecalho("Accept"));
    EXPECT_EQ(Pedido.Cabecalho("Authorization"), "Bearer tok");
}

TEST_F(HttpTest, BaixarSemRespostaViraSemConexao)
{
    FServidor.Roteirizar("GET", "/app/download", {200, "abc", 0ms, /*Derrubar=*/true});
    QBuffer Destino;
    Destino.open(QIODevice::WriteOnly);
    const TApiResposta R = TApi::Baixar("/app/download", Destino, 0);
    EXPECT_FALSE(R.Conectou);
    EXPECT_EQ(R.Mensagem, MsgSemConexao);
}

} // namespace
