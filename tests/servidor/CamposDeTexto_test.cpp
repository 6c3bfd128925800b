// Text that reaches a receipt carries no printer commands: every field a receipt prints refuses
// C0 controls (line breaks included), DEL and C1, and names itself in the refusal.
#include <gtest/gtest.h>

#include "Contas.h"
#include "ServidorTeste.h"
#include "Texto.h"

using nlohmann::json;

namespace {
// The code point in UTF-8, as a JSON body brings it.
std::string Utf8(unsigned ponto)
{
    // Handles code points below 0x800 only. Below 0x80 it gives one byte, otherwise two: 0x9B
    // becomes C2 9B.
    if (ponto < 0x80)
        return std::string(1, static_cast<char>(ponto));
    return {static_cast<char>(0xC0 | (ponto >> 6)), static_cast<char>(0x80 | (ponto & 0x3F))};
}

TEST(Texto, RecusaC0DelEC1EAceitaOResto)
{
    // Every code point up to 0xFF, so C1 characters are checked in their two-byte UTF-8 form.
    for (unsigned ponto = 0; ponto <= 0xFF; ++ponto) {
        SCOPED_TRACE(ponto);
        // Refused: 0x00 to 0x1F, and 0x7F (DEL) through 0x9F (C1). From 0xA0 upward text passes.
        const bool controle = ponto < 0x20 || (ponto >= 0x7F && ponto <= 0x9F);
        const std::string texto = "Bem" + Utf8(ponto) + "vindo";
        EXPECT_EQ(TemControle(texto), controle);
        EXPECT_EQ(ProblemaDoTexto(texto, "mensagem_entrada"),
            controle ? std::optional<std::string>("O campo \"mensagem_entrada\" tem caracteres de controle.")
                     : std::nullopt);
    }
    // Accented letters and the em dash are multi-byte and must not count as controls.
    EXPECT_FALSE(TemControle("Estacionamento São João — 24h"));
    // The third argument is a length limit: six letters against 5 is refused, five is accepted.
    EXPECT_EQ(ProblemaDoTexto("abcdef", "nome", 5), "O campo \"nome\" é longo demais.");
    EXPECT_EQ(ProblemaDoTexto("abcde", "nome", 5), std::nullopt);
}

class CamposDeTexto : public ::testing::Test {
protected:
    // Logs in as Alfa's admin and keeps the access token that every request in the test sends.
    void SetUp() override { Admin = S.EntrarETrocar(Alfa)["access_token"]; }
    TCabecalhos A() { return S.Com(Alfa.Chave, Admin); }

    // Declared before Alfa so it is built first; Alfa's initializer calls S.NovaEmpresa.
    TServidorTeste S;
    TContaCriada Alfa = S.NovaEmpresa("alfa");
    std::string Admin;
};

TEST_F(CamposDeTexto, CamposQueVaoAoComprovanteRecusamComandosDeImpressora)
{
    // An open cash register is needed first, since the sangria and fechar routes take its id.
    const auto caixa = S.Post("/caixa/abrir", json{{"valor_abertura", 10}}, A());
    ASSERT_EQ(caixa.Status, 201) << caixa.Bruto;
    const std::string rotaCaixa = "/caixa/" + std::to_string(caixa.Corpo["data"]["id"].get<int64_t>());
    struct TCampo {
        const char* Metodo;
        std::string Rota;
        json Corpo; // the field under test holds "@"
        const char* Campo;
    };
    const std::vector<TCampo> campos{
        {"PUT", "/configuracoes", {{"nome_fantasia", "@"}}, "nome_fantasia"},
        {"PUT", "/configuracoes", {{"logradouro", "@"}}, "logradouro"},
        {"PUT", "/tarifas/1", {{"mensagem_entrada", "@"}}, "mensagem_entrada"},
        {"POST", "/produtos", {{"descricao", "@"}, {"tipo", "V"}, {"preco", 3.5}}, "descricao"},
        {"POST", "/formas-pagamento", {{"nome", "@"}, {"tipo", "outros"}}, "nome"},
        {"POST", "/mensalistas", {{"nome", "@"}, {"valor_mensalidade", 100}}, "nome"},
        {"POST", "/usuarios", {{"login", "maria"}, {"nome", "@"}, {"perfil", "operador"}}, "nome"},
        {"POST", "/patio", {{"placa", "ABC1D23"}, {"modelo", "@"}}, "modelo"},
        {"POST", rotaCaixa + "/sangria", {{"valor", 1}, {"descricao", "@"}}, "descricao"},
        {"POST", rotaCaixa + "/fechar", {{"valor_informado", 10}, {"observacao", "@"}}, "observacao"},
    };
    // ESC @ resets the printer, GS V NUL cuts the paper, BEL rings, CSI (C1) starts a sequence.
    const std::vector<std::pair<const char*, std::string>> comandos{{"ESC @", "\x1b@"},
        {"GS V NUL", std::string("\x1dV\0", 3)}, {"BEL", "\x07"}, {"CSI", "\u009b2J"}, {"DEL", "\x7f"},
        {"quebra de linha", "\n"}};
    for (const auto& campo : campos) {
        for (const auto& [Nome, Comando] : comandos) {
            SCOPED_TRACE(campo.Rota + " " + campo.Campo + " com " + Nome);
            json corpo = campo.Corpo;
            // The control sits mid-text, so a check only at the ends would miss it.
            corpo[campo.Campo] = "Bem-vindo" + Comando + "!";
            const auto r
                = campo.Metodo == std::string("PUT") ? S.Put(campo.Rota, corpo, A()) : S.Post(campo.Rota, corpo, A());
            EXPECT_EQ(r.Status, 422) << r.Bruto;
            EXPECT_EQ(r.Corpo["erro"]["mensagem"],
                std::string("O campo \"") + campo.Campo + "\" tem caracteres de controle.");
        }
    }
    // After all the refusals nothing was saved: the name is still alfa, the message is empty, and
    // the yard has no vehicles.
    const json configuracoes = S.Get("/configuracoes", A()).Corpo["data"];
    EXPECT_EQ(configuracoes["nome_fantasia"], "alfa");
    EXPECT_EQ(S.Get("/tarifas", A()).Corpo["data"][1]["mensagem_entrada"], "");
    EXPECT_EQ(S.Get("/patio", A()).Corpo["data"].size(), 0u);

    // What a receipt prints well still goes through.
    const auto tarifa = S.Put("/tarifas/1", json{{"mensagem_entrada", "Obrigado, volte sempre — São João"}}, A());
    ASSERT_EQ(tarifa.Status, 200) << tarifa.Bruto;
    EXPECT_EQ(S.Get("/tarifas", A()).Corpo["data"][1]["mensagem_entrada"], "Obrigado, volte sempre — São João");
    // A 501-character message is refused as too long.
    EXPECT_EQ(S.Put("/tarifas/1", json{{"mensagem_entrada", std::string(501, 'x')}}, A()).Corpo["erro"]["mensagem"],
        "O campo \"mensagem_entrada\" é longo demais.");
}

// Companies and support users made from the command line print their names too.
TEST_F(CamposDeTexto, ContasCriadasPeloComandoRecusamControles)
{
    std::string erro;
    EXPECT_FALSE(CriarEmpresa(*S.Banco, S.Senhas, {"Beta\x1b@", "", "beta@exemplo.com", "admin"}, erro));
    EXPECT_EQ(erro, "O campo \"nome\" tem caracteres de controle.");
    EXPECT_FALSE(CriarSuporte(*S.Banco, S.Senhas, "suporte", "Suporte\x07", "", erro));
    EXPECT_EQ(erro, "O campo \"nome\" tem caracteres de controle.");
    // Both refusals saved nothing: only the fixture's company exists and there is no suporte
    // login.
    EXPECT_EQ(S.Banco->Empresas().Listar().size(), 1u);
    EXPECT_FALSE(S.Banco->Usuarios().PorLogin(std::nullopt, "suporte"));
}
} // namespace
