/*
 * Checks the shared session returned by Sessao(): Limpar resets every field, Logado depends on the
 * access token alone, and EhAdmin matches the profile exactly. The session is process-wide, so
 * each test clears it before leaving.
 */
#include <gtest/gtest.h>

#include "Rvx.Session.h"

namespace {

TEST(SessaoTest, LimparEsvaziaTudo)
{
    TSessao& s = Sessao();
    s.DefinirTokens("a", "r");
    s.UsuarioId = 9;
    s.UsuarioNome = "Ana";
    s.UsuarioLogin = "ana";
    s.Perfil = "admin";
    s.EmpresaNome = "Estacionamento";
    s.EmpresaCnpj = "11222333000181";
    s.EstacaoApelido = "Caixa 1";
    s.DeveTrocarSenha = true;
    s.Suporte = true;

    s.Limpar();

    EXPECT_FALSE(s.Logado());
    EXPECT_EQ(s.AccessToken(), "");
    EXPECT_EQ(s.RefreshToken(), "");
    EXPECT_EQ(s.UsuarioId, 0);
    for (const std::string* texto :
        {&s.UsuarioNome, &s.UsuarioLogin, &s.Perfil, &s.EmpresaNome, &s.EmpresaCnpj, &s.EstacaoApelido})
        EXPECT_TRUE(texto->empty());
    EXPECT_FALSE(s.DeveTrocarSenha);
    EXPECT_FALSE(s.Suporte);
}

TEST(SessaoTest, LogadoDependeSoDoAccessToken)
{
    TSessao& s = Sessao();
    s.Limpar();
    s.DefinirTokens("", "so-refresh");
    // A refresh token alone does not count as logged in.
    EXPECT_FALSE(s.Logado());
    s.DefinirTokens("acesso", "");
    EXPECT_TRUE(s.Logado());
    s.Limpar();
}

TEST(SessaoTest, EhAdminSoParaAdminExato)
{
    const std::vector<std::pair<std::string, bool>> casos
        = {{"admin", true}, {"Admin", false}, {"administrador", false}, {"operador", false}, {"", false}};
    for (const auto& [Perfil, Esperado] : casos) {
        Sessao().Perfil = Perfil;
        EXPECT_EQ(Sessao().EhAdmin(), Esperado) << Perfil;
    }
    Sessao().Limpar();
}

} // namespace
