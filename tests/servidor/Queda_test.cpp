// A crash under keyed load: the real server is killed (SIGKILL) while workstations enter
// vehicles with idempotency keys, then serves the same database again. Every acknowledged
// entry is there once, and every key, answered or not before the crash, settles: it
// replays its ticket or enters it now, never "still running" and never a plate conflict.
// On SQLite or PostgreSQL, as the tests run (on PostgreSQL the dead instance's connections
// drop, so its transactions and the key locks they held go with them).
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "BancoDeTeste.h"
#include "ServidorReal.h"

using nlohmann::json;

namespace {
const int Estacoes = 4;
const int Rodadas = 5;

struct TEnvio {
    std::string Chave, Placa;
    int64_t Ticket = 0; // the id answered before the crash; 0 when no answer came
};

class Queda : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string erro;
        Servidor.UsarBanco(EnderecoDeTeste(Servidor.Pasta()));
        ASSERT_TRUE(Servidor.Iniciar(erro)) << erro;
        const auto login = Post(Servidor.Porta(), "/auth/login",
            json{{"login", Servidor.Login()}, {"senha", Servidor.SenhaProvisoria()}}, "", "");
        ASSERT_TRUE(login);
        Token = json::parse(login->body)["data"]["access_token"];
        const auto troca = Post(Servidor.Porta(), "/auth/senha",
            json{{"senha_atual", Servidor.SenhaProvisoria()}, {"senha_nova", "senha-nova"}}, "", Token);
        ASSERT_TRUE(troca);
        ASSERT_EQ(troca->status, 200) << troca->body;
    }

    httplib::Result Post(int porta, const std::string& rota, const json& corpo, const std::string& chave,
        const std::string& comToken, const std::string& estacao = "PC0-001122334455")
    {
        httplib::Client c("127.0.0.1", porta);
        c.set_connection_timeout(2);
        c.set_read_timeout(10);
        httplib::Headers cab{{"X-App-Key", Servidor.Chave()}, {"X-Estacao", estacao}};
        if (!comToken.empty())
            cab.emplace("Authorization", "Bearer " + comToken);
        if (!chave.empty())
            cab.emplace("Idempotency-Key", chave);
        return c.Post(("/api/v1" + rota).c_str(), cab, corpo.dump(), "application/json");
    }

    static json Corpo(const TEnvio& e) { return json{{"placa", e.Placa}, {"modelo", "Gol"}}; }

    // Workstations enter vehicles until the server stops answering; what each sent, in order.
    std::vector<TEnvio> CargaAteCair(int Rodada)
    {
        std::mutex Trava;
        std::vector<TEnvio> Enviados;
        std::atomic<int> confirmados{0}, Ativas{Estacoes};
        std::vector<std::thread> fios;
        const int Porta = Servidor.Porta();
        for (int e = 0; e < Estacoes; ++e)
            fios.emplace_back([&, e] {
                struct TFim {
                    std::atomic<int>& Ativas;
                    ~TFim() { --Ativas; }
                } fim{Ativas};
                const std::string estacao = "PC" + std::to_string(e) + "-00112233445" + std::to_string(e);
                for (int i = 0; i < 9999; ++i) {
                    char placa[8];
                    std::snprintf(placa, sizeof placa, "Q%c%c%04d", 'A' + Rodada, 'A' + e, i);
                    TEnvio envio{
                        "r" + std::to_string(Rodada) + "-e" + std::to_string(e) + "-" + std::to_string(i), placa};
                    const auto r = Post(Porta, "/patio", Corpo(envio), envio.Chave, Token, estacao);
                    if (r && (r->status == 201 || r->status == 200)) {
                        envio.Ticket = json::parse(r->body)["data"]["ticket"]["id"];
                        ++confirmados;
                    }
                    const bool caiu = !r;
                    std::lock_guard g(Trava);
                    Enviados.push_back(envio);
                    if (caiu)
                        return;
                    EXPECT_TRUE(r->status == 201 || r->status == 200) << r->status << " " << r->body;
                }
            });
        // Killed once the load is well under way, at a moment that varies with the machine.
        while (confirmados < 40 * (Rodada + 1) && Ativas > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Servidor.Derrubar();
        for (auto& f : fios)
            f.join();
        return Enviados;
    }

    TServidorReal Servidor;
    std::string Token;
};

TEST_F(Queda, EntradasConfirmadasSobrevivemEChavesNaoFicamPresas)
{
    std::map<std::string, int64_t> ticketDaPlaca;
    for (int rodada = 0; rodada < Rodadas; ++rodada) {
        const auto enviados = CargaAteCair(rodada);
        std::string erro;
        ASSERT_TRUE(Servidor.Reiniciar(erro)) << erro;
        for (const auto& e : enviados) {
            const auto r = Post(Servidor.Porta(), "/patio", Corpo(e), e.Chave, Token);
            ASSERT_TRUE(r) << e.Chave;
            ASSERT_TRUE(r->status == 200 || r->status == 201) << e.Chave << ": " << r->status << " " << r->body;
            const int64_t id = json::parse(r->body)["data"]["ticket"]["id"];
            if (e.Ticket) {
                EXPECT_EQ(r->status, 200) << e.Chave << " was acknowledged, so it replays";
                EXPECT_EQ(id, e.Ticket) << e.Chave;
            }
            // Replayed once more: the key now always answers that same ticket.
            const auto outra = Post(Servidor.Porta(), "/patio", Corpo(e), e.Chave, Token);
            ASSERT_TRUE(outra);
            EXPECT_EQ(outra->status, 200) << e.Chave;
            EXPECT_EQ(json::parse(outra->body)["data"]["ticket"]["id"], id) << e.Chave;
            EXPECT_TRUE(ticketDaPlaca.emplace(e.Placa, id).second) << e.Placa;
        }
    }

    httplib::Client c("127.0.0.1", Servidor.Porta());
    const auto patio = c.Get("/api/v1/patio", {{"X-App-Key", Servidor.Chave()}, {"Authorization", "Bearer " + Token}});
    ASSERT_TRUE(patio);
    const auto tickets = json::parse(patio->body)["data"];
    std::set<int64_t> ids;
    std::set<std::string> numeros;
    std::set<std::string> placas;
    for (const auto& t : tickets) {
        ids.insert(t["id"].get<int64_t>());
        numeros.insert(t["numero"].get<std::string>());
        placas.insert(t["placa"].get<std::string>());
    }
    EXPECT_EQ(tickets.size(), ticketDaPlaca.size()) << "one ticket per key, no duplicate";
    EXPECT_EQ(numeros.size(), tickets.size());
    EXPECT_EQ(placas.size(), tickets.size());
    for (const auto& [Placa, Id] : ticketDaPlaca)
        EXPECT_TRUE(ids.count(Id)) << Placa;
}
} // namespace
