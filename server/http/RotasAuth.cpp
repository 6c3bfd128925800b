/*
 * Maps the authentication endpoints onto the session layer. Each handler reads its JSON fields
 * through TCampos and answers with the field error if reading fails. Otherwise it passes the
 * domain call's result to Responder with a serializer. Login, refresh, resumption by code and
 * password reset need no session, and get the request's origin through Origem. Support users get
 * two more routes to list every company and move their session to another one.
 */
#include "Acesso.h"
#include "Campos.h"
#include "Rotas.h"
#include "Sessoes.h"

namespace {
// Field order is the key's company, the workstation, then the client's address, as TOrigemAcesso's
// aggregate expects.
TOrigemAcesso Origem(const TPedido& p)
{
    return {p.EmpresaDaChave, p.Estacao, p.Req.remote_addr};
}

// Serializer for calls whose success carries no data; the client gets an empty object.
nlohmann::json Vazio(const TFeito&)
{
    return nlohmann::json::object();
}

TResposta Entrar(TAmbiente& a, TPedido& p)
{
    TCampos c(p.Corpo);
    const auto login = c.Texto("login");
    const auto senha = c.Texto("senha");
    // Returning here is what lets the lines below dereference the optionals: past Ok(), login and
    // senha hold values.
    if (!c.Ok())
        return c.Falha();
    return Responder(::Entrar(a, Origem(p), *login, *senha), SessaoJson);
}

TResposta Renovar(TAmbiente& a, TPedido& p)
{
    TCampos c(p.Corpo);
    const auto refresh = c.Texto("refresh_token");
    if (!c.Ok())
        return c.Falha();
    return Responder(::Renovar(a, *refresh), TokensJson);
}

// Its route requires TAcesso::Sessao, and p.Usuario and p.Sessao are dereferenced with no check.
// The answer is the code to hand over and its lifetime in minutes.
TResposta PedirRetomada(TAmbiente& a, TPedido& p)
{
    return Responder(::PedirRetomada(a, *p.Usuario, *p.Sessao, p.Estacao), [](const TRetomadaEmitida& r) {
        return nlohmann::json{{"codigo", r.Codigo}, {"validade_min", r.ValidadeMin}};
    });
}

TResposta Retomar(TAmbiente& a, TPedido& p)
{
    TCampos c(p.Corpo);
    const auto codigo = c.Texto("codigo");
    if (!c.Ok())
        return c.Falha();
    return Responder(::Retomar(a, Origem(p), *codigo), SessaoJson);
}

TResposta TrocarSenha(TAmbiente& a, TPedido& p)
{
    TCampos c(p.Corpo);
    const auto atual = c.Texto("senha_atual");
    const auto nova = c.Texto("senha_nova");
    if (!c.Ok())
        return c.Falha();
    // A successful change answers with an empty object.
    return Responder(::TrocarSenha(a, *p.Usuario, *p.Sessao, *atual, *nova), Vazio);
}

TResposta PedirCodigo(TAmbiente& a, TPedido& p)
{
    TCampos c(p.Corpo);
    const auto login = c.Texto("login");
    if (!c.Ok())
        return c.Falha();
    // Answers with the address to show the user and the code's lifetime in minutes.
    return Responder(PedirCodigoSenha(a, Origem(p), *login), [](const TCodigoEnviado& e) {
        return nlohmann::json{{"email", e.EmailMostrado}, {"validade_min", e.ValidadeMin}};
    });
}

TResposta Redefinir(TAmbiente& a, TPedido& p)
{
    TCampos c(p.Corpo);
    const auto login = c.Texto("login");
    const auto codigo = c.Texto("codigo");
    const auto nova = c.Texto("senha_nova");
    if (!c.Ok())
        return c.Falha();
    return Responder(RedefinirSenha(a, Origem(p), *login, *codigo, *nova), Vazio);
}

// Lists every company in the store, not only the session's, and adds the session's current company
// as "atual".
TResposta SuporteEmpresas(TAmbiente& a, TPedido& p)
{
    nlohmann::json lista = nlohmann::json::array();
    for (const auto& e : a.Banco.Empresas().Listar())
        lista.push_back({{"id", e.Id}, {"nome_fantasia", e.Cfg.NomeFantasia}, {"cnpj", e.Cfg.CpfCnpj},
            {"cidade", e.Cfg.Cidade}, {"status", e.Status}});
    return Ok({{"atual", p.Sessao->EmpresaId}, {"empresas", lista}});
}

TResposta SuporteTrocar(TAmbiente& a, TPedido& p)
{
    TCampos c(p.Corpo);
    const auto id = c.Inteiro("empresa_id");
    if (!c.Ok())
        return c.Falha();
    // empresa_id must read as an integer; on success the answer has the same shape as a login.
    return Responder(TrocarEmpresaSuporte(a, *p.Usuario, *p.Sessao, p.Estacao, *id), SessaoJson);
}
} // namespace

void RegistrarRotasAuth(TRoteador& rotas)
{
    TAmbiente& a = rotas.Ambiente();
    // Adapts a two-argument handler to the router's one-argument form. The environment is captured
    // by reference, so it must outlive the registered handlers.
    auto com
        = [&a](TResposta (*funcao)(TAmbiente&, TPedido&)) { return [&a, funcao](TPedido& p) { return funcao(a, p); }; };
    rotas.Post(Api + "/auth/login", TAcesso::Livre, com(Entrar));
    // Checks the X-App-Key header against the caller's address and answers only {"valida": bool}.
    // The header comes through as empty when absent.
    rotas.Get(Api + "/empresa/verificar", TAcesso::SemChave, [&a](TPedido& p) {
        return Responder(VerificarChave(a, p.Req.remote_addr, p.Req.get_header_value("X-App-Key")), [](bool valida) {
            return nlohmann::json{{"valida", valida}};
        });
    });
    rotas.Post(Api + "/auth/refresh", TAcesso::Livre, com(Renovar));
    // Open to pending sessions too, so a half-finished sign-in can still be ended. It revokes only
    // the session on this request.
    rotas.Post(Api + "/auth/logout", TAcesso::SessaoPendente, [&a](TPedido& p) {
        a.Banco.Sessoes().Revogar(p.Sessao->Id);
        return Ok(nlohmann::json::object());
    });
    rotas.Post(Api + "/auth/retomada", TAcesso::Sessao, com(PedirRetomada));
    rotas.Post(Api + "/auth/retomar", TAcesso::Livre, com(Retomar));
    // Also reachable from a pending session.
    rotas.Post(Api + "/auth/senha", TAcesso::SessaoPendente, com(TrocarSenha));
    rotas.Post(Api + "/auth/esqueci", TAcesso::Livre, com(PedirCodigo));
    rotas.Post(Api + "/auth/redefinir", TAcesso::Livre, com(Redefinir));
    rotas.Post(Api + "/auth/suporte/empresas", TAcesso::Suporte, com(SuporteEmpresas));
    rotas.Post(Api + "/auth/suporte/trocar", TAcesso::Suporte, com(SuporteTrocar));
}
