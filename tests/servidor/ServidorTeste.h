#pragma once
// An in-process server on a random port with a temporary database, a clock the
// test moves, and the cheapest password hashing; plus a small JSON client.
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "BancoDeTeste.h"
#include "BancoPixHttp.h"
#include "ConsultasWeb.h"
#include "Contas.h"
#include "Servidor.h"

class TRelogioManual : public IRelogio {
public:
    int64_t Agora() const override { return FAgora; }
    void Avancar(int64_t segundos) { FAgora += segundos; }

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
    explicit TServidorTeste(size_t corpoMaximo = TServidor::CorpoMaximoPadrao, bool migrar = true);
    // A second instance serving the same database, as another process behind a balancer would.
    struct TMesmoBanco {
        const TServidorTeste& Primeira;
    };
    explicit TServidorTeste(TMesmoBanco mesmo);
    ~TServidorTeste();

    TResultadoHttp Get(const std::string& rota, const TCabecalhos& cab = {});
    TResultadoHttp Post(const std::string& rota, const std::string& corpo, const TCabecalhos& cab = {});
    TResultadoHttp Post(const std::string& rota, const nlohmann::json& corpo, const TCabecalhos& cab = {});
    TResultadoHttp Put(const std::string& rota, const nlohmann::json& corpo, const TCabecalhos& cab = {});
    TResultadoHttp Delete(const std::string& rota, const TCabecalhos& cab = {});

    TContaCriada NovaEmpresa(const std::string& nome, const std::string& login = "admin");
    // Adds a user to a company with a known password and no pending change.
    void NovoUsuario(int64_t empresaId, const std::string& login, const std::string& senha, const std::string& perfil);
    // Signs in and returns the session data; fails the test on refusal.
    nlohmann::json Entrar(const std::string& chave, const std::string& login, const std::string& senha,
        const std::string& estacao = "CAIXA1-001122334455");
    // Signs in with the provisional password and changes it to Nova.
    nlohmann::json EntrarETrocar(const TContaCriada& conta, const std::string& nova = "nova-senha");

    static TCabecalhos Com(
        const std::string& chave, const std::string& token = "", const std::string& estacao = "CAIXA1-001122334455");

    TRelogioManual Relogio;
    std::filesystem::path Pasta;
    std::string Endereco; // what --banco would name
    std::unique_ptr<TBancoSql> Banco;
    TSenhas Senhas{TCustoSenha::Minimo()};
    std::unique_ptr<TCofre> Cofre;
    // Nothing in tests reaches the internet: the default registry provider is a local port nobody
    // listens on; a test that wants one puts its own look-ups in the environment.
    TConsultasWeb Consultas{"http://127.0.0.1:1/api"};
    TBancoPixHttp BancoPix;
    std::unique_ptr<TAmbiente> Ambiente;
    std::unique_ptr<TServidor> Servidor;
    int Porta = 0;

private:
    void Servir(size_t corpoMaximo, bool migrar);
    TResultadoHttp Converter(const httplib::Result& r);
    std::thread FHttp;
};
