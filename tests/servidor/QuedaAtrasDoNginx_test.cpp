// Two instances on one PostgreSQL database behind nginx (TLS, balanced as deployed); one is
// killed (SIGKILL) while workstations enter vehicles with idempotency keys, and the other keeps
// serving. A workstation that gets no answer, or nginx's 502/504 because the instance serving it
// died, sends the entry again with the same key until it is answered, through the survivor.
// nginx passes a request on to the other instance by itself only when the dead one refused the
// connection: a POST already sent is never sent twice (proxy_next_upstream leaves non-idempotent
// requests alone), which is right, since only the key can tell whether it was served. Every
// acknowledged entry is there once, and every key replays its ticket, also through the killed
// instance once it serves again.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "BancoDeTeste.h"
#include "CertificadosDeTeste.h"
#include "NginxLocal.h"
#include "ServidorReal.h"

namespace {
using nlohmann::json;
using namespace std::chrono_literals;

const int Estacoes = 4;

struct TEntrada {
    std::string Chave, Placa, Estacao;
    int64_t Ticket = 0; // 0 until acknowledged
};

// nginx's answers for an instance that died or refused (502, 504) and an instance still
// migrating its schema after a restart (503, which nginx does not pass on for a POST): nothing was
// done, or the key will tell, so the same request goes again.
bool TentarDeNovo(const httplib::Result& r)
{
    return !r || r->status == 502 || r->status == 503 || r->status == 504;
}

// Sends until the answer is a real one, for at most 30 s; the last attempt's result.
httplib::Result Insistindo(const std::function<httplib::Result()>& enviar)
{
    const auto limite = std::chrono::steady_clock::now() + 30s;
    for (;;) {
        auto r = enviar();
        if (!TentarDeNovo(r) || std::chrono::steady_clock::now() > limite)
            return r;
        std::this_thread::sleep_for(20ms);
    }
}

// Waits until `alvo` entries are acknowledged; false after 20 s without.
bool EsperarConfirmadas(const std::atomic<int>& confirmadas, int alvo)
{
    const auto limite = std::chrono::steady_clock::now() + 20s;
    while (confirmadas < alvo) {
        if (std::chrono::steady_clock::now() > limite)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class QuedaAtrasDoNginx : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TestandoPostgres())
            GTEST_SKIP() << "Duas instâncias só dividem um banco no PostgreSQL: rode com scripts/postgres-teste.sh.";
        if (TNginxLocal::Executavel().empty())
            GTEST_SKIP() << "nginx não está instalado (scripts/instalar-dependencias.sh instala).";
        std::string erro;
        Primeira.UsarBanco(EnderecoDeTeste(Primeira.Pasta()));
        ASSERT_TRUE(Primeira.Iniciar(erro)) << erro;
        Segunda.ServirOBancoDe(Primeira);
        ASSERT_TRUE(Segunda.Iniciar(erro)) << erro;
        CriarCertificados();
        ASSERT_TRUE(Nginx.Iniciar(Primeira.Porta(), Segunda.Porta(), Arquivo("cert.pem"), Arquivo("chave.pem"), erro))
            << erro;
        TrocarSenhaProvisoria();
    }

    std::string Arquivo(const std::string& nome) const { return Primeira.Pasta() + "/" + nome; }

    // A test CA and the certificate nginx shows for 127.0.0.1, signed by it.
    void CriarCertificados()
    {
        const auto chaveCa = NovaChaveTeste();
        const auto ca = EmitirTeste("CA de teste", chaveCa.get(), nullptr, nullptr, Em2036_06_30, true);
        const auto chave = NovaChaveTeste();
        const auto cert
            = EmitirTeste("127.0.0.1", chave.get(), ca.get(), chaveCa.get(), Em2036_06_30, false, "127.0.0.1");
        std::ofstream(Arquivo("ca.pem")) << PemDoCert(ca.get());
        std::ofstream(Arquivo("cert.pem")) << PemDoCert(cert.get());
        std::ofstream(Arquivo("chave.pem")) << PemDaChave(chave.get());
    }

    // A client of nginx that trusts only the test CA.
    std::unique_ptr<httplib::SSLClient> Cliente() const
    {
        auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", Nginx.Porta());
        c->set_ca_cert_path(Arquivo("ca.pem").c_str());
        c->enable_server_certificate_verification(true);
        c->set_connection_timeout(2);
        c->set_read_timeout(10);
        // The body leaves at once, not after the headers' delayed acknowledgement.
        c->set_tcp_nodelay(true);
        return c;
    }

    httplib::Headers Cabecalhos(const std::string& estacao, const std::string& chave = "") const
    {
        httplib::Headers cab{{"X-App-Key", Primeira.Chave()}, {"X-Estacao", estacao}};
        if (!Token.empty())
            cab.emplace("Authorization", "Bearer " + Token);
        if (!chave.empty())
            cab.emplace("Idempotency-Key", chave);
        return cab;
    }

    void TrocarSenhaProvisoria()
    {
        auto c = Cliente();
        const auto login = c->Post("/api/v1/auth/login", Cabecalhos("PC0-001122334455"),
            json{{"login", Primeira.Login()}, {"senha", Primeira.SenhaProvisoria()}}.dump(), "application/json");
        ASSERT_TRUE(login) << httplib::to_string(login.error()) << "\n" << Nginx.Registro();
        ASSERT_EQ(login->status, 200) << login->body;
        Token = json::parse(login->body)["data"]["access_token"];
        const auto troca = c->Post("/api/v1/auth/senha", Cabecalhos("PC0-001122334455"),
            json{{"senha_atual", Primeira.SenhaProvisoria()}, {"senha_nova", "senha-nova"}}.dump(), "application/json");
        ASSERT_TRUE(troca);
        ASSERT_EQ(troca->status, 200) << troca->body;
    }

    httplib::Result Entrar(httplib::SSLClient& c, const TEntrada& e) const
    {
        return Insistindo([&] {
            return c.Post("/api/v1/patio", Cabecalhos(e.Estacao, e.Chave),
                json{{"placa", e.Placa}, {"modelo", "Gol"}}.dump(), "application/json");
        });
    }

    // Workstations enter vehicles through nginx while `roteiro` runs (it gets the count of
    // acknowledged entries); then they stop. Every entry sent, acknowledged or not.
    std::vector<TEntrada> SobCarga(const std::function<void(const std::atomic<int>&)>& roteiro)
    {
        std::atomic<bool> parar{false};
        std::atomic<int> confirmadas{0};
        std::mutex trava;
        std::vector<TEntrada> entradas;
        std::vector<std::thread> fios;
        for (int e = 0; e < Estacoes; ++e)
            fios.emplace_back([&, e] {
                auto c = Cliente();
                const std::string estacao = "PC" + std::to_string(e) + "-00112233445" + std::to_string(e);
                for (int i = 0; !parar && i < 9999; ++i) {
                    char placa[8];
                    std::snprintf(placa, sizeof placa, "N%cA%04d", 'A' + e, i);
                    TEntrada entrada{"e" + std::to_string(e) + "-" + std::to_string(i), placa, estacao};
                    const auto r = Entrar(*c, entrada);
                    if (r && (r->status == 201 || r->status == 200)) {
                        entrada.Ticket = json::parse(r->body)["data"]["ticket"]["id"];
                        ++confirmadas;
                    }
                    std::lock_guard g(trava);
                    entradas.push_back(entrada);
                    if (!entrada.Ticket) {
                        ADD_FAILURE() << entrada.Chave << " never acknowledged: "
                                      << (r ? std::to_string(r->status) + " " + r->body
                                            : httplib::to_string(r.error()));
                        return;
                    }
                }
            });
        roteiro(confirmadas);
        parar = true;
        for (auto& f : fios)
            f.join();
        return entradas;
    }

    // Every key sent again through nginx answers its own ticket as a replay.
    void ConferirRepeticoes(const std::vector<TEntrada>& entradas)
    {
        auto c = Cliente();
        for (const auto& e : entradas) {
            const auto r = Entrar(*c, e);
            ASSERT_TRUE(r) << e.Chave << ": " << httplib::to_string(r.error());
            ASSERT_EQ(r->status, 200) << e.Chave << ": " << r->body;
            EXPECT_EQ(json::parse(r->body)["data"]["ticket"]["id"], e.Ticket) << e.Chave;
        }
    }

    TServidorReal Primeira;
    TServidorReal Segunda; // after Primeira: it keeps its side files in Primeira's folder
    TNginxLocal Nginx;
    std::string Token;
};

TEST_F(QuedaAtrasDoNginx, AOutraInstanciaAtendeEAsChavesRepetemSeusTickets)
{
    bool carregou = false, sobreviventeAtendeu = false, reiniciou = false;
    std::string erro;
    const auto entradas = SobCarga([&](const std::atomic<int>& confirmadas) {
        if (!(carregou = EsperarConfirmadas(confirmadas, 40)))
            return;
        Primeira.Derrubar();
        sobreviventeAtendeu = EsperarConfirmadas(confirmadas, confirmadas + 60);
        reiniciou = Primeira.Reiniciar(erro);
        EsperarConfirmadas(confirmadas, confirmadas + 40);
    });
    ASSERT_TRUE(carregou) << "the entries were not acknowledged with both instances up\n" << Nginx.Registro();
    ASSERT_TRUE(sobreviventeAtendeu) << "the survivor stopped acknowledging entries after the kill\n"
                                     << Nginx.Registro();
    ASSERT_TRUE(reiniciou) << erro;

    std::set<int64_t> tickets;
    for (const auto& e : entradas) {
        ASSERT_NE(e.Ticket, 0) << e.Chave;
        EXPECT_TRUE(tickets.insert(e.Ticket).second) << "ticket " << e.Ticket << " answered to two keys";
    }
    ConferirRepeticoes(entradas);
    // Only the restarted instance is left: nginx takes it back once it has rested from its
    // failures (fail_timeout), and the workstation's retries carry the requests over that pause.
    Segunda.Derrubar();
    ConferirRepeticoes(entradas);

    auto c = Cliente();
    const auto patio = Insistindo([&] { return c->Get("/api/v1/patio", Cabecalhos("PC0-001122334455")); });
    ASSERT_TRUE(patio);
    ASSERT_EQ(patio->status, 200) << patio->body;
    const auto noPatio = json::parse(patio->body)["data"];
    std::set<int64_t> ids;
    std::set<std::string> numeros, placas;
    for (const auto& t : noPatio) {
        ids.insert(t["id"].get<int64_t>());
        numeros.insert(t["numero"].get<std::string>());
        placas.insert(t["placa"].get<std::string>());
    }
    EXPECT_EQ(noPatio.size(), entradas.size()) << "one ticket per key, no duplicate";
    EXPECT_EQ(numeros.size(), noPatio.size()) << "no ticket number given twice";
    EXPECT_EQ(placas.size(), noPatio.size());
    EXPECT_EQ(ids, tickets);
}
} // namespace
