#include "Rvx.Session.h"

std::string TSessao::AccessToken() const
{
    std::lock_guard Guarda(FTravaTokens);
    return FAccessToken;
}

std::string TSessao::RefreshToken() const
{
    std::lock_guard Guarda(FTravaTokens);
    return FRefreshToken;
}

void TSessao::DefinirTokens(const std::string& Access, const std::string& Refresh)
{
    std::lock_guard Guarda(FTravaTokens);
    FAccessToken = Access;
    FRefreshToken = Refresh;
}

void TSessao::Limpar()
{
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
    static TSessao Unica;
    return Unica;
}
