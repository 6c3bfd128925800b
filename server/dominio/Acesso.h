#pragma once
// Signing in and keeping a session: passwords, resume codes, forgotten-password codes,
// support users moving between companies. Sessions are a pair of opaque tokens stored only
// as digests; the tokens themselves leave here once, in the outcome.
#include <optional>
#include <string>

#include "Ambiente.h"
#include "Resultado.h"

// Where a sign-in comes from: the workstation's company key (if any), its code and address.
struct TOrigemAcesso {
    std::optional<TEmpresa> EmpresaDaChave;
    std::string Estacao;
    std::string Endereco;
};

struct TTokens {
    std::string Access, Refresh;
    int64_t ExpiraEm = 0; // seconds until the access token expires
};

struct TSessaoEmitida {
    TTokens Tokens;
    TUsuario Usuario;
    TEmpresa Empresa;
    std::string Estacao, ApelidoEstacao;
};

struct TRetomadaEmitida {
    std::string Codigo;
    int64_t ValidadeMin = 0;
};

struct TCodigoEnviado {
    std::string EmailMostrado; // the company's address, masked, or a neutral phrase
    int64_t ValidadeMin = 0;
};

struct TFeito { };

// Whether `chave` is an active company's key, for a workstation being set up: the answer says
// nothing else about any company. Wrong keys count per address, as failed sign-ins do.
TResultado<bool> VerificarChave(TAmbiente& a, const std::string& endereco, const std::string& chave);

TResultado<TSessaoEmitida> Entrar(
    TAmbiente& a, const TOrigemAcesso& origem, const std::string& login, const std::string& senha);
TResultado<TTokens> Renovar(TAmbiente& a, const std::string& refresh);
TResultado<TRetomadaEmitida> PedirRetomada(
    TAmbiente& a, const TUsuario& usuario, const TSessao& sessao, const std::string& estacao);
TResultado<TSessaoEmitida> Retomar(TAmbiente& a, const TOrigemAcesso& origem, const std::string& codigo);
TResultado<TFeito> TrocarSenha(
    TAmbiente& a, const TUsuario& usuario, const TSessao& sessao, const std::string& atual, const std::string& nova);
TResultado<TCodigoEnviado> PedirCodigoSenha(TAmbiente& a, const TOrigemAcesso& origem, const std::string& login);
TResultado<TFeito> RedefinirSenha(TAmbiente& a, const TOrigemAcesso& origem, const std::string& login,
    const std::string& codigo, const std::string& nova);
// A support user's session moves to another company: the old one ends, a new one begins.
TResultado<TSessaoEmitida> TrocarEmpresaSuporte(
    TAmbiente& a, const TUsuario& usuario, const TSessao& sessao, const std::string& estacao, int64_t empresaId);
