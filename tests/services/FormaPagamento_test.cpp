/*
 * Tests the payment-method service against a scripted fake server. Each test scripts a reply for a
 * method and path, calls one static service function, and then checks both the parsed result and
 * the exact request that was sent. Before each test the fixture points the client at the fake
 * server and sets session tokens. After each test it clears the session, so no test inherits
 * another's tokens.
 */
#include <gtest/gtest.h>

#include "Rvx.Session.h"
#include "Rvx.Svc.FormaPagamento.h"
#include "ServidorFalso.h"

namespace {

class FormaPagamentoServico : public ::testing::Test {
protected:
    TServidorFalso Servidor;

    void SetUp() override
    {
        ApontarClientePara(Servidor);
        Sessao().DefinirTokens("tk", "rf");
    }
    void TearDown() override { Sessao().Limpar(); }
};

TEST_F(FormaPagamentoServico, ListaComInativasGuardaSoObjetos)
{
    // The list holds a full object, a bare string and a partial object. The service must skip the
    // string, so three elements become two entries.
    Servidor.Roteirizar("GET", "/formas-pagamento",
        {200, EnvelopeOk(R"([{"id": 1, "nome": "Dinheiro", "tipo": "dinheiro", "agrupa": true, "permite_troco": true,
            "ordem": 1, "ativo": true}, "x", {"id": 7, "nome": "Vale", "ativo": 1}])")});
    const TResultadoFormasCad r = TFormaPagamentoService::Listar(true);
    ASSERT_TRUE(r.Ok) << r.Mensagem.toStdString();
    // Passing true must add the query todas=1. The later call with false must send no query at
    // all.
    EXPECT_EQ(Servidor.Requisicoes("GET", "/formas-pagamento").at(0).Consulta, "todas=1");
    ASSERT_EQ(r.Lista.size(), 2u);
    EXPECT_EQ(r.Lista[0].Tipo, "dinheiro");
    EXPECT_TRUE(r.Lista[0].PermiteTroco);
    EXPECT_EQ(r.Lista[0].Ordem, 1);
    EXPECT_EQ(r.Lista[1].Id, 7);
    EXPECT_FALSE(r.Lista[1].Ativo) << "only JSON true is true";
    // The second element has no "tipo" key, so Tipo must come back empty rather than failing the
    // whole list.
    EXPECT_TRUE(r.Lista[1].Tipo.isEmpty());

    TFormaPagamentoService::Listar(false);
    EXPECT_EQ(Servidor.Requisicoes("GET", "/formas-pagamento").at(1).Consulta, "");
}

TEST_F(FormaPagamentoServico, ListaQueNaoEListaFicaVazia)
{
    // A single object where a list is expected still counts as success, but with an empty list
    // instead of a format error.
    Servidor.Roteirizar("GET", "/formas-pagamento", {200, EnvelopeOk(R"({"id": 1, "nome": "Dinheiro"})")});
    const TResultadoFormasCad r = TFormaPagamentoService::Listar(true);
    EXPECT_TRUE(r.Ok);
    EXPECT_TRUE(r.Lista.empty());
}

TEST_F(FormaPagamentoServico, SalvarCriaOuAlteraComOCorpoNaOrdem)
{
    Servidor.Roteirizar("POST", "/formas-pagamento", {201, EnvelopeOk(R"({"id": 9, "nome": "Vale"})")});
    // The update is refused with 409 and a server message. The test requires that exact text in
    // Mensagem.
    Servidor.Roteirizar("PUT", "/formas-pagamento/9",
        {409, EnvelopeErro("ultima_forma_ativa", "Esta é a única forma de pagamento ativa.")});
    // The fields run Id, Nome, Tipo, Agrupa, PermiteTroco, Ordem, Ativo, as the expected body
    // shows. Id 0 makes Salvar create by POST. Id 9 later makes it update by PUT to
    // /formas-pagamento/9.
    TFormaCad forma{0, "Vale", "outros", true, false, 12, true};
    const TResultadoFormaCad criada = TFormaPagamentoService::Salvar(forma);
    ASSERT_TRUE(criada.Ok);
    EXPECT_EQ(criada.Forma.Id, 9);
    // The body is compared as an exact string, so key order and compact spacing are part of the
    // contract, and the id is never sent.
    EXPECT_EQ(Servidor.Requisicoes("POST", "/formas-pagamento").at(0).Corpo,
        R"({"nome":"Vale","tipo":"outros","agrupa":true,"permite_troco":false,"ordem":12,"ativo":true})");

    forma.Id = 9;
    forma.Ativo = false;
    const TResultadoFormaCad recusada = TFormaPagamentoService::Salvar(forma);
    EXPECT_FALSE(recusada.Ok);
    EXPECT_EQ(recusada.Mensagem, "Esta é a única forma de pagamento ativa.");
    EXPECT_EQ(Servidor.Requisicoes("PUT", "/formas-pagamento/9").at(0).Corpo,
        R"({"nome":"Vale","tipo":"outros","agrupa":true,"permite_troco":false,"ordem":12,"ativo":false})");
}

TEST_F(FormaPagamentoServico, TiposDoServidor)
{
    // The number 3 in the middle of the list is not an object and must be skipped, leaving two
    // types.
    Servidor.Roteirizar("GET", "/formas-pagamento/tipos",
        {200, EnvelopeOk(R"([{"tipo": "pix", "nome": "PIX"}, 3, {"tipo": "vale", "nome": "Vale"}])")});
    const TResultadoTiposForma r = TFormaPagamentoService::Tipos();
    ASSERT_TRUE(r.Ok);
    ASSERT_EQ(r.Tipos.size(), 2u);
    EXPECT_EQ(r.Tipos[1].Tipo, "vale");
    EXPECT_EQ(r.Tipos[1].Nome, "Vale");
}

} // namespace
