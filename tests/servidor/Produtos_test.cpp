// The catalogue and the ticket items over real HTTP against the in-process server: who may do
// what, whose ids count, replayed writes, and what the receipt and the drawer say of the items.
#include <gtest/gtest.h>

#include <thread>

#include "ServidorTeste.h"

using nlohmann::json;

// Each test builds its own in-process server holding two companies, Alfa and Beta. Alfa has an
// admin and an operator, and Beta has an admin. Every HTTP call carries one of their token sets,
// chosen through A(), O() or B().
class Produtos : public ::testing::Test {
protected:
    // Tokens are taken before any other call, since every request here needs one. All seven tariff
    // slots are filled before any vehicle enters. Then two products are created: Água, sold at 3.5
    // with 10 units in stock, and Lavagem, a service at 20 whose price may vary per item and whose
    // stock is not tracked.
    void SetUp() override
    {
        Admin = S.EntrarETrocar(Alfa)["access_token"];
        S.NovoUsuario(Alfa.EmpresaId, "joao", "1234", "operador");
        Operador = S.Entrar(Alfa.Chave, "joao", "1234")["access_token"];
        AdminBeta = S.EntrarETrocar(Beta)["access_token"];
        const json tarifa{{"valor_30min", 5}, {"valor_1h", 10}, {"hora_1_ativa", true}, {"valor_2h", 4.5},
            {"hora_2_ativa", true}, {"tolerancia", 10}, {"tolerancia_ativa", true}, {"tolerancia_horas", 10}};
        // The same tariff goes to slots 0 through 6, so the result does not depend on which slot
        // the server picks. The receipt test relies on valor_30min = 5 for a 30-minute stay.
        for (int d = 0; d < 7; ++d)
            ASSERT_EQ(S.Put("/tarifas/" + std::to_string(d), tarifa, A()).Status, 200);
        Agua = Criar(A(),
            {{"descricao", "Água"}, {"tipo", "V"}, {"preco", 3.5}, {"estoque", 10}, {"estoque_minimo", 2},
                {"controla_estoque", true}, {"valor_variavel", false}, {"ativo", true}});
        Lavagem = Criar(A(),
            {{"descricao", "Lavagem"}, {"tipo", "S"}, {"preco", 20}, {"estoque", 0}, {"estoque_minimo", 0},
                {"controla_estoque", false}, {"valor_variavel", true}, {"ativo", true}});
    }
    // The token is read on each call, so refreshing Operador later changes every following O()
    // request.
    TCabecalhos A() { return S.Com(Alfa.Chave, Admin); }
    TCabecalhos O() { return S.Com(Alfa.Chave, Operador); }
    TCabecalhos B() { return S.Com(Beta.Chave, AdminBeta); }
    // The headers are taken by value, so adding Idempotency-Key leaves the caller's set untouched.
    static TCabecalhos ComChave(TCabecalhos c, const std::string& chave)
    {
        c.emplace("Idempotency-Key", chave);
        return c;
    }
    // A status other than 201 is only an expectation failure, so the test goes on. With no id in
    // the answer, value() gives 0.
    int64_t Criar(const TCabecalhos& c, const json& corpo)
    {
        const auto r = S.Post("/produtos", corpo, c);
        EXPECT_EQ(r.Status, 201) << r.Bruto;
        return r.Corpo["data"].value("id", int64_t{0});
    }
    int64_t Entrar(const std::string& placa, const TCabecalhos& c)
    {
        const auto r = S.Post("/patio", json{{"placa", placa}}, c);
        EXPECT_EQ(r.Status, 201) << r.Bruto;
        return r.Corpo["data"]["ticket"]["id"];
    }
    std::string Itens(int64_t ticket) { return "/patio/" + std::to_string(ticket) + "/itens"; }
    json Produto(int64_t id)
    {
        const auto lista = S.Get("/produtos?todos=1", A());
        for (const auto& p : lista.Corpo["data"])
            if (p["id"] == id)
                return p;
        return {};
    }
    // Gives the id of the first payment method whose tipo is "dinheiro", or 0 if none is listed.
    int64_t FormaDinheiro()
    {
        const auto formas = S.Get("/formas-pagamento", O());
        for (const auto& f : formas.Corpo["data"])
            if (f["tipo"] == "dinheiro")
                return f["id"];
        return 0;
    }

    // S must stay declared before Alfa and Beta, because their default initializers call
    // S.NovaEmpresa, and members are built in declaration order.
    TServidorTeste S;
    TContaCriada Alfa = S.NovaEmpresa("alfa");
    TContaCriada Beta = S.NovaEmpresa("beta");
    std::string Admin, Operador, AdminBeta;
    int64_t Agua = 0, Lavagem = 0;
};

// Lavagem is made inactive first, so the plain list must leave it out.
TEST_F(Produtos, OperadorListaOsAtivosESoOAdministradorCadastra)
{
    ASSERT_EQ(S.Put("/produtos/" + std::to_string(Lavagem), json{{"ativo", false}}, A()).Status, 200);
    struct TCaso {
        const char* Nome;
        std::string Metodo, Rota;
        json Corpo;
        int Operador, Admin;
    };
    const std::string rota = "/produtos/" + std::to_string(Agua);
    // Order matters: "criar" yields exactly one Café, created by the admin after the operator gets
    // 403. The later 422 cases create nothing. That is why the active list ends with Água and Café
    // (2), and the full list adds Lavagem (3).
    const std::vector<TCaso> casos{
        {"lista dos ativos", "GET", "/produtos", {}, 200, 200},
        {"lista com inativos", "GET", "/produtos?todos=1", {}, 403, 200},
        {"criar", "POST", "/produtos", {{"descricao", "Café"}, {"tipo", "V"}, {"preco", 4}}, 403, 201},
        {"alterar", "PUT", rota, {{"preco", 4}}, 403, 200},
        {"alterar sem o preço legível", "PUT", rota, {{"preco", "quatro"}}, 403, 422},
        {"criar sem preço", "POST", "/produtos", {{"descricao", "Café"}, {"tipo", "V"}}, 403, 422},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Each case runs first with the operator's headers, then with the admin's.
        for (const auto& [Cab, Esperado] : {std::pair{O(), caso.Operador}, std::pair{A(), caso.Admin}}) {
            // Any method that is not GET or POST is sent as PUT.
            const auto r = caso.Metodo == "GET" ? S.Get(caso.Rota, Cab)
                : caso.Metodo == "POST"         ? S.Post(caso.Rota, caso.Corpo, Cab)
                                                : S.Put(caso.Rota, caso.Corpo, Cab);
            EXPECT_EQ(r.Status, Esperado) << r.Bruto;
        }
    }
    const auto ativos = S.Get("/produtos", O()).Corpo["data"];
    ASSERT_EQ(ativos.size(), 2u); // Água and the Café just created
    for (const auto& p : ativos)
        EXPECT_NE(p["descricao"], "Lavagem");
    EXPECT_EQ(S.Get("/produtos?todos=1", A()).Corpo["data"].size(), 3u);
}

// Beta's admin asks about Alfa's product, ticket and item, and Alfa's operator asks about Beta's
// product. Every such request must get 404 rather than 403, as if the id did not exist.
TEST_F(Produtos, IdsDeOutraEmpresaNaoExistemParaQuemPergunta)
{
    const int64_t ticket = Entrar("ABC1D23", O());
    const auto lancado = S.Post(Itens(ticket), json{{"produto_id", Agua}, {"quantidade", 1}}, O());
    ASSERT_EQ(lancado.Status, 201) << lancado.Bruto;
    const int64_t item = lancado.Corpo["data"]["itens"][0]["id"];
    const int64_t cafe = Criar(B(), {{"descricao", "Café"}, {"tipo", "V"}, {"preco", 4}});
    const int64_t ticketBeta = Entrar("BET4A56", B());

    EXPECT_EQ(S.Put("/produtos/" + std::to_string(Agua), json{{"ativo", false}}, B()).Status, 404);
    EXPECT_EQ(S.Post(Itens(ticketBeta), json{{"produto_id", Agua}, {"quantidade", 1}}, B()).Status, 404);
    EXPECT_EQ(S.Post(Itens(ticket), json{{"produto_id", cafe}, {"quantidade", 1}}, O()).Status, 404);
    EXPECT_EQ(S.Get(Itens(ticket), B()).Status, 404);
    EXPECT_EQ(S.Post(Itens(ticket), json{{"produto_id", cafe}, {"quantidade", 1}}, B()).Status, 404);
    EXPECT_EQ(S.Delete(Itens(ticket) + "/" + std::to_string(item), B()).Status, 404);
    // Beta's own ticket paired with Alfa's item id is still 404, so an item is looked up within
    // its ticket.
    EXPECT_EQ(S.Delete(Itens(ticketBeta) + "/" + std::to_string(item), B()).Status, 404);
    EXPECT_EQ(S.Get(Itens(ticket), O()).Corpo["data"]["itens"].size(), 1u) << "nada mudou no ticket da Alfa";
    // 10 - 1 = 9: only Alfa's first sale took stock.
    EXPECT_DOUBLE_EQ(Produto(Agua)["estoque"].get<double>(), 9);
}

TEST_F(Produtos, LancamentoRepetidoComAMesmaChaveEntraUmaVez)
{
    const int64_t ticket = Entrar("ABC1D23", O());
    // Água does not have a variable price, so the valor_unitario of 0.01 is ignored. The
    // catalogue's 3.5 applies, and 2.5 × 3.5 = 8.75.
    const json corpo{{"produto_id", Agua}, {"quantidade", 2.5}, {"valor_unitario", 0.01}};
    const auto primeiro = S.Post(Itens(ticket), corpo, ComChave(O(), "item-1"));
    ASSERT_EQ(primeiro.Status, 201) << primeiro.Bruto;
    EXPECT_DOUBLE_EQ(primeiro.Corpo["data"]["itens"][0]["valor_unitario"].get<double>(), 3.5) << "preço do cadastro";
    EXPECT_DOUBLE_EQ(primeiro.Corpo["data"]["valor_produtos"].get<double>(), 8.75);
    // The same key gives 200 with repetido = true. It adds no item and takes no second 2.5 units,
    // so stock stays at 10 - 2.5 = 7.5.
    const auto repetido = S.Post(Itens(ticket), corpo, ComChave(O(), "item-1"));
    EXPECT_EQ(repetido.Status, 200);
    EXPECT_EQ(repetido.Corpo["data"]["repetido"], true);
    EXPECT_EQ(S.Get(Itens(ticket), O()).Corpo["data"]["itens"].size(), 1u);
    EXPECT_DOUBLE_EQ(Produto(Agua)["estoque"].get<double>(), 7.5);
    // A new key is a new sale: 7.5 - 2.5 = 5.
    ASSERT_EQ(S.Post(Itens(ticket), corpo, ComChave(O(), "item-2")).Status, 201) << "outra chave, outro lançamento";
    EXPECT_DOUBLE_EQ(Produto(Agua)["estoque"].get<double>(), 5);

    const json novo{{"descricao", "Café"}, {"tipo", "V"}, {"preco", 4}};
    ASSERT_EQ(S.Post("/produtos", novo, ComChave(A(), "produto-1")).Status, 201);
    // Creating a product is replayed the same way. The list holds Água, Lavagem and one Café, so
    // its size is 3.
    EXPECT_EQ(S.Post("/produtos", novo, ComChave(A(), "produto-1")).Status, 200);
    EXPECT_EQ(S.Get("/produtos", A()).Corpo["data"].size(), 3u);
}

// Selling 3 leaves 7. A PUT carrying only ativo keeps that 7, and an inactive product refuses
// sales with 409.
TEST_F(Produtos, AlterarSemEstoqueGuardaAsVendasFeitasEnquantoIsso)
{
    const int64_t ticket = Entrar("ABC1D23", O());
    ASSERT_EQ(S.Post(Itens(ticket), json{{"produto_id", Agua}, {"quantidade", 3}}, O()).Status, 201);
    const auto desativado = S.Put("/produtos/" + std::to_string(Agua), json{{"ativo", false}}, A());
    ASSERT_EQ(desativado.Status, 200) << desativado.Bruto;
    EXPECT_DOUBLE_EQ(desativado.Corpo["data"]["estoque"].get<double>(), 7);
    EXPECT_EQ(S.Post(Itens(ticket), json{{"produto_id", Agua}, {"quantidade", 1}}, O()).Status, 409) << "inativo";
    // Reactivating together with a counted stock sets the stock to exactly 12.5.
    const auto contado = S.Put("/produtos/" + std::to_string(Agua), json{{"ativo", true}, {"estoque", 12.5}}, A());
    EXPECT_DOUBLE_EQ(contado.Corpo["data"]["estoque"].get<double>(), 12.5);
    // Changing the tipo of an existing product is refused with 422.
    EXPECT_EQ(S.Put("/produtos/" + std::to_string(Agua), json{{"tipo", "S"}}, A()).Status, 422);
}

// Items: 2 × 3.5 = 7 for Água, plus Lavagem at 25, since its variable price overrides the 20 of
// the catalogue. Thirty minutes of parking cost 5, so the total is 37. Paying 40 leaves 3 in
// change.
TEST_F(Produtos, ReciboDeSaidaECaixaContamOsItens)
{
    // The cash register is opened first, so the closing has a session in which to book its
    // entries.
    ASSERT_EQ(S.Post("/caixa/abrir", json{{"valor_abertura", 0}}, O()).Status, 201);
    const int64_t ticket = Entrar("ABC1D23", O());
    ASSERT_EQ(S.Post(Itens(ticket), json{{"produto_id", Agua}, {"quantidade", 2}}, O()).Status, 201);
    ASSERT_EQ(
        S.Post(Itens(ticket), json{{"produto_id", Lavagem}, {"quantidade", 1}, {"valor_unitario", 25}}, O()).Status,
        201);
    S.Relogio.Avancar(30 * 60);
    Operador = S.Entrar(Alfa.Chave, "joao", "1234")["access_token"]; // access tokens last 15 minutes
    const auto saida = S.Post("/patio/" + std::to_string(ticket) + "/fechar",
        json{{"pagamentos", json::array({{{"forma_pagamento_id", FormaDinheiro()}, {"valor", 40}}})}}, O());
    ASSERT_EQ(saida.Status, 200) << saida.Bruto;
    // Half an hour of parking (R$ 5,00) plus the items, R$ 3,00 of change.
    EXPECT_DOUBLE_EQ(saida.Corpo["data"]["ticket"]["valor_total"].get<double>(), 37);

    const auto recibo = S.Get("/patio/" + std::to_string(ticket) + "/impressao?tipo=saida", O());
    ASSERT_EQ(recibo.Status, 200);
    const std::string linhas = recibo.Corpo["data"]["itens_texto"];
    EXPECT_NE(linhas.find("2 x Água"), std::string::npos) << linhas;
    EXPECT_NE(linhas.find("R$ 7,00"), std::string::npos) << linhas;
    EXPECT_NE(linhas.find("1 x Lavagem"), std::string::npos) << linhas;
    EXPECT_NE(linhas.find("R$ 25,00"), std::string::npos) << linhas;

    const auto caixa = S.Get("/caixa/atual", O()).Corpo["data"];
    // Entries are 37, not the 40 handed over, so the change is not counted. Type V sums under
    // produtos (7) and type S under servicos (25).
    EXPECT_DOUBLE_EQ(caixa["resumo"]["entradas"].get<double>(), 37);
    EXPECT_DOUBLE_EQ(caixa["resumo"]["produtos"].get<double>(), 7);
    EXPECT_DOUBLE_EQ(caixa["resumo"]["servicos"].get<double>(), 25);
}

// Each of the 25 rounds uses a fresh plate, from COR1000 to COR1024. The item post races against a
// closing that pays only the parking seen beforehand.
TEST_F(Produtos, LancamentoESaidaAoMesmoTempoNuncaDeixamItemSemCobrar)
{
    const int64_t dinheiro = FormaDinheiro();
    for (int volta = 0; volta < 25; ++volta) {
        SCOPED_TRACE(volta);
        const int64_t ticket = Entrar("COR" + std::to_string(1000 + volta), O());
        // What the exit screen shows before the item lands: the parking alone.
        const double visto = S.Get("/patio/" + std::to_string(ticket), O()).Corpo["data"]["calculo"]["valor_total"];
        // The thread captures by reference. It is joined within the same round, so ticket stays
        // alive for as long as the thread uses it.
        std::thread lancamento([&] {
            S.Post(Itens(ticket), json{{"produto_id", Lavagem}, {"quantidade", 1}, {"valor_unitario", 5}}, O());
        });
        const auto saida = S.Post("/patio/" + std::to_string(ticket) + "/fechar",
            json{{"pagamentos", json::array({{{"forma_pagamento_id", dinheiro}, {"valor", visto}}})}}, O());
        // Joining first guarantees that the item post has either booked or been refused before the
        // totals are read.
        lancamento.join();
        const auto detalhe = S.Get("/patio/" + std::to_string(ticket), O()).Corpo["data"];
        const double servicos = detalhe["calculo"]["valor_servicos"];
        // Each item is worth 5, so the service total must equal the item count × 5, whatever the
        // outcome.
        const double itens = S.Get(this->Itens(ticket), O()).Corpo["data"]["itens"].size() * 5.0;
        EXPECT_DOUBLE_EQ(servicos, itens) << "os totais do ticket são os seus itens";
        // A finalized ticket means the item lost the race, and the total is the parking alone.
        // Otherwise the ticket stays open with the item booked, and the closing was refused.
        if (detalhe["ticket"]["status"] == "finalizado") {
            // Closed with the parking alone: the item was refused, never booked uncharged.
            EXPECT_EQ(saida.Status, 200);
            EXPECT_DOUBLE_EQ(detalhe["ticket"]["valor_total"].get<double>(), visto + servicos);
            EXPECT_DOUBLE_EQ(servicos, 0);
        } else {
            // The closing either saw the item and wanted more money, or saw the totals move under it.
            EXPECT_TRUE(saida.Status == 409 || saida.Status == 422) << saida.Bruto;
            EXPECT_DOUBLE_EQ(servicos, 5);
        }
    }
}
