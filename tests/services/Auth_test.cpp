/*
 * Drives the authentication service against a scripted fake server. A test scripts replies per
 * route, calls a static TAuthService operation, then checks the returned result record, the
 * request sent and the shared session reached through Sessao(). The fixture points the client at
 * its own fake server and empties the session both before and after each test, so tokens from one
 * test never authorize requests in the next. Tests that need a signed-in user call Entrar() first,
 * which leaves access token acesso-1 in the session. Replies scripted for the same route are
 * consumed in the order they were added.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Rvx.Session.h"
#include "Rvx.Svc.Auth.h"
#include "ServidorFalso.h"

namespace {

// Full login payload reused by several tests. Its deve_trocar_senha is true, which
// TrocarSenhaLiberaAObrigacao relies on. Its suporte is false, yet SuporteTrocar reports Suporte
// true with this same payload, so that result flag does not come from this field alone.
const char* const SessaoCompleta = R"({
  "access_token": "acesso-1", "refresh_token": "renovar-1",
  "usuario": {"id": 12, "nome": "Ana Lima", "login": "ana", "perfil": "admin",
              "deve_trocar_senha": true, "suporte": false},
  "empresa": {"nome_fantasia": "Estacionamento Central", "cnpj": "11222333000181"},
  "estacao": {"apelido": "Caixa 1"}
})";

class ServicoAuth : public ::testing::Test {
protected:
    TServidorFalso Servidor;

    void SetUp() override
    {
        ApontarClientePara(Servidor);
        Sessao().Limpar();
    }
    void TearDown() override { Sessao().Limpar(); }

    // Opens a regular session for tests that need one: afterwards the session holds access token
    // acesso-1, user 12 and a pending password change.
    void Entrar()
    {
        Servidor.Roteirizar("POST", "/auth/login", {200, EnvelopeOk(SessaoCompleta)});
        ASSERT_TRUE(TAuthService::Entrar("ana", "1234").Ok);
    }
    // Returns the body of the latest POST to the route, or an empty string when there was none, so
    // a missing request shows up as a failed comparison instead of an out-of-range access.
    std::string CorpoEnviado(const std::string& rota) const
    {
        const auto pedidos = Servidor.Requisicoes("POST", rota);
        return pedidos.empty() ? std::string() : pedidos.back().Corpo;
    }
};

TEST_F(ServicoAuth, EntrarPreencheASessaoInteiraEEnviaAsChavesNaOrdem)
{
    Servidor.Roteirizar("POST", "/auth/login", {200, EnvelopeOk(SessaoCompleta)});
    const TResultadoLogin r = TAuthService::Entrar("ana", " s3nha ");
    ASSERT_TRUE(r.Ok);
    EXPECT_FALSE(r.Suporte);
    // The password goes out exactly as typed, leading and trailing spaces included, and the keys
    // come in login then senha order, since the comparison is on the raw string.
    EXPECT_EQ(CorpoEnviado("/auth/login"), R"({"login":"ana","senha":" s3nha "})");
    // The fake server was fresh, so request 0 is the login; it must not carry a bearer header
    // because no session exists yet.
    EXPECT_FALSE(Servidor.Requisicoes().at(0).TemCabecalho("Authorization"));

    // Tokens come from the top level of the reply and the rest from the nested usuario, empresa
    // and estacao objects; perfil admin is what makes EhAdmin true.
    const TSessao& s = Sessao();
    EXPECT_EQ(s.AccessToken(), "acesso-1");
    EXPECT_EQ(s.RefreshToken(), "renovar-1");
    EXPECT_EQ(s.UsuarioId, 12);
    EXPECT_EQ(s.UsuarioNome, "Ana Lima");
    EXPECT_EQ(s.UsuarioLogin, "ana");
    EXPECT_TRUE(s.EhAdmin());
    EXPECT_TRUE(s.DeveTrocarSenha);
    EXPECT_EQ(s.EmpresaNome, "Estacionamento Central");
    EXPECT_EQ(s.EmpresaCnpj, "11222333000181");
    EXPECT_EQ(s.EstacaoApelido, "Caixa 1");
}

TEST_F(ServicoAuth, EntrarSemTokenNaRespostaNaoAbreSessao)
{
    // A 200 ok envelope is not enough: without access_token the login fails with the retry text
    // and the session stays closed.
    Servidor.Roteirizar("POST", "/auth/login", {200, EnvelopeOk(R"({"usuario": {"nome": "X"}})")});
    const TResultadoLogin r = TAuthService::Entrar("ana", "1234");
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Mensagem.toStdString(), "O servidor não devolveu a sessão. Tente de novo.");
    EXPECT_FALSE(Sessao().Logado());
}

// Each operation's failure: the server's message wins; a failed reply without any message
// (an "ok" envelope on an error status) gets the operation's own text.
TEST_F(ServicoAuth, FalhasUsamAMensagemDoServidorOuOTextoPadrao)
{
    struct Caso {
        std::string Rota;
        std::function<QString()> Chamar;
        std::string Padrao;
    };
    const std::vector<Caso> casos = {
        {"/auth/login", [] { return TAuthService::Entrar("a", "b").Mensagem; },
            "Não foi possível entrar. Tente de novo."},
        {"/auth/senha", [] { return TAuthService::TrocarSenha("a", "bbbb").Mensagem; },
            "Não foi possível trocar a senha. Tente de novo."},
        {"/auth/esqueci", [] { return TAuthService::PedirCodigo("a").Mensagem; },
            "Não foi possível enviar o código. Tente de novo."},
        {"/auth/redefinir", [] { return TAuthService::Redefinir("a", "123456", "bbbb").Mensagem; },
            "Não foi possível redefinir a senha. Tente de novo."},
        {"/auth/suporte/trocar", [] { return TAuthService::SuporteTrocar(3).Mensagem; },
            "Não foi possível trocar de empresa. Tente de novo."},
        {"/auth/suporte/empresas", [] { return TAuthService::SuporteEmpresas().Mensagem; },
            "Não foi possível carregar as empresas. Tente de novo."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Rota);
        // Two replies per route, consumed in order by the two calls below: a 422 error envelope
        // carrying a message, then a 500 whose body is an ok envelope with no message, which
        // forces the operation's default text.
        Servidor.Roteirizar("POST", caso.Rota, {422, EnvelopeErro("invalido", "Senha fraca demais")});
        Servidor.Roteirizar("POST", caso.Rota, {500, R"({"ok": true})"});
        EXPECT_EQ(caso.Chamar().toStdString(), "Senha fraca demais");
        EXPECT_EQ(caso.Chamar().toStdString(), caso.Padrao);
    }
}

TEST_F(ServicoAuth, RetomarSemTokenEsvaziaASessaoSemMensagem)
{
    Entrar();
    Servidor.Roteirizar("POST", "/auth/retomar", {200, EnvelopeOk("{}")});
    // The session opened by Entrar is cleared when the reply has no tokens, and unlike a failed
    // login no message is given.
    const TResultadoLogin r = TAuthService::Retomar("codigo-x");
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Mensagem.isEmpty());
    EXPECT_FALSE(Sessao().Logado());
    EXPECT_EQ(CorpoEnviado("/auth/retomar"), R"({"codigo":"codigo-x"})");
}

TEST_F(ServicoAuth, PedirRetomadaSoParaUsuarioComumLogado)
{
    EXPECT_TRUE(TAuthService::PedirRetomada().isEmpty()); // nobody signed in
    Entrar();
    // Setting the flag on the session is enough: a support session gets an empty code and, as
    // checked next, no request is made.
    Sessao().Suporte = true;
    EXPECT_TRUE(TAuthService::PedirRetomada().isEmpty());
    EXPECT_TRUE(Servidor.Requisicoes("POST", "/auth/retomada").empty());

    Sessao().Suporte = false;
    Servidor.Roteirizar("POST", "/auth/retomada", {200, EnvelopeOk(R"({"codigo": "R-42"})")});
    EXPECT_EQ(TAuthService::PedirRetomada().toStdString(), "R-42");
    const auto pedido = Servidor.Requisicoes("POST", "/auth/retomada").at(0);
    EXPECT_EQ(pedido.Corpo, "{}");
    EXPECT_EQ(pedido.Cabecalho("Authorization"), "Bearer acesso-1");
}

TEST_F(ServicoAuth, SuporteEmpresasLeALista)
{
    Entrar();
    Servidor.Roteirizar("POST", "/auth/suporte/empresas", {200, EnvelopeOk(R"({"atual": 2, "empresas": [
                            {"id": 1, "nome_fantasia": "Alfa", "cnpj": "11222333000181", "cidade": "Recife",
                             "status": "ativa"},
                            {"id": 2, "nome_fantasia": "Beta", "status": "suspensa"}]})")});
    const TResultadoSuporteEmpresas r = TAuthService::SuporteEmpresas();
    ASSERT_TRUE(r.Ok);
    // atual is read as the current company id; the second company has no cnpj, which reads as an
    // empty string.
    EXPECT_EQ(r.Atual, 2);
    ASSERT_EQ(r.Empresas.size(), 2u);
    EXPECT_EQ(r.Empresas[0].Nome, "Alfa");
    EXPECT_EQ(r.Empresas[0].Cidade, "Recife");
    EXPECT_EQ(r.Empresas[1].Status, "suspensa");
    EXPECT_TRUE(r.Empresas[1].Cnpj.isEmpty());
}

TEST_F(ServicoAuth, SuporteEmpresasCasosDeBorda)
{
    Entrar();
    // Three replies served in order to the three calls below: no list, a list holding a
    // non-object, then a 401.
    Servidor.Roteirizar("POST", "/auth/suporte/empresas", {200, EnvelopeOk(R"({"atual": 1})")});
    Servidor.Roteirizar("POST", "/auth/suporte/empresas", {200, EnvelopeOk(R"({"empresas": [{"id": 1}, 7]})")});
    Servidor.Roteirizar("POST", "/auth/suporte/empresas", {401, EnvelopeErro("token", "Sessão expirada")});

    // No list at all still succeeds.
    TResultadoSuporteEmpresas r = TAuthService::SuporteEmpresas();
    EXPECT_TRUE(r.Ok);
    EXPECT_TRUE(r.Empresas.empty());

    // Anything but objects in the list: the load fails with an empty message.
    r = TAuthService::SuporteEmpresas();
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Mensagem.isEmpty());
    EXPECT_TRUE(r.Empresas.empty());

    // A 401 marks the session as expired.
    r = TAuthService::SuporteEmpresas();
    EXPECT_TRUE(r.SessaoExpirada);
}

TEST_F(ServicoAuth, SuporteTrocarSubstituiASessao)
{
    Entrar();
    Servidor.Roteirizar("POST", "/auth/suporte/trocar", {200, EnvelopeOk(SessaoCompleta)});
    // The first call gets a full session and the second an empty object. The second fails with a
    // text that asks to sign in again, and it also closes the session that Entrar and the first
    // switch had left open.
    Servidor.Roteirizar("POST", "/auth/suporte/trocar", {200, EnvelopeOk("{}")});
    const TResultadoLogin r = TAuthService::SuporteTrocar(5);
    EXPECT_TRUE(r.Ok);
    EXPECT_TRUE(r.Suporte);
    EXPECT_EQ(CorpoEnviado("/auth/suporte/trocar"), R"({"empresa_id":5})");

    const TResultadoLogin vazio = TAuthService::SuporteTrocar(6);
    EXPECT_FALSE(vazio.Ok);
    EXPECT_EQ(vazio.Mensagem.toStdString(), "O servidor não devolveu a sessão. Entre de novo.");
    EXPECT_FALSE(Sessao().Logado());
}

TEST_F(ServicoAuth, TrocarSenhaLiberaAObrigacao)
{
    Entrar();
    ASSERT_TRUE(Sessao().DeveTrocarSenha);
    Servidor.Roteirizar("POST", "/auth/senha", {200, EnvelopeOk("{}")});
    EXPECT_TRUE(TAuthService::TrocarSenha("1234", "abcd").Ok);
    // The obligation set by the login payload is cleared in the local session after the server
    // accepts the change.
    EXPECT_FALSE(Sessao().DeveTrocarSenha);
    EXPECT_EQ(CorpoEnviado("/auth/senha"), R"({"senha_atual":"1234","senha_nova":"abcd"})");
}

TEST_F(ServicoAuth, PedirCodigoValeQuinzeMinutosQuandoOServidorNaoDiz)
{
    Servidor.Roteirizar("POST", "/auth/esqueci", {200, EnvelopeOk(R"({"email": "a***@x.com"})")});
    Servidor.Roteirizar("POST", "/auth/esqueci", {200, EnvelopeOk(R"({"email": "e", "validade_min": 30})")});
    TResultadoEsqueci r = TAuthService::PedirCodigo("ana");
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Email, "a***@x.com");
    // The first reply has no validade_min, so 15 is used; the second gives 30, which is taken as
    // sent.
    EXPECT_EQ(r.ValidadeMin, 15);
    EXPECT_EQ(TAuthService::PedirCodigo("ana").ValidadeMin, 30);
}

TEST_F(ServicoAuth, RedefinirEnviaAsChavesNaOrdem)
{
    Servidor.Roteirizar("POST", "/auth/redefinir", {200, EnvelopeOk("{}")});
    EXPECT_TRUE(TAuthService::Redefinir("ana", "123456", "nova").Ok);
    EXPECT_EQ(CorpoEnviado("/auth/redefinir"), R"({"login":"ana","codigo":"123456","senha_nova":"nova"})");
    EXPECT_FALSE(Sessao().Logado()); // a reset signs nobody in
}

TEST_F(ServicoAuth, SairEsvaziaASessaoMesmoSemServidor)
{
    TAuthService::Sair(); // nobody signed in: no request
    EXPECT_TRUE(Servidor.Requisicoes("POST", "/auth/logout").empty());

    Entrar();
    // The last field makes the fake server fail the connection, as the Caixa tests read it. Sair
    // still empties the session, and exactly one logout request was attempted.
    Servidor.Roteirizar("POST", "/auth/logout", {0, "", std::chrono::milliseconds(0), true});
    TAuthService::Sair();
    EXPECT_FALSE(Sessao().Logado());
    EXPECT_EQ(Servidor.Requisicoes("POST", "/auth/logout").size(), 1u);
}

} // namespace
