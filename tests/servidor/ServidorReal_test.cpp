// The helper other test executables use: the real program, started as a child process.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "ServidorReal.h"

using nlohmann::json;

TEST(ServidorReal, SobeComUmaEmpresaEAceitaOPrimeiroLogin)
{
    TServidorReal Servidor;
    std::string Erro;
    ASSERT_TRUE(Servidor.Iniciar(Erro)) << Erro;
    EXPECT_EQ(Servidor.UrlBase(), "http://127.0.0.1:" + std::to_string(Servidor.Porta()) + "/api/v1");

    httplib::Client C("127.0.0.1", Servidor.Porta());
    const httplib::Headers Cab{{"X-App-Key", Servidor.Chave()}, {"X-Estacao", "PC1"}};
    const auto Versao = C.Get("/api/v1/versao?app=1.5.4", Cab);
    ASSERT_TRUE(Versao);
    EXPECT_EQ(json::parse(Versao->body)["data"]["empresa"]["nome_fantasia"], "Estacionamento Teste");

    const auto Login = C.Post("/api/v1/auth/login", Cab,
        json{{"login", Servidor.Login()}, {"senha", Servidor.SenhaProvisoria()}}.dump(), "application/json");
    ASSERT_TRUE(Login);
    EXPECT_EQ(Login->status, 200) << Login->body;
    EXPECT_EQ(json::parse(Login->body)["data"]["usuario"]["deve_trocar_senha"], true);
}
