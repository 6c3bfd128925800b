// The sign-in and reset-code limits when the calls come all at once, through the threads of one
// instance and through two instances on one database: the database keeps the count, so no burst
// gets more calls through than the limit, wherever it lands.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "ServidorTeste.h"

using nlohmann::json;

class LimitesAcesso : public ::testing::Test {
protected:
    TServidorTeste& Instancia(int64_t i) { return i % 2 == 0 ? S1 : S2; }
    // Posts the body n times, alternating the instances, each on its own thread, all released at once;
    // the statuses. Another connection holds the counts' table against writes while the burst arrives,
    // as a busy database would, so every call gets as far as its first write before any is written.
    std::vector<int> AoMesmoTempo(size_t n, const std::string& rota, const json& corpo)
    {
        std::vector<std::future<int>> pedidos;
        {
            const auto outra = AbrirConexao(S1.Endereco);
            TTransacao escritaPresa(*outra); // on SQLite, the whole database's
            if (TestandoPostgres())
                outra->Executar("LOCK TABLE falhas_login IN EXCLUSIVE MODE");
            std::promise<void> largada;
            const std::shared_future<void> sinal = largada.get_future().share();
            for (size_t i = 0; i < n; ++i)
                pedidos.push_back(std::async(std::launch::async, [&, sinal, i] {
                    sinal.wait();
                    return Instancia(static_cast<int64_t>(i))
                        .Post(rota, corpo, TServidorTeste::Com(Conta.Chave))
                        .Status;
                }));
            largada.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        std::vector<int> statuses;
        for (auto& p : pedidos)
            statuses.push_back(p.get());
        return statuses;
    }
    int Entrar(TServidorTeste& s, const std::string& login, const std::string& senha)
    {
        return s.Post("/auth/login", json{{"login", login}, {"senha", senha}}, TServidorTeste::Com(Conta.Chave)).Status;
    }
    int64_t Contagens()
    {
        auto cmd = S1.Banco->Conexao().Preparar("SELECT COUNT(*) FROM falhas_login");
        return cmd.Passo() ? cmd.Inteiro(0) : -1;
    }

    TServidorTeste S1;
    TContaCriada Conta = S1.NovaEmpresa("alfa");
    TServidorTeste S2{TServidorTeste::TMesmoBanco{S1}};
    const TPrazos& Prazos = S1.Ambiente->Prazos;
};

TEST_F(LimitesAcesso, RajadaPelasDuasInstanciasPassaSoOLimite)
{
    const std::string certa = Conta.SenhaProvisoria;
    struct TCaso {
        const char* Nome;
        std::string Rota;
        json Corpo;
        int64_t Limite;
        int Aceito;
        json Depois; // refused as well, once the burst has used the window up
    } casos[] = {
        {"senha errada", "/auth/login", {{"login", "admin"}, {"senha", "errada"}}, Prazos.FalhasLogin, 401,
            {{"login", "admin"}, {"senha", certa}}},
        {"pedido de código", "/auth/esqueci", {{"login", "admin"}}, Prazos.PedidosCodigo, 200, {{"login", "admin"}}},
    };
    for (const auto& c : casos) {
        // Three times the limit, still within what one address may do, so only the login's limit bites.
        const size_t n = static_cast<size_t>(3 * c.Limite);
        const int64_t antes = Contagens();
        const auto statuses = AoMesmoTempo(n, c.Rota, c.Corpo);
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), c.Aceito), c.Limite) << c.Nome;
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 429), static_cast<int64_t>(n) - c.Limite) << c.Nome;
        EXPECT_EQ(Contagens() - antes, 2 * c.Limite) << c.Nome << ": one per key for each call let through";
        for (auto* s : {&S1, &S2})
            EXPECT_EQ(s->Post(c.Rota, c.Depois, TServidorTeste::Com(Conta.Chave)).Status, 429) << c.Nome;
    }
}

TEST_F(LimitesAcesso, AcertoAbaixoDoLimiteEntraENaoPesaNoEndereco)
{
    for (int64_t i = 1; i < Prazos.FalhasLogin; ++i)
        ASSERT_EQ(Entrar(S1, "admin", "errada"), 401) << i;
    ASSERT_EQ(Entrar(S2, "admin", Conta.SenhaProvisoria), 200);
    // The login starts afresh; the address still holds exactly the failures before the success.
    int64_t restantes = Prazos.FalhasPorEndereco - (Prazos.FalhasLogin - 1);
    for (int64_t i = 0; i < Prazos.FalhasLogin; ++i, --restantes)
        EXPECT_EQ(Entrar(Instancia(i), "admin", "errada"), 401) << i;
    for (; restantes > 0; --restantes)
        EXPECT_EQ(Entrar(Instancia(restantes), "outro" + std::to_string(restantes), "errada"), 401) << restantes;
    EXPECT_EQ(Entrar(S1, "mais-um", "errada"), 429);
    EXPECT_EQ(Entrar(S2, "mais-um", "errada"), 429);
}
