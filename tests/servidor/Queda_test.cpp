// A crash under keyed load: the real server is killed (SIGKILL) while workstations enter
// vehicles with idempotency keys, then serves the same database again. Every acknowledged
// entry is there once, and every key, answered or not before the crash, settles: it
// replays its ticket or enters it now, never "still running" and never a plate conflict.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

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
        std::string Erro;
        ASSERT_TRUE(Servidor.Iniciar(Erro)) << Erro;
        const auto Login = Post(Servidor.Porta(), "/auth/login",
            json{{"login", Servidor.Login()}, {"senha", Servidor.SenhaProvisoria()}}, "", "");
        ASSERT_TRUE(Login);
        Token = json::parse(Login->body)["data"]["access_token"];
        const auto Troca = Post(Servidor.Porta(), "/auth/senha",
            json{{"senha_atual", Servidor.SenhaProvisoria()}, {"senha_nova", "senha-nova"}}, "", Token);
        ASSERT_TRUE(Troca);
        ASSERT_EQ(Troca->status, 200) << Troca->body;
    }

    httplib::Result Post(int Porta, const std::string& Rota, const json& Corpo, const std::string& Chave,
        const std::string& ComToken, const std::string& Estacao = "PC0-001122334455")
    {
        httplib::Client C("127.0.0.1", Porta);
        C.set_connection_timeout(2);
        C.set_read_timeout(10);
        httplib::Headers Cab{{"X-App-Key", Servidor.Chave()}, {"X-Estacao", Estacao}};
        if (!ComToken.empty())
            Cab.emplace("Authorization", "Bearer " + ComToken);
        if (!Chave.empty())
            Cab.emplace("Idempotency-Key", Chave);
        return C.Post(("/api/v1" + Rota).c_str(), Cab, Corpo.dump(), "application/json");
    }

    static json Corpo(const TEnvio& E) { return json{{"placa", E.Placa}, {"modelo", "Gol"}}; }

    // Workstations enter vehicles until the server stops answering; what each sent, in order.
    std::vector<TEnvio> CargaAteCair(int Rodada)
    {
        std::mutex Trava;
        std::vector<TEnvio> Enviados;
        std::atomic<int> Confirmados{0}, Ativas{Estacoes};
        std::vector<std::thread> Fios;
        const int Porta = Servidor.Porta();
        for (int E = 0; E < Estacoes; ++E)
            Fios.emplace_back([&, E] {
                struct TFim {
                    std::atomic<int>& Ativas;
                    ~TFim() { --Ativas; }
                } Fim{Ativas};
                const std::string Estacao = "PC" + std::to_string(E) + "-00112233445" + std::to_string(E);
                for (int I = 0; I < 9999; ++I) {
                    char Placa[8];
                    std::snprintf(Placa, sizeof Placa, "Q%c%c%04d", 'A' + Rodada, 'A' + E, I);
                    TEnvio Envio{
                        "r" + std::to_string(Rodada) + "-e" + std::to_string(E) + "-" + std::to_string(I), Placa};
                    const auto R = Post(Porta, "/patio", Corpo(Envio), Envio.Chave, Token, Estacao);
                    if (R && (R->status == 201 || R->status == 200)) {
                        Envio.Ticket = json::parse(R->body)["data"]["ticket"]["id"];
                        ++Confirmados;
                    }
                    const bool Caiu = !R;
                    std::lock_guard G(Trava);
                    Enviados.push_back(Envio);
                    if (Caiu)
                        return;
                    EXPECT_TRUE(R->status == 201 || R->status == 200) << R->status << " " << R->body;
                }
            });
        // Killed once the load is well under way, at a moment that varies with the machine.
        while (Confirmados < 40 * (Rodada + 1) && Ativas > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Servidor.Derrubar();
        for (auto& F : Fios)
            F.join();
        return Enviados;
    }

    TServidorReal Servidor;
    std::string Token;
};

TEST_F(Queda, EntradasConfirmadasSobrevivemEChavesNaoFicamPresas)
{
    std::map<std::string, int64_t> TicketDaPlaca;
    for (int Rodada = 0; Rodada < Rodadas; ++Rodada) {
        const auto Enviados = CargaAteCair(Rodada);
        std::string Erro;
        ASSERT_TRUE(Servidor.Reiniciar(Erro)) << Erro;
        for (const auto& E : Enviados) {
            const auto R = Post(Servidor.Porta(), "/patio", Corpo(E), E.Chave, Token);
            ASSERT_TRUE(R) << E.Chave;
            ASSERT_TRUE(R->status == 200 || R->status == 201) << E.Chave << ": " << R->status << " " << R->body;
            const int64_t Id = json::parse(R->body)["data"]["ticket"]["id"];
            if (E.Ticket) {
                EXPECT_EQ(R->status, 200) << E.Chave << " was acknowledged, so it replays";
                EXPECT_EQ(Id, E.Ticket) << E.Chave;
            }
            // Replayed once more: the key now always answers that same ticket.
            const auto Outra = Post(Servidor.Porta(), "/patio", Corpo(E), E.Chave, Token);
            ASSERT_TRUE(Outra);
            EXPECT_EQ(Outra->status, 200) << E.Chave;
            EXPECT_EQ(json::parse(Outra->body)["data"]["ticket"]["id"], Id) << E.Chave;
            EXPECT_TRUE(TicketDaPlaca.emplace(E.Placa, Id).second) << E.Placa;
        }
    }

    httplib::Client C("127.0.0.1", Servidor.Porta());
    const auto Patio = C.Get("/api/v1/patio", {{"X-App-Key", Servidor.Chave()}, {"Authorization", "Bearer " + Token}});
    ASSERT_TRUE(Patio);
    const auto Tickets = json::parse(Patio->body)["data"];
    std::set<int64_t> Ids;
    std::set<std::string> Numeros;
    std::set<std::string> Placas;
    for (const auto& T : Tickets) {
        Ids.insert(T["id"].get<int64_t>());
        Numeros.insert(T["numero"].get<std::string>());
        Placas.insert(T["placa"].get<std::string>());
    }
    EXPECT_EQ(Tickets.size(), TicketDaPlaca.size()) << "one ticket per key, no duplicate";
    EXPECT_EQ(Numeros.size(), Tickets.size());
    EXPECT_EQ(Placas.size(), Tickets.size());
    for (const auto& [Placa, Id] : TicketDaPlaca)
        EXPECT_TRUE(Ids.count(Id)) << Placa;
}
} // namespace
