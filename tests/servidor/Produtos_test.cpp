// The catalogue and the ticket items over real HTTP against the in-process server: who may do
// what, whose ids count, replayed writes, and what the receipt and the drawer say of the items.
#include <gtest/gtest.h>

#include <thread>

#include "ServidorTeste.h"

using nlohmann::json;

class Produtos : public ::testing::Test {
protected:
    void SetUp() override
    {
        Admin = S.EntrarETrocar(Alfa)["access_token"];
        S.NovoUsuario(Alfa.EmpresaId, "joao", "1234", "operador");
        Operador = S.Entrar(Alfa.Chave, "joao", "1234")["access_token"];
        AdminBeta = S.EntrarETrocar(Beta)["access_token"];
        const json Tarifa{{"valor_30min", 5}, {"valor_1h", 10}, {"hora_1_ativa", true}, {"valor_2h", 4.5},
            {"hora_2_ativa", true}, {"tolerancia", 10}, {"tolerancia_ativa", true}, {"tolerancia_horas", 10}};
        for (int D = 0; D < 7; ++D)
            ASSERT_EQ(S.Put("/tarifas/" + std::to_string(D), Tarifa, A()).Status, 200);
        Agua = Criar(A(),
            {{"descricao", "Água"}, {"tipo", "V"}, {"preco", 3.5}, {"estoque", 10}, {"estoque_minimo", 2},
                {"controla_estoque", true}, {"valor_variavel", false}, {"ativo", true}});
        Lavagem = Criar(A(),
            {{"descricao", "Lavagem"}, {"tipo", "S"}, {"preco", 20}, {"estoque", 0}, {"estoque_minimo", 0},
                {"controla_estoque", false}, {"valor_variavel", true}, {"ativo", true}});
    }
    TCabecalhos A() { return S.Com(Alfa.Chave, Admin); }
    TCabecalhos O() { return S.Com(Alfa.Chave, Operador); }
    TCabecalhos B() { return S.Com(Beta.Chave, AdminBeta); }
    static TCabecalhos ComChave(TCabecalhos C, const std::string& Chave)
    {
        C.emplace("Idempotency-Key", Chave);
        return C;
    }
    int64_t Criar(const TCabecalhos& C, const json& Corpo)
    {
        const auto R = S.Post("/produtos", Corpo, C);
        EXPECT_EQ(R.Status, 201) << R.Bruto;
        return R.Corpo["data"].value("id", int64_t{0});
    }
    int64_t Entrar(const std::string& Placa, const TCabecalhos& C)
    {
        const auto R = S.Post("/patio", json{{"placa", Placa}}, C);
        EXPECT_EQ(R.Status, 201) << R.Bruto;
        return R.Corpo["data"]["ticket"]["id"];
    }
    std::string Itens(int64_t Ticket) { return "/patio/" + std::to_string(Ticket) + "/itens"; }
    json Produto(int64_t Id)
    {
        const auto Lista = S.Get("/produtos?todos=1", A());
        for (const auto& P : Lista.Corpo["data"])
            if (P["id"] == Id)
                return P;
        return {};
    }
    int64_t FormaDinheiro()
    {
        const auto Formas = S.Get("/formas-pagamento", O());
        for (const auto& F : Formas.Corpo["data"])
            if (F["tipo"] == "dinheiro")
                return F["id"];
        return 0;
    }

    TServidorTeste S;
    TContaCriada Alfa = S.NovaEmpresa("alfa");
    TContaCriada Beta = S.NovaEmpresa("beta");
    std::string Admin, Operador, AdminBeta;
    int64_t Agua = 0, Lavagem = 0;
};

TEST_F(Produtos, OperadorListaOsAtivosESoOAdministradorCadastra)
{
    ASSERT_EQ(S.Put("/produtos/" + std::to_string(Lavagem), json{{"ativo", false}}, A()).Status, 200);
    struct TCaso {
        const char* Nome;
        std::string Metodo, Rota;
        json Corpo;
        int Operador, Admin;
    };
    const std::string Rota = "/produtos/" + std::to_string(Agua);
    const std::vector<TCaso> Casos{
        {"lista dos ativos", "GET", "/produtos", {}, 200, 200},
        {"lista com inativos", "GET", "/produtos?todos=1", {}, 403, 200},
        {"criar", "POST", "/produtos", {{"descricao", "Café"}, {"tipo", "V"}, {"preco", 4}}, 403, 201},
        {"alterar", "PUT", Rota, {{"preco", 4}}, 403, 200},
        {"alterar sem o preço legível", "PUT", Rota, {{"preco", "quatro"}}, 403, 422},
        {"criar sem preço", "POST", "/produtos", {{"descricao", "Café"}, {"tipo", "V"}}, 403, 422},
    };
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        for (const auto& [Cab, Esperado] : {std::pair{O(), Caso.Operador}, std::pair{A(), Caso.Admin}}) {
            const auto R = Caso.Metodo == "GET" ? S.Get(Caso.Rota, Cab)
                : Caso.Metodo == "POST"         ? S.Post(Caso.Rota, Caso.Corpo, Cab)
                                                : S.Put(Caso.Rota, Caso.Corpo, Cab);
            EXPECT_EQ(R.Status, Esperado) << R.Bruto;
        }
    }
    const auto Ativos = S.Get("/produtos", O()).Corpo["data"];
    ASSERT_EQ(Ativos.size(), 2u); // Água and the Café just created
    for (const auto& P : Ativos)
        EXPECT_NE(P["descricao"], "Lavagem");
    EXPECT_EQ(S.Get("/produtos?todos=1", A()).Corpo["data"].size(), 3u);
}

TEST_F(Produtos, IdsDeOutraEmpresaNaoExistemParaQuemPergunta)
{
    const int64_t Ticket = Entrar("ABC1D23", O());
    const auto Lancado = S.Post(Itens(Ticket), json{{"produto_id", Agua}, {"quantidade", 1}}, O());
    ASSERT_EQ(Lancado.Status, 201) << Lancado.Bruto;
    const int64_t Item = Lancado.Corpo["data"]["itens"][0]["id"];
    const int64_t Cafe = Criar(B(), {{"descricao", "Café"}, {"tipo", "V"}, {"preco", 4}});
    const int64_t TicketBeta = Entrar("BET4A56", B());

    EXPECT_EQ(S.Put("/produtos/" + std::to_string(Agua), json{{"ativo", false}}, B()).Status, 404);
    EXPECT_EQ(S.Post(Itens(TicketBeta), json{{"produto_id", Agua}, {"quantidade", 1}}, B()).Status, 404);
    EXPECT_EQ(S.Post(Itens(Ticket), json{{"produto_id", Cafe}, {"quantidade", 1}}, O()).Status, 404);
    EXPECT_EQ(S.Get(Itens(Ticket), B()).Status, 404);
    EXPECT_EQ(S.Post(Itens(Ticket), json{{"produto_id", Cafe}, {"quantidade", 1}}, B()).Status, 404);
    EXPECT_EQ(S.Delete(Itens(Ticket) + "/" + std::to_string(Item), B()).Status, 404);
    EXPECT_EQ(S.Delete(Itens(TicketBeta) + "/" + std::to_string(Item), B()).Status, 404);
    EXPECT_EQ(S.Get(Itens(Ticket), O()).Corpo["data"]["itens"].size(), 1u) << "nada mudou no ticket da Alfa";
    EXPECT_DOUBLE_EQ(Produto(Agua)["estoque"].get<double>(), 9);
}

TEST_F(Produtos, LancamentoRepetidoComAMesmaChaveEntraUmaVez)
{
    const int64_t Ticket = Entrar("ABC1D23", O());
    const json Corpo{{"produto_id", Agua}, {"quantidade", 2.5}, {"valor_unitario", 0.01}};
    const auto Primeiro = S.Post(Itens(Ticket), Corpo, ComChave(O(), "item-1"));
    ASSERT_EQ(Primeiro.Status, 201) << Primeiro.Bruto;
    EXPECT_DOUBLE_EQ(Primeiro.Corpo["data"]["itens"][0]["valor_unitario"].get<double>(), 3.5) << "preço do cadastro";
    EXPECT_DOUBLE_EQ(Primeiro.Corpo["data"]["valor_produtos"].get<double>(), 8.75);
    const auto Repetido = S.Post(Itens(Ticket), Corpo, ComChave(O(), "item-1"));
    EXPECT_EQ(Repetido.Status, 200);
    EXPECT_EQ(Repetido.Corpo["data"]["repetido"], true);
    EXPECT_EQ(S.Get(Itens(Ticket), O()).Corpo["data"]["itens"].size(), 1u);
    EXPECT_DOUBLE_EQ(Produto(Agua)["estoque"].get<double>(), 7.5);
    ASSERT_EQ(S.Post(Itens(Ticket), Corpo, ComChave(O(), "item-2")).Status, 201) << "outra chave, outro lançamento";
    EXPECT_DOUBLE_EQ(Produto(Agua)["estoque"].get<double>(), 5);

    const json Novo{{"descricao", "Café"}, {"tipo", "V"}, {"preco", 4}};
    ASSERT_EQ(S.Post("/produtos", Novo, ComChave(A(), "produto-1")).Status, 201);
    EXPECT_EQ(S.Post("/produtos", Novo, ComChave(A(), "produto-1")).Status, 200);
    EXPECT_EQ(S.Get("/produtos", A()).Corpo["data"].size(), 3u);
}

TEST_F(Produtos, AlterarSemEstoqueGuardaAsVendasFeitasEnquantoIsso)
{
    const int64_t Ticket = Entrar("ABC1D23", O());
    ASSERT_EQ(S.Post(Itens(Ticket), json{{"produto_id", Agua}, {"quantidade", 3}}, O()).Status, 201);
    const auto Desativado = S.Put("/produtos/" + std::to_string(Agua), json{{"ativo", false}}, A());
    ASSERT_EQ(Desativado.Status, 200) << Desativado.Bruto;
    EXPECT_DOUBLE_EQ(Desativado.Corpo["data"]["estoque"].get<double>(), 7);
    EXPECT_EQ(S.Post(Itens(Ticket), json{{"produto_id", Agua}, {"quantidade", 1}}, O()).Status, 409) << "inativo";
    const auto Contado = S.Put("/produtos/" + std::to_string(Agua), json{{"ativo", true}, {"estoque", 12.5}}, A());
    EXPECT_DOUBLE_EQ(Contado.Corpo["data"]["estoque"].get<double>(), 12.5);
    EXPECT_EQ(S.Put("/produtos/" + std::to_string(Agua), json{{"tipo", "S"}}, A()).Status, 422);
}

TEST_F(Produtos, ReciboDeSaidaECaixaContamOsItens)
{
    ASSERT_EQ(S.Post("/caixa/abrir", json{{"valor_abertura", 0}}, O()).Status, 201);
    const int64_t Ticket = Entrar("ABC1D23", O());
    ASSERT_EQ(S.Post(Itens(Ticket), json{{"produto_id", Agua}, {"quantidade", 2}}, O()).Status, 201);
    ASSERT_EQ(
        S.Post(Itens(Ticket), json{{"produto_id", Lavagem}, {"quantidade", 1}, {"valor_unitario", 25}}, O()).Status,
        201);
    S.Relogio.Avancar(30 * 60);
    Operador = S.Entrar(Alfa.Chave, "joao", "1234")["access_token"]; // access tokens last 15 minutes
    const auto Saida = S.Post("/patio/" + std::to_string(Ticket) + "/fechar",
        json{{"pagamentos", json::array({{{"forma_pagamento_id", FormaDinheiro()}, {"valor", 40}}})}}, O());
    ASSERT_EQ(Saida.Status, 200) << Saida.Bruto;
    // Half an hour of parking (R$ 5,00) plus the items, R$ 3,00 of change.
    EXPECT_DOUBLE_EQ(Saida.Corpo["data"]["ticket"]["valor_total"].get<double>(), 37);

    const auto Recibo = S.Get("/patio/" + std::to_string(Ticket) + "/impressao?tipo=saida", O());
    ASSERT_EQ(Recibo.Status, 200);
    const std::string Linhas = Recibo.Corpo["data"]["itens_texto"];
    EXPECT_NE(Linhas.find("2 x Água"), std::string::npos) << Linhas;
    EXPECT_NE(Linhas.find("R$ 7,00"), std::string::npos) << Linhas;
    EXPECT_NE(Linhas.find("1 x Lavagem"), std::string::npos) << Linhas;
    EXPECT_NE(Linhas.find("R$ 25,00"), std::string::npos) << Linhas;

    const auto Caixa = S.Get("/caixa/atual", O()).Corpo["data"];
    EXPECT_DOUBLE_EQ(Caixa["resumo"]["entradas"].get<double>(), 37);
    EXPECT_DOUBLE_EQ(Caixa["resumo"]["produtos"].get<double>(), 7);
    EXPECT_DOUBLE_EQ(Caixa["resumo"]["servicos"].get<double>(), 25);
}

TEST_F(Produtos, LancamentoESaidaAoMesmoTempoNuncaDeixamItemSemCobrar)
{
    const int64_t Dinheiro = FormaDinheiro();
    for (int Volta = 0; Volta < 25; ++Volta) {
        SCOPED_TRACE(Volta);
        const int64_t Ticket = Entrar("COR" + std::to_string(1000 + Volta), O());
        // What the exit screen shows before the item lands: the parking alone.
        const double Visto = S.Get("/patio/" + std::to_string(Ticket), O()).Corpo["data"]["calculo"]["valor_total"];
        std::thread Lancamento([&] {
            S.Post(Itens(Ticket), json{{"produto_id", Lavagem}, {"quantidade", 1}, {"valor_unitario", 5}}, O());
        });
        const auto Saida = S.Post("/patio/" + std::to_string(Ticket) + "/fechar",
            json{{"pagamentos", json::array({{{"forma_pagamento_id", Dinheiro}, {"valor", Visto}}})}}, O());
        Lancamento.join();
        const auto Detalhe = S.Get("/patio/" + std::to_string(Ticket), O()).Corpo["data"];
        const double Servicos = Detalhe["calculo"]["valor_servicos"];
        const double Itens = S.Get(this->Itens(Ticket), O()).Corpo["data"]["itens"].size() * 5.0;
        EXPECT_DOUBLE_EQ(Servicos, Itens) << "os totais do ticket são os seus itens";
        if (Detalhe["ticket"]["status"] == "finalizado") {
            // Closed with the parking alone: the item was refused, never booked uncharged.
            EXPECT_EQ(Saida.Status, 200);
            EXPECT_DOUBLE_EQ(Detalhe["ticket"]["valor_total"].get<double>(), Visto + Servicos);
            EXPECT_DOUBLE_EQ(Servicos, 0);
        } else {
            // The closing either saw the item and wanted more money, or saw the totals move under it.
            EXPECT_TRUE(Saida.Status == 409 || Saida.Status == 422) << Saida.Bruto;
            EXPECT_DOUBLE_EQ(Servicos, 5);
        }
    }
}
