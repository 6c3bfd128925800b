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
// Fixture shared by the correction tests. SetUp leaves five tickets closed with R$ 10,00 in cash
// each, drawer 1 closed and drawer 2 open, so each test starts from the same money already booked.
class CorrecoesValor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Passar later signs the admin in with "nova-senha", so it relies on this first sign-in
        // having left that password on the account.
        Admin = S.EntrarETrocar(Alfa)["access_token"];
        S.NovoUsuario(Alfa.EmpresaId, "joao", "1234", "operador");
        Operador = S.Entrar(Alfa.Chave, "joao", "1234")["access_token"];
        // 40 minutes cost R$ 10,00.
        const json tarifa{{"valor_30min", 5}, {"valor_1h", 10}, {"hora_1_ativa", true}, {"valor_2h", 4.5},
            {"hora_2_ativa", true}, {"tolerancia", 10}, {"tolerancia_ativa", true}};
        // The same tariff goes on all seven day slots (0 to 6), so the charge never depends on
        // which weekday the test clock falls on.
        for (int d = 0; d < 7; ++d)
            ASSERT_EQ(S.Put("/tarifas/" + std::to_string(d), tarifa, A()).Status, 200);
        // Maps each method's tipo (such as "dinheiro" or "pix") to its id, so the tests name
        // methods by type instead of by company-specific ids.
        const auto lidas = S.Get("/formas-pagamento", O());
        for (const auto& f : lidas.Corpo["data"])
            Formas[f["tipo"]] = f["id"];
        // Opened before any ticket enters, so the five cash closings below are booked in drawer 1.
        Caixa1 = Abrir(50);
        for (const char* placa : {"COR0001", "COR0002", "COR0003", "COR0004", "COR0005"})
            Tickets.push_back(Entrar(placa));
        // Forty minutes of stay is what makes each closing charge exactly R$ 10,00, the amount
        // paid next.
        Passar(40);
        for (const int64_t id : Tickets) {
            const auto fechado = S.Post(Rota(id, "/fechar"), Pagando("dinheiro", 10), O());
            ASSERT_EQ(fechado.Status, 200) << fechado.Bruto;
        }
        // 100 is the drawer's expected count: 50 opening plus 5 tickets × R$ 10,00. Closing it
        // here makes every later correction happen against a closed drawer.
        ASSERT_EQ(
            S.Post("/caixa/" + std::to_string(Caixa1) + "/fechar", json{{"valor_informado", 100}}, O()).Status, 200);
        // The drawer that corrections of closed tickets must land in. It opens with R$ 20,00, the
        // base of the cash total checked later.
        Caixa2 = Abrir(20);
    }

    // Moves the clock and signs both users in again (access tokens last 15 minutes).
    void Passar(int minutos)
    {
        // Avancar takes seconds, so Passar(40) moves the clock 2400 seconds.
        S.Relogio.Avancar(minutos * 60);
        Admin = S.Entrar(Alfa.Chave, Alfa.Login, "nova-senha")["access_token"];
        Operador = S.Entrar(Alfa.Chave, "joao", "1234")["access_token"];
    }
    // Admin headers. Value and document corrections need them, as the permission test shows.
    TCabecalhos A() { return S.Com(Alfa.Chave, Admin); }
    // Operator headers, used for everyday reads and for the closings.
    TCabecalhos O() { return S.Com(Alfa.Chave, Operador); }
    // Builds a yard path, e.g. Rota(7, "/valor") gives "/patio/7/valor".
    static std::string Rota(int64_t id, const std::string& resto = "")
    {
        return "/patio/" + std::to_string(id) + resto;
    }
    // Body with a single payment line. Formas[tipo] uses std::map::operator[], so an unknown tipo
    // is inserted with id 0.
    json Pagando(const std::string& tipo, double valor)
    {
        return json{{"pagamentos", json::array({json{{"forma_pagamento_id", Formas[tipo]}, {"valor", valor}}})}};
    }
    // Returns the new drawer's id from data.id. EXPECT rather than ASSERT lets the test go on and
    // fail at its own checks.
    int64_t Abrir(double abertura)
    {
        const auto r = S.Post("/caixa/abrir", json{{"valor_abertura", abertura}}, O());
        EXPECT_EQ(r.Status, 201) << r.Bruto;
        return r.Corpo["data"]["id"];
    }
    // The ticket id sits one level down, under data.ticket.id.
    int64_t Entrar(const std::string& placa)
    {
        const auto r = S.Post("/patio", json{{"placa", placa}}, O());
        EXPECT_EQ(r.Status, 201) << r.Bruto;
        return r.Corpo["data"]["ticket"]["id"];
    }
    // An empty forma leaves forma_pagamento_id out of the body. That covers the "difference
    // without method" refusal, the unchanged value, and the open ticket, where nothing is paid
    // yet.
    json NovoValor(double valor, const std::string& motivo, const std::string& forma)
    {
        json corpo{{"valor", valor}, {"motivo", motivo}, {"observacao", "conferido"}};
        if (!forma.empty())
            corpo["forma_pagamento_id"] = Formas[forma];
        return corpo;
    }
    // Read with admin headers. Returns the data part holding resumo, valor_calculado and
    // movimentos.
    json Caixa(int64_t id) { return S.Get("/caixa/" + std::to_string(id), A()).Corpo["data"]; }

    TServidorTeste S;
    // Initialised at its declaration using S, which works because S is declared above and so is
    // constructed first.
    TContaCriada Alfa = S.NovaEmpresa("alfa");
    std::string Admin, Operador;
    std::map<std::string, int64_t> Formas;
    std::vector<int64_t> Tickets;
    // Zero until SetUp stores the ids the server returned.
    int64_t Caixa1 = 0, Caixa2 = 0;
};

TEST_F(CorrecoesValor, DiferencaDeTicketFechadoEntraNoCaixaDeAgora)
{
    // Snapshot taken before any correction, to prove later that the closed drawer's totals did not
    // move.
    const json caixa1Antes = Caixa(Caixa1);
    struct TCaso {
        const char* Nome;
        double Valor;
        std::string Motivo, Forma;
        int Status;
        std::optional<double> Diferenca; // the new payment, when one is booked
    };
    // Case i corrects Tickets[i], so there are five cases for the five tickets. Worked values: 15
    // against the stored 10 books +5 in Pix, and 7 books −3 given back in cash.
    const std::vector<TCaso> casos{
        {"sobe, diferença em Pix", 15, "erro_tarifa", "pix", 200, 5.0},
        {"desce, devolvida em dinheiro", 7, "acordo", "dinheiro", 200, -3.0},
        {"diferença sem forma", 12, "acordo", "", 422, std::nullopt},
        {"motivo fora da lista", 12, "Cliente frequente", "pix", 422, std::nullopt},
        {"igual ao guardado não muda nada", 10, "outro", "", 200, std::nullopt},
    };
    for (size_t i = 0; i < casos.size(); ++i) {
        const TCaso& caso = casos[i];
        SCOPED_TRACE(caso.Nome);
        const int64_t id = Tickets[i];
        const auto r = S.Put(Rota(id, "/valor"), NovoValor(caso.Valor, caso.Motivo, caso.Forma), A());
        ASSERT_EQ(r.Status, caso.Status) << r.Bruto;
        // A refused correction must leave the stored 10. An accepted one stores the new value, and
        // in the last case that is 10 again.
        const double total = caso.Status == 200 ? caso.Valor : 10.0;
        EXPECT_DOUBLE_EQ(S.Get(Rota(id), O()).Corpo["data"]["ticket"]["valor_total"].get<double>(), total);
        const json pagamentos = S.Get(Rota(id, "/pagamentos"), O()).Corpo["data"];
        // A second payment exists only when a difference was booked. Refusals and the unchanged
        // value keep just the original one.
        ASSERT_EQ(pagamentos.size(), caso.Diferenca ? 2u : 1u);
        // The original cash payment keeps its method, amount, drawer 1 and non-adjustment flag
        // whatever the correction was.
        EXPECT_EQ(pagamentos[0]["forma"], "Dinheiro") << "what was received stays as it was";
        EXPECT_DOUBLE_EQ(pagamentos[0]["valor"].get<double>(), 10.0);
        EXPECT_EQ(pagamentos[0]["caixa_id"], Caixa1);
        EXPECT_FALSE(pagamentos[0]["ajuste"].get<bool>());
        // The difference is signed: +5 or −3, in the requested method, in drawer 2, and flagged as
        // an adjustment.
        if (caso.Diferenca) {
            EXPECT_DOUBLE_EQ(pagamentos[1]["valor"].get<double>(), *caso.Diferenca);
            EXPECT_EQ(pagamentos[1]["forma_pagamento_id"], Formas[caso.Forma]);
            EXPECT_EQ(pagamentos[1]["caixa_id"], Caixa2);
            EXPECT_TRUE(pagamentos[1]["ajuste"].get<bool>());
        }
    }

    // A retry after a lost reply finds the value already stored and books nothing twice.
    ASSERT_EQ(S.Put(Rota(Tickets[0], "/valor"), NovoValor(15, "erro_tarifa", "pix"), A()).Status, 200);
    // Still two payments after the retry, so the repeated PUT booked no third one.
    EXPECT_EQ(S.Get(Rota(Tickets[0], "/pagamentos"), O()).Corpo["data"].size(), 2u);
    // A single correction record, so the retry did not log the change twice.
    EXPECT_EQ(S.Banco->Tickets().Correcoes(Alfa.EmpresaId, Tickets[0]).size(), 1u);

    const json caixa1Depois = Caixa(Caixa1);
    // Both the summary and the calculated value of closed drawer 1 must equal the snapshot.
    EXPECT_EQ(caixa1Depois["resumo"], caixa1Antes["resumo"]) << "a closed drawer keeps its totals";
    EXPECT_EQ(caixa1Depois["valor_calculado"], caixa1Antes["valor_calculado"]);
    const json atual = Caixa(Caixa2);
    // Entries in drawer 2 add up to +5 (Pix) − 3 (cash) = 2.
    EXPECT_DOUBLE_EQ(atual["resumo"]["entradas"].get<double>(), 2.0);
    // Expected cash is 20 opening − 3 refunded = 17. Pix does not count toward cash.
    EXPECT_DOUBLE_EQ(atual["resumo"]["esperado_dinheiro"].get<double>(), 17.0) << "R$ 3,00 went back to the customer";
    // Compared as a JSON array, so the order matters: Pix first, as ticket 1 was corrected first.
    EXPECT_EQ(atual["resumo"]["por_forma"],
        json::parse(R"([{"forma":"Pix","total":5.0},{"forma":"Dinheiro","total":-3.0}])"));
    // One movement per booked difference. The refused and unchanged cases add none.
    ASSERT_EQ(atual["movimentos"].size(), 2u);
    EXPECT_EQ(atual["movimentos"][0]["descricao"], "Ticket 1 COR0001 - Ajuste Pix");
    EXPECT_EQ(atual["movimentos"][1]["descricao"], "Ticket 2 COR0002 - Ajuste Dinheiro");

    // Ticket 2's record stores the old and new amounts as formatted money text, along with the
    // motive and note sent.
    const auto registro = S.Banco->Tickets().Correcoes(Alfa.EmpresaId, Tickets[1]);
    ASSERT_EQ(registro.size(), 1u);
    EXPECT_EQ(
        std::tie(registro[0].Campo, registro[0].Antes, registro[0].Depois, registro[0].Motivo, registro[0].Observacao),
        std::make_tuple(std::string("valor"), std::string("R$ 10,00"), std::string("R$ 7,00"), std::string("acordo"),
            std::string("conferido")));
    // The clock has not moved since SetUp, so the record's time must be the current clock reading.
    EXPECT_EQ(registro[0].Quando, S.Relogio.Agora());
}

TEST_F(CorrecoesValor, ComprovanteDeSaidaSomaAsLinhasAteOTotal)
{
    // Lowers ticket 1 from 10 to 7.5, booking a −2.50 cash adjustment.
    ASSERT_EQ(S.Put(Rota(Tickets[0], "/valor"), NovoValor(7.5, "avaria", "dinheiro"), A()).Status, 200);
    // The exit receipt must show how the total was reached: the original 10,00, an adjustment line
    // of −2,50, and the total 10 − 2.5 = 7,50.
    const auto r = S.Get(Rota(Tickets[0], "/impressao?tipo=saida"), O());
    ASSERT_EQ(r.Status, 200) << r.Bruto;
    const std::string itens = r.Corpo["data"]["itens_texto"];
    EXPECT_NE(itens.find("R$ 10,00"), std::string::npos) << itens;
    EXPECT_NE(itens.find("Ajuste de valor"), std::string::npos) << itens;
    EXPECT_NE(itens.find("-R$ 2,50"), std::string::npos) << itens;
    EXPECT_EQ(r.Corpo["data"]["valores"]["total"], "R$ 7,50");
    const std::string pagos = r.Corpo["data"]["pagamentos_texto"];
    // The adjusting payment is printed with "(ajuste)" after its method name.
    EXPECT_NE(pagos.find("Dinheiro (ajuste)"), std::string::npos) << pagos;
}

TEST_F(CorrecoesValor, TicketAbertoSaiComOValorNovo)
{
    // Entered after SetUp's clock moves, so this ticket starts with no stay.
    const int64_t id = Entrar("ABE0001");
    Passar(40);
    // At 40 minutes the charge is R$ 10,00. The open ticket is set to 4 with no method, since
    // nothing is paid yet.
    const auto r = S.Put(Rota(id, "/valor"), NovoValor(4, "cortesia", ""), A());
    ASSERT_EQ(r.Status, 200) << r.Bruto;
    // The reply already carries the recalculated charge.
    EXPECT_DOUBLE_EQ(r.Corpo["data"]["calculo"]["valor_total"].get<double>(), 4.0);
    Passar(180); // time no longer adds to a fixed value
    const json calculo = S.Get(Rota(id), O()).Corpo["data"]["calculo"];
    EXPECT_DOUBLE_EQ(calculo["valor_total"].get<double>(), 4.0);
    // The fixed value appears as the running parking charge minus a discount that brings it down
    // to 4.
    EXPECT_DOUBLE_EQ(calculo["valor_estacionamento"].get<double>() - calculo["desconto"].get<double>(), 4.0);
    // 3.99 is short of the corrected 4 by one cent, so the closing is refused.
    EXPECT_EQ(S.Post(Rota(id, "/fechar"), Pagando("dinheiro", 3.99), O()).Status, 422);
    const auto fechado = S.Post(Rota(id, "/fechar"), Pagando("dinheiro", 4), O());
    ASSERT_EQ(fechado.Status, 200) << fechado.Bruto;
    EXPECT_DOUBLE_EQ(fechado.Corpo["data"]["ticket"]["valor_total"].get<double>(), 4.0);
    // Only the closing payment exists. Correcting an open ticket books no adjustment.
    EXPECT_EQ(S.Get(Rota(id, "/pagamentos"), O()).Corpo["data"].size(), 1u);
    // The record's "before" is the charge at correction time, 40 minutes = R$ 10,00.
    EXPECT_EQ(S.Banco->Tickets().Correcoes(Alfa.EmpresaId, id).at(0).Antes, "R$ 10,00");
}

TEST_F(CorrecoesValor, SoOAdministradorDaEmpresaCorrigeEDocumentoSoValido)
{
    const int64_t id = Tickets[0];
    // Id of ticket 1's original cash payment, target of the method change below.
    const int64_t pagamentoId = S.Get(Rota(id, "/pagamentos"), O()).Corpo["data"][0]["id"];
    // A second company whose admin must not reach Alfa's tickets.
    auto beta = S.NovaEmpresa("beta");
    const std::string adminBeta = S.EntrarETrocar(beta)["access_token"];
    struct TCaso {
        const char* Nome;
        std::string Rota;
        json Corpo;
    };
    const std::vector<TCaso> casos{
        {"valor", Rota(id, "/valor"), NovoValor(12, "acordo", "pix")},
        {"forma", Rota(id, "/pagamentos/" + std::to_string(pagamentoId) + "/forma"),
            json{{"forma_pagamento_id", Formas["pix"]}}},
        {"documento", Rota(id, "/documento"), json{{"documento", "529.982.247-25"}}},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // The operator is refused for lack of role (403). Beta's admin gets 404, as Alfa's ticket
        // does not exist for that company.
        EXPECT_EQ(S.Put(caso.Rota, caso.Corpo, O()).Status, 403);
        EXPECT_EQ(S.Put(caso.Rota, caso.Corpo, S.Com(beta.Chave, adminBeta)).Status, 404) << "another company's";
    }
    // None of the refused attempts left a correction record.
    EXPECT_TRUE(S.Banco->Tickets().Correcoes(Alfa.EmpresaId, id).empty());

    // Each differs from an accepted document only in the last check digit, or is too short to be a
    // document at all.
    for (const char* invalido : {"529.982.247-24", "11.222.333/0001-80", "12345"}) {
        SCOPED_TRACE(invalido);
        EXPECT_EQ(S.Put(Rota(id, "/documento"), json{{"documento", invalido}}, A()).Status, 422);
    }
    const auto salvo = S.Put(Rota(id, "/documento"), json{{"documento", "11.222.333/0001-81"}}, A());
    ASSERT_EQ(salvo.Status, 200) << salvo.Bruto;
    // Stored with the punctuation stripped, digits only.
    EXPECT_EQ(S.Get(Rota(id), O()).Corpo["data"]["ticket"]["cpf_cliente"], "11222333000181");
    // An empty document is accepted and clears the stored one.
    ASSERT_EQ(S.Put(Rota(id, "/documento"), json{{"documento", ""}}, A()).Status, 200);
    EXPECT_EQ(S.Get(Rota(id), O()).Corpo["data"]["ticket"]["cpf_cliente"], "");
}

TEST_F(CorrecoesValor, DinheiroComTrocoMovidoParaFormaSemTrocoPerdeOTroco)
{
    const int64_t id = Entrar("TRO0001");
    Passar(40);
    // R$ 50,00 handed over for a R$ 10,00 charge leaves R$ 40,00 change in cash.
    ASSERT_EQ(S.Post(Rota(id, "/fechar"), Pagando("dinheiro", 50), O()).Status, 200);
    const int64_t pagamentoId = S.Get(Rota(id, "/pagamentos"), O()).Corpo["data"][0]["id"];
    // Moves that cash payment to Pix, a method that gives no change.
    ASSERT_EQ(S.Put(Rota(id, "/pagamentos/" + std::to_string(pagamentoId) + "/forma"),
                   json{{"forma_pagamento_id", Formas["pix"]}}, A())
                  .Status,
        200);
    const auto r = S.Get(Rota(id, "/impressao?tipo=saida"), O());
    ASSERT_EQ(r.Status, 200) << r.Bruto;
    EXPECT_EQ(r.Corpo["data"]["valores"]["troco"], "") << "a Pix payment gives no change";
    // The payment line now shows the R$ 10,00 charged, not the R$ 50,00 handed over.
    EXPECT_NE(r.Corpo["data"]["pagamentos_texto"].get<std::string>().find("R$ 10,00"), std::string::npos);
}
} // namespace
