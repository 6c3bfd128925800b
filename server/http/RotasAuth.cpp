#include <algorithm>
#include <cctype>

#include "Campos.h"
#include "Limites.h"
#include "Rotas.h"
#include "Sessoes.h"

namespace {
const size_t SenhaMinima = 4;
const size_t SenhaMaxima = 128;

TResposta CredenciaisInvalidas()
{
    return Falha(401, "credenciais", "Usuário ou senha inválidos.");
}

size_t Caracteres(const std::string& texto)
{
    return static_cast<size_t>(
        std::count_if(texto.begin(), texto.end(), [](unsigned char c) { return (c & 0xC0) != 0x80; }));
}

std::optional<TResposta> RecusarSenhaNova(const std::string& nova, const std::string& atual)
{
    if (Caracteres(nova) < SenhaMinima)
        return Falha(422, "senha_fraca", "A nova senha deve ter ao menos 4 caracteres.");
    if (nova.size() > SenhaMaxima)
        return Falha(422, "senha_longa", "A nova senha é longa demais.");
    if (nova == atual)
        return Falha(422, "senha_igual", "A nova senha precisa ser diferente da senha atual.");
    return std::nullopt;
}

std::string Minusculas(std::string texto)
{
    std::transform(texto.begin(), texto.end(), texto.begin(), [](unsigned char c) { return std::tolower(c); });
    return texto;
}

// What a per-login count is kept under: the key's company, "-" without one.
std::string EmpresaDoPedido(const TPedido& p)
{
    return p.EmpresaDaChave ? std::to_string(p.EmpresaDaChave->Id) : std::string("-");
}

// The key's company user of that login, else a support user of that login.
std::optional<TUsuario> BuscarUsuario(TAmbiente& a, const TPedido& p, const std::string& login)
{
    if (p.EmpresaDaChave)
        if (auto u = a.Banco.Usuarios().PorLogin(p.EmpresaDaChave->Id, login))
            return u;
    return a.Banco.Usuarios().PorLogin(std::nullopt, login);
}

std::string MascararEmail(const std::string& email)
{
    const auto arroba = email.find('@');
    if (arroba == std::string::npos)
        return email.empty() ? "" : "***";
    return email.substr(0, std::min<size_t>(2, arroba)) + "***" + email.substr(arroba);
}

// A support user enters the key's company, or the first company when the workstation has none.
std::optional<TEmpresa> EmpresaDoLogin(TAmbiente& a, const TPedido& p, const TUsuario& u)
{
    if (!u.Suporte)
        return p.EmpresaDaChave;
    if (p.EmpresaDaChave)
        return p.EmpresaDaChave;
    const auto todas = a.Banco.Empresas().Listar();
    if (todas.empty())
        return std::nullopt;
    return todas.front();
}

// A failed sign-in counts against the login and against the address it came from.
std::vector<TLimite> LimitesDoLogin(TAmbiente& a, const TPedido& p, const std::string& login)
{
    return {{EmpresaDoPedido(p) + ":" + Minusculas(login), a.Prazos.FalhasLogin},
        {"endereco:" + p.Req.remote_addr, a.Prazos.FalhasPorEndereco}};
}

TResposta Entrar(TAmbiente& a, TPedido& p)
{
    TCampos c(p.Corpo);
    const auto login = c.Texto("login");
    const auto senha = c.Texto("senha");
    if (!c.Ok())
        return c.Falha();
    const int64_t agora = a.Relogio.Agora();
    const auto limites = LimitesDoLogin(a, p, *login);
    if (AlgumEsgotado(a.Banco.TentativasLogin(), limites, agora, a.Prazos.JanelaFalhas))
        return Falha(429, "muitas_tentativas", "Muitas tentativas sem sucesso. Aguarde 15 minutos e tente de novo.");
    const auto u = BuscarUsuario(a, p, *login);
    // Always one full check, so an unknown or inactive login costs what a wrong password does.
    const bool senhaConfere = a.Senhas.Confere(u ? u->SenhaHash : a.Senhas.HashDeNinguem(), *senha);
    if (!u || !u->Ativo || !senhaConfere) {
        Contar(a.Banco.TentativasLogin(), limites, agora, a.Prazos.JanelaFalhas);
        return CredenciaisInvalidas();
    }
    const auto empresa = EmpresaDoLogin(a, p, *u);
    if (!empresa)
        return Falha(409, "sem_empresa", "Nenhuma empresa cadastrada no servidor.");
    a.Banco.TentativasLogin().Limpar(limites.front().Chave);
    return Ok(EmitirSessao(a, *u, *empresa, p.Estacao));
}

TResposta Renovar(TAmbiente& a, TPedido& p)
{
    TCampos c(p.Corpo);
    const auto refresh = c.Texto("refresh_token");
    if (!c.Ok())
        return c.Falha();
    const int64_t agora = a.Relogio.Agora();
    const std::string access = TokenAleatorio();
    const std::string novoRefresh = TokenAleatorio();
    TSessao novos;
    novos.AccessHash = Sha256Hex(access);
    novos.RefreshHash = Sha256Hex(novoRefresh);
    novos.AccessExpira = agora + a.Prazos.Access;
    novos.RefreshExpira = agora + a.Prazos.Refresh;
    const auto s = a.Banco.Sessoes().Rotacionar(Sha256Hex(*refresh), agora, novos);
    const auto u = s ? a.Banco.Usuarios().PorId(s->UsuarioId) : std::nullopt;
    if (!s || !u || !u->Ativo)
        return Falha(401, "sessao_expirada", "Sua sessão expirou. Entre novamente.");
    a.Banco.Usuarios().RegistrarAcesso(u->Id, agora);
    return Ok({{"access_token", access}, {"refresh_token", novoRefresh}, {"expira_em", s->AccessExpira - agora}});
}

TResposta PedirRetomada(TAmbiente& a, TPedido& p)
{
    if (p.Usuario->Suporte)
        return Falha(403, "sem_permissao", "O acesso de suporte não usa retomada.");
    const std::string codigo = TokenAleatorio();
    a.Banco.Codigos().CriarRetomada(Sha256Hex(codigo),
        TRetomada{p.Usuario->Id, p.Sessao->EmpresaId, p.Estacao, a.Relogio.Agora() + a.Prazos.Retomada});
    return Ok({{"codigo", codigo}, {"validade_min", a.Prazos.Retomada / 60}});
}

TResposta Retomar(TAmbiente& a, TPedido& p)
{
    TCampos c(p.Corpo);
    const auto codigo = c.Texto("codigo");
    if (!c.Ok())
        return c.Falha();
    const auto invalida
        = Falha(401, "retomada_invalida", "Código de retomada inválido ou expirado. Entre com sua senha.");
    const auto r = a.Banco.Codigos().ConsumirRetomada(Sha256Hex(*codigo), a.Relogio.Agora());
    if (!r)
        return invalida;
    // The code only signs in again on the workstation (and company) that asked for it.
    if (r->Estacao != p.Estacao || (p.EmpresaDaChave && p.EmpresaDaChave->Id != r->EmpresaId))
        return invalida;
    const auto u = a.Banco.Usuarios().PorId(r->UsuarioId);
    const auto e = a.Banco.Empresas().PorId(r->EmpresaId);
    if (!u || !u->Ativo || !e || e->Status != "ativa")
        return invalida;
    return Ok(EmitirSessao(a, *u, *e, p.Estacao));
}

TResposta TrocarSenha(TAmbiente& a, TPedido& p)
{
    TCampos c(p.Corpo);
    const auto atual = c.Texto("senha_atual");
    const auto nova = c.Texto("senha_nova");
    if (!c.Ok())
        return c.Falha();
    if (!a.Senhas.Confere(p.Usuario->SenhaHash, *atual))
        return Falha(422, "senha_incorreta", "A senha atual não confere.");
    if (auto recusa = RecusarSenhaNova(*nova, *atual))
        return *recusa;
    a.Banco.Usuarios().DefinirSenha(p.Usuario->Id, a.Senhas.Hash(*nova), false);
    a.Banco.Sessoes().RevogarDoUsuario(p.Usuario->Id, p.Sessao->Id);
    return Ok(nlohmann::json::object());
}

TResposta PedirCodigo(TAmbiente& a, TPedido& p)
{
    TCampos c(p.Corpo);
    const auto login = c.Texto("login");
    if (!c.Ok())
        return c.Falha();
    const int64_t agora = a.Relogio.Agora();
    // Every request counts, whether or not the login exists: each may queue an e-mail.
    const std::vector<TLimite> limites{
        {"esqueci:" + EmpresaDoPedido(p) + ":" + Minusculas(*login), a.Prazos.PedidosCodigo},
        {"esqueci-endereco:" + p.Req.remote_addr, a.Prazos.PedidosCodigoPorEndereco}};
    if (AlgumEsgotado(a.Banco.TentativasLogin(), limites, agora, a.Prazos.JanelaFalhas))
        return Falha(429, "muitas_tentativas", "Muitos pedidos de código. Aguarde 15 minutos e tente de novo.");
    Contar(a.Banco.TentativasLogin(), limites, agora, a.Prazos.JanelaFalhas);
    // The code goes to the company's address when it has one, else to the user's own; the reply
    // names only the company's, so that it is the same whether or not the login exists.
    const std::string daEmpresa = p.EmpresaDaChave ? p.EmpresaDaChave->Cfg.Email : "";
    const auto u = BuscarUsuario(a, p, *login);
    const std::string codigo = CodigoNumerico6();
    // Hashed either way, so an unknown login answers in the same time.
    const std::string hashCodigo = a.Senhas.Hash(codigo);
    if (u && u->Ativo) {
        const std::string destino = daEmpresa.empty() ? u->Email : daEmpresa;
        a.Banco.Codigos().CriarCodigoSenha(TCodigoSenha{0, u->Id, hashCodigo, agora + a.Prazos.CodigoSenha, 0});
        if (!destino.empty()) {
            TEmail email;
            email.EmpresaId = u->EmpresaId;
            email.Destino = destino;
            email.Assunto = "Código para redefinir a senha";
            email.Corpo = "Olá, " + u->Nome + ".\r\n\r\nSeu código para redefinir a senha do usuário " + u->Login
                + " é " + codigo.substr(0, 3) + "-" + codigo.substr(3) + ".\r\nEle vale "
                + std::to_string(a.Prazos.CodigoSenha / 60)
                + " minutos e só pode ser usado uma vez.\r\n\r\nSe você não pediu, ignore esta mensagem.";
            email.CriadoEm = agora;
            a.Banco.Correio().Enfileirar(email);
        }
    }
    return Ok({{"email", daEmpresa.empty() ? std::string("o e-mail cadastrado") : MascararEmail(daEmpresa)},
        {"validade_min", a.Prazos.CodigoSenha / 60}});
}

TResposta Redefinir(TAmbiente& a, TPedido& p)
{
    TCampos c(p.Corpo);
    const auto login = c.Texto("login");
    const auto codigo = c.Texto("codigo");
    const auto nova = c.Texto("senha_nova");
    if (!c.Ok())
        return c.Falha();
    if (auto recusa = RecusarSenhaNova(*nova, ""))
        return *recusa;
    const auto invalido = Falha(422, "codigo_invalido", "Código inválido ou expirado. Peça um novo código.");
    const auto u = BuscarUsuario(a, p, *login);
    if (!u || !u->Ativo)
        return invalido;
    auto& codigos = a.Banco.Codigos();
    const auto ativo = codigos.CodigoSenhaAtivo(u->Id, a.Relogio.Agora());
    if (!ativo || ativo->Tentativas >= a.Prazos.TentativasCodigo)
        return invalido;
    if (!a.Senhas.Confere(ativo->CodigoHash, *codigo)) {
        codigos.ContarTentativa(ativo->Id);
        if (ativo->Tentativas + 1 >= a.Prazos.TentativasCodigo) {
            codigos.ConsumirCodigoSenha(ativo->Id);
            return Falha(422, "codigo_esgotado", "Código errado muitas vezes. Peça um novo código.");
        }
        return Falha(422, "codigo_incorreto", "Código incorreto. Confira e tente de novo.");
    }
    if (!codigos.ConsumirCodigoSenha(ativo->Id))
        return invalido;
    a.Banco.Usuarios().DefinirSenha(u->Id, a.Senhas.Hash(*nova), false);
    a.Banco.Sessoes().RevogarDoUsuario(u->Id, std::nullopt);
    return Ok(nlohmann::json::object());
}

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
    const auto e = a.Banco.Empresas().PorId(*id);
    if (!e)
        return Falha(404, "nao_encontrada", "Empresa não encontrada.");
    a.Banco.Sessoes().Revogar(p.Sessao->Id);
    return Ok(EmitirSessao(a, *p.Usuario, *e, p.Estacao));
}
} // namespace

void RegistrarRotasAuth(TRoteador& rotas)
{
    TAmbiente& a = rotas.Ambiente();
    auto com
        = [&a](TResposta (*funcao)(TAmbiente&, TPedido&)) { return [&a, funcao](TPedido& p) { return funcao(a, p); }; };
    rotas.Post(Api + "/auth/login", TAcesso::Livre, com(Entrar));
    rotas.Post(Api + "/auth/refresh", TAcesso::Livre, com(Renovar));
    rotas.Post(Api + "/auth/logout", TAcesso::SessaoPendente, [&a](TPedido& p) {
        a.Banco.Sessoes().Revogar(p.Sessao->Id);
        return Ok(nlohmann::json::object());
    });
    rotas.Post(Api + "/auth/retomada", TAcesso::Sessao, com(PedirRetomada));
    rotas.Post(Api + "/auth/retomar", TAcesso::Livre, com(Retomar));
    rotas.Post(Api + "/auth/senha", TAcesso::SessaoPendente, com(TrocarSenha));
    rotas.Post(Api + "/auth/esqueci", TAcesso::Livre, com(PedirCodigo));
    rotas.Post(Api + "/auth/redefinir", TAcesso::Livre, com(Redefinir));
    rotas.Post(Api + "/auth/suporte/empresas", TAcesso::Suporte, com(SuporteEmpresas));
    rotas.Post(Api + "/auth/suporte/trocar", TAcesso::Suporte, com(SuporteTrocar));
}
