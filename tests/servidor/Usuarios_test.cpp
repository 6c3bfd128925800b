// The users of a company as its administrators keep them: who may list and change them, the
// administrators a company cannot lose, the sessions a change ends, and the provisional
// password answered once.
#include <gtest/gtest.h>

#include <regex>

#include "ServidorTeste.h"
#include "Tempo.h"

using nlohmann::json;

class Usuarios : public ::testing::Test {
protected:
    // Admin holds alfa's administrator token. Joao (operador) and maria (admin) share the password
    // 1234, which Token uses to sign them in.
    void SetUp() override
    {
        Admin = S.EntrarETrocar(Alfa)["access_token"];
        S.NovoUsuario(Alfa.EmpresaId, "joao", "1234", "operador");
        S.NovoUsuario(Alfa.EmpresaId, "maria", "1234", "admin");
        AdminBeta = S.EntrarETrocar(Beta)["access_token"];
    }
    TCabecalhos A() { return S.Com(Alfa.Chave, Admin); }
    // The user is read straight from the database. The login must exist, since the optional is
    // dereferenced.
    int64_t IdDe(const std::string& login) { return S.Banco->Usuarios().PorLogin(Alfa.EmpresaId, login)->Id; }
    std::string Rota(const std::string& login, const std::string& resto = "")
    {
        return "/usuarios/" + std::to_string(IdDe(login)) + resto;
    }
    std::string Token(const std::string& login) { return S.Entrar(Alfa.Chave, login, "1234")["access_token"]; }
    // A support user signed in to alfa: an administrator who is none of its users.
    std::string Suporte()
    {
        std::string erro;
        const auto conta = CriarSuporte(*S.Banco, S.Senhas, "sup", "Suporte", "", erro);
        EXPECT_TRUE(conta) << erro;
        TContaCriada naAlfa = *conta;
        naAlfa.Chave = Alfa.Chave;
        return S.EntrarETrocar(naAlfa)["access_token"];
    }

    TServidorTeste S;
    // Members are initialised in declaration order, so S is built before Alfa and Beta use it.
    TContaCriada Alfa = S.NovaEmpresa("alfa");
    TContaCriada Beta = S.NovaEmpresa("beta");
    std::string Admin, AdminBeta;
};

TEST_F(Usuarios, ListaSoOsDaEmpresaComUltimoAcesso)
{
    const std::string tokenSuporte = Suporte();
    // After the clock moves 60 s joao signs in, and his ultimo_acesso must equal that time. Maria
    // has not signed in, so hers is null.
    S.Relogio.Avancar(60);
    Token("joao");
    const auto r = S.Get("/usuarios", S.Com(Alfa.Chave, tokenSuporte));
    ASSERT_EQ(r.Status, 200) << r.Bruto;
    std::vector<std::string> logins;
    for (const auto& u : r.Corpo["data"])
        logins.push_back(u["login"]);
    // The list is in this order and holds only alfa's users. Neither the support user nor beta's
    // users appear.
    EXPECT_EQ(logins, (std::vector<std::string>{"admin", "joao", "maria"}));
    // Index 1 is joao because of the order checked just above.
    const auto& joao = r.Corpo["data"][1];
    EXPECT_EQ(joao["perfil"], "operador");
    EXPECT_EQ(joao["ativo"], true);
    EXPECT_EQ(joao["deve_trocar_senha"], false);
    EXPECT_FALSE(joao.contains("senha_hash"));
    EXPECT_EQ(joao["ultimo_acesso"], Iso(S.Relogio.Agora()));
    EXPECT_TRUE(r.Corpo["data"][2]["ultimo_acesso"].is_null());

    // A token renewal is an access too.
    const auto sessao = S.Entrar(Alfa.Chave, "maria", "1234");
    // Moving 600 s ahead separates the refresh time from maria's sign-in time, so only the refresh
    // can explain the new value.
    S.Relogio.Avancar(600);
    // The refresh carries only the company key, with no access token.
    ASSERT_EQ(S.Post("/auth/refresh", json{{"refresh_token", sessao["refresh_token"]}}, S.Com(Alfa.Chave)).Status, 200);
    EXPECT_EQ(S.Get("/usuarios", A()).Corpo["data"][2]["ultimo_acesso"], Iso(S.Relogio.Agora()));
}

TEST_F(Usuarios, RegrasDeQuemPodeMudarOQue)
{
    const std::string tokenSuporte = Suporte();
    const std::string tokenJoao = Token("joao");
    struct TCaso {
        const char* Nome;
        std::function<TResultadoHttp()> Pedir;
        int Status;
        const char* Codigo;
    };
    const std::vector<TCaso> casos{
        {"desativar a si mesmo",
            [&] {
                return S.Put(Rota("admin"), json{{"ativo", false}}, A());
            },
            422, "proprio_usuario"},
        {"rebaixar a si mesmo",
            [&] {
                return S.Put(Rota("admin"), json{{"perfil", "operador"}}, A());
            },
            422, "proprio_usuario"},
        {"login repetido em maiúsculas",
            [&] {
                // "JOAO" clashes with "joao", so logins are compared without regard to case.
                return S.Post("/usuarios", json{{"login", "JOAO"}, {"nome", "Outro"}, {"perfil", "operador"}}, A());
            },
            409, "login_em_uso"},
        {"perfil desconhecido",
            [&] {
                return S.Post("/usuarios", json{{"login", "ze"}, {"nome", "Zé"}, {"perfil", "dono"}}, A());
            },
            422, "dados_invalidos"},
        {"login com espaço",
            [&] {
                return S.Post("/usuarios", json{{"login", "ze ze"}, {"nome", "Zé"}, {"perfil", "operador"}}, A());
            },
            422, "dados_invalidos"},
        {"nome vazio",
            [&] {
                // A name of blank spaces counts as empty.
                return S.Put(Rota("joao"), json{{"nome", "  "}}, A());
            },
            422, "dados_invalidos"},
        {"operador lista", [&] { return S.Get("/usuarios", S.Com(Alfa.Chave, tokenJoao)); }, 403, "sem_permissao"},
        {"operador cria",
            [&] {
                return S.Post("/usuarios", json{{"login", "ze"}, {"nome", "Zé"}, {"perfil", "admin"}},
                    S.Com(Alfa.Chave, tokenJoao));
            },
            403, "sem_permissao"},
        {"operador redefine",
            [&] { return S.Post(Rota("admin", "/redefinir-senha"), json::object(), S.Com(Alfa.Chave, tokenJoao)); },
            403, "sem_permissao"},
        {"usuário de outra empresa",
            [&] {
                // Beta's administrator addressing alfa's user id gets 404, the same as for an id
                // that does not exist.
                return S.Put(Rota("joao"), json{{"ativo", false}}, S.Com(Beta.Chave, AdminBeta));
            },
            404, "nao_encontrado"},
        {"senha de outra empresa",
            [&] { return S.Post(Rota("joao", "/redefinir-senha"), json::object(), S.Com(Beta.Chave, AdminBeta)); }, 404,
            "nao_encontrado"},
        {"suporte pelo id",
            [&] {
                // The support user belongs to no company, so it is looked up with std::nullopt.
                const int64_t id = S.Banco->Usuarios().PorLogin(std::nullopt, "sup")->Id;
                return S.Put("/usuarios/" + std::to_string(id), json{{"nome", "x"}}, A());
            },
            404, "nao_encontrado"},
    };
    // Every refusal must carry its status, its code and a non-empty message.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        const auto r = caso.Pedir();
        EXPECT_EQ(r.Status, caso.Status) << r.Bruto;
        EXPECT_EQ(r.Corpo["erro"].value("codigo", ""), caso.Codigo);
        EXPECT_FALSE(r.Corpo["erro"].value("mensagem", "").empty());
    }
    // None of the refused requests changed anything: there are still three users, joao is still
    // active and admin is still an administrator.
    EXPECT_EQ(S.Get("/usuarios", A()).Corpo["data"].size(), 3u);
    EXPECT_EQ(S.Banco->Usuarios().PorLogin(Alfa.EmpresaId, "joao")->Ativo, true);
    EXPECT_EQ(S.Banco->Usuarios().PorLogin(Alfa.EmpresaId, "admin")->Perfil, "admin");
}

// Only a support user can reach the last active administrator: every administrator of the
// company is himself one, and cannot demote himself.
TEST_F(Usuarios, UltimoAdministradorAtivoFica)
{
    const std::string tokenSuporte = Suporte();
    const auto sup = [&] { return S.Com(Alfa.Chave, tokenSuporte); };
    // With maria inactive, admin is the only active administrator left.
    ASSERT_EQ(S.Put(Rota("maria"), json{{"ativo", false}}, A()).Status, 200);
    const std::pair<const char*, json> casos[]
        = {{"desativar", {{"ativo", false}}}, {"rebaixar", {{"perfil", "operador"}}}};
    for (const auto& [Nome, Corpo] : casos) {
        SCOPED_TRACE(Nome);
        const auto r = S.Put(Rota("admin"), Corpo, sup());
        EXPECT_EQ(r.Status, 409) << r.Bruto;
        EXPECT_EQ(r.Corpo["erro"]["codigo"], "ultimo_administrador");
    }
    // An inactive administrator does not count; once another is active again, the first may go.
    ASSERT_EQ(S.Put(Rota("maria"), json{{"ativo", true}}, sup()).Status, 200);
    // Once maria is active again, admin may be demoted. That leaves maria as the last active
    // administrator, so demoting her is refused.
    EXPECT_EQ(S.Put(Rota("admin"), json{{"perfil", "operador"}}, sup()).Status, 200);
    EXPECT_EQ(S.Put(Rota("maria"), json{{"perfil", "operador"}}, sup()).Status, 409);
}

TEST_F(Usuarios, MudancasQueDerrubamAsSessoes)
{
    struct TCaso {
        const char* Nome;
        std::function<TResultadoHttp()> Mudar;
        bool Derruba;
    };
    // The cases run in this order on the same joao, and each starts from the state the one before
    // left. After "desativado" there is no session to check for "reativado".
    const std::vector<TCaso> casos{
        {"só o nome",
            [&] {
                return S.Put(Rota("joao"), json{{"nome", "João Silva"}}, A());
            },
            false},
        {"novo perfil",
            [&] {
                return S.Put(Rota("joao"), json{{"perfil", "admin"}}, A());
            },
            true},
        {"desativado",
            [&] {
                return S.Put(Rota("joao"), json{{"ativo", false}}, A());
            },
            true},
        {"reativado",
            [&] {
                return S.Put(Rota("joao"), json{{"ativo", true}}, A());
            },
            false},
        {"senha redefinida", [&] { return S.Post(Rota("joao", "/redefinir-senha"), json::object(), A()); }, true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // A deactivated user cannot sign in: his old session is the one to check.
        const std::string antigo = S.Banco->Usuarios().PorLogin(Alfa.EmpresaId, "joao")->Ativo
            ? S.Entrar(Alfa.Chave, "joao", "1234").value("access_token", "")
            : std::string();
        ASSERT_EQ(caso.Mudar().Status, 200);
        if (!antigo.empty()) {
            // Any authenticated route serves here; 401 means the old session was ended.
            EXPECT_EQ(S.Get("/patio", S.Com(Alfa.Chave, antigo)).Status, caso.Derruba ? 401 : 200);
        }
    }
}

TEST_F(Usuarios, SenhaProvisoriaRespondidaUmaVezEGuardadaSoComoHash)
{
    const TCabecalhos comChave = [&] {
        auto cab = A();
        // Sent with an idempotency key so the check at the end can show that no replay was stored.
        cab.emplace("Idempotency-Key", "criar-ana-1");
        return cab;
    }();
    const auto criado
        = S.Post("/usuarios", json{{"login", "ana"}, {"nome", " Ana "}, {"perfil", "operador"}}, comChave);
    ASSERT_EQ(criado.Status, 201) << criado.Bruto;
    const auto& d = criado.Corpo["data"];
    EXPECT_EQ(d["nome"], "Ana");
    EXPECT_EQ(d["ativo"], true);
    EXPECT_EQ(d["deve_trocar_senha"], true);
    const std::string senha = d["senha_provisoria"];
    // Read off the screen and typed: no characters one takes for another (0/O, 1/I/l).
    const std::regex legivel("[A-HJKMNP-Z2-9]{12}");
    EXPECT_TRUE(std::regex_match(senha, legivel)) << senha;
    // The provisional password signs in, and the reply asks for it to be changed.
    EXPECT_EQ(S.Entrar(Alfa.Chave, "ana", senha)["usuario"]["deve_trocar_senha"], true);

    const auto redefinida = S.Post(Rota("ana", "/redefinir-senha"), json::object(), A());
    ASSERT_EQ(redefinida.Status, 200);
    const std::string nova = redefinida.Corpo["data"]["senha_provisoria"];
    EXPECT_NE(nova, senha);
    EXPECT_TRUE(std::regex_match(nova, legivel)) << nova;
    // After the reset the first password is refused.
    EXPECT_EQ(S.Post("/auth/login", json{{"login", "ana"}, {"senha", senha}}, S.Com(Alfa.Chave)).Status, 401);
    S.Entrar(Alfa.Chave, "ana", nova);

    // The keyed creation was not kept for replay: that reply holds the password in clear.
    auto cmd = S.Banco->Conexao().Preparar("SELECT COUNT(*) FROM idempotencia");
    ASSERT_TRUE(cmd.Passo());
    EXPECT_EQ(cmd.Inteiro(0), 0);
}
