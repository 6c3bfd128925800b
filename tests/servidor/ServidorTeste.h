#pragma once
// An in-process server on a random port with a temporary database, a clock the
// test moves, and the cheapest password hashing; plus a small JSON client.
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "BancoSqlite.h"
#include "Contas.h"
#include "Servidor.h"

class TRelogioManual : public IRelogio {
public:
    int64_t Agora() const override { return FAgora; }
    void Avancar(int64_t Segundos) { FAgora += Segundos; }

private:
    std::atomic<int64_t> FAgora{1'800'000'000};
};

struct TResultadoHttp {
    int Status = 0;
    nlohmann::json Corpo;
    std::string Bruto;
};

using TCabecalhos = httplib::Headers;

class TServidorTeste {
public:
    explicit TServidorTeste(size_t CorpoMaximo = TServidor::CorpoMaximoPadrao, bool Migrar = true);
    ~TServidorTeste();

    TResultadoHttp Get(const std::string& Rota, const TCabecalhos& Cab = {});
    TResultadoHttp Post(const std::string& Rota, const std::string& Corpo, const TCabecalhos& Cab = {});
    TResultadoHttp Post(const std::string& Rota, const nlohmann::json& Corpo, const TCabecalhos& Cab = {});
    TResultadoHttp Put(const std::string& Rota, const nlohmann::json& Corpo, const TCabecalhos& Cab = {});
    TResultadoHttp Delete(const std::string& Rota, const TCabecalhos& Cab = {});

    TContaCriada NovaEmpresa(const std::string& Nome, const std::string& Login = "admin");
    // Adds a user to a company with a known password and no pending change.
    void NovoUsuario(int64_t EmpresaId, const std::string& Login, const std::string& Senha, const std::string& Perfil);
    // Signs in and returns the session data; fails the test on refusal.
    nlohmann::json Entrar(const std::string& Chave, const std::string& Login, const std::string& Senha,
        const std::string& Estacao = "CAIXA1-001122334455");
    // Signs in with the provisional password and changes it to Nova.
    nlohmann::json EntrarETrocar(const TContaCriada& Conta, const std::string& Nova = "nova-senha");

    static TCabecalhos Com(
        const std::string& Chave, const std::string& Token = "", const std::string& Estacao = "CAIXA1-001122334455");

    TRelogioManual Relogio;
    std::filesystem::path Pasta;
    std::unique_ptr<TBancoSqlite> Banco;
    TSenhas Senhas{TCustoSenha::Minimo()};
    std::unique_ptr<TCofre> Cofre;
    std::unique_ptr<TAmbiente> Ambiente;
    std::unique_ptr<TServidor> Servidor;
    int Porta = 0;

private:
    TResultadoHttp Converter(const httplib::Result& R);
    std::thread FHttp;
};
