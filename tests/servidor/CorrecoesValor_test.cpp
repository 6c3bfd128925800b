// Value and document corrections over real HTTP: a closed ticket's difference is a payment of its
// own in the drawer open now, never a rewrite of what was received; an open ticket's correction is
// what its closing charges. Every ticket was closed with R$ 10,00 in cash in drawer 1, which was
// then closed and checked; drawer 2 is open at the same workstation when the corrections come.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <tuple>

#include "ServidorTeste.h"

using nlohmann::json;

namespace {
class CorrecoesValor : public ::testing::Test {
protected:
    void SetUp() override
    {
        Admin = S.EntrarETrocar(Alfa)["access_token"];
        S.NovoUsuario(Alfa.EmpresaId, "joao", "1234", "operador");
        Operador = S.Entrar(Alfa.Chave, "joao", "1234")["access_token"];
        // 40 minutes cost R$ 10,00.
        const json Tarifa{{"valor_30min", 5}, {"valor_1h", 10}, {"hora_1_ativa", true}, {"valor_2h", 4.5},
            {"hora_2_ativa", true}, {"tolerancia", 10}, {"tolerancia_ativa", true}};
        for (int D = 0; D < 7; ++D)
            ASSERT_EQ(S.Put("/tarifas/" + std::to_string(D), Tarifa, A()).Status, 200);
        const auto Lidas = S.Get("/formas-pagamento", O());
        for (const auto& F : Lidas.Corpo["data"])
            Formas[F["tipo"]] = F["id"];
        Caixa1 = Abrir(50);
        for (const char* Placa : {"COR0001", "COR0002", "COR0003", "COR0004", "COR0005"})
            Tickets.push_back(Entrar(Placa));
        Passar(40);
        for (const int64_t Id : Tickets) {
            const auto Fechado = S.Post(Rota(Id, "/fechar"), Pagando("dinheiro", 10), O());
            ASSERT_EQ(Fechado.Status, 200) << Fechado.Bruto;
        }
        ASSERT_EQ(
            S.Post("/caixa/" + std::to_string(Caixa1) + "/fechar", json{{"valor_informado", 100}}, O()).Status, 200);
        Caixa2 = Abrir(20);
    }

    // Moves the clock and signs both users in again (access tokens last 15 minutes).
    void Passar(int minutos)
    {
        S.Relogio.Avancar(minutos * 60);
        Admin = S.Entrar(Alfa.Chave, Alfa.Login, "nova-senha")["access_token"];
        Operador = S.Entrar(Alfa.Chave, "joao", "1234")["access_token"];
    }
    TCabecalhos A() { return S.Com(Alfa.Chave, Admin); }
    TCabecalhos O() { return S.Com(Alfa.Chave, Operador); }
    static std::string Rota(int64_t Id, const std::string& Resto = "")
    {
        return "/patio/" + std::to_string(Id) + Resto;
    }
    json Pagando(const std::string& Tipo, double Valor)
    {
        return json{{"pagamentos", json::array({json{{"forma_pagamento_id", Formas[Tipo]}, {"valor", Valor}}})}};
    }
    int64_t Abrir(double Abertura)
    {
        const auto R = S.Post("/caixa/abrir", json{{"valor_abertura", Abertura}}, O());
        EXPECT_EQ(R.Status, 201) << R.Bruto;
        return R.Corpo["data"]["id"];
    }
    int64_t Entrar(const std::string& Placa)
    {
        const auto R = S.Post("/patio", json{{"placa", Placa}}, O());
        EXPECT_EQ(R.Status, 201) << R.Bruto;
        return R.Corpo["data"]["ticket"]["id"];
    }
    json NovoValor(double Valor, const std::string& Motivo, const std::string& Forma)
    {
        json Corpo{{"valor", Valor}, {"motivo", Motivo}, {"observacao", "conferido"}};
        if (!Forma.empty())
            Corpo["forma_pagamento_id"] = Formas[Forma];
        return Corpo;
    }
    json Caixa(int64_t Id) { return S.Get("/caixa/" + std::to_string(Id), A()).Corpo["data"]; }

    TServidorTeste S;
    TContaCriada Alfa = S.NovaEmpresa("alfa");
    std::string Admin, Operador;
    std::map<std::string, int64_t> Formas;
    std::vector<int64_t> Tickets;
    int64_t Caixa1 = 0, Caixa2 = 0;
};

TEST_F(CorrecoesValor, DiferencaDeTicketFechadoEntraNoCaixaDeAgora)
{
    const json Caixa1Antes = Caixa(Caixa1);
    struct TCaso {
        const char* Nome;
        double Valor;
        std::string Motivo, Forma;
        int Status;
        std::optional<double> Diferenca; // the new payment, when one is booked
    };
    const std::vector<TCaso> Casos{
        {"sobe, diferença em Pix", 15, "erro_tarifa", "pix", 200, 5.0},
        {"desce, devolvida em dinheiro", 7, "acordo", "dinheiro", 200, -3.0},
        {"diferença sem forma", 12, "acordo", "", 422, std::nullopt},
        {"motivo fora da lista", 12, "Cliente frequente", "pix", 422, std::nullopt},
        {"igual ao guardado não muda nada", 10, "outro", "", 200, std::nullopt},
    };
    for (size_t I = 0; I < Casos.size(); ++I) {
        const TCaso& Caso = Casos[I];
        SCOPED_TRACE(Caso.Nome);
        const int64_t Id = Tickets[I];
        const auto R = S.Put(Rota(Id, "/valor"), NovoValor(Caso.Valor, Caso.Motivo, Caso.Forma), A());
        ASSERT_EQ(R.Status, Caso.Status) << R.Bruto;
        const double Total = Caso.Status == 200 ? Caso.Valor : 10.0;
        EXPECT_DOUBLE_EQ(S.Get(Rota(Id), O()).Corpo["data"]["ticket"]["valor_total"].get<double>(), Total);
        const json Pagamentos = S.Get(Rota(Id, "/pagamentos"), O()).Corpo["data"];
        ASSERT_EQ(Pagamentos.size(), Caso.Diferenca ? 2u : 1u);
        EXPECT_EQ(Pagamentos[0]["forma"], "Dinheiro") << "what was received stays as it was";
        EXPECT_DOUBLE_EQ(Pagamentos[0]["valor"].get<double>(), 10.0);
        EXPECT_EQ(Pagamentos[0]["caixa_id"], Caixa1);
        EXPECT_FALSE(Pagamentos[0]["ajuste"].get<bool>());
        if (Caso.Diferenca) {
            EXPECT_DOUBLE_EQ(Pagamentos[1]["valor"].get<double>(), *Caso.Diferenca);
            EXPECT_EQ(Pagamentos[1]["forma_pagamento_id"], Formas[Caso.Forma]);
            EXPECT_EQ(Pagamentos[1]["caixa_id"], Caixa2);
            EXPECT_TRUE(Pagamentos[1]["ajuste"].get<bool>());
        }
    }

    // A retry after a lost reply finds the value already stored and books nothing twice.
    ASSERT_EQ(S.Put(Rota(Tickets[0], "/valor"), NovoValor(15, "erro_tarifa", "pix"), A()).Status, 200);
    EXPECT_EQ(S.Get(Rota(Tickets[0], "/pagamentos"), O()).Corpo["data"].size(), 2u);
    EXPECT_EQ(S.Banco->Tickets().Correcoes(Alfa.EmpresaId, Tickets[0]).size(), 1u);

    const json Caixa1Depois = Caixa(Caixa1);
    EXPECT_EQ(Caixa1Depois["resumo"], Caixa1Antes["resumo"]) << "a closed drawer keeps its totals";
    EXPECT_EQ(Caixa1Depois["valor_calculado"], Caixa1Antes["valor_calculado"]);
    const json Atual = Caixa(Caixa2);
    EXPECT_DOUBLE_EQ(Atual["resumo"]["entradas"].get<double>(), 2.0);
    EXPECT_DOUBLE_EQ(Atual["resumo"]["esperado_dinheiro"].get<double>(), 17.0) << "R$ 3,00 went back to the customer";
    EXPECT_EQ(Atual["resumo"]["por_forma"],
        json::parse(R"([{"forma":"Pix","total":5.0},{"forma":"Dinheiro","total":-3.0}])"));
    ASSERT_EQ(Atual["movimentos"].size(), 2u);
    EXPECT_EQ(Atual["movimentos"][0]["descricao"], "Ticket 1 COR0001 - Ajuste Pix");
    EXPECT_EQ(Atual["movimentos"][1]["descricao"], "Ticket 2 COR0002 - Ajuste Dinheiro");

    const auto Registro = S.Banco->Tickets().Correcoes(Alfa.EmpresaId, Tickets[1]);
    ASSERT_EQ(Registro.size(), 1u);
    EXPECT_EQ(
        std::tie(Registro[0].Campo, Registro[0].Antes, Registro[0].Depois, Registro[0].Motivo, Registro[0].Observacao),
        std::make_tuple(std::string("valor"), std::string("R$ 10,00"), std::string("R$ 7,00"), std::string("acordo"),
            std::string("conferido")));
    EXPECT_EQ(Registro[0].Quando, S.Relogio.Agora());
}

TEST_F(CorrecoesValor, ComprovanteDeSaidaSomaAsLinhasAteOTotal)
{
    ASSERT_EQ(S.Put(Rota(Tickets[0], "/valor"), NovoValor(7.5, "avaria", "dinheiro"), A()).Status, 200);
    const auto R = S.Get(Rota(Tickets[0], "/impressao?tipo=saida"), O());
    ASSERT_EQ(R.Status, 200) << R.Bruto;
    const std::string Itens = R.Corpo["data"]["itens_texto"];
    EXPECT_NE(Itens.find("R$ 10,00"), std::string::npos) << Itens;
    EXPECT_NE(Itens.find("Ajuste de valor"), std::string::npos) << Itens;
    EXPECT_NE(Itens.find("-R$ 2,50"), std::string::npos) << Itens;
    EXPECT_EQ(R.Corpo["data"]["valores"]["total"], "R$ 7,50");
    const std::string Pagos = R.Corpo["data"]["pagamentos_texto"];
    EXPECT_NE(Pagos.find("Dinheiro (ajuste)"), std::string::npos) << Pagos;
}

TEST_F(CorrecoesValor, TicketAbertoSaiComOValorNovo)
{
    const int64_t Id = Entrar("ABE0001");
    Passar(40);
    const auto R = S.Put(Rota(Id, "/valor"), NovoValor(4, "cortesia", ""), A());
    ASSERT_EQ(R.Status, 200) << R.Bruto;
    EXPECT_DOUBLE_EQ(R.Corpo["data"]["calculo"]["valor_total"].get<double>(), 4.0);
    Passar(180); // time no longer adds to a fixed value
    const json Calculo = S.Get(Rota(Id), O()).Corpo["data"]["calculo"];
    EXPECT_DOUBLE_EQ(Calculo["valor_total"].get<double>(), 4.0);
    EXPECT_DOUBLE_EQ(Calculo["valor_estacionamento"].get<double>() - Calculo["desconto"].get<double>(), 4.0);
    EXPECT_EQ(S.Post(Rota(Id, "/fechar"), Pagando("dinheiro", 3.99), O()).Status, 422);
    const auto Fechado = S.Post(Rota(Id, "/fechar"), Pagando("dinheiro", 4), O());
    ASSERT_EQ(Fechado.Status, 200) << Fechado.Bruto;
    EXPECT_DOUBLE_EQ(Fechado.Corpo["data"]["ticket"]["valor_total"].get<double>(), 4.0);
    EXPECT_EQ(S.Get(Rota(Id, "/pagamentos"), O()).Corpo["data"].size(), 1u);
    EXPECT_EQ(S.Banco->Tickets().Correcoes(Alfa.EmpresaId, Id).at(0).Antes, "R$ 10,00");
}

TEST_F(CorrecoesValor, SoOAdministradorDaEmpresaCorrigeEDocumentoSoValido)
{
    const int64_t Id = Tickets[0];
    const int64_t PagamentoId = S.Get(Rota(Id, "/pagamentos"), O()).Corpo["data"][0]["id"];
    auto Beta = S.NovaEmpresa("beta");
    const std::string AdminBeta = S.EntrarETrocar(Beta)["access_token"];
    struct TCaso {
        const char* Nome;
        std::string Rota;
        json Corpo;
    };
    const std::vector<TCaso> Casos{
        {"valor", Rota(Id, "/valor"), NovoValor(12, "acordo", "pix")},
        {"forma", Rota(Id, "/pagamentos/" + std::to_string(PagamentoId) + "/forma"),
            json{{"forma_pagamento_id", Formas["pix"]}}},
        {"documento", Rota(Id, "/documento"), json{{"documento", "529.982.247-25"}}},
    };
    for (const TCaso& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        EXPECT_EQ(S.Put(Caso.Rota, Caso.Corpo, O()).Status, 403);
        EXPECT_EQ(S.Put(Caso.Rota, Caso.Corpo, S.Com(Beta.Chave, AdminBeta)).Status, 404) << "another company's";
    }
    EXPECT_TRUE(S.Banco->Tickets().Correcoes(Alfa.EmpresaId, Id).empty());

    for (const char* Invalido : {"529.982.247-24", "11.222.333/0001-80", "12345"}) {
        SCOPED_TRACE(Invalido);
        EXPECT_EQ(S.Put(Rota(Id, "/documento"), json{{"documento", Invalido}}, A()).Status, 422);
    }
    const auto Salvo = S.Put(Rota(Id, "/documento"), json{{"documento", "11.222.333/0001-81"}}, A());
    ASSERT_EQ(Salvo.Status, 200) << Salvo.Bruto;
    EXPECT_EQ(S.Get(Rota(Id), O()).Corpo["data"]["ticket"]["cpf_cliente"], "11222333000181");
    ASSERT_EQ(S.Put(Rota(Id, "/documento"), json{{"documento", ""}}, A()).Status, 200);
    EXPECT_EQ(S.Get(Rota(Id), O()).Corpo["data"]["ticket"]["cpf_cliente"], "");
}

TEST_F(CorrecoesValor, DinheiroComTrocoMovidoParaFormaSemTrocoPerdeOTroco)
{
    const int64_t Id = Entrar("TRO0001");
    Passar(40);
    ASSERT_EQ(S.Post(Rota(Id, "/fechar"), Pagando("dinheiro", 50), O()).Status, 200);
    const int64_t PagamentoId = S.Get(Rota(Id, "/pagamentos"), O()).Corpo["data"][0]["id"];
    ASSERT_EQ(S.Put(Rota(Id, "/pagamentos/" + std::to_string(PagamentoId) + "/forma"),
                   json{{"forma_pagamento_id", Formas["pix"]}}, A())
                  .Status,
        200);
    const auto R = S.Get(Rota(Id, "/impressao?tipo=saida"), O());
    ASSERT_EQ(R.Status, 200) << R.Bruto;
    EXPECT_EQ(R.Corpo["data"]["valores"]["troco"], "") << "a Pix payment gives no change";
    EXPECT_NE(R.Corpo["data"]["pagamentos_texto"].get<std::string>().find("R$ 10,00"), std::string::npos);
}
} // namespace
