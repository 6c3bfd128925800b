// The sign-in life cycle: login, refresh rotation, logout, resume codes, reset codes,
// the forced password change and the support user's company switch.
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "ServidorTeste.h"
#include "Sqlite.h"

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
    // A user with an e-mail of his own and an inactive one: neither may be told from an unknown login.
    TUsuario ComEmail;
    ComEmail.EmpresaId = Conta.EmpresaId;
    ComEmail.Login = "maria";
    ComEmail.Email = "maria@pessoal.com";
    ComEmail.SenhaHash = S.Senhas.Hash("1234");
    ASSERT_GT(S.Banco->Usuarios().Criar(ComEmail), 0);
    TUsuario Inativo = ComEmail;
    Inativo.Login = "ze";
    Inativo.Ativo = false;
    ASSERT_GT(S.Banco->Usuarios().Criar(Inativo), 0);

    const auto Inexistente = S.Post("/auth/esqueci", json{{"login", "ninguem"}}, S.Com(Conta.Chave));
    EXPECT_EQ(Inexistente.Status, 200);
    EXPECT_EQ(Inexistente.Corpo["data"]["email"], "co***@alfa.com.br");
    EXPECT_TRUE(S.Banco->Correio().Recentes(5).empty());
    for (const char* Login : {"maria", "ze", "admin"}) {
        const auto R = S.Post("/auth/esqueci", json{{"login", Login}}, S.Com(Conta.Chave));
        EXPECT_EQ(R.Status, Inexistente.Status) << Login;
        EXPECT_EQ(R.Bruto, Inexistente.Bruto) << Login;
    }
    // The code goes where the reply said: the company's address.
    const auto Emails = S.Banco->Correio().Recentes(5);
    ASSERT_EQ(Emails.size(), 2u);
    for (const auto& E : Emails)
        EXPECT_EQ(E.Destino, "contato@alfa.com.br");

    const auto Desconhecido
        = S.Post("/auth/login", json{{"login", "ninguem"}, {"senha", "errada"}}, S.Com(Conta.Chave));
    EXPECT_EQ(Desconhecido.Status, 401);
    for (const char* Login : {"maria", "ze"})
        EXPECT_EQ(S.Post("/auth/login", json{{"login", Login}, {"senha", "errada"}}, S.Com(Conta.Chave)).Bruto,
            Desconhecido.Bruto)
            << Login;
}

TEST(Senhas, HashDeNinguemCustaOQueUmaSenhaRealCusta)
{
    IniciarCripto();
    const TSenhas Senhas(TCustoSenha::Minimo());
    const std::string Real = Senhas.Hash("1234");
    const std::string& Ninguem = Senhas.HashDeNinguem();
    // "$argon2id$v=19$m=...,t=...,p=1$": same algorithm, memory and passes.
    auto Parametros = [](const std::string& Hash) { return Hash.substr(0, Hash.find('$', Hash.find("m="))); };
    EXPECT_EQ(Parametros(Ninguem), Parametros(Real));
    EXPECT_EQ(Ninguem.rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(&Senhas.HashDeNinguem(), &Ninguem) << "made once";
    for (const char* Tentativa : {"", "1234", "admin", "senha"})
        EXPECT_FALSE(Senhas.Confere(Ninguem, Tentativa)) << Tentativa;
}

TEST_F(Auth, PedidosDeCodigoLimitadosPorLoginEPorEndereco)
{
    const auto& P = S.Ambiente->Prazos;
    auto Pedir = [&](const std::string& Login) {
        return S.Post("/auth/esqueci", json{{"login", Login}}, S.Com(Conta.Chave)).Status;
    };
    for (int I = 0; I < P.PedidosCodigo; ++I)
        EXPECT_EQ(Pedir("admin"), 200) << I;
    EXPECT_EQ(Pedir("admin"), 429);
    EXPECT_EQ(Pedir("ADMIN"), 429) << "logins are counted whatever their case";
    EXPECT_EQ(S.Banco->Correio().Recentes(50).size(), static_cast<size_t>(P.PedidosCodigo));
    // Other logins from the same address count against the address, known or not.
    for (int I = static_cast<int>(P.PedidosCodigo); I < P.PedidosCodigoPorEndereco; ++I)
        EXPECT_EQ(Pedir("outro" + std::to_string(I)), 200) << I;
    EXPECT_EQ(Pedir("mais-um"), 429);
    S.Relogio.Avancar(P.JanelaFalhas + 1);
    EXPECT_EQ(Pedir("admin"), 200);
}

TEST_F(Auth, LoginsAleatoriosNaoFazemATabelaCrescerSemLimite)
{
    const auto& P = S.Ambiente->Prazos;
    auto Linhas = [&] {
        TSqlite Db((S.Pasta / "t.db").string());
        auto Cmd = Db.Preparar("SELECT COUNT(*) FROM falhas_login");
        return Cmd.Passo() ? Cmd.Inteiro(0) : -1;
    };
    int Recusados = 0;
    for (int I = 0; I < 2 * P.FalhasPorEndereco; ++I) {
        const int Status = S.Post("/auth/login", json{{"login", "aleatorio" + std::to_string(I)}, {"senha", "x"}},
                                S.Com(Conta.Chave))
                               .Status;
        Recusados += Status == 429;
    }
    EXPECT_EQ(Recusados, P.FalhasPorEndereco) << "the address is blocked for the rest of the window";
    EXPECT_EQ(Linhas(), 2 * P.FalhasPorEndereco) << "one count for the login, one for the address";
    // Once the window has passed the old counts go with the next one.
    S.Relogio.Avancar(P.JanelaFalhas + 1);
    EXPECT_EQ(S.Post("/auth/login", json{{"login", "depois"}, {"senha", "x"}}, S.Com(Conta.Chave)).Status, 401);
    EXPECT_EQ(Linhas(), 2);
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
