// The sign-in life cycle: login, refresh rotation, logout, resume codes, reset codes,
// the forced password change and the support user's company switch.
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "ServidorTeste.h"

using nlohmann::json;

class Auth : public ::testing::Test {
protected:
    std::string Token(const json& Sessao) { return Sessao.value("access_token", ""); }
    int Refresh(const std::string& RefreshToken, json* Dados = nullptr)
    {
        const auto R = S.Post("/auth/refresh", json{{"refresh_token", RefreshToken}}, S.Com(Conta.Chave));
        if (Dados)
            *Dados = R.Corpo.value("data", json::object());
        return R.Status;
    }
    // The reset code as it went to the outbox.
    std::string CodigoDoEmail()
    {
        const auto Emails = S.Banco->Correio().Recentes(1);
        if (Emails.empty())
            return {};
        std::smatch M;
        if (!std::regex_search(Emails.front().Corpo, M, std::regex(R"((\d{3})-(\d{3}))")))
            return {};
        return M[1].str() + M[2].str();
    }
    TServidorTeste S;
    TContaCriada Conta = S.NovaEmpresa("alfa");
};

TEST_F(Auth, LoginDevolveASessaoCompleta)
{
    const auto D = S.Entrar(Conta.Chave, "ADMIN", Conta.SenhaProvisoria, "CAIXA1-AABBCCDDEEFF");
    EXPECT_FALSE(Token(D).empty());
    EXPECT_FALSE(D.value("refresh_token", "").empty());
    EXPECT_EQ(D["usuario"]["login"], "admin");
    EXPECT_EQ(D["usuario"]["perfil"], "admin");
    EXPECT_EQ(D["usuario"]["deve_trocar_senha"], true);
    EXPECT_EQ(D["usuario"]["suporte"], false);
    EXPECT_EQ(D["empresa"]["nome_fantasia"], "alfa");
    EXPECT_EQ(D["empresa"]["cnpj"], "12345678000199");
    EXPECT_EQ(D["estacao"]["apelido"], "CAIXA1");
}

TEST_F(Auth, TrocaObrigatoriaBloqueiaOResto)
{
    const auto D = S.Entrar(Conta.Chave, "admin", Conta.SenhaProvisoria);
    EXPECT_EQ(S.Get("/configuracoes", S.Com(Conta.Chave, Token(D))).Status, 403);
    struct TCaso {
        const char *Atual, *Nova;
        int Status;
    } Recusas[] = {{"errada", "abcd", 422}, {"", "abc", 422}, {"", "", 422}};
    for (const auto& C : Recusas) {
        const std::string Atual = *C.Atual ? C.Atual : Conta.SenhaProvisoria;
        const std::string Nova = *C.Nova ? C.Nova : Conta.SenhaProvisoria;
        EXPECT_EQ(
            S.Post("/auth/senha", json{{"senha_atual", Atual}, {"senha_nova", Nova}}, S.Com(Conta.Chave, Token(D)))
                .Status,
            C.Status)
            << Atual << " -> " << Nova;
    }
    ASSERT_EQ(S.Post("/auth/senha", json{{"senha_atual", Conta.SenhaProvisoria}, {"senha_nova", "abcd"}},
                   S.Com(Conta.Chave, Token(D)))
                  .Status,
        200);
    EXPECT_EQ(S.Get("/configuracoes", S.Com(Conta.Chave, Token(D))).Status, 200);
    EXPECT_EQ(S.Entrar(Conta.Chave, "admin", "abcd")["usuario"]["deve_trocar_senha"], false);
}

TEST_F(Auth, FalhasSeguidasBloqueiamOLogin)
{
    for (int I = 0; I < S.Ambiente->Prazos.FalhasLogin; ++I)
        EXPECT_EQ(S.Post("/auth/login", json{{"login", "admin"}, {"senha", "errada"}}, S.Com(Conta.Chave)).Status, 401);
    // Even the right password waits out the window.
    const json Certo{{"login", "admin"}, {"senha", Conta.SenhaProvisoria}};
    EXPECT_EQ(S.Post("/auth/login", Certo, S.Com(Conta.Chave)).Status, 429);
    S.Relogio.Avancar(S.Ambiente->Prazos.JanelaFalhas + 1);
    EXPECT_EQ(S.Post("/auth/login", Certo, S.Com(Conta.Chave)).Status, 200);
}

TEST_F(Auth, RefreshGiraOsTokensEOAntigoMorre)
{
    const auto D = S.EntrarETrocar(Conta);
    json Novo;
    ASSERT_EQ(Refresh(D["refresh_token"], &Novo), 200);
    EXPECT_NE(Novo["access_token"], D["access_token"]);
    EXPECT_NE(Novo["refresh_token"], D["refresh_token"]);
    EXPECT_EQ(Refresh(D["refresh_token"]), 401);
    EXPECT_EQ(S.Get("/configuracoes", S.Com(Conta.Chave, Token(D))).Status, 401);
    EXPECT_EQ(S.Get("/configuracoes", S.Com(Conta.Chave, Token(Novo))).Status, 200);
}

TEST_F(Auth, RefreshesSimultaneosSoUmVence)
{
    const std::string RefreshToken = S.EntrarETrocar(Conta)["refresh_token"];
    std::atomic<int> Sucessos{0}, Recusas{0};
    std::vector<std::thread> Threads;
    for (int I = 0; I < 8; ++I)
        Threads.emplace_back([&] { (Refresh(RefreshToken) == 200 ? Sucessos : Recusas)++; });
    for (auto& T : Threads)
        T.join();
    EXPECT_EQ(Sucessos, 1);
    EXPECT_EQ(Recusas, 7);
}

TEST_F(Auth, LogoutRevogaAcessoERefresh)
{
    const auto D = S.EntrarETrocar(Conta);
    ASSERT_EQ(S.Post("/auth/logout", std::string("{}"), S.Com(Conta.Chave, Token(D))).Status, 200);
    EXPECT_EQ(S.Get("/configuracoes", S.Com(Conta.Chave, Token(D))).Status, 401);
    EXPECT_EQ(Refresh(D["refresh_token"]), 401);
}

TEST_F(Auth, RetomadaValeUmaVezMesmoDepoisDoLogout)
{
    const auto D = S.EntrarETrocar(Conta);
    const auto Pedido = S.Post("/auth/retomada", std::string("{}"), S.Com(Conta.Chave, Token(D)));
    ASSERT_EQ(Pedido.Status, 200);
    const std::string Codigo = Pedido.Corpo["data"]["codigo"];
    ASSERT_EQ(S.Post("/auth/logout", std::string("{}"), S.Com(Conta.Chave, Token(D))).Status, 200);

    const auto Primeira = S.Post("/auth/retomar", json{{"codigo", Codigo}}, S.Com(Conta.Chave));
    ASSERT_EQ(Primeira.Status, 200) << Primeira.Bruto;
    EXPECT_EQ(Primeira.Corpo["data"]["usuario"]["login"], "admin");
    EXPECT_EQ(S.Get("/configuracoes", S.Com(Conta.Chave, Token(Primeira.Corpo["data"]))).Status, 200);
    EXPECT_EQ(S.Post("/auth/retomar", json{{"codigo", Codigo}}, S.Com(Conta.Chave)).Status, 401);
}

TEST_F(Auth, RetomadaRecusadaVencidaOuDeOutraEstacao)
{
    const auto D = S.EntrarETrocar(Conta);
    auto NovoCodigo = [&] {
        return S.Post("/auth/retomada", std::string("{}"), S.Com(Conta.Chave, Token(D)))
            .Corpo["data"]
            .value("codigo", "");
    };
    const std::string Vencido = NovoCodigo();
    const std::string OutraEstacao = NovoCodigo();
    EXPECT_EQ(S.Post("/auth/retomar", json{{"codigo", OutraEstacao}}, S.Com(Conta.Chave, "", "OUTRO-PC")).Status, 401);
    S.Relogio.Avancar(S.Ambiente->Prazos.Retomada);
    EXPECT_EQ(S.Post("/auth/retomar", json{{"codigo", Vencido}}, S.Com(Conta.Chave)).Status, 401);
}

TEST_F(Auth, RedefinicaoPorCodigoDoEmail)
{
    const auto Pedido = S.Post("/auth/esqueci", json{{"login", "admin"}}, S.Com(Conta.Chave));
    ASSERT_EQ(Pedido.Status, 200);
    EXPECT_EQ(Pedido.Corpo["data"]["email"], "co***@alfa.com.br");
    EXPECT_EQ(Pedido.Corpo["data"]["validade_min"], 15);
    const std::string Codigo = CodigoDoEmail();
    ASSERT_EQ(Codigo.size(), 6u);

    const json Certo{{"login", "admin"}, {"codigo", Codigo}, {"senha_nova", "trocada"}};
    ASSERT_EQ(S.Post("/auth/redefinir", Certo, S.Com(Conta.Chave)).Status, 200);
    EXPECT_EQ(S.Post("/auth/redefinir", Certo, S.Com(Conta.Chave)).Status, 422) << "o código é de uso único";
    EXPECT_EQ(S.Entrar(Conta.Chave, "admin", "trocada")["usuario"]["deve_trocar_senha"], false);
}

TEST_F(Auth, LoginInexistenteRecebeAMesmaResposta)
{
    const auto R = S.Post("/auth/esqueci", json{{"login", "ninguem"}}, S.Com(Conta.Chave));
    EXPECT_EQ(R.Status, 200);
    EXPECT_EQ(R.Corpo["data"]["email"], "co***@alfa.com.br");
    EXPECT_TRUE(S.Banco->Correio().Recentes(5).empty());
}

TEST_F(Auth, CodigoErradoDemaisOuVencidoMorre)
{
    ASSERT_EQ(S.Post("/auth/esqueci", json{{"login", "admin"}}, S.Com(Conta.Chave)).Status, 200);
    const std::string Codigo = CodigoDoEmail();
    const std::string Errado = Codigo == "000000" ? "111111" : "000000";
    for (int I = 0; I < S.Ambiente->Prazos.TentativasCodigo; ++I)
        EXPECT_EQ(S.Post("/auth/redefinir", json{{"login", "admin"}, {"codigo", Errado}, {"senha_nova", "x1234"}},
                       S.Com(Conta.Chave))
                      .Status,
            422);
    EXPECT_EQ(S.Post("/auth/redefinir", json{{"login", "admin"}, {"codigo", Codigo}, {"senha_nova", "x1234"}},
                   S.Com(Conta.Chave))
                  .Status,
        422);

    ASSERT_EQ(S.Post("/auth/esqueci", json{{"login", "admin"}}, S.Com(Conta.Chave)).Status, 200);
    const std::string Novo = CodigoDoEmail();
    S.Relogio.Avancar(S.Ambiente->Prazos.CodigoSenha);
    EXPECT_EQ(S.Post("/auth/redefinir", json{{"login", "admin"}, {"codigo", Novo}, {"senha_nova", "x1234"}},
                   S.Com(Conta.Chave))
                  .Status,
        422);
    S.Entrar(Conta.Chave, "admin", Conta.SenhaProvisoria);
}

TEST_F(Auth, SuporteListaTrocaDeEmpresaEExpiraEmDuasHoras)
{
    const auto Beta = S.NovaEmpresa("beta");
    std::string Erro;
    const auto Suporte = CriarSuporte(*S.Banco, S.Senhas, "suporte", "Suporte", "", Erro);
    ASSERT_TRUE(Suporte) << Erro;
    S.Banco->Usuarios().DefinirSenha(
        S.Banco->Usuarios().PorLogin(std::nullopt, "suporte")->Id, S.Senhas.Hash("s3nha"), false);
    const auto D = S.Entrar(Conta.Chave, "suporte", "s3nha");
    EXPECT_EQ(D["usuario"]["suporte"], true);
    EXPECT_EQ(D["empresa"]["nome_fantasia"], "alfa");

    const auto Lista = S.Post("/auth/suporte/empresas", std::string("{}"), S.Com(Conta.Chave, Token(D)));
    ASSERT_EQ(Lista.Status, 200);
    EXPECT_EQ(Lista.Corpo["data"]["atual"], Conta.EmpresaId);
    EXPECT_EQ(Lista.Corpo["data"]["empresas"].size(), 2u);

    const auto Troca
        = S.Post("/auth/suporte/trocar", json{{"empresa_id", Beta.EmpresaId}}, S.Com(Conta.Chave, Token(D)));
    ASSERT_EQ(Troca.Status, 200) << Troca.Bruto;
    const auto NaBeta = Troca.Corpo["data"];
    EXPECT_EQ(NaBeta["empresa"]["nome_fantasia"], "beta");
    EXPECT_EQ(S.Get("/configuracoes", S.Com(Conta.Chave, Token(D))).Status, 401) << "a sessão anterior acaba na troca";
    EXPECT_EQ(S.Get("/configuracoes", S.Com(Conta.Chave, Token(NaBeta))).Corpo["data"]["nome_fantasia"], "beta");

    // Renewals never stretch a support session past its two hours.
    S.Relogio.Avancar(S.Ambiente->Prazos.Suporte - 60);
    json Renovada;
    ASSERT_EQ(Refresh(NaBeta["refresh_token"], &Renovada), 200);
    S.Relogio.Avancar(60);
    EXPECT_EQ(S.Get("/configuracoes", S.Com(Conta.Chave, Token(Renovada))).Status, 401);
    EXPECT_EQ(Refresh(Renovada["refresh_token"]), 401);
}

TEST_F(Auth, RotasDeSuporteRecusamUsuarioComum)
{
    const auto D = S.EntrarETrocar(Conta);
    EXPECT_EQ(S.Post("/auth/suporte/empresas", std::string("{}"), S.Com(Conta.Chave, Token(D))).Status, 403);
    EXPECT_EQ(S.Post("/auth/suporte/trocar", json{{"empresa_id", 1}}, S.Com(Conta.Chave, Token(D))).Status, 403);
}
