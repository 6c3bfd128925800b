// Idempotency keys belong to one caller, one operation and one body; sign-in is never
// replayed and no stored reply holds a secret.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <set>

#include "ServidorTeste.h"

using nlohmann::json;

// Every test gets its own server and company, with two signed-in users of that company, Admin and
// Operador, so a key can be tried across users, routes and bodies.
class Idempotencia : public ::testing::Test {
protected:
    void SetUp() override
    {
        Admin = S.EntrarETrocar(Alfa)["access_token"];
        S.NovoUsuario(Alfa.EmpresaId, "joao", "1234", "operador");
        Operador = S.Entrar(Alfa.Chave, "joao", "1234")["access_token"];
    }
    // Adds the idempotency header to the company and token headers; the key is the only thing that
    // varies between calls built with it.
    TCabecalhos Com(const std::string& token, const std::string& chave)
    {
        auto c = S.Com(Alfa.Chave, token);
        c.emplace("Idempotency-Key", chave);
        return c;
    }
    TResultadoHttp Entrada(const std::string& token, const std::string& placa, const std::string& chave)
    {
        // Two calls that differ only in plate carry different bodies, which is what the reused-key
        // check looks for.
        return S.Post("/patio", json{{"placa", placa}, {"modelo", "Onix"}}, Com(token, chave));
    }
    // Uses the current Operador token, so after the token is replaced this still counts through a
    // valid session.
    size_t NoPatio() { return S.Get("/patio", S.Com(Alfa.Chave, Operador)).Corpo["data"].size(); }
    // Every reply kept for replay, as stored.
    std::vector<std::string> RespostasGuardadas()
    {
        // Joins the operation and the stored reply with a space, so a check can look at the prefix
        // to tell which route a record belongs to.
        auto cmd = S.Banco->Conexao().Preparar("SELECT operacao || ' ' || resposta FROM idempotencia");
        std::vector<std::string> lista;
        while (cmd.Passo())
            lista.push_back(cmd.Texto(0));
        return lista;
    }

    TServidorTeste S;
    // Declared after S, so the company is created only once the server exists.
    TContaCriada Alfa = S.NovaEmpresa("alfa");
    std::string Admin, Operador;
};

TEST_F(Idempotencia, MesmaChaveComOutroCorpoEhRecusada)
{
    const auto primeira = Entrada(Operador, "ABC1D23", "k-entrada");
    ASSERT_EQ(primeira.Status, 201) << primeira.Bruto;
    // The same key with a different plate is refused with 422, and nothing is inserted.
    const auto outra = Entrada(Operador, "XYZ9Z99", "k-entrada");
    EXPECT_EQ(outra.Status, 422) << outra.Bruto;
    EXPECT_EQ(outra.Corpo["ok"], false);
    EXPECT_EQ(outra.Corpo["erro"]["codigo"], "chave_reutilizada");
    EXPECT_EQ(outra.Corpo["erro"]["mensagem"],
        "Esta chave de idempotência já foi usada com outro conteúdo. Gere uma chave nova.");
    EXPECT_EQ(NoPatio(), 1u) << "the second plate did not enter";

    // Resending the first body under its key replays the stored reply: status 200, marked as
    // repeated, with the same ticket id.
    const auto repetida = Entrada(Operador, "ABC1D23", "k-entrada");
    EXPECT_EQ(repetida.Status, 200);
    EXPECT_EQ(repetida.Corpo["data"]["repetido"], true);
    EXPECT_EQ(repetida.Corpo["data"]["ticket"]["id"], primeira.Corpo["data"]["ticket"]["id"]);
}

// A retry may come hours later (a workstation off overnight): its key holds for a day. Records
// past their day go when the next keyed write comes.
TEST_F(Idempotencia, ChaveValeUmDiaInteiro)
{
    const auto primeira = Entrada(Operador, "DIA0001", "k-dia");
    ASSERT_EQ(primeira.Status, 201) << primeira.Bruto;
    // Moves the test clock and signs the operator in again, so later requests carry a token issued
    // at the new time.
    const auto passar = [&](int64_t segundos) {
        S.Relogio.Avancar(segundos);
        Operador = S.Entrar(Alfa.Chave, "joao", "1234")["access_token"];
    };
    passar(23 * 3600);
    // After 23 hours a keyed write under another key runs, and k-dia still replays, so the cleanup
    // it sets off has not removed a record younger than a day.
    ASSERT_EQ(Entrada(Operador, "DIA0002", "k-outra").Status, 201);
    const auto repetida = Entrada(Operador, "DIA0001", "k-dia");
    EXPECT_EQ(repetida.Status, 200) << repetida.Bruto;
    EXPECT_EQ(repetida.Corpo["data"]["repetido"], true);
    EXPECT_EQ(repetida.Corpo["data"]["ticket"]["id"], primeira.Corpo["data"]["ticket"]["id"]);

    // The total is now 23h + 1h + 1s = 86401 s, past one day; the next keyed write clears the old
    // record, so k-dia makes a fourth entry instead of a replay.
    passar(3600 + 1);
    ASSERT_EQ(Entrada(Operador, "DIA0003", "k-mais-uma").Status, 201);
    const auto depois = Entrada(Operador, "DIA0004", "k-dia");
    EXPECT_EQ(depois.Status, 201) << "a day later the key is free again: " << depois.Bruto;
    EXPECT_EQ(NoPatio(), 4u);
}

TEST_F(Idempotencia, ChaveDeOutroUsuarioOuDeOutraRotaEhDele)
{
    ASSERT_EQ(Entrada(Admin, "ADM0001", "k-comum").Status, 201);
    // The administrator used k-comum first, yet the operator's call under that key makes its own
    // entry with no repeated flag.
    const auto doOperador = Entrada(Operador, "OPE0001", "k-comum");
    EXPECT_EQ(doOperador.Status, 201) << doOperador.Bruto;
    EXPECT_FALSE(doOperador.Corpo["data"].contains("repetido"));
    EXPECT_EQ(doOperador.Corpo["data"]["ticket"]["placa"], "OPE0001");
    // The same key on another operation of the same user is that operation's own.
    const auto caixa = S.Post("/caixa/abrir", json{{"valor_abertura", 50}}, Com(Operador, "k-comum"));
    EXPECT_EQ(caixa.Status, 201) << caixa.Bruto;
    // Two entries, one from each user; opening the drawer with the same key did not replay the
    // entry.
    EXPECT_EQ(NoPatio(), 2u);
}

TEST_F(Idempotencia, PedidosSimultaneosComAMesmaChaveFazemUmaEntrada)
{
    std::vector<std::future<TResultadoHttp>> pedidos;
    // Six requests with the same key and body run at once.
    for (int i = 0; i < 6; ++i)
        pedidos.push_back(std::async(std::launch::async, [&] { return Entrada(Operador, "SIM0001", "k-junto"); }));
    std::vector<int> status;
    std::set<int64_t> tickets;
    for (auto& p : pedidos) {
        const auto r = p.get();
        status.push_back(r.Status);
        // A reply without a ticket would add id 0 to the set and make its size 2, so the size
        // check also catches a missing ticket.
        tickets.insert(r.Corpo["data"]["ticket"].value("id", int64_t{0}));
    }
    std::sort(status.begin(), status.end());
    // Sorted, the statuses must be exactly one 201 creation followed by five 200 replays; a 409
    // for a key still in progress would fail this.
    EXPECT_EQ(status, (std::vector<int>{200, 200, 200, 200, 200, 201})) << "none waits on a 409";
    EXPECT_EQ(tickets.size(), 1u);
    EXPECT_EQ(NoPatio(), 1u);
}

TEST_F(Idempotencia, LoginERotasDeSessaoNuncaSaoRepetidos)
{
    auto login = [&](const std::string& senha) {
        auto c = S.Com(Alfa.Chave);
        c.emplace("Idempotency-Key", "k-login");
        return S.Post("/auth/login", json{{"login", "joao"}, {"senha", senha}}, c);
    };
    const auto certa = login("1234");
    ASSERT_EQ(certa.Status, 200);
    // The wrong password under the key used by the successful sign-in still gets 401, and its raw
    // body must not contain the earlier access token.
    const auto errada = login("errada");
    EXPECT_EQ(errada.Status, 401) << errada.Bruto;
    EXPECT_EQ(errada.Bruto.find(certa.Corpo["data"]["access_token"].get<std::string>()), std::string::npos);

    // An operator repeating the administrator's key gets his own resume code, and each call a new one.
    const auto doAdmin = S.Post("/auth/retomada", json::object(), Com(Admin, "k-retomada"));
    const auto doOperador = S.Post("/auth/retomada", json::object(), Com(Operador, "k-retomada"));
    const auto deNovo = S.Post("/auth/retomada", json::object(), Com(Admin, "k-retomada"));
    ASSERT_EQ(doAdmin.Status, 200);
    ASSERT_EQ(doOperador.Status, 200);
    ASSERT_EQ(deNovo.Status, 200);
    EXPECT_NE(doOperador.Corpo["data"]["codigo"], doAdmin.Corpo["data"]["codigo"]);
    EXPECT_NE(deNovo.Corpo["data"]["codigo"], doAdmin.Corpo["data"]["codigo"]);
    // Resuming with the operator's code gives a session for joao, which shows the code he received
    // was his own, not the administrator's.
    const auto sessao
        = S.Post("/auth/retomar", json{{"codigo", doOperador.Corpo["data"]["codigo"]}}, S.Com(Alfa.Chave));
    ASSERT_EQ(sessao.Status, 200);
    EXPECT_EQ(sessao.Corpo["data"]["usuario"]["login"], "joao");

    // Stored replies: the entry made with a key is there, no token nor code is.
    ASSERT_EQ(Entrada(Operador, "GRD0001", "k-guardada").Status, 201);
    const auto guardadas = RespostasGuardadas();
    // Only the keyed entry was stored: none of the sign-ins or resume calls above left a record.
    ASSERT_EQ(guardadas.size(), 1u);
    // rfind with position 0 only matches at the start, so this is a starts-with check on the
    // operation.
    EXPECT_EQ(guardadas[0].rfind("POST /api/v1/patio ", 0), 0u) << guardadas[0];
    // No token or resume code appears anywhere in the stored text.
    for (const std::string& segredo : {certa.Corpo["data"]["access_token"].get<std::string>(),
             certa.Corpo["data"]["refresh_token"].get<std::string>(), Admin, Operador,
             doAdmin.Corpo["data"]["codigo"].get<std::string>()})
        EXPECT_EQ(guardadas[0].find(segredo), std::string::npos);
}
