// Idempotency keys belong to one caller, one operation and one body; sign-in is never
// replayed and no stored reply holds a secret.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <set>

#include "ServidorTeste.h"
#include "Sqlite.h"

using nlohmann::json;

class Idempotencia : public ::testing::Test {
protected:
    void SetUp() override
    {
        Admin = S.EntrarETrocar(Alfa)["access_token"];
        S.NovoUsuario(Alfa.EmpresaId, "joao", "1234", "operador");
        Operador = S.Entrar(Alfa.Chave, "joao", "1234")["access_token"];
    }
    TCabecalhos Com(const std::string& Token, const std::string& Chave)
    {
        auto C = S.Com(Alfa.Chave, Token);
        C.emplace("Idempotency-Key", Chave);
        return C;
    }
    TResultadoHttp Entrada(const std::string& Token, const std::string& Placa, const std::string& Chave)
    {
        return S.Post("/patio", json{{"placa", Placa}, {"modelo", "Onix"}}, Com(Token, Chave));
    }
    size_t NoPatio() { return S.Get("/patio", S.Com(Alfa.Chave, Operador)).Corpo["data"].size(); }
    // Every reply kept for replay, as stored.
    std::vector<std::string> RespostasGuardadas()
    {
        TSqlite Db((S.Pasta / "t.db").string());
        auto Cmd = Db.Preparar("SELECT operacao || ' ' || resposta FROM idempotencia");
        std::vector<std::string> Lista;
        while (Cmd.Passo())
            Lista.push_back(Cmd.Texto(0));
        return Lista;
    }

    TServidorTeste S;
    TContaCriada Alfa = S.NovaEmpresa("alfa");
    std::string Admin, Operador;
};

TEST_F(Idempotencia, MesmaChaveComOutroCorpoEhRecusada)
{
    const auto Primeira = Entrada(Operador, "ABC1D23", "k-entrada");
    ASSERT_EQ(Primeira.Status, 201) << Primeira.Bruto;
    const auto Outra = Entrada(Operador, "XYZ9Z99", "k-entrada");
    EXPECT_EQ(Outra.Status, 422) << Outra.Bruto;
    EXPECT_EQ(Outra.Corpo["ok"], false);
    EXPECT_EQ(Outra.Corpo["erro"]["codigo"], "chave_reutilizada");
    EXPECT_EQ(Outra.Corpo["erro"]["mensagem"],
        "Esta chave de idempotência já foi usada com outro conteúdo. Gere uma chave nova.");
    EXPECT_EQ(NoPatio(), 1u) << "the second plate did not enter";

    const auto Repetida = Entrada(Operador, "ABC1D23", "k-entrada");
    EXPECT_EQ(Repetida.Status, 200);
    EXPECT_EQ(Repetida.Corpo["data"]["repetido"], true);
    EXPECT_EQ(Repetida.Corpo["data"]["ticket"]["id"], Primeira.Corpo["data"]["ticket"]["id"]);
}

TEST_F(Idempotencia, ChaveDeOutroUsuarioOuDeOutraRotaEhDele)
{
    ASSERT_EQ(Entrada(Admin, "ADM0001", "k-comum").Status, 201);
    const auto DoOperador = Entrada(Operador, "OPE0001", "k-comum");
    EXPECT_EQ(DoOperador.Status, 201) << DoOperador.Bruto;
    EXPECT_FALSE(DoOperador.Corpo["data"].contains("repetido"));
    EXPECT_EQ(DoOperador.Corpo["data"]["ticket"]["placa"], "OPE0001");
    // The same key on another operation of the same user is that operation's own.
    const auto Caixa = S.Post("/caixa/abrir", json{{"valor_abertura", 50}}, Com(Operador, "k-comum"));
    EXPECT_EQ(Caixa.Status, 201) << Caixa.Bruto;
    EXPECT_EQ(NoPatio(), 2u);
}

TEST_F(Idempotencia, PedidosSimultaneosComAMesmaChaveFazemUmaEntrada)
{
    std::vector<std::future<TResultadoHttp>> Pedidos;
    for (int I = 0; I < 6; ++I)
        Pedidos.push_back(std::async(std::launch::async, [&] { return Entrada(Operador, "SIM0001", "k-junto"); }));
    std::vector<int> Status;
    std::set<int64_t> Tickets;
    for (auto& P : Pedidos) {
        const auto R = P.get();
        Status.push_back(R.Status);
        Tickets.insert(R.Corpo["data"]["ticket"].value("id", int64_t{0}));
    }
    std::sort(Status.begin(), Status.end());
    EXPECT_EQ(Status, (std::vector<int>{200, 200, 200, 200, 200, 201})) << "none waits on a 409";
    EXPECT_EQ(Tickets.size(), 1u);
    EXPECT_EQ(NoPatio(), 1u);
}

TEST_F(Idempotencia, LoginERotasDeSessaoNuncaSaoRepetidos)
{
    auto Login = [&](const std::string& Senha) {
        auto C = S.Com(Alfa.Chave);
        C.emplace("Idempotency-Key", "k-login");
        return S.Post("/auth/login", json{{"login", "joao"}, {"senha", Senha}}, C);
    };
    const auto Certa = Login("1234");
    ASSERT_EQ(Certa.Status, 200);
    const auto Errada = Login("errada");
    EXPECT_EQ(Errada.Status, 401) << Errada.Bruto;
    EXPECT_EQ(Errada.Bruto.find(Certa.Corpo["data"]["access_token"].get<std::string>()), std::string::npos);

    // An operator repeating the administrator's key gets his own resume code, and each call a new one.
    const auto DoAdmin = S.Post("/auth/retomada", json::object(), Com(Admin, "k-retomada"));
    const auto DoOperador = S.Post("/auth/retomada", json::object(), Com(Operador, "k-retomada"));
    const auto DeNovo = S.Post("/auth/retomada", json::object(), Com(Admin, "k-retomada"));
    ASSERT_EQ(DoAdmin.Status, 200);
    ASSERT_EQ(DoOperador.Status, 200);
    ASSERT_EQ(DeNovo.Status, 200);
    EXPECT_NE(DoOperador.Corpo["data"]["codigo"], DoAdmin.Corpo["data"]["codigo"]);
    EXPECT_NE(DeNovo.Corpo["data"]["codigo"], DoAdmin.Corpo["data"]["codigo"]);
    const auto Sessao
        = S.Post("/auth/retomar", json{{"codigo", DoOperador.Corpo["data"]["codigo"]}}, S.Com(Alfa.Chave));
    ASSERT_EQ(Sessao.Status, 200);
    EXPECT_EQ(Sessao.Corpo["data"]["usuario"]["login"], "joao");

    // Stored replies: the entry made with a key is there, no token nor code is.
    ASSERT_EQ(Entrada(Operador, "GRD0001", "k-guardada").Status, 201);
    const auto Guardadas = RespostasGuardadas();
    ASSERT_EQ(Guardadas.size(), 1u);
    EXPECT_EQ(Guardadas[0].rfind("POST /api/v1/patio ", 0), 0u) << Guardadas[0];
    for (const std::string& Segredo : {Certa.Corpo["data"]["access_token"].get<std::string>(),
             Certa.Corpo["data"]["refresh_token"].get<std::string>(), Admin, Operador,
             DoAdmin.Corpo["data"]["codigo"].get<std::string>()})
        EXPECT_EQ(Guardadas[0].find(Segredo), std::string::npos);
}
