#include "Sessoes.h"

#include <algorithm>

nlohmann::json UsuarioJson(const TUsuario& u)
{
    return {{"id", u.Id}, {"nome", u.Nome}, {"login", u.Login}, {"perfil", u.Perfil}, {"email", u.Email},
        {"deve_trocar_senha", u.DeveTrocarSenha}, {"suporte", u.Suporte}};
}

nlohmann::json EmitirSessao(TAmbiente& a, const TUsuario& usuario, const TEmpresa& empresa, const std::string& estacao)
{
    const int64_t agora = a.Relogio.Agora();
    const std::string access = TokenAleatorio();
    const std::string refresh = TokenAleatorio();
    TSessao s;
    s.UsuarioId = usuario.Id;
    s.EmpresaId = empresa.Id;
    s.Estacao = estacao;
    s.AccessHash = Sha256Hex(access);
    s.RefreshHash = Sha256Hex(refresh);
    s.RefreshExpira = agora + (usuario.Suporte ? a.Prazos.Suporte : a.Prazos.Refresh);
    s.AccessExpira = std::min(agora + a.Prazos.Access, s.RefreshExpira);
    a.Banco.Sessoes().Criar(s);
    a.Banco.Usuarios().RegistrarAcesso(usuario.Id, agora);

    nlohmann::json est{{"codigo", estacao}, {"apelido", ""}};
    if (!estacao.empty())
        est["apelido"] = a.Banco.Estacoes().Registrar(empresa.Id, estacao, agora).Apelido;
    return {{"access_token", access}, {"refresh_token", refresh}, {"expira_em", s.AccessExpira - agora},
        {"usuario", UsuarioJson(usuario)},
        {"empresa", {{"id", empresa.Id}, {"nome_fantasia", empresa.Cfg.NomeFantasia}, {"cnpj", empresa.Cfg.CpfCnpj}}},
        {"estacao", est}};
}
