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

size_t Caracteres(const std::string& Texto)
{
    return static_cast<size_t>(
        std::count_if(Texto.begin(), Texto.end(), [](unsigned char C) { return (C & 0xC0) != 0x80; }));
}

std::optional<TResposta> RecusarSenhaNova(const std::string& Nova, const std::string& Atual)
{
    if (Caracteres(Nova) < SenhaMinima)
        return Falha(422, "senha_fraca", "A nova senha deve ter ao menos 4 caracteres.");
    if (Nova.size() > SenhaMaxima)
        return Falha(422, "senha_longa", "A nova senha é longa demais.");
    if (Nova == Atual)
        return Falha(422, "senha_igual", "A nova senha precisa ser diferente da senha atual.");
    return std::nullopt;
}

std::string Minusculas(std::string Texto)
{
    std::transform(Texto.begin(), Texto.end(), Texto.begin(), [](unsigned char C) { return std::tolower(C); });
    return Texto;
}

// What a per-login count is kept under: the key's company, "-" without one.
std::string EmpresaDoPedido(const TPedido& P)
{
    return P.EmpresaDaChave ? std::to_string(P.EmpresaDaChave->Id) : std::string("-");
}

// The key's company user of that login, else a support user of that login.
std::optional<TUsuario> BuscarUsuario(TAmbiente& A, const TPedido& P, const std::string& Login)
{
    if (P.EmpresaDaChave)
        if (auto U = A.Banco.Usuarios().PorLogin(P.EmpresaDaChave->Id, Login))
            return U;
    return A.Banco.Usuarios().PorLogin(std::nullopt, Login);
}

std::string MascararEmail(const std::string& Email)
{
    const auto Arroba = Email.find('@');
    if (Arroba == std::string::npos)
        return Email.empty() ? "" : "***";
    return Email.substr(0, std::min<size_t>(2, Arroba)) + "***" + Email.substr(Arroba);
}

// A support user enters the key's company, or the first company when the workstation has none.
std::optional<TEmpresa> EmpresaDoLogin(TAmbiente& A, const TPedido& P, const TUsuario& U)
{
    if (!U.Suporte)
        return P.EmpresaDaChave;
    if (P.EmpresaDaChave)
        return P.EmpresaDaChave;
    const auto Todas = A.Banco.Empresas().Listar();
    if (Todas.empty())
        return std::nullopt;
    return Todas.front();
}

// A failed sign-in counts against the login and against the address it came from.
std::vector<TLimite> LimitesDoLogin(TAmbiente& A, const TPedido& P, const std::string& Login)
{
    return {{EmpresaDoPedido(P) + ":" + Minusculas(Login), A.Prazos.FalhasLogin},
        {"endereco:" + P.Req.remote_addr, A.Prazos.FalhasPorEndereco}};
}

TResposta Entrar(TAmbiente& A, TPedido& P)
{
    TCampos C(P.Corpo);
    const auto Login = C.Texto("login");
    const auto Senha = C.Texto("senha");
    if (!C.Ok())
        return C.Falha();
    const int64_t Agora = A.Relogio.Agora();
    const auto Limites = LimitesDoLogin(A, P, *Login);
    if (AlgumEsgotado(A.Banco.TentativasLogin(), Limites, Agora, A.Prazos.JanelaFalhas))
        return Falha(429, "muitas_tentativas", "Muitas tentativas sem sucesso. Aguarde 15 minutos e tente de novo.");
    const auto U = BuscarUsuario(A, P, *Login);
    // Always one full check, so an unknown or inactive login costs what a wrong password does.
    const bool SenhaConfere = A.Senhas.Confere(U ? U->SenhaHash : A.Senhas.HashDeNinguem(), *Senha);
    if (!U || !U->Ativo || !SenhaConfere) {
        Contar(A.Banco.TentativasLogin(), Limites, Agora, A.Prazos.JanelaFalhas);
        return CredenciaisInvalidas();
    }
    const auto Empresa = EmpresaDoLogin(A, P, *U);
    if (!Empresa)
        return Falha(409, "sem_empresa", "Nenhuma empresa cadastrada no servidor.");
    A.Banco.TentativasLogin().Limpar(Limites.front().Chave);
    return Ok(EmitirSessao(A, *U, *Empresa, P.Estacao));
}

TResposta Renovar(TAmbiente& A, TPedido& P)
{
    TCampos C(P.Corpo);
    const auto Refresh = C.Texto("refresh_token");
    if (!C.Ok())
        return C.Falha();
    const int64_t Agora = A.Relogio.Agora();
    const std::string Access = TokenAleatorio();
    const std::string NovoRefresh = TokenAleatorio();
    TSessao Novos;
    Novos.AccessHash = Sha256Hex(Access);
    Novos.RefreshHash = Sha256Hex(NovoRefresh);
    Novos.AccessExpira = Agora + A.Prazos.Access;
    Novos.RefreshExpira = Agora + A.Prazos.Refresh;
    const auto S = A.Banco.Sessoes().Rotacionar(Sha256Hex(*Refresh), Agora, Novos);
    const auto U = S ? A.Banco.Usuarios().PorId(S->UsuarioId) : std::nullopt;
    if (!S || !U || !U->Ativo)
        return Falha(401, "sessao_expirada", "Sua sessão expirou. Entre novamente.");
    A.Banco.Usuarios().RegistrarAcesso(U->Id, Agora);
    return Ok({{"access_token", Access}, {"refresh_token", NovoRefresh}, {"expira_em", S->AccessExpira - Agora}});
}

TResposta PedirRetomada(TAmbiente& A, TPedido& P)
{
    if (P.Usuario->Suporte)
        return Falha(403, "sem_permissao", "O acesso de suporte não usa retomada.");
    const std::string Codigo = TokenAleatorio();
    A.Banco.Codigos().CriarRetomada(Sha256Hex(Codigo),
        TRetomada{P.Usuario->Id, P.Sessao->EmpresaId, P.Estacao, A.Relogio.Agora() + A.Prazos.Retomada});
    return Ok({{"codigo", Codigo}, {"validade_min", A.Prazos.Retomada / 60}});
}

TResposta Retomar(TAmbiente& A, TPedido& P)
{
    TCampos C(P.Corpo);
    const auto Codigo = C.Texto("codigo");
    if (!C.Ok())
        return C.Falha();
    const auto Invalida
        = Falha(401, "retomada_invalida", "Código de retomada inválido ou expirado. Entre com sua senha.");
    const auto R = A.Banco.Codigos().ConsumirRetomada(Sha256Hex(*Codigo), A.Relogio.Agora());
    if (!R)
        return Invalida;
    // The code only signs in again on the workstation (and company) that asked for it.
    if (R->Estacao != P.Estacao || (P.EmpresaDaChave && P.EmpresaDaChave->Id != R->EmpresaId))
        return Invalida;
    const auto U = A.Banco.Usuarios().PorId(R->UsuarioId);
    const auto E = A.Banco.Empresas().PorId(R->EmpresaId);
    if (!U || !U->Ativo || !E || E->Status != "ativa")
        return Invalida;
    return Ok(EmitirSessao(A, *U, *E, P.Estacao));
}

TResposta TrocarSenha(TAmbiente& A, TPedido& P)
{
    TCampos C(P.Corpo);
    const auto Atual = C.Texto("senha_atual");
    const auto Nova = C.Texto("senha_nova");
    if (!C.Ok())
        return C.Falha();
    if (!A.Senhas.Confere(P.Usuario->SenhaHash, *Atual))
        return Falha(422, "senha_incorreta", "A senha atual não confere.");
    if (auto Recusa = RecusarSenhaNova(*Nova, *Atual))
        return *Recusa;
    A.Banco.Usuarios().DefinirSenha(P.Usuario->Id, A.Senhas.Hash(*Nova), false);
    A.Banco.Sessoes().RevogarDoUsuario(P.Usuario->Id, P.Sessao->Id);
    return Ok(nlohmann::json::object());
}

TResposta PedirCodigo(TAmbiente& A, TPedido& P)
{
    TCampos C(P.Corpo);
    const auto Login = C.Texto("login");
    if (!C.Ok())
        return C.Falha();
    const int64_t Agora = A.Relogio.Agora();
    // Every request counts, whether or not the login exists: each may queue an e-mail.
    const std::vector<TLimite> Limites{
        {"esqueci:" + EmpresaDoPedido(P) + ":" + Minusculas(*Login), A.Prazos.PedidosCodigo},
        {"esqueci-endereco:" + P.Req.remote_addr, A.Prazos.PedidosCodigoPorEndereco}};
    if (AlgumEsgotado(A.Banco.TentativasLogin(), Limites, Agora, A.Prazos.JanelaFalhas))
        return Falha(429, "muitas_tentativas", "Muitos pedidos de código. Aguarde 15 minutos e tente de novo.");
    Contar(A.Banco.TentativasLogin(), Limites, Agora, A.Prazos.JanelaFalhas);
    // The code goes to the company's address when it has one, else to the user's own; the reply
    // names only the company's, so that it is the same whether or not the login exists.
    const std::string DaEmpresa = P.EmpresaDaChave ? P.EmpresaDaChave->Cfg.Email : "";
    const auto U = BuscarUsuario(A, P, *Login);
    const std::string Codigo = CodigoNumerico6();
    // Hashed either way, so an unknown login answers in the same time.
    const std::string HashCodigo = A.Senhas.Hash(Codigo);
    if (U && U->Ativo) {
        const std::string Destino = DaEmpresa.empty() ? U->Email : DaEmpresa;
        A.Banco.Codigos().CriarCodigoSenha(TCodigoSenha{0, U->Id, HashCodigo, Agora + A.Prazos.CodigoSenha, 0});
        if (!Destino.empty()) {
            TEmail Email;
            Email.EmpresaId = U->EmpresaId;
            Email.Destino = Destino;
            Email.Assunto = "Código para redefinir a senha";
            Email.Corpo = "Olá, " + U->Nome + ".\r\n\r\nSeu código para redefinir a senha do usuário " + U->Login
                + " é " + Codigo.substr(0, 3) + "-" + Codigo.substr(3) + ".\r\nEle vale "
                + std::to_string(A.Prazos.CodigoSenha / 60)
                + " minutos e só pode ser usado uma vez.\r\n\r\nSe você não pediu, ignore esta mensagem.";
            Email.CriadoEm = Agora;
            A.Banco.Correio().Enfileirar(Email);
        }
    }
    return Ok({{"email", DaEmpresa.empty() ? std::string("o e-mail cadastrado") : MascararEmail(DaEmpresa)},
        {"validade_min", A.Prazos.CodigoSenha / 60}});
}

TResposta Redefinir(TAmbiente& A, TPedido& P)
{
    TCampos C(P.Corpo);
    const auto Login = C.Texto("login");
    const auto Codigo = C.Texto("codigo");
    const auto Nova = C.Texto("senha_nova");
    if (!C.Ok())
        return C.Falha();
    if (auto Recusa = RecusarSenhaNova(*Nova, ""))
        return *Recusa;
    const auto Invalido = Falha(422, "codigo_invalido", "Código inválido ou expirado. Peça um novo código.");
    const auto U = BuscarUsuario(A, P, *Login);
    if (!U || !U->Ativo)
        return Invalido;
    auto& Codigos = A.Banco.Codigos();
    const auto Ativo = Codigos.CodigoSenhaAtivo(U->Id, A.Relogio.Agora());
    if (!Ativo || Ativo->Tentativas >= A.Prazos.TentativasCodigo)
        return Invalido;
    if (!A.Senhas.Confere(Ativo->CodigoHash, *Codigo)) {
        Codigos.ContarTentativa(Ativo->Id);
        if (Ativo->Tentativas + 1 >= A.Prazos.TentativasCodigo) {
            Codigos.ConsumirCodigoSenha(Ativo->Id);
            return Falha(422, "codigo_esgotado", "Código errado muitas vezes. Peça um novo código.");
        }
        return Falha(422, "codigo_incorreto", "Código incorreto. Confira e tente de novo.");
    }
    if (!Codigos.ConsumirCodigoSenha(Ativo->Id))
        return Invalido;
    A.Banco.Usuarios().DefinirSenha(U->Id, A.Senhas.Hash(*Nova), false);
    A.Banco.Sessoes().RevogarDoUsuario(U->Id, std::nullopt);
    return Ok(nlohmann::json::object());
}

TResposta SuporteEmpresas(TAmbiente& A, TPedido& P)
{
    nlohmann::json Lista = nlohmann::json::array();
    for (const auto& E : A.Banco.Empresas().Listar())
        Lista.push_back({{"id", E.Id}, {"nome_fantasia", E.Cfg.NomeFantasia}, {"cnpj", E.Cfg.CpfCnpj},
            {"cidade", E.Cfg.Cidade}, {"status", E.Status}});
    return Ok({{"atual", P.Sessao->EmpresaId}, {"empresas", Lista}});
}

TResposta SuporteTrocar(TAmbiente& A, TPedido& P)
{
    TCampos C(P.Corpo);
    const auto Id = C.Inteiro("empresa_id");
    if (!C.Ok())
        return C.Falha();
    const auto E = A.Banco.Empresas().PorId(*Id);
    if (!E)
        return Falha(404, "nao_encontrada", "Empresa não encontrada.");
    A.Banco.Sessoes().Revogar(P.Sessao->Id);
    return Ok(EmitirSessao(A, *P.Usuario, *E, P.Estacao));
}
} // namespace

void RegistrarRotasAuth(TRoteador& Rotas)
{
    TAmbiente& A = Rotas.Ambiente();
    auto Com
        = [&A](TResposta (*Funcao)(TAmbiente&, TPedido&)) { return [&A, Funcao](TPedido& P) { return Funcao(A, P); }; };
    Rotas.Post(Api + "/auth/login", TAcesso::Livre, Com(Entrar));
    Rotas.Post(Api + "/auth/refresh", TAcesso::Livre, Com(Renovar));
    Rotas.Post(Api + "/auth/logout", TAcesso::SessaoPendente, [&A](TPedido& P) {
        A.Banco.Sessoes().Revogar(P.Sessao->Id);
        return Ok(nlohmann::json::object());
    });
    Rotas.Post(Api + "/auth/retomada", TAcesso::Sessao, Com(PedirRetomada));
    Rotas.Post(Api + "/auth/retomar", TAcesso::Livre, Com(Retomar));
    Rotas.Post(Api + "/auth/senha", TAcesso::SessaoPendente, Com(TrocarSenha));
    Rotas.Post(Api + "/auth/esqueci", TAcesso::Livre, Com(PedirCodigo));
    Rotas.Post(Api + "/auth/redefinir", TAcesso::Livre, Com(Redefinir));
    Rotas.Post(Api + "/auth/suporte/empresas", TAcesso::Suporte, Com(SuporteEmpresas));
    Rotas.Post(Api + "/auth/suporte/trocar", TAcesso::Suporte, Com(SuporteTrocar));
}
