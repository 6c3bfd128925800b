#pragma once

#include <cstdint>
#include <mutex>
#include <string>

// The signed-in state. One instance per process, reached through Sessao().
// Texts are UTF-8. The two tokens are written by sign-in on the interface
// thread and by token renewal on pool threads, so they live behind a lock and
// are reached only through the accessors; the other fields are written on the
// interface thread only.
class TSessao {
private:
    mutable std::mutex FTravaTokens;
    std::string FAccessToken;
    std::string FRefreshToken;

public:
    int32_t UsuarioId = 0;
    std::string UsuarioNome;
    std::string UsuarioLogin;
    std::string Perfil; // "admin" or "operador"
    std::string EmpresaNome;
    std::string EmpresaCnpj;
    std::string EstacaoApelido;
    bool DeveTrocarSenha = false;
    bool Suporte = false;

    std::string AccessToken() const;
    std::string RefreshToken() const;
    // Replaces both tokens as one step, so no reader sees a mixed pair.
    void DefinirTokens(const std::string& access, const std::string& refresh);

    void Limpar();
    bool Logado() const;
    bool EhAdmin() const;
};

TSessao& Sessao();
