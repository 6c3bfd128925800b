// Yard, drawer, tariffs and receipt data over real HTTP against the in-process server.
#include <gtest/gtest.h>

#include <future>

#include "Patio.h"
#include "ServidorTeste.h"

using nlohmann::json;

class Patio : public ::testing::Test {
protected:
    void SetUp() override
    {
        Admin = S.EntrarETrocar(Alfa)["access_token"];
        S.NovoUsuario(Alfa.EmpresaId, "joao", "1234", "operador");
        Operador = S.Entrar(Alfa.Chave, "joao", "1234")["access_token"];
        const json Tarifa{{"valor_30min", 5}, {"valor_1h", 10}, {"hora_1_ativa", true}, {"valor_2h", 4.5},
            {"hora_2_ativa", true}, {"tolerancia", 10}, {"tolerancia_ativa", true}, {"tolerancia_horas", 10}};
        for (int D = 0; D < 7; ++D)
            ASSERT_EQ(S.Put("/tarifas/" + std::to_string(D), Tarifa, A()).Status, 200);
    }
    // Moves the clock and signs both users in again (access tokens last 15 minutes).
    void Passar(int Minutos)
    {
        S.Relogio.Avancar(Minutos * 60);
        Admin = S.Entrar(Alfa.Chave, Alfa.Login, "nova-senha")["access_token"];
        Operador = S.Entrar(Alfa.Chave, "joao", "1234")["access_token"];
    }
    TCabecalhos A() { return S.Com(Alfa.Chave, Admin); }
    TCabecalhos O() { return S.Com(Alfa.Chave, Operador); }
    TCabecalhos ComChave(TCabecalhos C, const std::string& Chave)
    {
        C.emplace("Idempotency-Key", Chave);
        return C;
    }
    int64_t Entrar(const std::string& Placa)
    {
        const auto R
            = S.Post("/patio", json{{"placa", Placa}, {"marca", ""}, {"modelo", "Onix"}, {"cor", "Prata"}}, O());
        EXPECT_EQ(R.Status, 201) << R.Bruto;
        return R.Corpo["data"]["ticket"]["id"];
    }
    int64_t FormaDo(const std::string& Tipo)
    {
        const auto Formas = S.Get("/formas-pagamento", O());
        for (const auto& F : Formas.Corpo["data"])
            if (F["tipo"] == Tipo)
                return F["id"];
        ADD_FAILURE() << Tipo;
        return 0;
    }

    TServidorTeste S;
    TContaCriada Alfa = S.NovaEmpresa("alfa");
    std::string Admin, Operador;
};

TEST_F(Patio, EntradaDetalheSaidaComTrocoFechadosEComprovante)
{
    const json Veiculo{{"placa", "abc-1d23"}, {"marca", "GM"}, {"modelo", "Onix"}, {"cor", "Prata"}};
    const auto Entrada = S.Post("/patio", Veiculo, ComChave(O(), "e-1"));
    ASSERT_EQ(Entrada.Status, 201) << Entrada.Bruto;
    const int64_t Id = Entrada.Corpo["data"]["ticket"]["id"];
    EXPECT_EQ(Entrada.Corpo["data"]["ticket"]["numero"], "1");
    EXPECT_EQ(Entrada.Corpo["data"]["ticket"]["placa"], "ABC1D23");
    EXPECT_EQ(Entrada.Corpo["data"]["imprimir"], "sempre");
    const auto Replay = S.Post("/patio", Veiculo, ComChave(O(), "e-1"));
    EXPECT_EQ(Replay.Status, 200) << "a repetição não é uma nova entrada";
    EXPECT_EQ(Replay.Corpo["data"]["ticket"]["id"], Id);
    EXPECT_EQ(S.Post("/patio", json{{"placa", "ABC-1D23"}}, O()).Status, 409) << "placa já no pátio";
    EXPECT_EQ(S.Get("/placas/abc1d23", O()).Corpo["data"]["ja_no_patio"]["numero"], "1");

    Passar(75); // 1h15: past the 10-minute grace, two hours
    const auto Detalhe = S.Get("/patio/" + std::to_string(Id), O());
    ASSERT_EQ(Detalhe.Status, 200);
    EXPECT_DOUBLE_EQ(Detalhe.Corpo["data"]["calculo"]["valor_total"].get<double>(), 14.5);
    EXPECT_EQ(Detalhe.Corpo["data"]["calculo"]["permanencia"]["texto"], "1h15");
    EXPECT_EQ(Detalhe.Corpo["data"]["calculo"]["trechos"].size(), 1u);

    const json Pagamentos{{"pagamentos",
                              json::array({json{{"forma_pagamento_id", FormaDo("pix")}, {"valor", 4.5}},
                                  json{{"forma_pagamento_id", FormaDo("dinheiro")}, {"valor", 20}}})},
        {"cpf", "123.456.789-09"}};
    const auto Saida = S.Post("/patio/" + std::to_string(Id) + "/fechar", Pagamentos, ComChave(O(), "s-1"));
    ASSERT_EQ(Saida.Status, 200) << Saida.Bruto;
    EXPECT_DOUBLE_EQ(Saida.Corpo["data"]["troco"].get<double>(), 10.0);
    EXPECT_EQ(Saida.Corpo["data"]["ticket"]["status"], "finalizado");
    EXPECT_EQ(Saida.Corpo["data"]["imprimir"], "perguntar");
    const auto Repetida = S.Post("/patio/" + std::to_string(Id) + "/fechar", Pagamentos, ComChave(O(), "s-1"));
    EXPECT_EQ(Repetida.Corpo["data"]["repetido"], true);
    EXPECT_EQ(S.Get("/patio/" + std::to_string(Id) + "/pagamentos", O()).Corpo["data"].size(), 2u);

    const auto Fechados = S.Get("/patio/fechados?de=2027-01-01&ate=2027-12-31", O());
    ASSERT_EQ(Fechados.Corpo["data"].size(), 1u) << Fechados.Bruto;
    EXPECT_EQ(Fechados.Corpo["data"][0]["formas"], "Pix, Dinheiro");
    EXPECT_EQ(S.Get("/patio", O()).Corpo["data"].size(), 0u);

    const auto Recibo = S.Get("/patio/" + std::to_string(Id) + "/impressao?tipo=saida", O());
    ASSERT_EQ(Recibo.Status, 200) << Recibo.Bruto;
    const auto& D = Recibo.Corpo["data"];
    EXPECT_EQ(D["tipo"], "saida");
    EXPECT_EQ(D["papel"], "80");
    EXPECT_EQ(D["valores"]["total"], "R$ 14,50");
    EXPECT_EQ(D["valores"]["troco"], "R$ 10,00");
    EXPECT_EQ(D["cpf"], "123.456.789-09");
    EXPECT_EQ(D["ticket"]["permanencia"], "1h15");
    EXPECT_NE(D["pagamentos_texto"].get<std::string>().find("R$ 20,00"), std::string::npos);
    EXPECT_EQ(S.Get("/patio/" + std::to_string(Id) + "/impressao?tipo=../x", O()).Status, 422);
}

TEST_F(Patio, PagamentosRecusados)
{
    const int64_t Id = Entrar("XYZ9876");
    Passar(40); // R$ 10,00
    struct TCaso {
        const char* Nome;
        json Pagamentos;
    };
    const std::vector<TCaso> Casos{
        {"não cobre o total", json::array({json{{"forma_pagamento_id", FormaDo("dinheiro")}, {"valor", 9.99}}})},
        {"troco em forma sem troco", json::array({json{{"forma_pagamento_id", FormaDo("pix")}, {"valor", 15}}})},
        {"forma de outra empresa", json::array({json{{"forma_pagamento_id", 999}, {"valor", 10}}})},
        {"valor negativo", json::array({json{{"forma_pagamento_id", FormaDo("pix")}, {"valor", -10}}})},
        {"negativo escondido na divisão",
            json::array({json{{"forma_pagamento_id", FormaDo("dinheiro")}, {"valor", 20}},
                json{{"forma_pagamento_id", FormaDo("pix")}, {"valor", -10}}})},
        {"pagamentos demais",
            json(std::vector<json>(
                MaxPagamentosPorFechamento + 1, json{{"forma_pagamento_id", FormaDo("dinheiro")}, {"valor", 0.5}}))},
    };
    for (const auto& C : Casos) {
        const auto R = S.Post("/patio/" + std::to_string(Id) + "/fechar", json{{"pagamentos", C.Pagamentos}}, O());
        EXPECT_EQ(R.Status, 422) << C.Nome << ": " << R.Bruto;
    }
    EXPECT_EQ(S.Get("/patio/" + std::to_string(Id), O()).Corpo["data"]["ticket"]["status"], "aberto");
    // Floating point on the wire: 3.3 + 6.7 covers 10.00.
    const auto Certo = S.Post("/patio/" + std::to_string(Id) + "/fechar",
        json{{"pagamentos",
            json::array({json{{"forma_pagamento_id", FormaDo("pix")}, {"valor", 3.3}},
                json{{"forma_pagamento_id", FormaDo("debito")}, {"valor", 6.7}}})}},
        O());
    EXPECT_EQ(Certo.Status, 200) << Certo.Bruto;
}

// By part of the plate or by the ticket's number, also typed with the leading zeros a barcode
// scanner sends.
TEST_F(Patio, BuscaPorParteDaPlacaOuPeloNumeroComZeros)
{
    const int64_t Primeiro = Entrar("ABC1D23");
    const int64_t Segundo = Entrar("XYZ9E87");
    const struct {
        std::string Termo;
        std::vector<int64_t> Ids;
    } Casos[] = {{"1D2", {Primeiro}}, {"0001", {Primeiro}}, {"002", {Segundo}}, {"2", {Segundo, Primeiro}}, {"0", {}},
        {"ZZZ", {}}};
    for (const auto& Caso : Casos) {
        const auto R = S.Get("/patio/buscar?q=" + Caso.Termo, O());
        ASSERT_EQ(R.Status, 200) << Caso.Termo << ": " << R.Bruto;
        std::vector<int64_t> Ids;
        for (const auto& T : R.Corpo["data"])
            Ids.push_back(T["id"].get<int64_t>());
        EXPECT_EQ(Ids, Caso.Ids) << Caso.Termo;
    }
}

TEST_F(Patio, DuasEstacoesFechamOMesmoTicketUmaVence)
{
    const int64_t Id = Entrar("DUP1234");
    Passar(40);
    const json Corpo{{"pagamentos", json::array({json{{"forma_pagamento_id", FormaDo("dinheiro")}, {"valor", 10}}})}};
    auto Fechar = [&](const char* Estacao, const char* Chave) {
        auto C = S.Com(Alfa.Chave, Operador, Estacao);
        C.emplace("Idempotency-Key", Chave);
        return S.Post("/patio/" + std::to_string(Id) + "/fechar", Corpo, C).Status;
    };
    auto Um = std::async(std::launch::async, Fechar, "CAIXA1-001122334455", "k1");
    auto Dois = std::async(std::launch::async, Fechar, "CAIXA2-001122334466", "k2");
    std::vector<int> Status{Um.get(), Dois.get()};
    std::sort(Status.begin(), Status.end());
    EXPECT_EQ(Status, (std::vector<int>{200, 409}));
    EXPECT_EQ(S.Get("/patio/" + std::to_string(Id) + "/pagamentos", O()).Corpo["data"].size(), 1u);
}

TEST_F(Patio, CorrecoesSoDoAdministradorERegistradas)
{
    const int64_t Id = Entrar("COR0001");
    Passar(40);
    ASSERT_EQ(
        S.Post("/patio/" + std::to_string(Id) + "/fechar",
             json{{"pagamentos", json::array({json{{"forma_pagamento_id", FormaDo("dinheiro")}, {"valor", 10}}})}}, O())
            .Status,
        200);
    const int64_t PagamentoId = S.Get("/patio/" + std::to_string(Id) + "/pagamentos", O()).Corpo["data"][0]["id"];
    const std::string Base = "/patio/" + std::to_string(Id);
    const std::vector<std::pair<std::string, json>> Correcoes{
        {Base + "/valor",
            json{{"valor", 8}, {"motivo", "acordo"}, {"observacao", ""}, {"forma_pagamento_id", FormaDo("dinheiro")}}},
        {Base + "/pagamentos/" + std::to_string(PagamentoId) + "/forma",
            json{{"forma_pagamento_id", FormaDo("pix")}, {"observacao", "engano"}}},
        {Base + "/documento", json{{"documento", "11.222.333/0001-81"}}},
    };
    for (const auto& [Rota, Corpo] : Correcoes) {
        EXPECT_EQ(S.Put(Rota, Corpo, O()).Status, 403) << Rota;
        EXPECT_EQ(S.Put(Rota, Corpo, A()).Status, 200) << Rota;
    }
    const auto Pagamentos = S.Get(Base + "/pagamentos", O()).Corpo["data"];
    ASSERT_EQ(Pagamentos.size(), 2u) << "the difference is a payment of its own";
    EXPECT_EQ(Pagamentos[0]["forma"], "Pix");
    EXPECT_DOUBLE_EQ(Pagamentos[0]["valor"].get<double>(), 10.0);
    EXPECT_DOUBLE_EQ(Pagamentos[1]["valor"].get<double>(), -2.0);
    EXPECT_EQ(S.Get(Base, O()).Corpo["data"]["ticket"]["cpf_cliente"], "11222333000181");
    const auto Registro = S.Banco->Tickets().Correcoes(Alfa.EmpresaId, Id);
    ASSERT_EQ(Registro.size(), 3u);
    EXPECT_EQ(Registro[0].Antes, "R$ 10,00");
    EXPECT_EQ(Registro[0].Depois, "R$ 8,00");
    EXPECT_NE(Registro[0].UsuarioId, 0);
    EXPECT_EQ(S.Put(Base + "/valor", json{{"valor", 9}}, A()).Status, 422) << "sem motivo";
}

TEST_F(Patio, CaixaAbreMovimentaEFechaComOEsperado)
{
    EXPECT_EQ(S.Post("/caixa/abrir", json{{"valor_abertura", -1}}, O()).Status, 422);
    const auto Aberto = S.Post("/caixa/abrir", json{{"valor_abertura", 100}}, O());
    ASSERT_EQ(Aberto.Status, 201) << Aberto.Bruto;
    const std::string Caixa = "/caixa/" + std::to_string(Aberto.Corpo["data"]["id"].get<int64_t>());
    EXPECT_EQ(S.Post("/caixa/abrir", json{{"valor_abertura", 1}}, O()).Status, 409) << "um caixa por estação";
    // A negative withdrawal would raise the expected cash.
    EXPECT_EQ(S.Post(Caixa + "/sangria", json{{"valor", -30}, {"descricao", "cofre"}}, O()).Status, 422);
    EXPECT_EQ(S.Post(Caixa + "/suprimento", json{{"valor", -5}, {"descricao", ""}}, O()).Status, 422);
    EXPECT_EQ(S.Post(Caixa + "/sangria", json{{"valor", 30}, {"descricao", "cofre"}}, O()).Status, 200);
    EXPECT_EQ(S.Post(Caixa + "/suprimento", json{{"valor", 5}, {"descricao", ""}}, O()).Status, 200);
    const int64_t Id = Entrar("CXA1234");
    Passar(40);
    ASSERT_EQ(
        S.Post("/patio/" + std::to_string(Id) + "/fechar",
             json{{"pagamentos", json::array({json{{"forma_pagamento_id", FormaDo("dinheiro")}, {"valor", 50}}})}}, O())
            .Status,
        200);
    const auto Atual = S.Get("/caixa/atual", O()).Corpo["data"];
    EXPECT_DOUBLE_EQ(Atual["resumo"]["esperado_dinheiro"].get<double>(), 100 - 30 + 5 + 10);
    // The ticket's money is listed among the movements as an "entrada", after the earlier ones.
    ASSERT_EQ(Atual["movimentos"].size(), 3u);
    EXPECT_EQ(Atual["movimentos"][2]["tipo"], "entrada");
    EXPECT_DOUBLE_EQ(Atual["movimentos"][2]["valor"].get<double>(), 10.0);
    EXPECT_NE(Atual["movimentos"][2]["descricao"].get<std::string>().find("CXA1234"), std::string::npos);
    EXPECT_EQ(S.Post(Caixa + "/fechar", json{{"valor_informado", -1}}, O()).Status, 422);
    const auto Fechado = S.Post(Caixa + "/fechar", json{{"valor_informado", 83}, {"observacao", "ok"}}, O());
    ASSERT_EQ(Fechado.Status, 200) << Fechado.Bruto;
    EXPECT_DOUBLE_EQ(Fechado.Corpo["data"]["valor_calculado"].get<double>(), 85.0);
    EXPECT_DOUBLE_EQ(Fechado.Corpo["data"]["diferenca"].get<double>(), -2.0);
    EXPECT_EQ(Fechado.Corpo["data"]["imprimir"], "resumido");
    EXPECT_TRUE(S.Get("/caixa/atual", O()).Corpo["data"].is_null());
    EXPECT_EQ(S.Post(Caixa + "/sangria", json{{"valor", 1}}, O()).Status, 409);
    EXPECT_EQ(S.Get("/caixa", O()).Status, 403);
    EXPECT_EQ(S.Get("/caixa?data_inicio=2027-01-01&data_fim=2027-12-31", A()).Corpo["data"].size(), 1u);
    const auto Recibo = S.Get(Caixa + "/impressao?detalhado=1", O()).Corpo["data"];
    EXPECT_EQ(Recibo["valores"]["diferenca"], "-R$ 2,00");
    EXPECT_EQ(Recibo["valores"]["esperado"], "R$ 85,00");
    EXPECT_NE(Recibo["tickets_texto"].get<std::string>().find("CXA1234"), std::string::npos);
}

TEST_F(Patio, TarifasCopiaESimulacao)
{
    const auto Lida = S.Get("/tarifas", O()).Corpo["data"];
    ASSERT_EQ(Lida.size(), 7u);
    EXPECT_EQ(Lida[6]["nome_dia"], "Sábado");
    EXPECT_EQ(Lida[6]["horas_ativas"], 2);
    EXPECT_DOUBLE_EQ(Lida[6]["tabela_horas"][2]["acumulado"].get<double>(), 19.0);
    EXPECT_EQ(S.Put("/tarifas/2", json{{"funciona_24h", false}, {"hora_abertura", "25:00"}}, A()).Status, 422);
    ASSERT_EQ(S.Put("/tarifas/2", json{{"valor_1h", 30}}, A()).Status, 200);
    ASSERT_EQ(S.Post("/tarifas/2/copiar", json{{"para", {0, 6}}}, A()).Status, 200);
    EXPECT_DOUBLE_EQ(S.Get("/tarifas", O()).Corpo["data"][0]["valor_1h"].get<double>(), 30.0);
    const auto Sim = S.Post("/tarifas/simular", json{{"dia_semana", 6}, {"minutos", 133}, {"hora", "14:00"}}, O());
    ASSERT_EQ(Sim.Status, 200) << Sim.Bruto;
    EXPECT_DOUBLE_EQ(Sim.Corpo["data"]["valor"].get<double>(), 30 + 4.5 + 4.5);
    EXPECT_EQ(Sim.Corpo["data"]["entrada"], "Sáb 14:00");
    EXPECT_EQ(Sim.Corpo["data"]["saida"], "Sáb 16:13");
}

TEST_F(Patio, PaginaPublicaMostraSoOTicket)
{
    // Without a configured public address there is no link to print, whatever Host the request names.
    auto ComHost = O();
    ComHost.emplace("Host", "atacante.example");
    const auto SemEndereco = S.Post("/patio", json{{"placa", "SEM1234"}}, ComHost);
    ASSERT_EQ(SemEndereco.Status, 201) << SemEndereco.Bruto;
    EXPECT_EQ(SemEndereco.Corpo["data"]["ticket"]["link_publico"], "");

    S.Banco->Ajustes().Definir("url_publica", "https://estaciona.example/");
    const auto Entrada = S.Post("/patio", json{{"placa", "PUB1234"}, {"modelo", "Gol"}}, ComHost);
    const std::string Link = Entrada.Corpo["data"]["ticket"]["link_publico"];
    EXPECT_EQ(Link.rfind("https://estaciona.example/t/", 0), 0u) << Link;
    const int64_t Id = Entrada.Corpo["data"]["ticket"]["id"];
    EXPECT_EQ(S.Get("/patio/" + std::to_string(Id), ComHost).Corpo["data"]["ticket"]["link_publico"], Link);
    EXPECT_EQ(S.Get("/patio/" + std::to_string(Id) + "/impressao?tipo=entrada", ComHost)
                  .Corpo["data"]["ticket"]["link_publico"],
        Link);
    const std::string Caminho = Link.substr(Link.find("/t/"));
    EXPECT_GE(Caminho.size(), 3u + 24u) << "endereço que não se adivinha";
    Passar(40);
    httplib::Client C("127.0.0.1", S.Porta);
    const auto R = C.Get(Caminho.c_str());
    ASSERT_TRUE(R);
    EXPECT_EQ(R->status, 200);
    EXPECT_NE(R->body.find("PUB1234"), std::string::npos);
    EXPECT_NE(R->body.find("R$ 10,00"), std::string::npos);
    EXPECT_EQ(R->body.find("Gol"), std::string::npos) << "nada além de placa, entrada, tempo e valor";
    EXPECT_EQ(C.Get("/t/AAAAAAAAAAAAAAAAAAAAAAAA")->status, 404);
}
