/*
 * Tests the monthly-customer service with the same fake-server and session fixture. Corpo re-dumps
 * a sent body through ordered_json, so comparisons keep the key order the service wrote but ignore
 * spacing. The tests cover three paths: listing with defaults and skipped elements, building the
 * save body for create and for update, and receiving a payment with an idempotency key. The
 * payment test includes the 409 path for a period that was already received.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Rvx.Session.h"
#include "Rvx.Svc.Mensalistas.h"
#include "ServidorFalso.h"

namespace {

// The body as sent, in its key order and compact.
std::string Corpo(const TRequisicaoFalsa& pedido)
{
    // ordered_json keeps the parsed key order, so dump shows the order of the request. Plain json
    // would sort the keys and hide an ordering change.
    return nlohmann::ordered_json::parse(pedido.Corpo).dump();
}

class MensalistasServico : public ::testing::Test {
protected:
    TServidorFalso Servidor;

    void SetUp() override
    {
        ApontarClientePara(Servidor);
        Sessao().DefinirTokens("tk", "rf");
    }
    void TearDown() override { Sessao().Limpar(); }
};

TEST_F(MensalistasServico, ListaLeOsPadroesDaRespostaEPulaOQueNaoEObjeto)
{
    // Answers are served in order: the list, then a reply that is not one.
    Servidor.Roteirizar("GET", "/mensalistas", {200, EnvelopeOk(R"([
        {"id": 3, "nome": "Ana", "valor_mensalidade": 250.5, "valido_ate": "2025-03-31", "ativo": true,
         "situacao": "vencendo", "placas": "ABC1D23, XYZ9876", "limite_veiculos": 2,
         "veiculos": [{"id": 7, "placa": "ABC1D23", "modelo": "Onix", "cor": "Prata"}, 5],
         "pagamentos": [{"competencia": "2025-02", "valor": 250.5, "data": "2025-02-10T10:00:00Z", "forma": "Pix"}]},
        "x",
        {"id": 4, "nome": "Bia", "varios_veiculos": null, "veiculos": {"id": 1}}
    ])")});
    Servidor.Roteirizar("GET", "/mensalistas", {200, EnvelopeOk("{}")});
    // A term of only spaces counts as blank, so the first request carries no q parameter.
    const TResultadoMensalistas r = TMensalistasService::Listar(QStringLiteral("   "));
    ASSERT_TRUE(r.Ok) << r.Mensagem.toStdString();
    EXPECT_EQ(Servidor.Requisicoes("GET", "/mensalistas").at(0).Consulta, "") << "busca em branco não manda q";
    ASSERT_EQ(r.Lista.size(), 2u);
    const TMensalista& ana = r.Lista[0];
    EXPECT_EQ(ana.Id, 3);
    EXPECT_DOUBLE_EQ(ana.Valor, 250.5);
    EXPECT_EQ(ana.DiaVencimento, 10) << "sem dia de vencimento: dia 10";
    EXPECT_TRUE(ana.VariosVeiculos) << "sem a chave: vários carros";
    EXPECT_EQ(ana.LimiteVeiculos, 2);
    EXPECT_EQ(ana.ValidoAte, "2025-03-31");
    EXPECT_EQ(ana.Situacao, "vencendo");
    // Ana's vehicles hold one object and the number 5. Only the object survives.
    ASSERT_EQ(ana.Veiculos.size(), 1u);
    EXPECT_EQ(ana.Veiculos[0].Placa, "ABC1D23");
    ASSERT_EQ(ana.Pagamentos.size(), 1u);
    EXPECT_EQ(ana.Pagamentos[0].Forma, "Pix");
    const TMensalista& bia = r.Lista[1];
    EXPECT_FALSE(bia.VariosVeiculos) << "null não é verdadeiro";
    // Bia has no "ativo" key, so Ativo must default to false.
    EXPECT_FALSE(bia.Ativo);
    EXPECT_TRUE(bia.Veiculos.empty()) << "veiculos que não é lista é ignorado";

    // The term is trimmed and its inner space percent-encoded: " ABC 12 " becomes q=ABC%2012. The
    // second scripted reply is "{}", an object rather than a list, so this call must fail with the
    // format message.
    const TResultadoMensalistas torto = TMensalistasService::Listar(QStringLiteral(" ABC 12 "));
    EXPECT_FALSE(torto.Ok);
    EXPECT_EQ(torto.Mensagem, "O servidor devolveu os mensalistas em formato inesperado.");
    EXPECT_EQ(Servidor.Requisicoes("GET", "/mensalistas").at(1).Consulta, "q=ABC%2012");
}

TEST_F(MensalistasServico, SalvarMandaORegistroNaOrdemComAtivoSoNaAlteracao)
{
    Servidor.Roteirizar("POST", "/mensalistas", {201, EnvelopeOk(R"({"id": 9, "nome": "Ana"})")});
    Servidor.Roteirizar("PUT", "/mensalistas/9", {200, EnvelopeOk(R"({"id": 9, "nome": "Ana"})")});
    TMensalista m;
    m.Nome = QStringLiteral("Ana");
    // The value 250.004 must reach the body as 250.0, so anything below a cent is dropped before
    // sending.
    m.Valor = 250.004;
    m.DiaVencimento = 5;
    m.ValidoAte = QStringLiteral("2025-03-31");
    m.LimiteVeiculos = 3;
    const TResultadoMensalista novo = TMensalistasService::Salvar(m);
    ASSERT_TRUE(novo.Ok);
    EXPECT_EQ(novo.Mensalista.Id, 9);
    // On create the body carries neither "id" nor "ativo". Unset text fields go out as empty
    // strings, and varios_veiculos goes out true although the test never set it.
    EXPECT_EQ(Corpo(Servidor.Requisicoes("POST", "/mensalistas").at(0)),
        R"({"nome":"Ana","cpf_cnpj":"","telefone":"","whatsapp":"","email":"","valor_mensalidade":250.0,)"
        R"("dia_vencimento":5,"valido_ate":"2025-03-31","observacao":"","varios_veiculos":true,"limite_veiculos":3})");

    // Clearing the end date sends no "valido_ate": the server reads the whole record and keeps no end.
    m.Id = 9;
    m.ValidoAte.clear();
    // The update path adds "ativo", so switching it off here must show up as false in the PUT
    // body.
    m.Ativo = false;
    ASSERT_TRUE(TMensalistasService::Salvar(m).Ok);
    // This parses with plain json because only key presence and value are checked, not order.
    const auto corpo = nlohmann::json::parse(Servidor.Requisicoes("PUT", "/mensalistas/9").at(0).Corpo);
    EXPECT_FALSE(corpo.contains("valido_ate"));
    EXPECT_EQ(corpo["ativo"], false);
}

TEST_F(MensalistasServico, ReceberLevaAChaveEAvisaCompetenciaJaRecebida)
{
    Servidor.Roteirizar("POST", "/mensalistas/3/pagamentos",
        {409, EnvelopeErro("competencia_recebida", "A mensalidade de 01/2027 já foi recebida.")});
    Servidor.Roteirizar(
        "POST", "/mensalistas/3/pagamentos", {200, EnvelopeOk(R"({"id": 3, "valido_ate": "2027-02-10"})")});
    const TResultadoMensalista recusado
        = TMensalistasService::Receber(3, QStringLiteral("2027-01"), 250, 2, QStringLiteral("chave-1"));
    EXPECT_FALSE(recusado.Ok);
    EXPECT_TRUE(recusado.CompetenciaJaRecebida);
    EXPECT_EQ(recusado.Mensagem, "A mensalidade de 01/2027 já foi recebida.");

    Servidor.Roteirizar(
        "POST", "/mensalistas/3/pagamentos", {200, EnvelopeOk(R"({"id": 3, "valido_ate": "2027-02-10"})")});
    const TResultadoMensalista r
        = TMensalistasService::Receber(3, QStringLiteral("2027-01"), 250, 2, QStringLiteral("chave-2"), true);
    ASSERT_TRUE(r.Ok);
    EXPECT_FALSE(r.CompetenciaJaRecebida);
    EXPECT_EQ(r.Mensalista.ValidoAte, "2027-02-10");
    const auto pedidos = Servidor.Requisicoes("POST", "/mensalistas/3/pagamentos");
    // Exactly two POSTs must reach the route, one per Receber call, whatever replies are still
    // scripted.
    ASSERT_EQ(pedidos.size(), 2u);
    // Each call sends its own key in the Idempotency-Key header, so the refused attempt and the
    // repeat are distinct requests to the server.
    EXPECT_EQ(pedidos[0].Cabecalho("Idempotency-Key"), "chave-1");
    // The integer 250 is sent as 250.0 because the amount travels as a floating value.
    EXPECT_EQ(Corpo(pedidos[0]), R"({"competencia":"2027-01","valor":250.0,"forma_pagamento_id":2})");
    EXPECT_EQ(pedidos[1].Cabecalho("Idempotency-Key"), "chave-2");
    EXPECT_EQ(Corpo(pedidos[1]),
        R"({"competencia":"2027-01","valor":250.0,"forma_pagamento_id":2,"repetir_competencia":true})");
}

} // namespace
