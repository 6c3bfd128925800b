// The sign-in life cycle: login, refresh rotation, logout, resume codes, reset codes,
// the forced password change and the support user's company switch.
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "Carteiro.h"
#include "Comandos.h"
#include "ServidorTeste.h"
#include "SmtpFalso.h"

using nlohmann::json;

// Each test starts a test server holding one new company, alfa. Conta carries its key, its id and
// the admin's provisional password.
class Auth : public ::testing::Test {
protected:
    // Reads the access token from a session payload. It is empty when absent, so a request sent
    // with it fails authorization.
    std::string Token(const json& sessao) { return sessao.value("access_token", ""); }
    // Posts a refresh under the company key and returns the status. When asked, it copies out the
    // data object, or an empty object if the reply has none.
    int Refresh(const std::string& refreshToken, json* dados = nullptr)
    {
        const auto r = S.Post("/auth/refresh", json{{"refresh_token", refreshToken}}, S.Com(Conta.Chave));
        if (dados)
            *dados = r.Corpo.value("data", json::object());
        return r.Status;
    }
    // The reset code as it went to the outbox, sealed.
    std::string CodigoDoEmail()
    {
        // Takes the newest outbox message and opens its body with S.Cofre. It then finds the first
        // two three-digit groups joined by a hyphen and returns the six digits together. It
        // returns empty when there is no mail, the body cannot be opened, or nothing matches.
        const auto emails = S.Banco->Correio().Recentes(1);
        if (emails.empty())
            return {};
        const std::string corpo = S.Cofre->Abrir(emails.front().Corpo).value_or("");
        std::smatch m;
        if (!std::regex_search(corpo, m, std::regex(R"((\d{3})-(\d{3}))")))
            return {};
        return m[1].str() + m[2].str();
    }
    // S is declared before Conta, so it is built first. Conta's initializer calls NovaEmpresa on
    // it, which needs S to exist.
    TServidorTeste S;
    TContaCriada Conta = S.NovaEmpresa("alfa");
};

TEST_F(Auth, LoginDevolveASessaoCompleta)
{
    // The login is sent in capitals and comes back as admin. The fourth argument names the
    // workstation, and only the part before the hyphen comes back as its nickname.
    const auto d = S.Entrar(Conta.Chave, "ADMIN", Conta.SenhaProvisoria, "CAIXA1-AABBCCDDEEFF");
    EXPECT_FALSE(Token(d).empty());
    EXPECT_FALSE(d.value("refresh_token", "").empty());
    EXPECT_EQ(d["usuario"]["login"], "admin");
    EXPECT_EQ(d["usuario"]["perfil"], "admin");
    // A new company's admin must replace the provisional password before anything else.
    EXPECT_EQ(d["usuario"]["deve_trocar_senha"], true);
    EXPECT_EQ(d["usuario"]["suporte"], false);
    EXPECT_EQ(d["empresa"]["nome_fantasia"], "alfa");
    EXPECT_EQ(d["empresa"]["cnpj"], "12345678000199");
    EXPECT_EQ(d["estacao"]["apelido"], "CAIXA1");
}

TEST_F(Auth, TrocaObrigatoriaBloqueiaOResto)
{
    const auto d = S.Entrar(Conta.Chave, "admin", Conta.SenhaProvisoria);
    // Until the change, other protected routes answer 403 with the same token.
    EXPECT_EQ(S.Get("/configuracoes", S.Com(Conta.Chave, Token(d))).Status, 403);
    struct TCaso {
        const char *Atual, *Nova;
        int Status;
    } recusas[] = {{"errada", "abcd", 422}, {"", "abc", 422}, {"", "", 422}};
    for (const auto& c : recusas) {
        const std::string atual = *c.Atual ? c.Atual : Conta.SenhaProvisoria;
        const std::string nova = *c.Nova ? c.Nova : Conta.SenhaProvisoria;
        EXPECT_EQ(
            S.Post("/auth/senha", json{{"senha_atual", atual}, {"senha_nova", nova}}, S.Com(Conta.Chave, Token(d)))
                .Status,
            c.Status)
            << atual << " -> " << nova;
    }
    // A four-character new password is accepted, and it lifts the block for the token already
    // held.
    ASSERT_EQ(S.Post("/auth/senha", json{{"senha_atual", Conta.SenhaProvisoria}, {"senha_nova", "abcd"}},
                   S.Com(Conta.Chave, Token(d)))
                  .Status,
        200);
    EXPECT_EQ(S.Get("/configuracoes", S.Com(Conta.Chave, Token(d))).Status, 200);
    // Signing in again shows the forced-change flag cleared.
    EXPECT_EQ(S.Entrar(Conta.Chave, "admin", "abcd")["usuario"]["deve_trocar_senha"], false);
}

TEST_F(Auth, FalhasSeguidasBloqueiamOLogin)
{
    // Exactly FalhasLogin wrong passwords fill the window, and each one still answers 401.
    for (int i = 0; i < S.Ambiente->Prazos.FalhasLogin; ++i)
        EXPECT_EQ(S.Post("/auth/login", json{{"login", "admin"}, {"senha", "errada"}}, S.Com(Conta.Chave)).Status, 401);
    // Even the right password waits out the window.
    const json certo{{"login", "admin"}, {"senha", Conta.SenhaProvisoria}};
    EXPECT_EQ(S.Post("/auth/login", certo, S.Com(Conta.Chave)).Status, 429);
    // Just past the failure window, the old count no longer blocks the login.
    S.Relogio.Avancar(S.Ambiente->Prazos.JanelaFalhas + 1);
    EXPECT_EQ(S.Post("/auth/login", certo, S.Com(Conta.Chave)).Status, 200);
}

TEST_F(Auth, RefreshGiraOsTokensEOAntigoMorre)
{
    // EntrarETrocar returns a session past the forced change, so protected routes answer normally.
    const auto d = S.EntrarETrocar(Conta);
    json novo;
    ASSERT_EQ(Refresh(d["refresh_token"], &novo), 200);
    EXPECT_NE(novo["access_token"], d["access_token"]);
    EXPECT_NE(novo["refresh_token"], d["refresh_token"]);
    // A used refresh token is refused, and the access token paired with it stops working at once,
    // while the new pair works.
    EXPECT_EQ(Refresh(d["refresh_token"]), 401);
    EXPECT_EQ(S.Get("/configuracoes", S.Com(Conta.Chave, Token(d))).Status, 401);
    EXPECT_EQ(S.Get("/configuracoes", S.Com(Conta.Chave, Token(novo))).Status, 200);
}

TEST_F(Auth, RefreshesSimultaneosSoUmVence)
{
    // Eight threads refresh with one token at the same time. Exactly one rotation may win and the
    // other seven must be refused.
    const std::string RefreshToken = S.EntrarETrocar(Conta)["refresh_token"];
    std::atomic<int> Sucessos{0}, Recusas{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] { (Refresh(RefreshToken) == 200 ? Sucessos : Recusas)++; });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(Sucessos, 1);
    EXPECT_EQ(Recusas, 7);
}

TEST_F(Auth, LogoutRevogaAcessoERefresh)
{
    const auto d = S.EntrarETrocar(Conta);
    // Logout revokes both the access token and its refresh token.
    ASSERT_EQ(S.Post("/auth/logout", std::string("{}"), S.Com(Conta.Chave, Token(d))).Status, 200);
    EXPECT_EQ(S.Get("/configuracoes", S.Com(Conta.Chave, Token(d))).Status, 401);
    EXPECT_EQ(Refresh(d["refresh_token"]), 401);
}

TEST_F(Auth, RetomadaValeUmaVezMesmoDepoisDoLogout)
{
    const auto d = S.EntrarETrocar(Conta);
    // A resume code is requested while signed in, and the session is then logged out. The code
    // must still open a new session, but only once.
    const auto pedido = S.Post("/auth/retomada", std::string("{}"), S.Com(Conta.Chave, Token(d)));
    ASSERT_EQ(pedido.Status, 200);
    const std::string codigo = pedido.Corpo["data"]["codigo"];
    ASSERT_EQ(S.Post("/auth/logout", std::string("{}"), S.Com(Conta.Chave, Token(d))).Status, 200);

    const auto primeira = S.Post("/auth/retomar", json{{"codigo", codigo}}, S.Com(Conta.Chave));
    ASSERT_EQ(primeira.Status, 200) << primeira.Bruto;
    EXPECT_EQ(primeira.Corpo["data"]["usuario"]["login"], "admin");
    EXPECT_EQ(S.Get("/configuracoes", S.Com(Conta.Chave, Token(primeira.Corpo["data"]))).Status, 200);
    // A second use of the same code is refused.
    EXPECT_EQ(S.Post("/auth/retomar", json{{"codigo", codigo}}, S.Com(Conta.Chave)).Status, 401);
}

TEST_F(Auth, RetomadaRecusadaVencidaOuDeOutraEstacao)
{
    const auto d = S.EntrarETrocar(Conta);
    // Each call issues a fresh resume code from the workstation that S.Com uses when none is
    // given.
    auto novoCodigo = [&] {
        return S.Post("/auth/retomada", std::string("{}"), S.Com(Conta.Chave, Token(d)))
            .Corpo["data"]
            .value("codigo", "");
    };
    const std::string vencido = novoCodigo();
    const std::string outraEstacao = novoCodigo();
    // A code presented from another workstation, OUTRO-PC, is refused.
    EXPECT_EQ(S.Post("/auth/retomar", json{{"codigo", outraEstacao}}, S.Com(Conta.Chave, "", "OUTRO-PC")).Status, 401);
    // Advancing by exactly the Retomada span already expires the code, so it is dead at the
    // deadline itself.
    S.Relogio.Avancar(S.Ambiente->Prazos.Retomada);
    EXPECT_EQ(S.Post("/auth/retomar", json{{"codigo", vencido}}, S.Com(Conta.Chave)).Status, 401);
}

TEST_F(Auth, RedefinicaoPorCodigoDoEmail)
{
    const auto pedido = S.Post("/auth/esqueci", json{{"login", "admin"}}, S.Com(Conta.Chave));
    ASSERT_EQ(pedido.Status, 200);
    // The reply shows only a masked form of the destination address, plus the validity in minutes.
    EXPECT_EQ(pedido.Corpo["data"]["email"], "co***@alfa.com.br");
    EXPECT_EQ(pedido.Corpo["data"]["validade_min"], 15);
    const std::string codigo = CodigoDoEmail();
    ASSERT_EQ(codigo.size(), 6u);

    const json certo{{"login", "admin"}, {"codigo", codigo}, {"senha_nova", "trocada"}};
    ASSERT_EQ(S.Post("/auth/redefinir", certo, S.Com(Conta.Chave)).Status, 200);
    EXPECT_EQ(S.Post("/auth/redefinir", certo, S.Com(Conta.Chave)).Status, 422) << "o código é de uso único";
    // A reset also clears the forced-change flag.
    EXPECT_EQ(S.Entrar(Conta.Chave, "admin", "trocada")["usuario"]["deve_trocar_senha"], false);
}

TEST_F(Auth, LoginInexistenteRecebeAMesmaResposta)
{
    // A user with an e-mail of his own and an inactive one: neither may be told from an unknown login.
    TUsuario comEmail;
    // maria has a personal e-mail. ze is a copy of her that is made inactive.
    comEmail.EmpresaId = Conta.EmpresaId;
    comEmail.Login = "maria";
    comEmail.Email = "maria@pessoal.com";
    comEmail.SenhaHash = S.Senhas.Hash("1234");
    ASSERT_GT(S.Banco->Usuarios().Criar(comEmail), 0);
    TUsuario inativo = comEmail;
    inativo.Login = "ze";
    inativo.Ativo = false;
    ASSERT_GT(S.Banco->Usuarios().Criar(inativo), 0);

    // An unknown login still answers 200 with the company's masked address, and it sends no mail.
    const auto inexistente = S.Post("/auth/esqueci", json{{"login", "ninguem"}}, S.Com(Conta.Chave));
    EXPECT_EQ(inexistente.Status, 200);
    EXPECT_EQ(inexistente.Corpo["data"]["email"], "co***@alfa.com.br");
    EXPECT_TRUE(S.Banco->Correio().Recentes(5).empty());
    // Each login, whether inactive, with its own e-mail or the admin, must get byte-for-byte the
    // same reply as the unknown one.
    for (const char* login : {"maria", "ze", "admin"}) {
        const auto r = S.Post("/auth/esqueci", json{{"login", login}}, S.Com(Conta.Chave));
        EXPECT_EQ(r.Status, inexistente.Status) << login;
        EXPECT_EQ(r.Bruto, inexistente.Bruto) << login;
    }
    // The code goes where the reply said: the company's address.
    const auto emails = S.Banco->Correio().Recentes(5);
    // Only two of the three known logins produced mail, and every message went to the company's
    // address rather than maria's own.
    ASSERT_EQ(emails.size(), 2u);
    for (const auto& e : emails)
        EXPECT_EQ(e.Destino, "contato@alfa.com.br");

    const auto desconhecido
        = S.Post("/auth/login", json{{"login", "ninguem"}, {"senha", "errada"}}, S.Com(Conta.Chave));
    EXPECT_EQ(desconhecido.Status, 401);
    // Counts stored sessions, so the refused logins can be shown to create none.
    const auto sessoes = [&] {
        auto cmd = S.Banco->Conexao().Preparar("SELECT COUNT(*) FROM sessoes");
        return cmd.Passo() ? cmd.Inteiro(0) : -1;
    };
    const int64_t sessoesAntes = sessoes();
    // The inactive user is refused even with his right password.
    for (const auto& [Login, Senha] : {std::pair{"maria", "errada"}, {"ze", "errada"}, {"ze", "1234"}})
        EXPECT_EQ(S.Post("/auth/login", json{{"login", Login}, {"senha", Senha}}, S.Com(Conta.Chave)).Bruto,
            desconhecido.Bruto)
            << Login << " " << Senha;
    // No refused attempt left a session behind, including the inactive user with his right
    // password.
    EXPECT_EQ(sessoes(), sessoesAntes);
}

// A wrong reset code answers alike, after one hash check, whether the login exists (with a code
// asked, without one, inactive) or not, so neither the answer nor its cost tells them apart.
TEST_F(Auth, CodigoErradoRecebeAMesmaRespostaParaQualquerLogin)
{
    // maria never asks for a code, while admin, ze and an unknown login do, so the four logins
    // below cover each state.
    S.NovoUsuario(Conta.EmpresaId, "maria", "1234", "operador");
    S.NovoUsuario(Conta.EmpresaId, "ze", "1234", "operador");
    TUsuario ze = *S.Banco->Usuarios().PorLogin(Conta.EmpresaId, "ze");
    ze.Ativo = false;
    ASSERT_EQ(S.Banco->Usuarios().Alterar(ze), TDesfecho::Feito);
    for (const char* login : {"admin", "ze", "ninguem"})
        ASSERT_EQ(S.Post("/auth/esqueci", json{{"login", login}}, S.Com(Conta.Chave)).Status, 200) << login;
    const std::string codigo = CodigoDoEmail();
    // The guess is picked to differ from the code read from the outbox.
    const std::string errado = codigo == "000000" ? "111111" : "000000";
    const auto redefinir = [&](const std::string& login) {
        return S.Post(
            "/auth/redefinir", json{{"login", login}, {"codigo", errado}, {"senha_nova", "x1234"}}, S.Com(Conta.Chave));
    };
    std::optional<TResultadoHttp> primeira;
    for (const char* login : {"admin", "maria", "ze", "ninguem"}) {
        SCOPED_TRACE(login);
        // Conferencias counts hash checks, and each attempt must add exactly one, whatever the
        // login.
        const uint64_t conferidas = S.Senhas.Conferencias();
        const auto r = redefinir(login);
        EXPECT_EQ(S.Senhas.Conferencias() - conferidas, 1u) << "one hash check for every login";
        EXPECT_EQ(r.Status, 422);
        if (!primeira)
            primeira = r;
        EXPECT_EQ(r.Bruto, primeira->Bruto);
    }
    // The shared reply is the codigo_invalido error.
    EXPECT_EQ(primeira->Corpo["erro"]["codigo"], "codigo_invalido");
}

// The tries belong to the code issued: probes before the user asks for one take none of his.
TEST_F(Auth, SondagemSemCodigoNaoGastaAsTentativasDoUsuario)
{
    // TentativasCodigo plus one probes are sent before any code exists, which is one more than the
    // allowed tries.
    for (int i = 0; i <= S.Ambiente->Prazos.TentativasCodigo; ++i)
        EXPECT_EQ(S.Post("/auth/redefinir", json{{"login", "admin"}, {"codigo", "123456"}, {"senha_nova", "x1234"}},
                       S.Com(Conta.Chave))
                      .Status,
            422);
    ASSERT_EQ(S.Post("/auth/esqueci", json{{"login", "admin"}}, S.Com(Conta.Chave)).Status, 200);
    const std::string codigo = CodigoDoEmail();
    const std::string errado = codigo == "000000" ? "111111" : "000000";
    // TentativasCodigo minus one wrong tries on the real code leave exactly one try.
    for (int i = 0; i + 1 < S.Ambiente->Prazos.TentativasCodigo; ++i)
        EXPECT_EQ(S.Post("/auth/redefinir", json{{"login", "admin"}, {"codigo", errado}, {"senha_nova", "x1234"}},
                       S.Com(Conta.Chave))
                      .Status,
            422);
    EXPECT_EQ(S.Post("/auth/redefinir", json{{"login", "admin"}, {"codigo", codigo}, {"senha_nova", "x1234"}},
                   S.Com(Conta.Chave))
                  .Status,
        200)
        << "the last try is still his";
}

TEST(Senhas, HashDeNinguemCustaOQueUmaSenhaRealCusta)
{
    IniciarCripto();
    const TSenhas senhas(TCustoSenha::Minimo());
    const std::string real = senhas.Hash("1234");
    const std::string& ninguem = senhas.HashDeNinguem();
    // "$argon2id$v=19$m=...,t=...,p=1$": same algorithm, memory and passes.
    auto parametros = [](const std::string& hash) { return hash.substr(0, hash.find('$', hash.find("m="))); };
    EXPECT_EQ(parametros(ninguem), parametros(real));
    EXPECT_EQ(ninguem.rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(&senhas.HashDeNinguem(), &ninguem) << "made once";
    // No attempt matches it, the empty one included.
    for (const char* tentativa : {"", "1234", "admin", "senha"})
        EXPECT_FALSE(senhas.Confere(ninguem, tentativa)) << tentativa;
}

TEST_F(Auth, PedidosDeCodigoLimitadosPorLoginEPorEndereco)
{
    const auto& p = S.Ambiente->Prazos;
    auto pedir = [&](const std::string& login) {
        return S.Post("/auth/esqueci", json{{"login", login}}, S.Com(Conta.Chave)).Status;
    };
    // The first PedidosCodigo requests for one login pass, and the next is refused.
    for (int i = 0; i < p.PedidosCodigo; ++i)
        EXPECT_EQ(pedir("admin"), 200) << i;
    EXPECT_EQ(pedir("admin"), 429);
    EXPECT_EQ(pedir("ADMIN"), 429) << "logins are counted whatever their case";
    // Refused requests send no mail: the outbox holds exactly one message per accepted request.
    EXPECT_EQ(S.Banco->Correio().Recentes(50).size(), static_cast<size_t>(p.PedidosCodigo));
    // Other logins from the same address count against the address, known or not.
    for (int i = static_cast<int>(p.PedidosCodigo); i < p.PedidosCodigoPorEndereco; ++i)
        EXPECT_EQ(pedir("outro" + std::to_string(i)), 200) << i;
    // The address total is reached here, so a further unseen login is refused too.
    EXPECT_EQ(pedir("mais-um"), 429);
    S.Relogio.Avancar(p.JanelaFalhas + 1);
    // Just past the window, the admin may ask again.
    EXPECT_EQ(pedir("admin"), 200);
}

TEST_F(Auth, LoginsAleatoriosNaoFazemATabelaCrescerSemLimite)
{
    const auto& p = S.Ambiente->Prazos;
    auto linhas = [&] {
        auto cmd = S.Banco->Conexao().Preparar("SELECT COUNT(*) FROM falhas_login");
        return cmd.Passo() ? cmd.Inteiro(0) : -1;
    };
    int recusados = 0;
    // Each attempt uses a new login, so only the per-address limit stops them. The first
    // FalhasPorEndereco attempts pass and the rest get 429.
    for (int i = 0; i < 2 * p.FalhasPorEndereco; ++i) {
        const int status = S.Post("/auth/login", json{{"login", "aleatorio" + std::to_string(i)}, {"senha", "x"}},
                                S.Com(Conta.Chave))
                               .Status;
        recusados += status == 429;
    }
    EXPECT_EQ(recusados, p.FalhasPorEndereco) << "the address is blocked for the rest of the window";
    EXPECT_EQ(linhas(), 2 * p.FalhasPorEndereco) << "one count for the login, one for the address";
    // Once the window has passed the old counts go with the next one.
    S.Relogio.Avancar(p.JanelaFalhas + 1);
    EXPECT_EQ(S.Post("/auth/login", json{{"login", "depois"}, {"senha", "x"}}, S.Com(Conta.Chave)).Status, 401);
    // After the window, one new failure leaves two rows, one for its login and one for its
    // address, and the old rows are gone.
    EXPECT_EQ(linhas(), 2);
}

TEST_F(Auth, CodigoErradoDemaisOuVencidoMorre)
{
    ASSERT_EQ(S.Post("/auth/esqueci", json{{"login", "admin"}}, S.Com(Conta.Chave)).Status, 200);
    const std::string codigo = CodigoDoEmail();
    const std::string errado = codigo == "000000" ? "111111" : "000000";
    // TentativasCodigo wrong tries use up the code, so the right code is refused afterwards as
    // well.
    for (int i = 0; i < S.Ambiente->Prazos.TentativasCodigo; ++i) {
        const auto r = S.Post("/auth/redefinir", json{{"login", "admin"}, {"codigo", errado}, {"senha_nova", "x1234"}},
            S.Com(Conta.Chave));
        EXPECT_EQ(r.Status, 422);
        // One answer for every wrong code, so even the last one tells the user to ask for a new code.
        EXPECT_EQ(r.Corpo["erro"]["mensagem"], "Código incorreto ou expirado. Confira o código ou peça um novo.");
    }
    EXPECT_EQ(S.Post("/auth/redefinir", json{{"login", "admin"}, {"codigo", codigo}, {"senha_nova", "x1234"}},
                   S.Com(Conta.Chave))
                  .Status,
        422);

    // A fresh code asked after that is refused once CodigoSenha has fully passed.
    ASSERT_EQ(S.Post("/auth/esqueci", json{{"login", "admin"}}, S.Com(Conta.Chave)).Status, 200);
    const std::string novo = CodigoDoEmail();
    S.Relogio.Avancar(S.Ambiente->Prazos.CodigoSenha);
    EXPECT_EQ(S.Post("/auth/redefinir", json{{"login", "admin"}, {"codigo", novo}, {"senha_nova", "x1234"}},
                   S.Com(Conta.Chave))
                  .Status,
        422);
    S.Entrar(Conta.Chave, "admin", Conta.SenhaProvisoria);
}

TEST_F(Auth, SuporteListaTrocaDeEmpresaEExpiraEmDuasHoras)
{
    const auto beta = S.NovaEmpresa("beta");
    std::string erro;
    // CriarSuporte writes its reason into erro on failure. The support user is then found with no
    // company id.
    const auto suporte = CriarSuporte(*S.Banco, S.Senhas, "suporte", "Suporte", "", erro);
    ASSERT_TRUE(suporte) << erro;
    S.Banco->Usuarios().DefinirSenha(
        S.Banco->Usuarios().PorLogin(std::nullopt, "suporte")->Id, S.Senhas.Hash("s3nha"), false);
    // Signing in under alfa's key places the support user in alfa.
    const auto d = S.Entrar(Conta.Chave, "suporte", "s3nha");
    EXPECT_EQ(d["usuario"]["suporte"], true);
    EXPECT_EQ(d["empresa"]["nome_fantasia"], "alfa");

    const auto lista = S.Post("/auth/suporte/empresas", std::string("{}"), S.Com(Conta.Chave, Token(d)));
    ASSERT_EQ(lista.Status, 200);
    // The list marks alfa as current and holds both companies.
    EXPECT_EQ(lista.Corpo["data"]["atual"], Conta.EmpresaId);
    EXPECT_EQ(lista.Corpo["data"]["empresas"].size(), 2u);

    const auto troca
        = S.Post("/auth/suporte/trocar", json{{"empresa_id", beta.EmpresaId}}, S.Com(Conta.Chave, Token(d)));
    ASSERT_EQ(troca.Status, 200) << troca.Bruto;
    const auto naBeta = troca.Corpo["data"];
    EXPECT_EQ(naBeta["empresa"]["nome_fantasia"], "beta");
    EXPECT_EQ(S.Get("/configuracoes", S.Com(Conta.Chave, Token(d))).Status, 401) << "a sessão anterior acaba na troca";
    EXPECT_EQ(S.Get("/configuracoes", S.Com(Conta.Chave, Token(naBeta))).Corpo["data"]["nome_fantasia"], "beta");

    // Renewals never stretch a support session past its two hours.
    S.Relogio.Avancar(S.Ambiente->Prazos.Suporte - 60);
    json renovada;
    ASSERT_EQ(Refresh(naBeta["refresh_token"], &renovada), 200);
    S.Relogio.Avancar(60);
    EXPECT_EQ(S.Get("/configuracoes", S.Com(Conta.Chave, Token(renovada))).Status, 401);
    EXPECT_EQ(Refresh(renovada["refresh_token"]), 401);
}

TEST_F(Auth, RotasDeSuporteRecusamUsuarioComum)
{
    const auto d = S.EntrarETrocar(Conta);
    // An ordinary user gets 403 on both support routes.
    EXPECT_EQ(S.Post("/auth/suporte/empresas", std::string("{}"), S.Com(Conta.Chave, Token(d))).Status, 403);
    EXPECT_EQ(S.Post("/auth/suporte/trocar", json{{"empresa_id", 1}}, S.Com(Conta.Chave, Token(d))).Status, 403);
}

// The code waits in the outbox sealed: neither the stored row nor the operator's listing shows it,
// and the relay still gets it in clear.
TEST_F(Auth, CodigoNaFilaDeEmailSelado)
{
    ASSERT_EQ(S.Post("/auth/esqueci", json{{"login", "admin"}}, S.Com(Conta.Chave)).Status, 200);
    const std::string codigo = CodigoDoEmail();
    ASSERT_EQ(codigo.size(), 6u);
    const std::string comHifen = codigo.substr(0, 3) + "-" + codigo.substr(3);
    auto cmd = S.Banco->Conexao().Preparar("SELECT corpo FROM emails");
    ASSERT_TRUE(cmd.Passo());
    // The stored row must not hold the code in its hyphenated form.
    EXPECT_EQ(cmd.Texto(0).find(comHifen), std::string::npos);

    std::ostringstream saida, erros;
    // The emails command lists the outbox, showing the subject line but not the code.
    ASSERT_EQ(ExecutarComando({"emails", "--banco", S.Endereco, "--pasta", S.Pasta.string()}, saida, erros), 0)
        << erros.str();
    EXPECT_NE(saida.str().find("Código para redefinir a senha"), std::string::npos) << saida.str();
    EXPECT_EQ(saida.str().find(comHifen), std::string::npos) << saida.str();

    TSmtpFalso relay;
    // Points delivery at a local fake relay. EntregarPendentes reports one message sent, and the
    // relay receives the code in clear.
    S.Banco->Ajustes().Definir("smtp_url", "smtp://127.0.0.1:" + std::to_string(relay.Porta));
    ASSERT_EQ(TCarteiro(*S.Banco, *S.Cofre, S.Relogio).EntregarPendentes(), 1);
    ASSERT_EQ(relay.Mensagens().size(), 1u);
    EXPECT_NE(relay.Mensagens()[0].find(comHifen), std::string::npos);
}

// A workstation being set up checks its company key: the answer says valid or not and nothing
// more, and wrong keys from one address are limited as failed sign-ins are; right keys never count.
TEST_F(Auth, VerificarChaveSoDizSeValeELimitaAsErradas)
{
    const auto outra = S.NovaEmpresa("beta");
    const auto verificar = [&](const std::string& chave) {
        // An empty key sends no X-App-Key header at all.
        return S.Get("/empresa/verificar", chave.empty() ? TCabecalhos{} : TCabecalhos{{"X-App-Key", chave}});
    };
    struct TCaso {
        std::string Chave;
        bool Valida;
    };
    // Both companies' keys are valid, while a key with one extra character and a missing key are
    // not. All four answer 200 with only the valida field.
    for (const TCaso& caso :
        {TCaso{Conta.Chave, true}, TCaso{outra.Chave, true}, TCaso{Conta.Chave + "x", false}, TCaso{"", false}}) {
        const auto r = verificar(caso.Chave);
        ASSERT_EQ(r.Status, 200) << caso.Chave;
        EXPECT_EQ(r.Corpo["data"], json({{"valida", caso.Valida}})) << caso.Chave;
    }
    const auto& p = S.Ambiente->Prazos;
    // Two wrong checks are already counted. The loop brings the wrong ones up to
    // ChavesErradasPorEndereco, with a right key before each one.
    for (int i = 2; i < p.ChavesErradasPorEndereco; ++i) {
        EXPECT_EQ(verificar(Conta.Chave).Status, 200) << "a right key takes its count back";
        EXPECT_EQ(verificar("errada-" + std::to_string(i)).Status, 200) << i;
    }
    EXPECT_EQ(verificar("mais-uma").Status, 429);
    EXPECT_EQ(verificar(Conta.Chave).Status, 429) << "the address waits, whatever the key";
    S.Relogio.Avancar(p.JanelaFalhas + 1);
    // Once the window has passed, the right key is answered as valid again.
    EXPECT_EQ(verificar(Conta.Chave).Corpo["data"]["valida"], true);
}
