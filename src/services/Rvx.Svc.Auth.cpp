/*
 * Client side of the "/auth/" calls. Each public method builds a JSON body, posts it and turns the
 * reply into a result record that holds a message on failure. Replies that carry a session (login,
 * resume, support switch) go through LerSessao, which clears the global session and refills it
 * with the tokens, user, company and station. The caller's Ok then follows whether the session
 * counts as logged in. Token calls need an existing session; login, resume, the forgotten-password
 * code and the reset post without one.
 */
#include "Rvx.Svc.Auth.h"

#include "Rvx.Http.h"
#include "Rvx.Svc.Resposta.h"
#include "Rvx.Session.h"

namespace {

constexpr int TempoPadraoMs = 30000;

// QString::toStdString produces UTF-8, which is the encoding the JSON body carries.
std::string Utf8(const QString& texto)
{
    return texto.toStdString();
}

// The reply's own message, or the service's text when the reply brought none.
QString MensagemOu(const TApiResposta& r, const char* padrao)
{
    return r.Mensagem.empty() ? QString::fromUtf8(padrao) : QString::fromStdString(r.Mensagem);
}

// Every call gets 30 s unless it passes its own limit; the resume code passes 8 s and logout
// passes 4 s.
TApiResposta Postar(const std::string& rota, const TJson& corpo, bool comToken, int tempoMs = TempoPadraoMs)
{
    return TApi::Post(rota, corpo, comToken, tempoMs);
}

TJson CorpoVazio()
{
    return TJson::object();
}

} // namespace

bool TAuthService::LerSessao(const TJson* dados)
{
    const TJson* usuario = JsonFilho(dados, "usuario");
    const TJson* empresa = JsonFilho(dados, "empresa");
    const TJson* estacao = JsonFilho(dados, "estacao");
    TSessao& s = Sessao();
    // The old session is cleared first, so a field absent from the reply never keeps the value of
    // a previous user or company.
    s.Limpar();
    s.DefinirTokens(JsonTexto(dados, "access_token"), JsonTexto(dados, "refresh_token"));
    s.UsuarioId = JsonInteiro(usuario, "id");
    s.UsuarioNome = JsonTexto(usuario, "nome");
    s.UsuarioLogin = JsonTexto(usuario, "login");
    s.Perfil = JsonTexto(usuario, "perfil");
    s.DeveTrocarSenha = JsonBooleano(usuario, "deve_trocar_senha");
    s.Suporte = JsonBooleano(usuario, "suporte");
    s.EmpresaNome = JsonTexto(empresa, "nome_fantasia");
    s.EmpresaCnpj = JsonTexto(empresa, "cnpj");
    s.EstacaoApelido = JsonTexto(estacao, "apelido");
    // Callers set Ok from this value, not from the HTTP success alone.
    return s.Logado();
}

TResultadoLogin TAuthService::Entrar(const QString& login, const QString& senha)
{
    TResultadoLogin res;
    TJson corpo = TJson::object();
    corpo["login"] = Utf8(login);
    corpo["senha"] = Utf8(senha);
    const TApiResposta r = Postar("/auth/login", corpo, false);
    if (!r.Sucesso()) {
        res.Mensagem = MensagemOu(r, "Não foi possível entrar. Tente de novo.");
        return res;
    }
    // A success reply that brings no usable session is still reported as a failure.
    if (LerSessao(r.Dados())) {
        res.Suporte = Sessao().Suporte;
        res.Ok = true;
    } else {
        res.Mensagem = QStringLiteral("O servidor não devolveu a sessão. Tente de novo.");
    }
    return res;
}

TResultadoLogin TAuthService::Retomar(const QString& codigo)
{
    TResultadoLogin res;
    TJson corpo = TJson::object();
    corpo["codigo"] = Utf8(codigo);
    const TApiResposta r = Postar("/auth/retomar", corpo, false);
    if (!r.Sucesso()) {
        // Unlike the other calls, no fallback text is used, so the message can be empty.
        res.Mensagem = QString::fromStdString(r.Mensagem);
        return res;
    }
    if (LerSessao(r.Dados())) {
        res.Suporte = Sessao().Suporte;
        res.Ok = true;
    } else {
        // A failed resume clears the partly filled session and sets no message.
        Sessao().Limpar();
    }
    return res;
}

QString TAuthService::PedirRetomada()
{
    // Only a logged-in user who is not support asks for a resume code. Any failure returns an
    // empty string.
    if (!Sessao().Logado() || Sessao().Suporte)
        return {};
    const TApiResposta r = Postar("/auth/retomada", CorpoVazio(), true, 8000);
    return r.Sucesso() ? LerTexto(r.Dados(), "codigo") : QString();
}

TResultadoSuporteEmpresas TAuthService::SuporteEmpresas()
{
    TResultadoSuporteEmpresas res;
    const TApiResposta r = Postar("/auth/suporte/empresas", CorpoVazio(), true);
    if (Falhou(res, r, "Não foi possível carregar as empresas. Tente de novo."))
        return res;
    const TJson* dados = r.Dados();
    res.Atual = JsonInteiro(dados, "atual");
    // A missing list, or one that is not an array, still counts as success with no companies.
    if (dados && dados->contains("empresas") && (*dados)["empresas"].is_array()) {
        for (const TJson& item : (*dados)["empresas"]) {
            // A list with anything but objects is a malformed reply: the load fails quietly.
            if (!item.is_object())
                return TResultadoSuporteEmpresas{};
            TEmpresaSuporte e;
            e.Id = JsonInteiro(item, "id");
            e.Nome = LerTexto(item, "nome_fantasia");
            e.Cnpj = LerTexto(item, "cnpj");
            e.Cidade = LerTexto(item, "cidade");
            e.Status = LerTexto(item, "status");
            res.Empresas.push_back(e);
        }
    }
    res.Ok = true;
    return res;
}

TResultadoLogin TAuthService::SuporteTrocar(int empresaId)
{
    TResultadoLogin res;
    TJson corpo = TJson::object();
    corpo["empresa_id"] = empresaId;
    const TApiResposta r = Postar("/auth/suporte/trocar", corpo, true);
    if (!r.Sucesso()) {
        res.Mensagem = MensagemOu(r, "Não foi possível trocar de empresa. Tente de novo.");
        return res;
    }
    if (LerSessao(r.Dados())) {
        // Support is set directly here, not read back from the new session.
        res.Suporte = true;
        res.Ok = true;
    } else {
        res.Mensagem = QStringLiteral("O servidor não devolveu a sessão. Entre de novo.");
    }
    return res;
}

TResultadoLogin TAuthService::TrocarSenha(const QString& atual, const QString& nova)
{
    TResultadoLogin res;
    TJson corpo = TJson::object();
    corpo["senha_atual"] = Utf8(atual);
    corpo["senha_nova"] = Utf8(nova);
    const TApiResposta r = Postar("/auth/senha", corpo, true);
    if (!r.Sucesso()) {
        res.Mensagem = MensagemOu(r, "Não foi possível trocar a senha. Tente de novo.");
        return res;
    }
    // Only the local flag changes; the tokens are left as they are.
    Sessao().DeveTrocarSenha = false;
    res.Ok = true;
    return res;
}

void TAuthService::Sair()
{
    if (!Sessao().Logado())
        return;
    // The logout reply is ignored. The local session is cleared whatever the server answered,
    // after waiting at most 4 s.
    Postar("/auth/logout", CorpoVazio(), true, 4000);
    Sessao().Limpar();
}

TResultadoEsqueci TAuthService::PedirCodigo(const QString& login)
{
    TResultadoEsqueci res;
    TJson corpo = TJson::object();
    corpo["login"] = Utf8(login);
    const TApiResposta r = Postar("/auth/esqueci", corpo, false);
    if (!r.Sucesso()) {
        res.Mensagem = MensagemOu(r, "Não foi possível enviar o código. Tente de novo.");
        return res;
    }
    res.Email = LerTexto(r.Dados(), "email");
    // When the reply has no validade_min, the code is reported as valid for 15 minutes.
    res.ValidadeMin = JsonInteiro(r.Dados(), "validade_min", 15);
    res.Ok = true;
    return res;
}

TResultadoLogin TAuthService::Redefinir(const QString& login, const QString& codigo, const QString& nova)
{
    TResultadoLogin res;
    TJson corpo = TJson::object();
    corpo["login"] = Utf8(login);
    corpo["codigo"] = Utf8(codigo);
    corpo["senha_nova"] = Utf8(nova);
    const TApiResposta r = Postar("/auth/redefinir", corpo, false);
    if (!r.Sucesso()) {
        res.Mensagem = MensagemOu(r, "Não foi possível redefinir a senha. Tente de novo.");
        return res;
    }
    // A reset does not sign in; the session is left untouched.
    res.Ok = true;
    return res;
}
