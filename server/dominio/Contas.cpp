/*
 * Creates the accounts that exist before anyone signs in: a company with its administrator and
 * starting payment methods, and a support user. Both validate the login and texts first, and
 * report a refusal through the erro out-parameter. Both hash a provisional password whose plain
 * text is returned only in TContaCriada.
 */
#include "Contas.h"

#include <algorithm>
#include <cctype>

#include "Texto.h"

std::string SenhaProvisoria(IAjustes& ajustes)
{
    // An empty setting counts as unset and falls through to a random password.
    const auto definida = ajustes.Ler("senha_provisoria");
    if (definida && !definida->empty())
        return *definida;
    // Read off the screen by the administrator and typed by the new user once.
    return TextoLegivelAleatorio(12);
}

std::vector<TFormaPagamento> FormasPagamentoIniciais()
{
    std::vector<TFormaPagamento> formas{
        {0, 0, "Dinheiro", "dinheiro", true, true, 1, true},
        {0, 0, "Pix", "pix", true, false, 2, true},
        {0, 0, "Cartão de débito", "debito", true, false, 3, true},
        {0, 0, "Cartão de crédito", "credito", true, false, 4, true},
    };
    return formas;
}

namespace {
// The first of the named texts refused, as its message.
std::optional<std::string> ProblemaDosTextos(std::initializer_list<std::pair<const char*, const std::string*>> textos)
{
    // Texts are checked in the order given, and the first refusal is returned.
    for (const auto& [campo, texto] : textos)
        if (auto problema = ProblemaDoTexto(*texto, campo, 300))
            return problema;
    return std::nullopt;
}
} // namespace

bool LoginValido(const std::string& login)
{
    // The character test takes unsigned char so bytes above 127 stay in range; under the default C
    // locale, accented letters are refused.
    return !login.empty() && login.size() <= 50 && std::all_of(login.begin(), login.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '_' || c == '-' || c == '@';
    });
}

std::optional<TContaCriada> CriarEmpresa(
    IBanco& banco, const TSenhas& senhas, const TNovaEmpresa& nova, std::string& erro)
{
    // Only emptiness is tested here: a name of spaces passes this check and goes on to
    // ProblemaDoTexto.
    if (nova.NomeFantasia.empty()) {
        erro = "Informe o nome fantasia.";
        return std::nullopt;
    }
    if (!LoginValido(nova.LoginAdmin)) {
        erro = MsgLoginInvalido;
        return std::nullopt;
    }
    if (auto problema
        = ProblemaDosTextos({{"nome", &nova.NomeFantasia}, {"cnpj", &nova.Cnpj}, {"email", &nova.Email}})) {
        erro = *problema;
        return std::nullopt;
    }
    TContaCriada conta;
    // The plain key exists only in the returned struct; Criar receives its Sha256Hex digest.
    conta.Chave = TokenAleatorio(24);
    conta.Login = nova.LoginAdmin;
    conta.SenhaProvisoria = SenhaProvisoria(banco.Ajustes());

    TConfigEmpresa cfg;
    cfg.NomeFantasia = nova.NomeFantasia;
    // The legal name starts as the trade name until an administrator changes it.
    cfg.RazaoSocial = nova.NomeFantasia;
    cfg.CpfCnpj = nova.Cnpj;
    cfg.Email = nova.Email;

    TUsuario admin;
    admin.Login = nova.LoginAdmin;
    admin.Nome = "Administrador";
    admin.Email = nova.Email;
    admin.Perfil = "admin";
    // The administrator starts with the provisional password and the "admin" profile.
    admin.SenhaHash = senhas.Hash(conta.SenhaProvisoria);
    conta.EmpresaId = banco.Empresas().Criar(cfg, Sha256Hex(conta.Chave), admin, FormasPagamentoIniciais());
    return conta;
}

std::optional<TContaCriada> CriarSuporte(IBanco& banco, const TSenhas& senhas, const std::string& login,
    const std::string& nome, const std::string& email, std::string& erro)
{
    if (!LoginValido(login)) {
        erro = MsgLoginInvalido;
        return std::nullopt;
    }
    if (auto problema = ProblemaDosTextos({{"nome", &nome}, {"email", &email}})) {
        erro = *problema;
        return std::nullopt;
    }
    TContaCriada conta;
    conta.Login = login;
    conta.SenhaProvisoria = SenhaProvisoria(banco.Ajustes());
    TUsuario u;
    u.Login = login;
    // A missing name falls back to the login.
    u.Nome = nome.empty() ? login : nome;
    u.Email = email;
    u.Perfil = "admin";
    u.Suporte = true;
    u.SenhaHash = senhas.Hash(conta.SenhaProvisoria);
    // Criar returning 0 is taken to mean the login is already in use, and no account is returned.
    if (banco.Usuarios().Criar(u) == 0) {
        erro = "Já existe um usuário de suporte com esse login.";
        return std::nullopt;
    }
    return conta;
}
