#include "Sessoes.h"

#include <algorithm>

nlohmann::json UsuarioJson(const TUsuario& U)
{
    return {{"id", U.Id}, {"nome", U.Nome}, {"login", U.Login}, {"perfil", U.Perfil}, {"email", U.Email},
        {"deve_trocar_senha", U.DeveTrocarSenha}, {"suporte", U.Suporte}};
}

nlohmann::json EmitirSessao(TAmbiente& A, const TUsuario& Usuario, const TEmpresa& Empresa, const std::string& Estacao)
{
    const int64_t Agora = A.Relogio.Agora();
    const std::string Access = TokenAleatorio();
    const std::string Refresh = TokenAleatorio();
    TSessao S;
    S.UsuarioId = Usuario.Id;
    S.EmpresaId = Empresa.Id;
    S.Estacao = Estacao;
    S.AccessHash = Sha256Hex(Access);
    S.RefreshHash = Sha256Hex(Refresh);
    S.RefreshExpira = Agora + (Usuario.Suporte ? A.Prazos.Suporte : A.Prazos.Refresh);
    S.AccessExpira = std::min(Agora + A.Prazos.Access, S.RefreshExpira);
    A.Banco.Sessoes().Criar(S);
    A.Banco.Usuarios().RegistrarAcesso(Usuario.Id, Agora);

    nlohmann::json Est{{"codigo", Estacao}, {"apelido", ""}};
    if (!Estacao.empty())
        Est["apelido"] = A.Banco.Estacoes().Registrar(Empresa.Id, Estacao, Agora).Apelido;
    return {{"access_token", Access}, {"refresh_token", Refresh}, {"expira_em", S.AccessExpira - Agora},
        {"usuario", UsuarioJson(Usuario)},
        {"empresa", {{"id", Empresa.Id}, {"nome_fantasia", Empresa.Cfg.NomeFantasia}, {"cnpj", Empresa.Cfg.CpfCnpj}}},
        {"estacao", Est}};
}
