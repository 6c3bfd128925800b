// Yard, drawer, tariffs and receipt data over real HTTP against the in-process server.
#include <gtest/gtest.h>

#include <future>

#include "Patio.h"
#include "ServidorTeste.h"

using nlohmann::json;

// Each test gets a fresh in-process server and company "alfa" before SetUp runs. SetUp then signs
// in an admin and an operator and writes one tariff to all seven days, so prices do not depend on
// which day the test clock falls on.
class Patio : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Passar later signs the admin in again with the password "nova-senha", so it depends on
        // the password this call leaves on the account.
        Admin = S.EntrarETrocar(Alfa)["access_token"];
        S.NovoUsuario(Alfa.EmpresaId, "joao", "1234", "operador");
        Operador = S.Entrar(Alfa.Chave, "joao", "1234")["access_token"];
        // With these values the tests expect 40 minutes to cost 10.00, 1h15 to cost 14.50 (10 +
        // 4.5, since 15 minutes is past the 10-minute grace) and the third accumulated hour 19.00
        // (10 + 4.5 + 4.5).
        const json tarifa{{"valor_30min", 5}, {"valor_1h", 10}, {"hora_1_ativa", true}, {"valor_2h", 4.5},
            {"hora_2_ativa", true}, {"tolerancia", 10}, {"tolerancia_ativa", true}, {"tolerancia_horas", 10}};
        // The tariff tests read index 6 back as "Sábado", so days are numbered 0 to 6 in that
        // order.
        for (int d = 0; d < 7; ++d)
            ASSERT_EQ(S.Put("/tarifas/" + std::to_string(d), tarifa, A()).Status, 200);
    }
    // Moves the clock and signs both users in again (access tokens last 15 minutes).
    void Passar(int minutos)
    {
        // Avancar takes seconds, hence the factor of 60; 75 minutes moves the clock 4500 seconds.
        S.Relogio.Avancar(minutos * 60);
        // Headers built from A() or O() before this call still carry the old tokens and must be
        // rebuilt after it.
        Admin = S.Entrar(Alfa.Chave, Alfa.Login, "nova-senha")["access_token"];
        Operador = S.Entrar(Alfa.Chave, "joao", "1234")["access_token"];
    }
    // A and O read the current token on each call; that is why tests call them again rather than
    // keep headers across Passar.
    TCabecalhos A() { return S.Com(Alfa.Chave, Admin); }
    TCabecalhos O() { return S.Com(Alfa.Chave, Operador); }
    // Takes the headers by value and adds the key to the copy, so A() and O() never carry one.
    // Sending the same key twice is how the tests check that a repeated request is recognised.
    TCabecalhos ComChave(TCabecalhos c, const std::string& chave)
    {
        c.emplace("Idempotency-Key", chave);
        return c;
    }
    // Enters a vehicle as the operator and returns its ticket id. EXPECT_EQ is used instead of
    // ASSERT_EQ because gtest's ASSERT macros only work in functions returning void.
    int64_t Entrar(const std::string& placa)
    {
        const auto r
            = S.Post("/patio", json{{"placa", placa}, {"marca", ""}, {"modelo", "Onix"}, {"cor", "Prata"}}, O());
        EXPECT_EQ(r.Status, 201) << r.Bruto;
        return r.Corpo["data"]["ticket"]["id"];
    }
    // Finds the payment method id by its "tipo" in the company's list; when none matches, the test
    // is marked failed and 0 is returned.
    int64_t FormaDo(const std::string& tipo)
    {
        const auto formas = S.Get("/formas-pagamento", O());
        for (const auto& f : formas.Corpo["data"])
            if (f["tipo"] == tipo)
                return f["id"];
        ADD_FAILURE() << tipo;
        return 0;
    }

    // Declared before Alfa on purpose: members are built in declaration order, and Alfa's
    // initializer calls into S.
    TServidorTeste S;
    TContaCriada Alfa = S.NovaEmpresa("alfa");
    std::string Admin, Operador;
};

TEST_F(Patio, EntradaDetalheSaidaComTrocoFechadosEComprovante)
{
    const json veiculo{{"placa", "abc-1d23"}, {"marca", "GM"}, {"modelo", "Onix"}, {"cor", "Prata"}};
    // The key "e-1" makes the replay below answer 200 with the same ticket id instead of opening a
    // second ticket.
    const auto entrada = S.Post("/patio", veiculo, ComChave(O(), "e-1"));
    ASSERT_EQ(entrada.Status, 201) << entrada.Bruto;
    const int64_t id = entrada.Corpo["data"]["ticket"]["id"];
    EXPECT_EQ(entrada.Corpo["data"]["ticket"]["numero"], "1");
    // The plate is normalised: "abc-1d23" becomes "ABC1D23", uppercase without the hyphen. That is
    // why "ABC-1D23" is refused below as a plate already in the yard.
    EXPECT_EQ(entrada.Corpo["data"]["ticket"]["placa"], "ABC1D23");
    EXPECT_EQ(entrada.Corpo["data"]["imprimir"], "sempre");
    const auto replay = S.Post("/patio", veiculo, ComChave(O(), "e-1"));
    EXPECT_EQ(replay.Status, 200) << "a repetição não é uma nova entrada";
    EXPECT_EQ(replay.Corpo["data"]["ticket"]["id"], id);
    EXPECT_EQ(S.Post("/patio", json{{"placa", "ABC-1D23"}}, O()).Status, 409) << "placa já no pátio";
    // The lookup also accepts the plate in lowercase and reports the ticket still in the yard by
    // its number.
    EXPECT_EQ(S.Get("/placas/abc1d23", O()).Corpo["data"]["ja_no_patio"]["numero"], "1");

    // 75 minutes is 1h15, past the grace, so two hours are charged: 10 + 4.5 = 14.50.
    Passar(75); // 1h15: past the 10-minute grace, two hours
    const auto detalhe = S.Get("/patio/" + std::to_string(id), O());
    ASSERT_EQ(detalhe.Status, 200);
    EXPECT_DOUBLE_EQ(detalhe.Corpo["data"]["calculo"]["valor_total"].get<double>(), 14.5);
    EXPECT_EQ(detalhe.Corpo["data"]["calculo"]["permanencia"]["texto"], "1h15");
    EXPECT_EQ(detalhe.Corpo["data"]["calculo"]["trechos"].size(), 1u);

    // 4.5 by Pix plus 20 in cash is 24.50 against 14.50, so 10.00 of change is expected, all of it
    // from the cash.
    const json pagamentos{{"pagamentos",
                              json::array({json{{"forma_pagamento_id", FormaDo("pix")}, {"valor", 4.5}},
                                  json{{"forma_pagamento_id", FormaDo("dinheiro")}, {"valor", 20}}})},
        {"cpf", "123.456.789-09"}};
    const auto saida = S.Post("/patio/" + std::to_string(id) + "/fechar", pagamentos, ComChave(O(), "s-1"));
    ASSERT_EQ(saida.Status, 200) << saida.Bruto;
    EXPECT_DOUBLE_EQ(saida.Corpo["data"]["troco"].get<double>(), 10.0);
    EXPECT_EQ(saida.Corpo["data"]["ticket"]["status"], "finalizado");
    EXPECT_EQ(saida.Corpo["data"]["imprimir"], "perguntar");
    // The same key "s-1" gives "repetido" true, and the ticket still has exactly two payments, so
    // the replay is not charged twice.
    const auto repetida = S.Post("/patio/" + std::to_string(id) + "/fechar", pagamentos, ComChave(O(), "s-1"));
    EXPECT_EQ(repetida.Corpo["data"]["repetido"], true);
    EXPECT_EQ(S.Get("/patio/" + std::to_string(id) + "/pagamentos", O()).Corpo["data"].size(), 2u);

    // The period must hold the close as dated by the test clock; exactly one closed ticket is
    // expected in it.
    const auto fechados = S.Get("/patio/fechados?de=2027-01-01&ate=2027-12-31", O());
    ASSERT_EQ(fechados.Corpo["data"].size(), 1u) << fechados.Bruto;
    // Method names are joined in the order the payments were sent.
    EXPECT_EQ(fechados.Corpo["data"][0]["formas"], "Pix, Dinheiro");
    EXPECT_EQ(S.Get("/patio", O()).Corpo["data"].size(), 0u);

    const auto recibo = S.Get("/patio/" + std::to_string(id) + "/impressao?tipo=saida", O());
    ASSERT_EQ(recibo.Status, 200) << recibo.Bruto;
    const auto& d = recibo.Corpo["data"];
    EXPECT_EQ(d["tipo"], "saida");
    EXPECT_EQ(d["papel"], "80");
    EXPECT_EQ(d["valores"]["total"], "R$ 14,50");
    EXPECT_EQ(d["valores"]["troco"], "R$ 10,00");
    EXPECT_EQ(d["cpf"], "123.456.789-09");
    EXPECT_EQ(d["ticket"]["permanencia"], "1h15");
    EXPECT_NE(d["pagamentos_texto"].get<std::string>().find("R$ 20,00"), std::string::npos);
    // A "tipo" that is not a known receipt kind, here one holding path characters, is refused with
    // 422.
    EXPECT_EQ(S.Get("/patio/" + std::to_string(id) + "/impressao?tipo=../x", O()).Status, 422);
}

TEST_F(Patio, PagamentosRecusados)
{
    const int64_t id = Entrar("XYZ9876");
    // 40 minutes is past the 30-minute step and within the first hour: 10.00 by this tariff.
    Passar(40); // R$ 10,00
    struct TCaso {
        const char* Nome;
        json Pagamentos;
    };
    // Each case is sent alone and each must be refused with 422. Among them are a cash 20 plus a
    // Pix of -10 that sum to exactly the total, and 15 by Pix, which would need 5 of change from a
    // method that gives none.
    const std::vector<TCaso> casos{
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
    for (const auto& c : casos) {
        const auto r = S.Post("/patio/" + std::to_string(id) + "/fechar", json{{"pagamentos", c.Pagamentos}}, O());
        EXPECT_EQ(r.Status, 422) << c.Nome << ": " << r.Bruto;
    }
    // None of the refused attempts left the ticket half closed.
    EXPECT_EQ(S.Get("/patio/" + std::to_string(id), O()).Corpo["data"]["ticket"]["status"], "aberto");
    // Floating point on the wire: 3.3 + 6.7 covers 10.00.
    const auto certo = S.Post("/patio/" + std::to_string(id) + "/fechar",
        json{{"pagamentos",
            json::array({json{{"forma_pagamento_id", FormaDo("pix")}, {"valor", 3.3}},
                json{{"forma_pagamento_id", FormaDo("debito")}, {"valor", 6.7}}})}},
        O());
    EXPECT_EQ(certo.Status, 200) << certo.Bruto;
}

// By part of the plate or by the ticket's number, also typed with the leading zeros a barcode
// scanner sends.
TEST_F(Patio, BuscaPorParteDaPlacaOuPeloNumeroComZeros)
{
    const int64_t primeiro = Entrar("ABC1D23");
    const int64_t segundo = Entrar("XYZ9E87");
    // Cases: "1D2" matches part of the first plate, and "0001" and "002" match ticket numbers 1
    // and 2 despite the zeros. "2" matches both tickets, the newer first. "0" matches nothing:
    // neither plate holds a 0 and no ticket is numbered 0.
    const struct {
        std::string Termo;
        std::vector<int64_t> Ids;
    } casos[] = {{"1D2", {primeiro}}, {"0001", {primeiro}}, {"002", {segundo}}, {"2", {segundo, primeiro}}, {"0", {}},
        {"ZZZ", {}}};
    for (const auto& caso : casos) {
        const auto r = S.Get("/patio/buscar?q=" + caso.Termo, O());
        ASSERT_EQ(r.Status, 200) << caso.Termo << ": " << r.Bruto;
        std::vector<int64_t> ids;
        for (const auto& t : r.Corpo["data"])
            ids.push_back(t["id"].get<int64_t>());
        // The vectors are compared in order, so this also checks the order of the results.
        EXPECT_EQ(ids, caso.Ids) << caso.Termo;
    }
}

TEST_F(Patio, DuasEstacoesFechamOMesmoTicketUmaVence)
{
    const int64_t id = Entrar("DUP1234");
    Passar(40);
    const json corpo{{"pagamentos", json::array({json{{"forma_pagamento_id", FormaDo("dinheiro")}, {"valor", 10}}})}};
    // Each call uses its own station and its own key, so the two closings are not treated as one
    // repeated request.
    auto fechar = [&](const char* estacao, const char* chave) {
        auto c = S.Com(Alfa.Chave, Operador, estacao);
        c.emplace("Idempotency-Key", chave);
        return S.Post("/patio/" + std::to_string(id) + "/fechar", corpo, c).Status;
    };
    // Both closings run at the same time. Sorting the statuses makes the check pass whichever one
    // wins; one 200 and one 409 are expected.
    auto um = std::async(std::launch::async, fechar, "CAIXA1-001122334455", "k1");
    auto dois = std::async(std::launch::async, fechar, "CAIXA2-001122334466", "k2");
    std::vector<int> status{um.get(), dois.get()};
    std::sort(status.begin(), status.end());
    EXPECT_EQ(status, (std::vector<int>{200, 409}));
    // Only the winner's payment was written.
    EXPECT_EQ(S.Get("/patio/" + std::to_string(id) + "/pagamentos", O()).Corpo["data"].size(), 1u);
}

TEST_F(Patio, CorrecoesSoDoAdministradorERegistradas)
{
    const int64_t id = Entrar("COR0001");
    Passar(40);
    ASSERT_EQ(
        S.Post("/patio/" + std::to_string(id) + "/fechar",
             json{{"pagamentos", json::array({json{{"forma_pagamento_id", FormaDo("dinheiro")}, {"valor", 10}}})}}, O())
            .Status,
        200);
    // The only payment at this point, the 10.00 in cash; the route below changes its method.
    const int64_t pagamentoId = S.Get("/patio/" + std::to_string(id) + "/pagamentos", O()).Corpo["data"][0]["id"];
    const std::string base = "/patio/" + std::to_string(id);
    const std::vector<std::pair<std::string, json>> correcoes{
        {base + "/valor",
            json{{"valor", 8}, {"motivo", "acordo"}, {"observacao", ""}, {"forma_pagamento_id", FormaDo("dinheiro")}}},
        {base + "/pagamentos/" + std::to_string(pagamentoId) + "/forma",
            json{{"forma_pagamento_id", FormaDo("pix")}, {"observacao", "engano"}}},
        {base + "/documento", json{{"documento", "11.222.333/0001-81"}}},
    };
    // Each correction is tried first as the operator (403) and then as the admin (200), in the
    // listed order.
    for (const auto& [Rota, Corpo] : correcoes) {
        EXPECT_EQ(S.Put(Rota, Corpo, O()).Status, 403) << Rota;
        EXPECT_EQ(S.Put(Rota, Corpo, A()).Status, 200) << Rota;
    }
    const auto pagamentos = S.Get(base + "/pagamentos", O()).Corpo["data"];
    // Lowering the value from 10 to 8 keeps the original payment and adds one of -2.00.
    ASSERT_EQ(pagamentos.size(), 2u) << "the difference is a payment of its own";
    EXPECT_EQ(pagamentos[0]["forma"], "Pix");
    EXPECT_DOUBLE_EQ(pagamentos[0]["valor"].get<double>(), 10.0);
    EXPECT_DOUBLE_EQ(pagamentos[1]["valor"].get<double>(), -2.0);
    // The document is stored as digits only; the receipt formats it again with its punctuation.
    EXPECT_EQ(S.Get(base, O()).Corpo["data"]["ticket"]["cpf_cliente"], "11222333000181");
    EXPECT_EQ(S.Get(base + "/impressao?tipo=saida", O()).Corpo["data"]["cpf"], "11.222.333/0001-81")
        << "the receipt tells a CNPJ by its slash";
    // One record per accepted correction, three in all; the operator's refused attempts left none.
    const auto registro = S.Banco->Tickets().Correcoes(Alfa.EmpresaId, id);
    ASSERT_EQ(registro.size(), 3u);
    EXPECT_EQ(registro[0].Antes, "R$ 10,00");
    EXPECT_EQ(registro[0].Depois, "R$ 8,00");
    EXPECT_NE(registro[0].UsuarioId, 0);
    // A value correction without "motivo" is refused.
    EXPECT_EQ(S.Put(base + "/valor", json{{"valor", 9}}, A()).Status, 422) << "sem motivo";
}

TEST_F(Patio, CaixaAbreMovimentaEFechaComOEsperado)
{
    EXPECT_EQ(S.Post("/caixa/abrir", json{{"valor_abertura", -1}}, O()).Status, 422);
    const auto aberto = S.Post("/caixa/abrir", json{{"valor_abertura", 100}}, O());
    ASSERT_EQ(aberto.Status, 201) << aberto.Bruto;
    const std::string caixa = "/caixa/" + std::to_string(aberto.Corpo["data"]["id"].get<int64_t>());
    // The drawer is tied to the station, so a second opening from the same one gives 409.
    EXPECT_EQ(S.Post("/caixa/abrir", json{{"valor_abertura", 1}}, O()).Status, 409) << "um caixa por estação";
    // A negative withdrawal would raise the expected cash.
    EXPECT_EQ(S.Post(caixa + "/sangria", json{{"valor", -30}, {"descricao", "cofre"}}, O()).Status, 422);
    EXPECT_EQ(S.Post(caixa + "/suprimento", json{{"valor", -5}, {"descricao", ""}}, O()).Status, 422);
    EXPECT_EQ(S.Post(caixa + "/sangria", json{{"valor", 30}, {"descricao", "cofre"}}, O()).Status, 200);
    EXPECT_EQ(S.Post(caixa + "/suprimento", json{{"valor", 5}, {"descricao", ""}}, O()).Status, 200);
    const int64_t id = Entrar("CXA1234");
    Passar(40);
    // 50 in cash against a 10.00 total: only 10 stays in the drawer, and 40 goes back as change.
    ASSERT_EQ(
        S.Post("/patio/" + std::to_string(id) + "/fechar",
             json{{"pagamentos", json::array({json{{"forma_pagamento_id", FormaDo("dinheiro")}, {"valor", 50}}})}}, O())
            .Status,
        200);
    const auto atual = S.Get("/caixa/atual", O()).Corpo["data"];
    // 100 opening, minus 30 withdrawn, plus 5 supplied, plus 10 from the ticket: 85 expected.
    EXPECT_DOUBLE_EQ(atual["resumo"]["esperado_dinheiro"].get<double>(), 100 - 30 + 5 + 10);
    // The ticket's money is listed among the movements as an "entrada", after the earlier ones.
    ASSERT_EQ(atual["movimentos"].size(), 3u);
    EXPECT_EQ(atual["movimentos"][2]["tipo"], "entrada");
    EXPECT_DOUBLE_EQ(atual["movimentos"][2]["valor"].get<double>(), 10.0);
    EXPECT_NE(atual["movimentos"][2]["descricao"].get<std::string>().find("CXA1234"), std::string::npos);
    EXPECT_EQ(S.Post(caixa + "/fechar", json{{"valor_informado", -1}}, O()).Status, 422);
    // 83 counted against 85 expected gives a difference of -2.00.
    const auto fechado = S.Post(caixa + "/fechar", json{{"valor_informado", 83}, {"observacao", "ok"}}, O());
    ASSERT_EQ(fechado.Status, 200) << fechado.Bruto;
    EXPECT_DOUBLE_EQ(fechado.Corpo["data"]["valor_calculado"].get<double>(), 85.0);
    EXPECT_DOUBLE_EQ(fechado.Corpo["data"]["diferenca"].get<double>(), -2.0);
    EXPECT_EQ(fechado.Corpo["data"]["imprimir"], "resumido");
    // After closing there is no current drawer, and a later withdrawal on the closed drawer gives
    // 409.
    EXPECT_TRUE(S.Get("/caixa/atual", O()).Corpo["data"].is_null());
    EXPECT_EQ(S.Post(caixa + "/sangria", json{{"valor", 1}}, O()).Status, 409);
    // Operators may not list drawers; the admin's listing for the period finds the one closed
    // here.
    EXPECT_EQ(S.Get("/caixa", O()).Status, 403);
    EXPECT_EQ(S.Get("/caixa?data_inicio=2027-01-01&data_fim=2027-12-31", A()).Corpo["data"].size(), 1u);
    const auto recibo = S.Get(caixa + "/impressao?detalhado=1", O()).Corpo["data"];
    // A negative difference is printed with the sign before "R$".
    EXPECT_EQ(recibo["valores"]["diferenca"], "-R$ 2,00");
    EXPECT_EQ(recibo["valores"]["esperado"], "R$ 85,00");
    EXPECT_NE(recibo["tickets_texto"].get<std::string>().find("CXA1234"), std::string::npos);
}

TEST_F(Patio, HistoricoDoCaixaCobreNoMaximo366DiasComoOsRelatorios)
{
    struct TCaso {
        const char* Nome;
        std::string Consulta;
        int Status;
    };
    // From 2026-07-01 to 2027-07-01 is 365 days apart, 366 counting both ends, and passes; one day
    // more is 367 and is refused.
    const TCaso casos[] = {
        {"366 dias", "?data_inicio=2026-07-01&data_fim=2027-07-01", 200},
        {"367 dias", "?data_inicio=2026-07-01&data_fim=2027-07-02", 422},
        {"duzentos anos", "?data_inicio=1900-01-01&data_fim=2099-12-31", 422},
        {"só o início, dois anos atrás", "?data_inicio=2025-01-01", 422},
        {"sem período: os últimos 30 dias", "", 200},
    };
    for (const auto& caso : casos) {
        // Adds the case's name to any failure inside this loop iteration.
        SCOPED_TRACE(caso.Nome);
        const auto r = S.Get("/caixa" + caso.Consulta, A());
        EXPECT_EQ(r.Status, caso.Status) << r.Bruto;
        if (caso.Status == 422) {
            EXPECT_EQ(r.Corpo["erro"]["codigo"], "periodo_invalido");
            EXPECT_EQ(r.Corpo["erro"]["mensagem"], "O período pode ter no máximo 366 dias.");
        }
    }
}

// The closing slip: an operator who closed the drawer prints it again (the printer may have failed);
// another operator does not read it, nor anyone the drawer still open; the administrator reads any.
TEST_F(Patio, FechamentoImpressoPorQuemFechouOuPeloAdministrador)
{
    S.NovoUsuario(Alfa.EmpresaId, "maria", "1234", "operador");
    const TCabecalhos outro = S.Com(Alfa.Chave, S.Entrar(Alfa.Chave, "maria", "1234")["access_token"]);
    const auto aberto = S.Post("/caixa/abrir", json{{"valor_abertura", 10}}, O());
    ASSERT_EQ(aberto.Status, 201) << aberto.Bruto;
    const std::string caixa = "/caixa/" + std::to_string(aberto.Corpo["data"]["id"].get<int64_t>());
    const std::string impressao = caixa + "/impressao?reimpressao=1";
    // Even the operator who opened the drawer cannot print its closing while it is still open.
    EXPECT_EQ(S.Get(impressao, O()).Status, 403) << "still open: nobody closed it yet";
    ASSERT_EQ(S.Post(caixa + "/fechar", json{{"valor_informado", 10}}, O()).Status, 200);

    const struct {
        const char* Quem;
        TCabecalhos Cabecalhos;
        int Status;
    } casos[] = {{"quem fechou", O(), 200}, {"outro operador", outro, 403}, {"administrador", A(), 200}};
    for (const auto& caso : casos) {
        const auto r = S.Get(impressao, caso.Cabecalhos);
        EXPECT_EQ(r.Status, caso.Status) << caso.Quem << ": " << r.Bruto;
    }
    const auto beta = S.NovaEmpresa("Beta");
    const TCabecalhos adminBeta = S.Com(beta.Chave, S.EntrarETrocar(beta)["access_token"]);
    // Another company's admin gets 404, not 403.
    EXPECT_EQ(S.Get(impressao, adminBeta).Status, 404) << "another company's drawer";
}

TEST_F(Patio, TarifasCopiaESimulacao)
{
    const auto lida = S.Get("/tarifas", O()).Corpo["data"];
    ASSERT_EQ(lida.size(), 7u);
    EXPECT_EQ(lida[6]["nome_dia"], "Sábado");
    // Two hours are active because "hora_1_ativa" and "hora_2_ativa" were both set in SetUp.
    EXPECT_EQ(lida[6]["horas_ativas"], 2);
    EXPECT_DOUBLE_EQ(lida[6]["tabela_horas"][2]["acumulado"].get<double>(), 19.0);
    EXPECT_EQ(S.Put("/tarifas/2", json{{"funciona_24h", false}, {"hora_abertura", "25:00"}}, A()).Status, 422);
    ASSERT_EQ(S.Put("/tarifas/2", json{{"valor_1h", 30}}, A()).Status, 200);
    // Copies day 2, now with 30 for the first hour, onto days 0 and 6.
    ASSERT_EQ(S.Post("/tarifas/2/copiar", json{{"para", {0, 6}}}, A()).Status, 200);
    EXPECT_DOUBLE_EQ(S.Get("/tarifas", O()).Corpo["data"][0]["valor_1h"].get<double>(), 30.0);
    const auto sim = S.Post("/tarifas/simular", json{{"dia_semana", 6}, {"minutos", 133}, {"hora", "14:00"}}, O());
    ASSERT_EQ(sim.Status, 200) << sim.Bruto;
    // 133 minutes is 2h13; 13 minutes is past the 10-minute grace, so three hours are charged on
    // day 6: 30 + 4.5 + 4.5.
    EXPECT_DOUBLE_EQ(sim.Corpo["data"]["valor"].get<double>(), 30 + 4.5 + 4.5);
    EXPECT_EQ(sim.Corpo["data"]["entrada"], "Sáb 14:00");
    // 14:00 plus 133 minutes is 16:13, on the same day.
    EXPECT_EQ(sim.Corpo["data"]["saida"], "Sáb 16:13");
}

TEST_F(Patio, PaginaPublicaMostraSoOTicket)
{
    // Without a configured public address there is no link to print, whatever Host the request names.
    auto comHost = O();
    // The Host header is sent but never used to build the link.
    comHost.emplace("Host", "atacante.example");
    const auto semEndereco = S.Post("/patio", json{{"placa", "SEM1234"}}, comHost);
    ASSERT_EQ(semEndereco.Status, 201) << semEndereco.Bruto;
    EXPECT_EQ(semEndereco.Corpo["data"]["ticket"]["link_publico"], "");

    // Written straight into the database, not through the API.
    S.Banco->Ajustes().Definir("url_publica", "https://estaciona.example/");
    const auto entrada = S.Post("/patio", json{{"placa", "PUB1234"}, {"modelo", "Gol"}}, comHost);
    const std::string link = entrada.Corpo["data"]["ticket"]["link_publico"];
    // rfind with position 0 checks only whether the link starts with this prefix.
    EXPECT_EQ(link.rfind("https://estaciona.example/t/", 0), 0u) << link;
    const int64_t id = entrada.Corpo["data"]["ticket"]["id"];
    EXPECT_EQ(S.Get("/patio/" + std::to_string(id), comHost).Corpo["data"]["ticket"]["link_publico"], link);
    EXPECT_EQ(S.Get("/patio/" + std::to_string(id) + "/impressao?tipo=entrada", comHost)
                  .Corpo["data"]["ticket"]["link_publico"],
        link);
    const std::string caminho = link.substr(link.find("/t/"));
    // "/t/" plus at least 24 more characters.
    EXPECT_GE(caminho.size(), 3u + 24u) << "endereço que não se adivinha";
    Passar(40);
    // A plain client with no company key or token: the page needs neither.
    httplib::Client c("127.0.0.1", S.Porta);
    const auto r = c.Get(caminho.c_str());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_NE(r->body.find("PUB1234"), std::string::npos);
    // After 40 minutes the page shows the 10.00 owed.
    EXPECT_NE(r->body.find("R$ 10,00"), std::string::npos);
    EXPECT_EQ(r->body.find("Gol"), std::string::npos) << "nada além de placa, entrada, tempo e valor";
    // A token of the right length that was never issued gives 404.
    EXPECT_EQ(c.Get("/t/AAAAAAAAAAAAAAAAAAAAAAAA")->status, 404);
}
