/*
 * Tests the users service against a scripted fake server: listing, listing failures, and the three
 * writes that create, update and reset a user. The fixture gives each test a fresh server and a
 * session token. The failures test builds its own server per case instead, each with a refused
 * token refresh, so a 401 ends as an expired session. Writes are checked by the parsed result,
 * including the temporary password the server returns, and by the exact body sent.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Rvx.Session.h"
#include "Rvx.Svc.Usuarios.h"
#include "ServidorFalso.h"

namespace {

class UsuariosServico : public ::testing::Test {
protected:
    TServidorFalso Servidor;

    void SetUp() override
    {
        ApontarClientePara(Servidor);
        Sessao().DefinirTokens("tk", "rf");
    }
    void TearDown() override { Sessao().Limpar(); }
};

TEST_F(UsuariosServico, ListaGuardaSoObjetosEUltimoAcessoAusenteENunca)
{
    // A bare 7 sits between two objects, and only the objects are kept. The second entry has no
    // nome or ultimo_acesso, and its ativo is the number 1.
    Servidor.Roteirizar("GET", "/usuarios",
        {200, EnvelopeOk(R"([{"id": 3, "login": "ana", "nome": "Ana", "perfil": "admin", "ativo": true,
            "deve_trocar_senha": true, "ultimo_acesso": "2024-05-01T11:30:00Z"}, 7,
            {"id": 4, "login": "bia", "perfil": "operador", "ativo": 1}])")});
    const TResultadoUsuarios r = TUsuariosService::Listar();
    ASSERT_TRUE(r.Ok) << r.Mensagem.toStdString();
    ASSERT_EQ(r.Lista.size(), 2u);
    EXPECT_EQ(r.Lista[0].Id, 3);
    EXPECT_EQ(r.Lista[0].Perfil, "admin");
    EXPECT_TRUE(r.Lista[0].DeveTrocarSenha);
    // A present ultimo_acesso parses as a valid date-time. A missing one stays invalid, which
    // reads as never.
    EXPECT_TRUE(r.Lista[0].UltimoAcesso.isValid());
    EXPECT_EQ(r.Lista[1].Login, "bia");
    EXPECT_FALSE(r.Lista[1].Ativo) << "only JSON true is true";
    EXPECT_FALSE(r.Lista[1].UltimoAcesso.isValid());
    EXPECT_EQ(Servidor.Requisicoes("GET", "/usuarios").at(0).Cabecalho("Authorization"), "Bearer tk");
}

TEST_F(UsuariosServico, FalhasDaLista)
{
    struct TCaso {
        const char* Nome;
        TRespostaFalsa Resposta;
        const char* Mensagem;
        bool SessaoExpirada;
    };
    // Each case gives the reply, the message the result must carry, and whether the session must
    // be marked expired.
    const std::vector<TCaso> casos{
        {"dados que não são lista", {200, EnvelopeOk(R"({"id": 1})")},
            "O servidor devolveu os usuários em formato inesperado.", false},
        {"recusa do servidor", {403, EnvelopeErro("sem_permissao", "Somente o administrador pode fazer isso.")},
            "Somente o administrador pode fazer isso.", false},
        {"sessão vencida", {401, EnvelopeErro("sessao_expirada", "Sua sessão expirou. Entre novamente.")},
            "Sua sessão expirou. Entre novamente.", true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // A new server per case keeps each case's scripted queues apart.
        TServidorFalso servidor;
        ApontarClientePara(servidor);
        servidor.Roteirizar("GET", "/usuarios", caso.Resposta);
        // The refresh is refused, so in the 401 case the client cannot renew and the result must
        // report SessaoExpirada.
        servidor.Roteirizar("POST", "/auth/refresh", {401, EnvelopeErro("sessao_expirada", "x")});
        const TResultadoUsuarios r = TUsuariosService::Listar();
        EXPECT_FALSE(r.Ok);
        EXPECT_TRUE(r.Lista.empty());
        EXPECT_EQ(r.Mensagem, QString::fromUtf8(caso.Mensagem));
        EXPECT_EQ(r.SessaoExpirada, caso.SessaoExpirada);
        // Tokens are set again after each case so the next one starts signed in, whatever the
        // previous case did to the session.
        Sessao().DefinirTokens("tk", "rf");
    }
}

TEST_F(UsuariosServico, EscritasMandamOsCamposEEntregamASenhaProvisoria)
{
    // The same reply body is reused for create and reset, and both must surface senha_provisoria.
    const std::string criado = R"({"id": 9, "login": "caio", "nome": "Caio", "perfil": "operador", "ativo": true,
        "deve_trocar_senha": true, "ultimo_acesso": null, "senha_provisoria": "k2P9x7QaZ1"})";
    Servidor.Roteirizar("POST", "/usuarios", {201, EnvelopeOk(criado)});
    Servidor.Roteirizar("PUT", "/usuarios/9", {200, EnvelopeOk(R"({"id": 9, "ativo": false})")});
    Servidor.Roteirizar("POST", "/usuarios/9/redefinir-senha", {200, EnvelopeOk(criado)});

    const TResultadoUsuario novo = TUsuariosService::Criar("caio", "Caio", PerfilOperador);
    ASSERT_TRUE(novo.Ok);
    EXPECT_EQ(novo.Usuario.Id, 9);
    EXPECT_EQ(novo.SenhaProvisoria, "k2P9x7QaZ1");
    // Create sends only login, nome and perfil, and PerfilOperador is sent as operador.
    EXPECT_EQ(nlohmann::json::parse(Servidor.Requisicoes("POST", "/usuarios").at(0).Corpo),
        (nlohmann::json{{"login", "caio"}, {"nome", "Caio"}, {"perfil", "operador"}}));

    // Update sends nome, perfil and ativo in that order. The result takes ativo false from the
    // reply, which has no temporary password, so SenhaProvisoria stays empty.
    const TResultadoUsuario alterado = TUsuariosService::Atualizar(9, "Caio S", PerfilAdmin, false);
    ASSERT_TRUE(alterado.Ok);
    EXPECT_FALSE(alterado.Usuario.Ativo);
    EXPECT_TRUE(alterado.SenhaProvisoria.isEmpty());
    EXPECT_EQ(
        Servidor.Requisicoes("PUT", "/usuarios/9").at(0).Corpo, R"({"nome":"Caio S","perfil":"admin","ativo":false})");

    EXPECT_EQ(TUsuariosService::RedefinirSenha(9).SenhaProvisoria, "k2P9x7QaZ1");
    // Reset sends an empty JSON object as its body.
    EXPECT_EQ(Servidor.Requisicoes("POST", "/usuarios/9/redefinir-senha").at(0).Corpo, "{}");
}

} // namespace
