// Every failure, whatever its cause, comes back as the failure envelope with the right status.
#include <gtest/gtest.h>

#include "ServidorTeste.h"

using nlohmann::json;

namespace {
// Checks the failure envelope: status, an object body, ok false, the code, and a non-empty
// message. value("ok", true) makes a missing "ok" fail too. The ASSERT returns only from this
// helper.
void EsperarFalha(const TResultadoHttp& r, int status, const std::string& codigo)
{
    EXPECT_EQ(r.Status, status) << r.Bruto;
    ASSERT_TRUE(r.Corpo.is_object()) << r.Bruto;
    EXPECT_EQ(r.Corpo.value("ok", true), false);
    EXPECT_EQ(r.Corpo["erro"].value("codigo", ""), codigo);
    EXPECT_FALSE(r.Corpo["erro"].value("mensagem", "").empty());
}
} // namespace

class Envelope : public ::testing::Test {
protected:
    // A 64 KiB body limit, so the 100 KiB body below must get 413.
    TServidorTeste S{64 * 1024};
    TContaCriada Conta = S.NovaEmpresa("alfa");
};

TEST_F(Envelope, SucessoTrazOkEData)
{
    // /ping needs neither key nor token.
    const auto r = S.Get("/ping");
    EXPECT_EQ(r.Status, 200);
    // "hora" is the test clock's reading.
    EXPECT_EQ(r.Corpo,
        (json{{"ok", true},
            {"data", {{"versao_api", "1"}, {"banco", "ok"}, {"schema", "ok"}, {"hora", S.Relogio.Agora()}}}}));
}

TEST_F(Envelope, PedidosRuinsRecebemStatusECodigo)
{
    const auto sessao = S.EntrarETrocar(Conta);
    const std::string token = sessao["access_token"];
    struct TCaso {
        const char* Nome;
        std::function<TResultadoHttp()> Pedir;
        int Status;
        const char* Codigo;
    };
    // One case per cause: bad JSON, a wrong or missing field, an oversized body, an unknown route,
    // missing or bad credentials, and a bad Range header.
    const std::vector<TCaso> casos{
        {"json malformado", [&] { return S.Post("/auth/login", std::string("{\"login\": "), S.Com(Conta.Chave)); }, 400,
            "json_invalido"},
        {"corpo que não é objeto", [&] { return S.Post("/auth/login", std::string("[1,2]"), S.Com(Conta.Chave)); }, 400,
            "json_invalido"},
        {"tipo errado",
            [&] {
                return S.Post("/auth/login", json{{"login", 5}, {"senha", "x"}}, S.Com(Conta.Chave));
            },
            422, "dados_invalidos"},
        {"campo faltando",
            [&] {
                return S.Post("/auth/login", json{{"login", "admin"}}, S.Com(Conta.Chave));
            },
            422, "dados_invalidos"},
        {"corpo grande demais", [&] { return S.Post("/auth/login", std::string(100 * 1024, ' '), S.Com(Conta.Chave)); },
            413, "corpo_grande"},
        {"rota desconhecida", [&] { return S.Get("/nao-existe", S.Com(Conta.Chave, token)); }, 404, "nao_encontrado"},
        {"sem token", [&] { return S.Get("/configuracoes", S.Com(Conta.Chave)); }, 401, "sem_token"},
        {"token inventado", [&] { return S.Get("/configuracoes", S.Com(Conta.Chave, "abc")); }, 401, "sessao_expirada"},
        {"chave desconhecida", [&] { return S.Get("/configuracoes", S.Com("chave-que-nao-existe", token)); }, 403,
            "chave_invalida"},
        {"tipo errado na configuração",
            [&] {
                return S.Put("/configuracoes", json{{"vagas_total", "dez"}}, S.Com(Conta.Chave, token));
            },
            422, "dados_invalidos"},
        {"trecho ilegível",
            [&] {
                auto cab = S.Com(Conta.Chave, token);
                // A Range value that cannot be read is refused with 416.
                cab.emplace("Range", "bytes=abc");
                return S.Get("/configuracoes", cab);
            },
            416, "faixa_invalida"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        EsperarFalha(c.Pedir(), c.Status, c.Codigo);
    }
}

TEST_F(Envelope, RespostaJsonNuncaEhCortadaEmTrechos)
{
    const std::string token = S.EntrarETrocar(Conta)["access_token"];
    // A readable range, even one past the end, is ignored on JSON routes: the whole body comes
    // back with 200.
    for (const char* trecho : {"bytes=2-5", "bytes=100000-"}) {
        auto cab = S.Com(Conta.Chave, token);
        cab.emplace("Range", trecho);
        const auto r = S.Get("/configuracoes", cab);
        EXPECT_EQ(r.Status, 200) << trecho;
        EXPECT_EQ(r.Corpo.value("ok", false), true) << trecho << ": " << r.Bruto;
    }
}

TEST_F(Envelope, CaracteresDeControleSaoRecusadosEmTodoCampoDeTexto)
{
    const std::string token = S.EntrarETrocar(Conta)["access_token"];
    // NUL, an escape sequence a receipt printer would obey, a line break, DEL and a C1 control.
    for (const std::string& ruim : {std::string("AB\0C", 4), std::string("A\x1b@B"), std::string("linha\nnova"),
             std::string("A\x7f"), std::string("A\xc2\x85")}) {
        // dump escapes the control bytes, so the trace stays readable.
        SCOPED_TRACE(json(ruim).dump());
        // The same text is tried on an authenticated create, a settings write and the
        // unauthenticated sign-in.
        EsperarFalha(S.Post("/patio", json{{"placa", "ABC1D23"}, {"modelo", ruim}}, S.Com(Conta.Chave, token)), 422,
            "dados_invalidos");
        EsperarFalha(
            S.Put("/configuracoes", json{{"nome_fantasia", ruim}}, S.Com(Conta.Chave, token)), 422, "dados_invalidos");
        EsperarFalha(
            S.Post("/auth/login", json{{"login", ruim}, {"senha", "x"}}, S.Com(Conta.Chave)), 422, "dados_invalidos");
    }
    // Accents and other printable text pass.
    EXPECT_EQ(
        S.Put("/configuracoes", json{{"nome_fantasia", "Estacionamento São João – Centro"}}, S.Com(Conta.Chave, token))
            .Status,
        200);
}

TEST_F(Envelope, TokenVencidoDa401)
{
    const std::string token = S.EntrarETrocar(Conta)["access_token"];
    EXPECT_EQ(S.Get("/configuracoes", S.Com(Conta.Chave, token)).Status, 200);
    // Advancing by exactly the access lifetime already expires the token.
    S.Relogio.Avancar(S.Ambiente->Prazos.Access);
    EsperarFalha(S.Get("/configuracoes", S.Com(Conta.Chave, token)), 401, "sessao_expirada");
}

TEST_F(Envelope, ChaveDeOutraEmpresaERecusada)
{
    const auto outra = S.NovaEmpresa("beta");
    const std::string token = S.EntrarETrocar(Conta)["access_token"];
    // A known key of another company gets empresa_diferente, not chave_invalida.
    EsperarFalha(S.Get("/configuracoes", S.Com(outra.Chave, token)), 403, "empresa_diferente");
    // Signing in with another company's key finds no such user there.
    EsperarFalha(S.Post("/auth/login", json{{"login", "admin"}, {"senha", "nova-senha"}}, S.Com(outra.Chave)), 401,
        "credenciais");
}

TEST(EnvelopeMigracao, EnquantoOBancoMigraOPingAvisaEAsRotasEsperam)
{
    // Uses the default body limit with false as the second argument. In this state /ping below
    // reports the schema as "atualizando".
    TServidorTeste s(TServidor::CorpoMaximoPadrao, false);
    const auto ping = s.Get("/ping");
    EXPECT_EQ(ping.Status, 200);
    EXPECT_EQ(ping.Corpo["data"]["banco"], "ok");
    EXPECT_EQ(ping.Corpo["data"]["schema"], "atualizando");
    // While the schema reads "atualizando", other routes answer 503 with that code.
    EsperarFalha(s.Get("/versao?app=1.5.4"), 503, "atualizando");
}
