#pragma once
// Operator actions that create accounts: a company with its first administrator,
// and support users. Shared by the command line and the tests.
#include <optional>
#include <string>

#include "Banco.h"
#include "Cripto.h"

struct TNovaEmpresa {
    std::string NomeFantasia, Cnpj, Email, LoginAdmin;
};

struct TContaCriada {
    int64_t EmpresaId = 0;
    std::string Chave; // the company key, shown once; only its digest is stored
    std::string Login;
    std::string SenhaProvisoria;
};

// The operator's provisional password when set (ajuste "senha_provisoria"), else a random one.
std::string SenhaProvisoria(IAjustes& ajustes);

std::vector<TFormaPagamento> FormasPagamentoIniciais();

// Letters, digits, ".", "_", "-" and "@", 1 to 50 of them.
bool LoginValido(const std::string& login);
inline constexpr char MsgLoginInvalido[]
    = "Login inválido: use letras, números, ponto, hífen, sublinhado ou arroba (até 50).";

// Empty optional with Erro filled when the data is refused.
std::optional<TContaCriada> CriarEmpresa(
    IBanco& banco, const TSenhas& senhas, const TNovaEmpresa& nova, std::string& erro);
std::optional<TContaCriada> CriarSuporte(IBanco& banco, const TSenhas& senhas, const std::string& login,
    const std::string& nome, const std::string& email, std::string& erro);
