/*
 * Maps the user routes into records. Listar reads the list reply. Criar, Atualizar and
 * RedefinirSenha each send one request and read the reply through LerResultadoUsuario, which also
 * picks up the provisional password when the data carries one. Users are read through the pointer
 * overloads of the Json readers.
 */
#include "Rvx.Svc.Usuarios.h"

#include <string>

#include "Rvx.Http.h"
#include "Rvx.Json.h"
#include "Rvx.Svc.Resposta.h"

namespace {

// resto is appended after the id: RotaUsuario(7, "/redefinir-senha") gives
// "/usuarios/7/redefinir-senha".
std::string RotaUsuario(int32_t id, const std::string& resto = "")
{
    return "/usuarios/" + std::to_string(id) + resto;
}

TUsuario LerUsuario(const TJson* o)
{
    TUsuario u;
    u.Id = JsonInteiro(o, "id");
    u.Login = LerTexto(o, "login");
    u.Nome = LerTexto(o, "nome");
    u.Perfil = LerTexto(o, "perfil");
    u.Ativo = JsonBooleano(o, "ativo");
    u.DeveTrocarSenha = JsonBooleano(o, "deve_trocar_senha");
    u.UltimoAcesso = LerDataHora(o, "ultimo_acesso");
    return u;
}

// A reply about one user; an absent "data" gives an empty user.
TResultadoUsuario LerResultadoUsuario(const TApiResposta& resposta)
{
    TResultadoUsuario r;
    if (Falhou(r, resposta, MsgFalhaGenerica))
        return r;
    r.Ok = true;
    const TJson* dados = resposta.Dados();
    r.Usuario = LerUsuario(dados);
    // Read from the same object as the user; a reply without it leaves SenhaProvisoria empty.
    r.SenhaProvisoria = LerTexto(dados, "senha_provisoria");
    return r;
}

} // namespace

TResultadoUsuarios TUsuariosService::Listar()
{
    const TApiResposta resposta = TApi::Get("/usuarios");
    TResultadoUsuarios r;
    if (Falhou(r, resposta, MsgFalhaGenerica))
        return r;
    const TJson* lista = resposta.Lista();
    if (!lista) {
        r.Mensagem = QStringLiteral("O servidor devolveu os usuários em formato inesperado.");
        return r;
    }
    // Ok is set only after the list shape is checked, so an unexpected format stays a failure.
    r.Ok = true;
    for (const TJson& elemento : *lista)
        if (elemento.is_object())
            r.Lista.push_back(LerUsuario(&elemento));
    return r;
}

TResultadoUsuario TUsuariosService::Criar(const QString& login, const QString& nome, const QString& perfil)
{
    TJson corpo = TJson::object();
    corpo["login"] = login.toStdString();
    corpo["nome"] = nome.toStdString();
    corpo["perfil"] = perfil.toStdString();
    return LerResultadoUsuario(TApi::Post("/usuarios", corpo));
}

TResultadoUsuario TUsuariosService::Atualizar(int32_t id, const QString& nome, const QString& perfil, bool ativo)
{
    TJson corpo = TJson::object();
    corpo["nome"] = nome.toStdString();
    corpo["perfil"] = perfil.toStdString();
    corpo["ativo"] = ativo;
    return LerResultadoUsuario(TApi::Put(RotaUsuario(id), corpo));
}

TResultadoUsuario TUsuariosService::RedefinirSenha(int32_t id)
{
    // The body is an empty object: the request names only the user, and the new password comes
    // back in the reply.
    return LerResultadoUsuario(TApi::Post(RotaUsuario(id, "/redefinir-senha"), TJson::object()));
}
