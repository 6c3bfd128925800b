// The users of a company as its administrators keep them: who may list and change them, the
// administrators a company cannot lose, the sessions a change ends, and the provisional
// password answered once.
#include <gtest/gtest.h>

#include "ServidorTeste.h"
#include "Tempo.h"

using nlohmann::json;

class Usuarios : public ::testing::Test {
protected:
    void SetUp() override
    {
        Admin = S.EntrarETrocar(Alfa)["access_token"];
        S.NovoUsuario(Alfa.EmpresaId, "joao", "1234", "operador");
        S.NovoUsuario(Alfa.EmpresaId, "maria", "1234", "admin");
        AdminBeta = S.EntrarETrocar(Beta)["access_token"];
    }
    TCabecalhos A() { return S.Com(Alfa.Chave, Admin); }
    int64_t IdDe(const std::string& Login) { return S.Banco->Usuarios().PorLogin(Alfa.EmpresaId, Login)->Id; }
    std::string Rota(const std::string& Login, const std::string& Resto = "")
    {
        return "/usuarios/" + std::to_string(IdDe(Login)) + Resto;
    }
    std::string Token(const std::string& Login) { return S.Entrar(Alfa.Chave, Login, "1234")["access_token"]; }
    // A support user signed in to alfa: an administrator who is none of its users.
    std::string Suporte()
    {
        std::string Erro;
        const auto Conta = CriarSuporte(*S.Banco, S.Senhas, "sup", "Suporte", "", Erro);
        EXPECT_TRUE(Conta) << Erro;
        TContaCriada NaAlfa = *Conta;
        NaAlfa.Chave = Alfa.Chave;
        return S.EntrarETrocar(NaAlfa)["access_token"];
    }

    TServidorTeste S;
    TContaCriada Alfa = S.NovaEmpresa("alfa");
    TContaCriada Beta = S.NovaEmpresa("beta");
    std::string Admin, AdminBeta;
};

TEST_F(Usuarios, ListaSoOsDaEmpresaComUltimoAcesso)
{
    const std::string TokenSuporte = Suporte();
    S.Relogio.Avancar(60);
    Token("joao");
    const auto R = S.Get("/usuarios", S.Com(Alfa.Chave, TokenSuporte));
    ASSERT_EQ(R.Status, 200) << R.Bruto;
    std::vector<std::string> Logins;
    for (const auto& U : R.Corpo["data"])
        Logins.push_back(U["login"]);
    EXPECT_EQ(Logins, (std::vector<std::string>{"admin", "joao", "maria"}));
    const auto& Joao = R.Corpo["data"][1];
    EXPECT_EQ(Joao["perfil"], "operador");
    EXPECT_EQ(Joao["ativo"], true);
    EXPECT_EQ(Joao["deve_trocar_senha"], false);
    EXPECT_FALSE(Joao.contains("senha_hash"));
    EXPECT_EQ(Joao["ultimo_acesso"], Iso(S.Relogio.Agora()));
    EXPECT_TRUE(R.Corpo["data"][2]["ultimo_acesso"].is_null());

    // A token renewal is an access too.
    const auto Sessao = S.Entrar(Alfa.Chave, "maria", "1234");
    S.Relogio.Avancar(600);
    ASSERT_EQ(S.Post("/auth/refresh", json{{"refresh_token", Sessao["refresh_token"]}}, S.Com(Alfa.Chave)).Status, 200);
    EXPECT_EQ(S.Get("/usuarios", A()).Corpo["data"][2]["ultimo_acesso"], Iso(S.Relogio.Agora()));
}

TEST_F(Usuarios, RegrasDeQuemPodeMudarOQue)
{
    const std::string TokenSuporte = Suporte();
    const std::string TokenJoao = Token("joao");
    struct TCaso {
        const char* Nome;
        std::function<TResultadoHttp()> Pedir;
        int Status;
        const char* Codigo;
    };
    const std::vector<TCaso> Casos{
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
                return S.Put(Rota("joao"), json{{"nome", "  "}}, A());
            },
            422, "dados_invalidos"},
        {"operador lista", [&] { return S.Get("/usuarios", S.Com(Alfa.Chave, TokenJoao)); }, 403, "sem_permissao"},
        {"operador cria",
            [&] {
                return S.Post("/usuarios", json{{"login", "ze"}, {"nome", "Zé"}, {"perfil", "admin"}},
                    S.Com(Alfa.Chave, TokenJoao));
            },
            403, "sem_permissao"},
        {"operador redefine",
            [&] { return S.Post(Rota("admin", "/redefinir-senha"), json::object(), S.Com(Alfa.Chave, TokenJoao)); },
            403, "sem_permissao"},
        {"usuário de outra empresa",
            [&] {
                return S.Put(Rota("joao"), json{{"ativo", false}}, S.Com(Beta.Chave, AdminBeta));
            },
            404, "nao_encontrado"},
        {"senha de outra empresa",
            [&] { return S.Post(Rota("joao", "/redefinir-senha"), json::object(), S.Com(Beta.Chave, AdminBeta)); }, 404,
            "nao_encontrado"},
        {"suporte pelo id",
            [&] {
                const int64_t Id = S.Banco->Usuarios().PorLogin(std::nullopt, "sup")->Id;
                return S.Put("/usuarios/" + std::to_string(Id), json{{"nome", "x"}}, A());
            },
            404, "nao_encontrado"},
    };
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        const auto R = Caso.Pedir();
        EXPECT_EQ(R.Status, Caso.Status) << R.Bruto;
        EXPECT_EQ(R.Corpo["erro"].value("codigo", ""), Caso.Codigo);
        EXPECT_FALSE(R.Corpo["erro"].value("mensagem", "").empty());
    }
    EXPECT_EQ(S.Get("/usuarios", A()).Corpo["data"].size(), 3u);
    EXPECT_EQ(S.Banco->Usuarios().PorLogin(Alfa.EmpresaId, "joao")->Ativo, true);
    EXPECT_EQ(S.Banco->Usuarios().PorLogin(Alfa.EmpresaId, "admin")->Perfil, "admin");
}

// Only a support user can reach the last active administrator: every administrator of the
// company is himself one, and cannot demote himself.
TEST_F(Usuarios, UltimoAdministradorAtivoFica)
{
    const std::string TokenSuporte = Suporte();
    const auto Sup = [&] { return S.Com(Alfa.Chave, TokenSuporte); };
    ASSERT_EQ(S.Put(Rota("maria"), json{{"ativo", false}}, A()).Status, 200);
    const std::pair<const char*, json> Casos[]
        = {{"desativar", {{"ativo", false}}}, {"rebaixar", {{"perfil", "operador"}}}};
    for (const auto& [Nome, Corpo] : Casos) {
        SCOPED_TRACE(Nome);
        const auto R = S.Put(Rota("admin"), Corpo, Sup());
        EXPECT_EQ(R.Status, 409) << R.Bruto;
        EXPECT_EQ(R.Corpo["erro"]["codigo"], "ultimo_administrador");
    }
    // An inactive administrator does not count; once another is active again, the first may go.
    ASSERT_EQ(S.Put(Rota("maria"), json{{"ativo", true}}, Sup()).Status, 200);
    EXPECT_EQ(S.Put(Rota("admin"), json{{"perfil", "operador"}}, Sup()).Status, 200);
    EXPECT_EQ(S.Put(Rota("maria"), json{{"perfil", "operador"}}, Sup()).Status, 409);
}

TEST_F(Usuarios, MudancasQueDerrubamAsSessoes)
{
    struct TCaso {
        const char* Nome;
        std::function<TResultadoHttp()> Mudar;
        bool Derruba;
    };
    const std::vector<TCaso> Casos{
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
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        // A deactivated user cannot sign in: his old session is the one to check.
        const std::string Antigo = S.Banco->Usuarios().PorLogin(Alfa.EmpresaId, "joao")->Ativo
            ? S.Entrar(Alfa.Chave, "joao", "1234").value("access_token", "")
            : std::string();
        ASSERT_EQ(Caso.Mudar().Status, 200);
        if (!Antigo.empty()) {
            EXPECT_EQ(S.Get("/patio", S.Com(Alfa.Chave, Antigo)).Status, Caso.Derruba ? 401 : 200);
        }
    }
}

TEST_F(Usuarios, SenhaProvisoriaRespondidaUmaVezEGuardadaSoComoHash)
{
    const TCabecalhos ComChave = [&] {
        auto Cab = A();
        Cab.emplace("Idempotency-Key", "criar-ana-1");
        return Cab;
    }();
    const auto Criado
        = S.Post("/usuarios", json{{"login", "ana"}, {"nome", " Ana "}, {"perfil", "operador"}}, ComChave);
    ASSERT_EQ(Criado.Status, 201) << Criado.Bruto;
    const auto& D = Criado.Corpo["data"];
    EXPECT_EQ(D["nome"], "Ana");
    EXPECT_EQ(D["ativo"], true);
    EXPECT_EQ(D["deve_trocar_senha"], true);
    const std::string Senha = D["senha_provisoria"];
    ASSERT_GE(Senha.size(), 8u);
    EXPECT_EQ(S.Entrar(Alfa.Chave, "ana", Senha)["usuario"]["deve_trocar_senha"], true);

    const auto Redefinida = S.Post(Rota("ana", "/redefinir-senha"), json::object(), A());
    ASSERT_EQ(Redefinida.Status, 200);
    const std::string Nova = Redefinida.Corpo["data"]["senha_provisoria"];
    EXPECT_NE(Nova, Senha);
    EXPECT_EQ(S.Post("/auth/login", json{{"login", "ana"}, {"senha", Senha}}, S.Com(Alfa.Chave)).Status, 401);
    S.Entrar(Alfa.Chave, "ana", Nova);

    // The keyed creation was not kept for replay: that reply holds the password in clear.
    auto Cmd = S.Banco->Conexao().Preparar("SELECT COUNT(*) FROM idempotencia");
    ASSERT_TRUE(Cmd.Passo());
    EXPECT_EQ(Cmd.Inteiro(0), 0);
}
