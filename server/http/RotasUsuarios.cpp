/*
 * Serves user administration for admins: listing, creating, editing and resetting passwords.
 * Create and reset replies add the one-time provisional password, and the router's idempotency
 * store skips every /usuarios path so that password is never kept.
 */
#include "Campos.h"
#include "Rotas.h"
#include "Tempo.h"
#include "Usuarios.h"

namespace {
nlohmann::json UsuarioListadoJson(const TUsuario& u)
{
    return {{"id", u.Id}, {"login", u.Login}, {"nome", u.Nome}, {"perfil", u.Perfil}, {"ativo", u.Ativo},
        {"deve_trocar_senha", u.DeveTrocarSenha},
        {"ultimo_acesso", u.UltimoAcesso ? nlohmann::json(Iso(*u.UltimoAcesso)) : nlohmann::json(nullptr)}};
}

nlohmann::json UsuariosJson(const std::vector<TUsuario>& usuarios)
{
    nlohmann::json lista = nlohmann::json::array();
    for (const auto& u : usuarios)
        lista.push_back(UsuarioListadoJson(u));
    return lista;
}

// The password goes to the administrator this once; the server keeps only its hash.
nlohmann::json ComSenhaJson(const TUsuarioComSenha& u)
{
    auto json = UsuarioListadoJson(u.Usuario);
    // This is the only reply that carries the provisional password.
    json["senha_provisoria"] = u.SenhaProvisoria;
    return json;
}

TResultado<TNovoUsuario> LerNovo(const nlohmann::json& corpo)
{
    TCampos campos(corpo);
    // All three fields are required; they are dereferenced only after campos.Ok().
    const auto login = campos.Texto("login");
    const auto nome = campos.Texto("nome");
    const auto perfil = campos.Texto("perfil");
    if (!campos.Ok())
        return campos.Recusa();
    return TNovoUsuario{*login, *nome, *perfil};
}

TResultado<TAlteracaoUsuario> LerAlteracao(const nlohmann::json& corpo)
{
    TCampos campos(corpo);
    // Every field is optional, so an absent field leaves that attribute unchanged.
    TAlteracaoUsuario alteracao{
        campos.Texto("nome", false), campos.Texto("perfil", false), campos.Booleano("ativo", false)};
    if (!campos.Ok())
        return campos.Recusa();
    return alteracao;
}

int64_t Id(const TPedido& p)
{
    // The \d{1,18} route capture keeps std::stoll within range.
    return std::stoll(p.Parametro(1));
}
} // namespace

void RegistrarRotasUsuarios(TRoteador& Rotas)
{
    TAmbiente& A = Rotas.Ambiente();

    Rotas.Get(Api + "/usuarios", TAcesso::Admin,
        [&A](TPedido& p) { return Ok(UsuariosJson(ListarUsuarios(A, p.Sessao->EmpresaId))); });

    Rotas.Post(Api + "/usuarios", TAcesso::Admin, [&A](TPedido& p) {
        return Responder(CriarUsuario(A, p.Sessao->EmpresaId, LerNovo(p.Corpo)), ComSenhaJson, 201);
    });

    Rotas.Put(Api + R"(/usuarios/(\d{1,18}))", TAcesso::Admin, [&A](TPedido& p) {
        return Responder(
            AlterarUsuario(A, p.Sessao->EmpresaId, *p.Usuario, Id(p), LerAlteracao(p.Corpo)), UsuarioListadoJson);
    });

    Rotas.Post(Api + R"(/usuarios/(\d{1,18})/redefinir-senha)", TAcesso::Admin,
        [&A](TPedido& p) { return Responder(RedefinirSenhaDoUsuario(A, p.Sessao->EmpresaId, Id(p)), ComSenhaJson); });
}
