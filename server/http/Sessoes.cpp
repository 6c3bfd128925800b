/*
 * Builds the sign-in reply: TokensJson gives the three token fields, and SessaoJson adds the user,
 * the company (id, trade name, CpfCnpj under "cnpj") and the workstation code and nickname.
 */
#include "Sessoes.h"

namespace {
nlohmann::json UsuarioJson(const TUsuario& u)
{
    return {{"id", u.Id}, {"nome", u.Nome}, {"login", u.Login}, {"perfil", u.Perfil}, {"email", u.Email},
        {"deve_trocar_senha", u.DeveTrocarSenha}, {"suporte", u.Suporte}};
}
} // namespace

nlohmann::json TokensJson(const TTokens& tokens)
{
    return {{"access_token", tokens.Access}, {"refresh_token", tokens.Refresh}, {"expira_em", tokens.ExpiraEm}};
}

nlohmann::json SessaoJson(const TSessaoEmitida& sessao)
{
    nlohmann::json resposta = TokensJson(sessao.Tokens);
    resposta["usuario"] = UsuarioJson(sessao.Usuario);
    resposta["empresa"] = {{"id", sessao.Empresa.Id}, {"nome_fantasia", sessao.Empresa.Cfg.NomeFantasia},
        {"cnpj", sessao.Empresa.Cfg.CpfCnpj}};
    resposta["estacao"] = {{"codigo", sessao.Estacao}, {"apelido", sessao.ApelidoEstacao}};
    return resposta;
}
