#include "Contas.h"

#include <algorithm>
#include <cctype>

std::string SenhaProvisoria(IAjustes& Ajustes)
{
    const auto Definida = Ajustes.Ler("senha_provisoria");
    if (Definida && !Definida->empty())
        return *Definida;
    return TokenAleatorio(8).substr(0, 10);
}

std::vector<TFormaPagamento> FormasPagamentoIniciais()
{
    std::vector<TFormaPagamento> Formas{
        {0, 0, "Dinheiro", "dinheiro", true, true, 1, true},
        {0, 0, "Pix", "pix", true, false, 2, true},
        {0, 0, "Cartão de débito", "debito", true, false, 3, true},
        {0, 0, "Cartão de crédito", "credito", true, false, 4, true},
    };
    return Formas;
}

bool LoginValido(const std::string& Login)
{
    return !Login.empty() && Login.size() <= 50 && std::all_of(Login.begin(), Login.end(), [](unsigned char C) {
        return std::isalnum(C) || C == '.' || C == '_' || C == '-' || C == '@';
    });
}

std::optional<TContaCriada> CriarEmpresa(
    IBanco& Banco, const TSenhas& Senhas, const TNovaEmpresa& Nova, std::string& Erro)
{
    if (Nova.NomeFantasia.empty()) {
        Erro = "Informe o nome fantasia.";
        return std::nullopt;
    }
    if (!LoginValido(Nova.LoginAdmin)) {
        Erro = MsgLoginInvalido;
        return std::nullopt;
    }
    TContaCriada Conta;
    Conta.Chave = TokenAleatorio(24);
    Conta.Login = Nova.LoginAdmin;
    Conta.SenhaProvisoria = SenhaProvisoria(Banco.Ajustes());

    TConfigEmpresa Cfg;
    Cfg.NomeFantasia = Nova.NomeFantasia;
    Cfg.RazaoSocial = Nova.NomeFantasia;
    Cfg.CpfCnpj = Nova.Cnpj;
    Cfg.Email = Nova.Email;

    TUsuario Admin;
    Admin.Login = Nova.LoginAdmin;
    Admin.Nome = "Administrador";
    Admin.Email = Nova.Email;
    Admin.Perfil = "admin";
    Admin.SenhaHash = Senhas.Hash(Conta.SenhaProvisoria);
    Conta.EmpresaId = Banco.Empresas().Criar(Cfg, Sha256Hex(Conta.Chave), Admin, FormasPagamentoIniciais());
    return Conta;
}

std::optional<TContaCriada> CriarSuporte(IBanco& Banco, const TSenhas& Senhas, const std::string& Login,
    const std::string& Nome, const std::string& Email, std::string& Erro)
{
    if (!LoginValido(Login)) {
        Erro = MsgLoginInvalido;
        return std::nullopt;
    }
    TContaCriada Conta;
    Conta.Login = Login;
    Conta.SenhaProvisoria = SenhaProvisoria(Banco.Ajustes());
    TUsuario U;
    U.Login = Login;
    U.Nome = Nome.empty() ? Login : Nome;
    U.Email = Email;
    U.Perfil = "admin";
    U.Suporte = true;
    U.SenhaHash = Senhas.Hash(Conta.SenhaProvisoria);
    if (Banco.Usuarios().Criar(U) == 0) {
        Erro = "Já existe um usuário de suporte com esse login.";
        return std::nullopt;
    }
    return Conta;
}
