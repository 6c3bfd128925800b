// The helper other test executables use: the real program, started as a child process.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "ServidorReal.h"

using nlohmann::json;

// Runs the whole Iniciar path against the real executable. The URL must match the reported port,
// and the version route must show the company created under the fixed name. The printed
// credentials must also log in with a pending password change.
TEST(ServidorReal, SobeComUmaEmpresaEAceitaOPrimeiroLogin)
{
    TServidorReal servidor;
    std::string erro;
    ASSERT_TRUE(servidor.Iniciar(erro)) << erro;
    EXPECT_EQ(servidor.UrlBase(), "http://127.0.0.1:" + std::to_string(servidor.Porta()) + "/api/v1");

    httplib::Client c("127.0.0.1", servidor.Porta());
    const httplib::Headers cab{{"X-App-Key", servidor.Chave()}, {"X-Estacao", "PC1"}};
    // The app key and station headers go on both requests.
    const auto versao = c.Get("/api/v1/versao?app=1.5.4", cab);
    ASSERT_TRUE(versao);
    EXPECT_EQ(json::parse(versao->body)["data"]["empresa"]["nome_fantasia"], "Estacionamento Teste");

    const auto login = c.Post("/api/v1/auth/login", cab,
        json{{"login", servidor.Login()}, {"senha", servidor.SenhaProvisoria()}}.dump(), "application/json");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200) << login->body;
    EXPECT_EQ(json::parse(login->body)["data"]["usuario"]["deve_trocar_senha"], true);
}
