// Two server instances on one database, as behind a balancer: what must happen once happens once,
// whichever instance each request reaches, because the database enforces it.
#include <gtest/gtest.h>

#include <future>
#include <set>

#include "ServidorTeste.h"

using nlohmann::json;

// Two servers, S1 and S2, share one database, with S2 built after S1 and Alfa; even indexes go to
// S1 and odd ones to S2, each with the operator token issued by that instance.
class Instancias : public ::testing::Test {
protected:
    void SetUp() override
    {
        S1.NovoUsuario(Alfa.EmpresaId, "joao", "1234", "operador");
        Token1 = S1.Entrar(Alfa.Chave, "joao", "1234")["access_token"];
        // The same user signs in on both instances, so each request carries a token that its own
        // instance issued.
        Token2 = S2.Entrar(Alfa.Chave, "joao", "1234")["access_token"];
    }
    TServidorTeste& Instancia(size_t i) { return i % 2 == 0 ? S1 : S2; }
    TCabecalhos Operador(size_t i) { return TServidorTeste::Com(Alfa.Chave, i % 2 == 0 ? Token1 : Token2); }
    TResultadoHttp Entrar(size_t i, const std::string& placa)
    {
        return Instancia(i).Post("/patio", json{{"placa", placa}, {"modelo", "Onix"}}, Operador(i));
    }
    // Runs pedido(i) for i in [0, n), each on its own thread, all released at once; the results in order.
    template <typename TPedido> auto AoMesmoTempo(size_t n, const TPedido& pedido)
    {
        using TResultado = decltype(pedido(size_t{}));
        // A start gate: every thread waits on a copy of the shared future until all have been
        // launched, so the requests overlap as much as possible.
        std::promise<void> largada;
        const std::shared_future<void> sinal = largada.get_future().share();
        std::vector<std::future<TResultado>> pedidos;
        for (size_t i = 0; i < n; ++i)
            pedidos.push_back(std::async(std::launch::async, [&, sinal, i] {
                sinal.wait();
                return pedido(i);
            }));
        // Released only after the loop, so no request can start before the others exist.
        largada.set_value();
        std::vector<TResultado> respostas;
        // Collected in launch order, so result i belongs to pedido(i); get also rethrows anything
        // a thread threw.
        for (auto& p : pedidos)
            respostas.push_back(p.get());
        return respostas;
    }
    static size_t ComStatus(const std::vector<TResultadoHttp>& respostas, int status)
    {
        return static_cast<size_t>(
            std::count_if(respostas.begin(), respostas.end(), [&](const auto& r) { return r.Status == status; }));
    }

    TServidorTeste S1;
    TContaCriada Alfa = S1.NovaEmpresa("alfa");
    TServidorTeste S2{TServidorTeste::TMesmoBanco{S1}};
    std::string Token1, Token2;
};

TEST_F(Instancias, MesmaPlacaPelasDuasAoMesmoTempoDaUmTicket)
{
    // Each round uses a new plate; of four simultaneous entries split between the instances, one
    // creates the ticket and three get 409, leaving five tickets in all, seen through S2.
    for (int rodada = 0; rodada < 5; ++rodada) {
        const std::string placa = "RAC" + std::to_string(1000 + rodada);
        const auto respostas = AoMesmoTempo(4, [&](size_t i) { return Entrar(i, placa); });
        EXPECT_EQ(ComStatus(respostas, 201), 1u) << placa;
        EXPECT_EQ(ComStatus(respostas, 409), 3u) << placa;
    }
    EXPECT_EQ(S2.Get("/patio", Operador(1)).Corpo["data"].size(), 5u);
}

TEST_F(Instancias, MesmoTicketFechadoPelasDuasAoMesmoTempoFechaUmaVez)
{
    const auto entrada = Entrar(0, "FEC1A23");
    ASSERT_EQ(entrada.Status, 201) << entrada.Bruto;
    const std::string rota = "/patio/" + std::to_string(entrada.Corpo["data"]["ticket"]["id"].get<int64_t>());
    // A company without tariffs charges nothing: the closing needs no payment.
    const auto respostas = AoMesmoTempo(4, [&](size_t i) {
        return Instancia(i).Post(rota + "/fechar", json{{"pagamentos", json::array()}}, Operador(i));
    });
    EXPECT_EQ(ComStatus(respostas, 200), 1u);
    EXPECT_EQ(ComStatus(respostas, 409), 3u);
    EXPECT_EQ(S1.Get(rota, Operador(0)).Corpo["data"]["ticket"]["status"], "finalizado");
}

TEST_F(Instancias, MesmaEstacaoAbrindoCaixaPelasDuasAbreUm)
{
    // All four openings come from the same operator and workstation, so only one drawer may open.
    const auto respostas = AoMesmoTempo(4, [&](size_t i) {
        return Instancia(i).Post("/caixa/abrir", json{{"valor_abertura", 50}}, Operador(i));
    });
    EXPECT_EQ(ComStatus(respostas, 201), 1u);
    EXPECT_EQ(ComStatus(respostas, 409), 3u);
}

TEST_F(Instancias, EntradasConcorrentesRecebemNumerosUnicosESeguidos)
{
    // Fifty threads, each making 20 entries in turn, with distinct plates NUM1000 to NUM1999.
    const size_t caixas = 50, porCaixa = 20; // 1,000 entries, 50 at a time
    const auto lotes = AoMesmoTempo(caixas, [&](size_t caixa) {
        std::vector<TResultadoHttp> respostas;
        for (size_t j = 0; j < porCaixa; ++j)
            respostas.push_back(Entrar(caixa, "NUM" + std::to_string(1000 + caixa * porCaixa + j)));
        return respostas;
    });
    std::set<int64_t> numeros;
    for (const auto& lote : lotes)
        for (const auto& r : lote) {
            ASSERT_EQ(r.Status, 201) << r.Bruto;
            // The ticket number arrives as a string, so it is parsed before going into the set.
            numeros.insert(std::stoll(r.Corpo["data"]["ticket"]["numero"].get<std::string>()));
        }
    // 1000 distinct values whose least is 1 and greatest is 1000 must be exactly 1 to 1000, with
    // no gaps and no repeats.
    EXPECT_EQ(numeros.size(), caixas * porCaixa);
    EXPECT_EQ(*numeros.begin(), 1);
    EXPECT_EQ(*numeros.rbegin(), static_cast<int64_t>(caixas * porCaixa));
}
