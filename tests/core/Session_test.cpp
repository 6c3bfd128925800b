#include <gtest/gtest.h>

#include "Rvx.Session.h"

namespace {

TEST(SessaoTest, LimparEsvaziaTudo)
{
    TSessao& S = Sessao();
    S.DefinirTokens("a", "r");
    S.UsuarioId = 9;
    S.UsuarioNome = "Ana";
    S.UsuarioLogin = "ana";
    S.Perfil = "admin";
    S.EmpresaNome = "Estacionamento";
    S.EmpresaCnpj = "11222333000181";
    S.EstacaoApelido = "Caixa 1";
    S.DeveTrocarSenha = true;
    S.Suporte = true;

    S.Limpar();

    EXPECT_FALSE(S.Logado());
    EXPECT_EQ(S.AccessToken(), "");
    EXPECT_EQ(S.RefreshToken(), "");
    EXPECT_EQ(S.UsuarioId, 0);
    for (const std::string* Texto :
        {&S.UsuarioNome, &S.UsuarioLogin, &S.Perfil, &S.EmpresaNome, &S.EmpresaCnpj, &S.EstacaoApelido})
        EXPECT_TRUE(Texto->empty());
    EXPECT_FALSE(S.DeveTrocarSenha);
    EXPECT_FALSE(S.Suporte);
}

TEST(SessaoTest, LogadoDependeSoDoAccessToken)
{
    TSessao& S = Sessao();
    S.Limpar();
    S.DefinirTokens("", "so-refresh");
    EXPECT_FALSE(S.Logado());
    S.DefinirTokens("acesso", "");
    EXPECT_TRUE(S.Logado());
    S.Limpar();
}

TEST(SessaoTest, EhAdminSoParaAdminExato)
{
    const std::vector<std::pair<std::string, bool>> Casos
        = {{"admin", true}, {"Admin", false}, {"administrador", false}, {"operador", false}, {"", false}};
    for (const auto& [Perfil, Esperado] : Casos) {
        Sessao().Perfil = Perfil;
        EXPECT_EQ(Sessao().EhAdmin(), Esperado) << Perfil;
    }
    Sessao().Limpar();
}

} // namespace
