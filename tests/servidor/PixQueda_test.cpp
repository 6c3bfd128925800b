// A charge paid at the bank while the server never heard of it (no notice), and the server killed
// (SIGKILL) before its reconciliation ran: once served again, the job books the payment, once.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "BancoDeTeste.h"
#include "BancoPixFalso.h"
#include "CertificadosDeTeste.h"
#include "ServidorReal.h"

using nlohmann::json;

namespace {
class PixQueda : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string erro;
        // UsarBanco comes before Iniciar so the started server uses a test database inside the
        // server's own folder.
        Servidor.UsarBanco(EnderecoDeTeste(Servidor.Pasta()));
        ASSERT_TRUE(Servidor.Iniciar(erro)) << erro;
        ChaveCa = NovaChaveTeste();
        // With no issuer certificate or key, the CA signs itself; it signs the fake bank's side
        // and the company certificate issued further down.
        Ca = EmitirTeste("CA de teste", ChaveCa.get(), nullptr, nullptr, Em2036_06_30, true);
        // The fake bank accepts only the client id "id" and secret "segredo", so these must match
        // what PUT /banco stores below.
        Banco = std::make_unique<TBancoPixFalso>(Servidor.Pasta(), Ca.get(), ChaveCa.get(), "id", "segredo");
        std::string saida;
        // Settings go in through the server's "ajustar" command before any request; each must exit
        // with 0. The 5-second reconciliation period is what the 6-second wait near the end of the
        // test relies on.
        for (const auto& [nome, valor] : std::vector<std::pair<std::string, std::string>>{
                 {"pix_provedores", json::array({Banco->Provedor()}).dump()}, {"pix_ca_arquivo", Banco->ArquivoCa()},
                 {"pix_conciliacao_segundos", "5"}, {"url_publica", "https://estac.exemplo.com.br"}})
            ASSERT_EQ(Servidor.Comando({"ajustar", nome, valor}, saida), 0) << saida;

        const auto login
            = Pedir("POST", "/auth/login", json{{"login", Servidor.Login()}, {"senha", Servidor.SenhaProvisoria()}});
        // Token is set here, so every later Pedir, including the password change, carries the
        // Bearer header.
        Token = login["data"]["access_token"];
        Pedir("POST", "/auth/senha", json{{"senha_atual", Servidor.SenhaProvisoria()}, {"senha_nova", "senha-nova"}});
        // R$ 5,00 from the first minute, at any hour the test runs.
        const json tarifa{
            {"valor_30min", 5}, {"valor_30min_ativo", true}, {"tolerancia_ativa", false}, {"funciona_24h", true}};
        // Days 0 to 6 all get the same tariff, so the price does not depend on the weekday the
        // test runs.
        for (int d = 0; d < 7; ++d)
            Pedir("PUT", "/tarifas/" + std::to_string(d), tarifa);
        const TChaveTeste chave = NovaChaveTeste();
        const TCertTeste cert = EmitirTeste("Empresa", chave.get(), Ca.get(), ChaveCa.get(), Em2036_06_30);
        Pedir("PUT", "/banco",
            json{{"provedor", "falso"}, {"client_id", "id"}, {"client_secret", "segredo"},
                {"chave_pix", "pix@empresa.com.br"}, {"ativo", true}});
        // The certificate and key go in as a PKCS#12 file with password "s", base64-encoded in the
        // JSON body.
        Pedir("POST", "/banco/certificado",
            json{{"tipo", "pfx"}, {"arquivo", Base64Mime(Pkcs12Teste(cert.get(), chave.get(), "s"))}, {"senha", "s"}});
    }

    // One call to the real server; fails the test on anything but success.
    json Pedir(const std::string& metodo, const std::string& rota, const json& corpo = json::object())
    {
        httplib::Client c("127.0.0.1", Servidor.Porta());
        c.set_read_timeout(30);
        httplib::Headers cab{{"X-App-Key", Servidor.Chave()}, {"X-Estacao", "CAIXA1-001122334455"}};
        if (!Token.empty())
            cab.emplace("Authorization", "Bearer " + Token);
        const std::string caminho = "/api/v1" + rota;
        // Any method other than GET or PUT is sent as POST.
        const auto r = metodo == "GET" ? c.Get(caminho, cab)
            : metodo == "PUT"          ? c.Put(caminho, cab, corpo.dump(), "application/json")
                                       : c.Post(caminho, cab, corpo.dump(), "application/json");
        EXPECT_TRUE(r) << metodo << " " << rota;
        if (!r)
            return json::object();
        // Only 200 and 201 pass; the body is parsed without exceptions, so a body that is not JSON
        // yields a discarded value instead of throwing.
        EXPECT_GE(r->status, 200) << rota << r->body;
        EXPECT_LE(r->status, 201) << rota << r->body;
        return json::parse(r->body, nullptr, false);
    }

    TServidorReal Servidor;
    std::string Token;
    TChaveTeste ChaveCa;
    TCertTeste Ca;
    std::unique_ptr<TBancoPixFalso> Banco;
};
} // namespace

TEST_F(PixQueda, PagamentoSemAvisoBaixadoUmaVezDepoisDaQueda)
{
    const int64_t id = Pedir("POST", "/patio", json{{"placa", "PIX1A23"}})["data"]["ticket"]["id"];
    const std::string rota = "/patio/" + std::to_string(id);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // a stay of no time at all costs nothing
    const json cobranca = Pedir("POST", rota + "/pix")["data"];
    ASSERT_EQ(cobranca["status"], "ativa") << cobranca;
    // Nunca pays the charge at the bank without ever sending the notice, so only the
    // reconciliation job can book it.
    ASSERT_TRUE(Banco->Pagar(cobranca["txid"], TBancoPixFalso::TAviso::Nunca));

    // Derrubar kills the running instance before the job's next round, and Reiniciar brings it up
    // again on the same folder.
    Servidor.Derrubar();
    std::string erro;
    ASSERT_TRUE(Servidor.Reiniciar(erro)) << erro;
    // The job's claim of the charge may outlive the killed instance by one period.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls every 250 ms for up to 60 seconds.
    while (Pedir("GET", rota)["data"]["ticket"]["status"] != "finalizado" && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    // Checked again after the loop, so running out of time fails here instead of passing silently.
    ASSERT_EQ(Pedir("GET", rota)["data"]["ticket"]["status"], "finalizado");
    std::this_thread::sleep_for(std::chrono::seconds(6)); // one more round of the job
    const json pagamentos = Pedir("GET", rota + "/pagamentos")["data"];
    // Exactly one payment after an extra job round proves the restarted job did not book the
    // charge twice.
    ASSERT_EQ(pagamentos.size(), 1u) << pagamentos;
    EXPECT_EQ(pagamentos[0]["pix_integrado"], true);
    EXPECT_EQ(Pedir("GET", rota + "/pix")["data"]["status"], "paga");
}
