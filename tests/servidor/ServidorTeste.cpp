/*
 * Builds an in-process server for tests on a temporary folder. The constructors pick a fresh
 * folder and a database address. Servir opens and optionally migrates the database, wires the
 * environment from the public members, binds a random loopback port and serves on a background
 * thread. Each HTTP helper opens a client on that port, prefixes "/api/v1" and converts the reply
 * through Converter. The account helpers write straight to the database or chain login calls, and
 * the destructor stops the server, joins the thread and deletes the folder.
 */
#include "ServidorTeste.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
std::filesystem::path NovaPasta()
{
    // IniciarCripto runs on every construction, before the folder is made; mkdtemp fills the
    // XXXXXX in place.
    IniciarCripto();
    char modelo[] = "/tmp/tarvola-servidor-teste-XXXXXX";
    return mkdtemp(modelo);
}
} // namespace

// Pasta is declared before Endereco, so the initialiser list can derive the address from the
// folder already built.
TServidorTeste::TServidorTeste(size_t corpoMaximo, bool migrar)
    : Pasta(NovaPasta())
    , Endereco(EnderecoDeTeste(Pasta))
{
    Servir(corpoMaximo, migrar);
}

TServidorTeste::TServidorTeste(TMesmoBanco mesmo)
    : Pasta(NovaPasta())
    , Endereco(mesmo.Primeira.Endereco)
{
    Servir(TServidor::CorpoMaximoPadrao, true);
}

void TServidorTeste::Servir(size_t corpoMaximo, bool migrar)
{
    Banco = AbrirBanco(Endereco);
    if (migrar)
        Banco->Migrar();
    std::vector<unsigned char> chave(32, 7);
    Cofre = std::make_unique<TCofre>(chave);
    Ambiente.reset(new TAmbiente{*Banco, Relogio, Senhas, *Cofre, BancoPix, {}, (Pasta / "versoes").string()});
    // The environment sees the schema as ready only when Migrar ran here.
    Ambiente->SchemaPronto = migrar;
    Ambiente->Consultas = &Consultas;
    Servidor = std::make_unique<TServidor>(*Ambiente, corpoMaximo);
    // Port 0 lets the system choose, and Ligar returns the port actually bound, which all the
    // request helpers use.
    Porta = Servidor->Ligar("127.0.0.1", 0);
    FHttp = std::thread([this] { Servidor->Ouvir(); });
}

TServidorTeste::~TServidorTeste()
{
    // Parar comes before join so the serving thread can leave Ouvir.
    Servidor->Parar();
    FHttp.join();
    std::error_code ignorado;
    std::filesystem::remove_all(Pasta, ignorado);
}

TResultadoHttp TServidorTeste::Converter(const httplib::Result& r)
{
    TResultadoHttp saida;
    if (!r)
        return saida;
    saida.Status = r->status;
    saida.Bruto = r->body;
    // Parsing with exceptions off turns a non-JSON body into a discarded value instead of
    // throwing, while Bruto keeps the text; with no reply at all, Status stays 0.
    saida.Corpo = nlohmann::json::parse(r->body, nullptr, false);
    return saida;
}

TResultadoHttp TServidorTeste::Get(const std::string& rota, const TCabecalhos& cab)
{
    httplib::Client c("127.0.0.1", Porta);
    return Converter(c.Get(("/api/v1" + rota).c_str(), cab));
}

TResultadoHttp TServidorTeste::Post(const std::string& rota, const std::string& corpo, const TCabecalhos& cab)
{
    httplib::Client c("127.0.0.1", Porta);
    return Converter(c.Post(("/api/v1" + rota).c_str(), cab, corpo, "application/json"));
}

TResultadoHttp TServidorTeste::Post(const std::string& rota, const nlohmann::json& corpo, const TCabecalhos& cab)
{
    return Post(rota, corpo.dump(), cab);
}

TResultadoHttp TServidorTeste::Put(const std::string& rota, const nlohmann::json& corpo, const TCabecalhos& cab)
{
    httplib::Client c("127.0.0.1", Porta);
    return Converter(c.Put(("/api/v1" + rota).c_str(), cab, corpo.dump(), "application/json"));
}

TResultadoHttp TServidorTeste::Delete(const std::string& rota, const TCabecalhos& cab)
{
    httplib::Client c("127.0.0.1", Porta);
    return Converter(c.Delete(("/api/v1" + rota).c_str(), cab));
}

TContaCriada TServidorTeste::NovaEmpresa(const std::string& nome, const std::string& login)
{
    std::string erro;
    auto conta = CriarEmpresa(
        *Banco, Senhas, TNovaEmpresa{nome, "12345678000199", "contato@" + nome + ".com.br", login}, erro);
    EXPECT_TRUE(conta) << erro;
    return *conta;
}

void TServidorTeste::NovoUsuario(
    int64_t empresaId, const std::string& login, const std::string& senha, const std::string& perfil)
{
    TUsuario u;
    u.EmpresaId = empresaId;
    u.Login = login;
    u.Nome = login;
    u.Perfil = perfil;
    u.DeveTrocarSenha = false;
    // The hash comes from the test's cheap Senhas, and with DeveTrocarSenha false Entrar can use
    // this password directly; ASSERT_GT requires an id above 0.
    u.SenhaHash = Senhas.Hash(senha);
    ASSERT_GT(Banco->Usuarios().Criar(u), 0);
}

TCabecalhos TServidorTeste::Com(const std::string& chave, const std::string& token, const std::string& estacao)
{
    TCabecalhos cab;
    // An empty value leaves its header out, so a test can send a request without the key, token or
    // station.
    if (!chave.empty())
        cab.emplace("X-App-Key", chave);
    if (!token.empty())
        cab.emplace("Authorization", "Bearer " + token);
    if (!estacao.empty())
        cab.emplace("X-Estacao", estacao);
    return cab;
}

nlohmann::json TServidorTeste::Entrar(
    const std::string& chave, const std::string& login, const std::string& senha, const std::string& estacao)
{
    const auto r = Post("/auth/login", nlohmann::json{{"login", login}, {"senha", senha}}, Com(chave, "", estacao));
    EXPECT_EQ(r.Status, 200) << r.Bruto;
    // A reply without a "data" field gives an empty object.
    return r.Corpo.value("data", nlohmann::json::object());
}

nlohmann::json TServidorTeste::EntrarETrocar(const TContaCriada& conta, const std::string& nova)
{
    const auto s = Entrar(conta.Chave, conta.Login, conta.SenhaProvisoria);
    const auto r = Post("/auth/senha", nlohmann::json{{"senha_atual", conta.SenhaProvisoria}, {"senha_nova", nova}},
        Com(conta.Chave, s.value("access_token", "")));
    EXPECT_EQ(r.Status, 200) << r.Bruto;
    // Logs in again with the new password and returns that session.
    return Entrar(conta.Chave, conta.Login, nova);
}
