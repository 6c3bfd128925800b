/*
 * Guards the two tokens with one mutex and leaves the other fields unguarded. Sessao() hands out a
 * single function-local static, created on the first call.
 */
#include "Rvx.Session.h"

std::string TSessao::AccessToken() const
{
    std::lock_guard guarda(FTravaTokens);
    return FAccessToken;
}

std::string TSessao::RefreshToken() const
{
    std::lock_guard guarda(FTravaTokens);
    return FRefreshToken;
}

void TSessao::DefinirTokens(const std::string& access, const std::string& refresh)
{
    std::lock_guard guarda(FTravaTokens);
    FAccessToken = access;
    FRefreshToken = refresh;
}

void TSessao::Limpar()
{
    // Goes through DefinirTokens so that clearing takes the token lock like any other write.
    DefinirTokens("", "");
    UsuarioId = 0;
    UsuarioNome.clear();
    UsuarioLogin.clear();
    Perfil.clear();
    EmpresaNome.clear();
    EmpresaCnpj.clear();
    EstacaoApelido.clear();
    DeveTrocarSenha = false;
    Suporte = false;
}

bool TSessao::Logado() const
{
    return !AccessToken().empty();
}

bool TSessao::EhAdmin() const
{
    return Perfil == "admin";
}

TSessao& Sessao()
{
    static TSessao unica;
    return unica;
}
