#include "Acesso.h"

#include <algorithm>
#include <cctype>

#include "Carteiro.h"
#include "Limites.h"

namespace {
const size_t SenhaMinima = 4;
const size_t SenhaMaxima = 128;

TRecusa CredenciaisInvalidas()
{
    return NaoAutorizado("credenciais", "Usuário ou senha inválidos.");
}

size_t Caracteres(const std::string& texto)
{
    return static_cast<size_t>(
        std::count_if(texto.begin(), texto.end(), [](unsigned char c) { return (c & 0xC0) != 0x80; }));
}

std::optional<TRecusa> RecusarSenhaNova(const std::string& nova, const std::string& atual)
{
    if (Caracteres(nova) < SenhaMinima)
        return Invalido("A nova senha deve ter ao menos 4 caracteres.", "senha_fraca");
    if (nova.size() > SenhaMaxima)
        return Invalido("A nova senha é longa demais.", "senha_longa");
    if (nova == atual)
        return Invalido("A nova senha precisa ser diferente da senha atual.", "senha_igual");
    return std::nullopt;
}

std::string Minusculas(std::string texto)
{
    std::transform(texto.begin(), texto.end(), texto.begin(), [](unsigned char c) { return std::tolower(c); });
    return texto;
}

// What a per-login count is kept under: the key's company, "-" without one.
std::string EmpresaDaOrigem(const TOrigemAcesso& origem)
{
    return origem.EmpresaDaChave ? std::to_string(origem.EmpresaDaChave->Id) : std::string("-");
}

// The key's company user of that login, else a support user of that login.
std::optional<TUsuario> BuscarUsuario(TAmbiente& a, const TOrigemAcesso& origem, const std::string& login)
{
    if (origem.EmpresaDaChave)
        if (auto u = a.Banco.Usuarios().PorLogin(origem.EmpresaDaChave->Id, login))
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
std::optional<TEmpresa> EmpresaDoLogin(TAmbiente& a, const TOrigemAcesso& origem, const TUsuario& u)
{
    if (!u.Suporte || origem.EmpresaDaChave)
        return origem.EmpresaDaChave;
    const auto todas = a.Banco.Empresas().Listar();
    if (todas.empty())
        return std::nullopt;
    return todas.front();
}

// A failed sign-in counts against the login and against the address it came from.
std::vector<TLimite> LimitesDoLogin(TAmbiente& a, const TOrigemAcesso& origem, const std::string& login)
{
    return {{EmpresaDaOrigem(origem) + ":" + Minusculas(login), a.Prazos.FalhasLogin},
        {"endereco:" + origem.Endereco, a.Prazos.FalhasPorEndereco}};
}

TSessaoEmitida EmitirSessao(TAmbiente& a, const TUsuario& usuario, const TEmpresa& empresa, const std::string& estacao)
{
    const int64_t agora = a.Relogio.Agora();
    TSessaoEmitida emitida{{TokenAleatorio(), TokenAleatorio(), 0}, usuario, empresa, estacao, ""};
    TSessao s;
    s.UsuarioId = usuario.Id;
    s.EmpresaId = empresa.Id;
    s.Estacao = estacao;
    s.AccessHash = Sha256Hex(emitida.Tokens.Access);
    s.RefreshHash = Sha256Hex(emitida.Tokens.Refresh);
    s.RefreshExpira = agora + (usuario.Suporte ? a.Prazos.Suporte : a.Prazos.Refresh);
    s.AccessExpira = std::min(agora + a.Prazos.Access, s.RefreshExpira);
    a.Banco.Sessoes().Criar(s);
    a.Banco.Usuarios().RegistrarAcesso(usuario.Id, agora);
    emitida.Tokens.ExpiraEm = s.AccessExpira - agora;
    if (!estacao.empty())
        emitida.ApelidoEstacao = a.Banco.Estacoes().Registrar(empresa.Id, estacao, agora).Apelido;
    return emitida;
}

TEmail EmailDoCodigo(const TUsuario& u, const std::string& destino, const std::string& codigo, int64_t validadeMin)
{
    TEmail email;
    email.EmpresaId = u.EmpresaId;
    email.Destino = destino;
    email.Assunto = "Código para redefinir a senha";
    email.Corpo = "Olá, " + u.Nome + ".\r\n\r\nSeu código para redefinir a senha do usuário " + u.Login + " é "
        + codigo.substr(0, 3) + "-" + codigo.substr(3) + ".\r\nEle vale " + std::to_string(validadeMin)
        + " minutos e só pode ser usado uma vez.\r\n\r\nSe você não pediu, ignore esta mensagem.";
    return email;
}
} // namespace

TResultado<bool> VerificarChave(TAmbiente& a, const std::string& endereco, const std::string& chave)
{
    const std::vector<TLimite> limites{{"chave-endereco:" + endereco, a.Prazos.ChavesErradasPorEndereco}};
    // Counted as wrong from the start, taken back when the key is right.
    const auto vez = OcuparVez(a.Banco.TentativasLogin(), limites, a.Relogio.Agora(), a.Prazos.JanelaFalhas);
    if (!vez)
        return MuitasTentativas("Muitas chaves erradas. Aguarde 15 minutos e tente de novo.");
    const auto empresa = chave.empty() ? std::nullopt : a.Banco.Empresas().PorChave(Sha256Hex(chave));
    const bool valida = empresa && empresa->Status == "ativa";
    if (valida)
        DevolverVez(a.Banco.TentativasLogin(), *vez);
    return valida;
}

TResultado<TSessaoEmitida> Entrar(
    TAmbiente& a, const TOrigemAcesso& origem, const std::string& login, const std::string& senha)
{
    const int64_t agora = a.Relogio.Agora();
    const auto limites = LimitesDoLogin(a, origem, login);
    // The attempt counts as a failure from the start; the counts stay unless it succeeds.
    const auto vez = OcuparVez(a.Banco.TentativasLogin(), limites, agora, a.Prazos.JanelaFalhas);
    if (!vez)
        return MuitasTentativas("Muitas tentativas sem sucesso. Aguarde 15 minutos e tente de novo.");
    const auto u = BuscarUsuario(a, origem, login);
    // Always one full check, so an unknown or inactive login costs what a wrong password does.
    const bool senhaConfere = a.Senhas.Confere(u ? u->SenhaHash : a.Senhas.HashDeNinguem(), senha);
    if (!u || !u->Ativo || !senhaConfere)
        return CredenciaisInvalidas();
    DevolverVez(a.Banco.TentativasLogin(), *vez);
    const auto empresa = EmpresaDoLogin(a, origem, *u);
    if (!empresa)
        return Conflito("sem_empresa", "Nenhuma empresa cadastrada no servidor.");
    a.Banco.TentativasLogin().Limpar(limites.front().Chave);
    return EmitirSessao(a, *u, *empresa, origem.Estacao);
}

TResultado<TTokens> Renovar(TAmbiente& a, const std::string& refresh)
{
    const int64_t agora = a.Relogio.Agora();
    TTokens tokens{TokenAleatorio(), TokenAleatorio(), 0};
    TSessao novos;
    novos.AccessHash = Sha256Hex(tokens.Access);
    novos.RefreshHash = Sha256Hex(tokens.Refresh);
    novos.AccessExpira = agora + a.Prazos.Access;
    novos.RefreshExpira = agora + a.Prazos.Refresh;
    const auto s = a.Banco.Sessoes().Rotacionar(Sha256Hex(refresh), agora, novos);
    const auto u = s ? a.Banco.Usuarios().PorId(s->UsuarioId) : std::nullopt;
    if (!s || !u || !u->Ativo)
        return NaoAutorizado("sessao_expirada", "Sua sessão expirou. Entre novamente.");
    a.Banco.Usuarios().RegistrarAcesso(u->Id, agora);
    tokens.ExpiraEm = s->AccessExpira - agora;
    return tokens;
}

TResultado<TRetomadaEmitida> PedirRetomada(
    TAmbiente& a, const TUsuario& usuario, const TSessao& sessao, const std::string& estacao)
{
    if (usuario.Suporte)
        return Proibido("O acesso de suporte não usa retomada.");
    TRetomadaEmitida emitida{TokenAleatorio(), a.Prazos.Retomada / 60};
    a.Banco.Codigos().CriarRetomada(Sha256Hex(emitida.Codigo),
        TRetomada{usuario.Id, sessao.EmpresaId, estacao, a.Relogio.Agora() + a.Prazos.Retomada});
    return emitida;
}

TResultado<TSessaoEmitida> Retomar(TAmbiente& a, const TOrigemAcesso& origem, const std::string& codigo)
{
    const auto invalida
        = NaoAutorizado("retomada_invalida", "Código de retomada inválido ou expirado. Entre com sua senha.");
    const auto r = a.Banco.Codigos().ConsumirRetomada(Sha256Hex(codigo), a.Relogio.Agora());
    if (!r)
        return invalida;
    // The code only signs in again on the workstation (and company) that asked for it.
    if (r->Estacao != origem.Estacao || (origem.EmpresaDaChave && origem.EmpresaDaChave->Id != r->EmpresaId))
        return invalida;
    const auto u = a.Banco.Usuarios().PorId(r->UsuarioId);
    const auto e = a.Banco.Empresas().PorId(r->EmpresaId);
    if (!u || !u->Ativo || !e || e->Status != "ativa")
        return invalida;
    return EmitirSessao(a, *u, *e, origem.Estacao);
}

TResultado<TFeito> TrocarSenha(
    TAmbiente& a, const TUsuario& usuario, const TSessao& sessao, const std::string& atual, const std::string& nova)
{
    if (!a.Senhas.Confere(usuario.SenhaHash, atual))
        return Invalido("A senha atual não confere.", "senha_incorreta");
    if (auto recusa = RecusarSenhaNova(nova, atual))
        return *recusa;
    a.Banco.Usuarios().DefinirSenha(usuario.Id, a.Senhas.Hash(nova), false);
    a.Banco.Sessoes().RevogarDoUsuario(usuario.Id, sessao.Id);
    return TFeito{};
}

TResultado<TCodigoEnviado> PedirCodigoSenha(TAmbiente& a, const TOrigemAcesso& origem, const std::string& login)
{
    const int64_t agora = a.Relogio.Agora();
    // Every request counts, whether or not the login exists: each may queue an e-mail.
    const std::vector<TLimite> limites{
        {"esqueci:" + EmpresaDaOrigem(origem) + ":" + Minusculas(login), a.Prazos.PedidosCodigo},
        {"esqueci-endereco:" + origem.Endereco, a.Prazos.PedidosCodigoPorEndereco}};
    if (!OcuparVez(a.Banco.TentativasLogin(), limites, agora, a.Prazos.JanelaFalhas))
        return MuitasTentativas("Muitos pedidos de código. Aguarde 15 minutos e tente de novo.");
    // The code goes to the company's address when it has one, else to the user's own; the reply
    // names only the company's, so that it is the same whether or not the login exists.
    const std::string daEmpresa = origem.EmpresaDaChave ? origem.EmpresaDaChave->Cfg.Email : "";
    const auto u = BuscarUsuario(a, origem, login);
    const std::string codigo = CodigoNumerico6();
    // Hashed either way, so an unknown login answers in the same time.
    const std::string hashCodigo = a.Senhas.Hash(codigo);
    const int64_t validadeMin = a.Prazos.CodigoSenha / 60;
    if (u && u->Ativo) {
        const std::string destino = daEmpresa.empty() ? u->Email : daEmpresa;
        a.Banco.Codigos().CriarCodigoSenha(TCodigoSenha{0, u->Id, hashCodigo, agora + a.Prazos.CodigoSenha, 0});
        if (!destino.empty()) {
            TEmail email = EmailDoCodigo(*u, destino, codigo, validadeMin);
            email.CriadoEm = agora;
            PorNaFila(a.Banco, a.Cofre, email);
        }
    }
    return TCodigoEnviado{
        daEmpresa.empty() ? std::string("o e-mail cadastrado") : MascararEmail(daEmpresa), validadeMin};
}

TResultado<TFeito> RedefinirSenha(TAmbiente& a, const TOrigemAcesso& origem, const std::string& login,
    const std::string& codigo, const std::string& nova)
{
    if (auto recusa = RecusarSenhaNova(nova, ""))
        return *recusa;
    // One answer, after one hash check, for every failure: whether the login exists, has a code or
    // just mistyped it must not show. The tries belong to the code issued, so a probe of a login
    // with no code burns nothing, and a new code starts afresh; wrong codes against a live one do
    // count, as that count is what keeps six digits from being guessed.
    const auto recusado
        = Invalido("Código incorreto ou expirado. Confira o código ou peça um novo.", "codigo_invalido");
    const auto u = BuscarUsuario(a, origem, login);
    auto& codigos = a.Banco.Codigos();
    auto ativo = u && u->Ativo ? codigos.CodigoSenhaAtivo(u->Id, a.Relogio.Agora()) : std::nullopt;
    if (ativo && ativo->Tentativas >= a.Prazos.TentativasCodigo)
        ativo.reset();
    if (!a.Senhas.Confere(ativo ? ativo->CodigoHash : a.Senhas.HashDeNinguem(), codigo)) {
        if (ativo) {
            codigos.ContarTentativa(ativo->Id);
            if (ativo->Tentativas + 1 >= a.Prazos.TentativasCodigo)
                codigos.ConsumirCodigoSenha(ativo->Id);
        }
        return recusado;
    }
    if (!ativo || !codigos.ConsumirCodigoSenha(ativo->Id))
        return recusado;
    a.Banco.Usuarios().DefinirSenha(u->Id, a.Senhas.Hash(nova), false);
    a.Banco.Sessoes().RevogarDoUsuario(u->Id, std::nullopt);
    return TFeito{};
}

TResultado<TSessaoEmitida> TrocarEmpresaSuporte(
    TAmbiente& a, const TUsuario& usuario, const TSessao& sessao, const std::string& estacao, int64_t empresaId)
{
    const auto e = a.Banco.Empresas().PorId(empresaId);
    if (!e)
        return NaoEncontrado("Empresa não encontrada.", "nao_encontrada");
    a.Banco.Sessoes().Revogar(sessao.Id);
    return EmitirSessao(a, usuario, *e, estacao);
}
