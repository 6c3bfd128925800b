#include "ServidorTeste.h"

#include <gtest/gtest.h>

#include <cstdlib>

TServidorTeste::TServidorTeste(size_t CorpoMaximo, bool Migrar)
{
    IniciarCripto();
    char Modelo[] = "/tmp/tarvola-servidor-teste-XXXXXX";
    Pasta = mkdtemp(Modelo);
    Banco = std::make_unique<TBancoSqlite>((Pasta / "t.db").string());
    if (Migrar)
        Banco->Migrar();
    std::vector<unsigned char> Chave(32, 7);
    Cofre = std::make_unique<TCofre>(Chave);
    Ambiente.reset(new TAmbiente{*Banco, Relogio, Senhas, *Cofre, {}, (Pasta / "versoes").string()});
    Ambiente->SchemaPronto = Migrar;
    Servidor = std::make_unique<TServidor>(*Ambiente, CorpoMaximo);
    Porta = Servidor->Ligar("127.0.0.1", 0);
    FHttp = std::thread([this] { Servidor->Ouvir(); });
}

TServidorTeste::~TServidorTeste()
{
    Servidor->Parar();
    FHttp.join();
    std::error_code Ignorado;
    std::filesystem::remove_all(Pasta, Ignorado);
}

TResultadoHttp TServidorTeste::Converter(const httplib::Result& R)
{
    TResultadoHttp Saida;
    if (!R)
        return Saida;
    Saida.Status = R->status;
    Saida.Bruto = R->body;
    Saida.Corpo = nlohmann::json::parse(R->body, nullptr, false);
    return Saida;
}

TResultadoHttp TServidorTeste::Get(const std::string& Rota, const TCabecalhos& Cab)
{
    httplib::Client C("127.0.0.1", Porta);
    return Converter(C.Get(("/api/v1" + Rota).c_str(), Cab));
}

TResultadoHttp TServidorTeste::Post(const std::string& Rota, const std::string& Corpo, const TCabecalhos& Cab)
{
    httplib::Client C("127.0.0.1", Porta);
    return Converter(C.Post(("/api/v1" + Rota).c_str(), Cab, Corpo, "application/json"));
}

TResultadoHttp TServidorTeste::Post(const std::string& Rota, const nlohmann::json& Corpo, const TCabecalhos& Cab)
{
    return Post(Rota, Corpo.dump(), Cab);
}

TResultadoHttp TServidorTeste::Put(const std::string& Rota, const nlohmann::json& Corpo, const TCabecalhos& Cab)
{
    httplib::Client C("127.0.0.1", Porta);
    return Converter(C.Put(("/api/v1" + Rota).c_str(), Cab, Corpo.dump(), "application/json"));
}

TResultadoHttp TServidorTeste::Delete(const std::string& Rota, const TCabecalhos& Cab)
{
    httplib::Client C("127.0.0.1", Porta);
    return Converter(C.Delete(("/api/v1" + Rota).c_str(), Cab));
}

TContaCriada TServidorTeste::NovaEmpresa(const std::string& Nome, const std::string& Login)
{
    std::string Erro;
    auto Conta = CriarEmpresa(
        *Banco, Senhas, TNovaEmpresa{Nome, "12345678000199", "contato@" + Nome + ".com.br", Login}, Erro);
    EXPECT_TRUE(Conta) << Erro;
    return *Conta;
}

void TServidorTeste::NovoUsuario(
    int64_t EmpresaId, const std::string& Login, const std::string& Senha, const std::string& Perfil)
{
    TUsuario U;
    U.EmpresaId = EmpresaId;
    U.Login = Login;
    U.Nome = Login;
    U.Perfil = Perfil;
    U.DeveTrocarSenha = false;
    U.SenhaHash = Senhas.Hash(Senha);
    ASSERT_GT(Banco->Usuarios().Criar(U), 0);
}

TCabecalhos TServidorTeste::Com(const std::string& Chave, const std::string& Token, const std::string& Estacao)
{
    TCabecalhos Cab;
    if (!Chave.empty())
        Cab.emplace("X-App-Key", Chave);
    if (!Token.empty())
        Cab.emplace("Authorization", "Bearer " + Token);
    if (!Estacao.empty())
        Cab.emplace("X-Estacao", Estacao);
    return Cab;
}

nlohmann::json TServidorTeste::Entrar(
    const std::string& Chave, const std::string& Login, const std::string& Senha, const std::string& Estacao)
{
    const auto R = Post("/auth/login", nlohmann::json{{"login", Login}, {"senha", Senha}}, Com(Chave, "", Estacao));
    EXPECT_EQ(R.Status, 200) << R.Bruto;
    return R.Corpo.value("data", nlohmann::json::object());
}

nlohmann::json TServidorTeste::EntrarETrocar(const TContaCriada& Conta, const std::string& Nova)
{
    const auto S = Entrar(Conta.Chave, Conta.Login, Conta.SenhaProvisoria);
    const auto R = Post("/auth/senha", nlohmann::json{{"senha_atual", Conta.SenhaProvisoria}, {"senha_nova", Nova}},
        Com(Conta.Chave, S.value("access_token", "")));
    EXPECT_EQ(R.Status, 200) << R.Bruto;
    return Entrar(Conta.Chave, Conta.Login, Nova);
}
