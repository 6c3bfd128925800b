/*
 * Drives the products service against a scripted fake server. Each test scripts replies by method
 * and path, calls a TProdutosService function, and then checks two things: the parsed result, and
 * the request the service sent (query string, JSON body and headers). The fixture points the
 * client at its own server and sets a session token before each test, then clears the session
 * afterwards. Replies scripted for the same route are consumed in order, so one test can serve a
 * good catalogue and then a malformed one. The last test checks the quantity and price formatters
 * alone, with no server.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Rvx.Session.h"
#include "Rvx.Svc.Produtos.h"
#include "ServidorFalso.h"

namespace {

using nlohmann::json;

class ProdutosServico : public ::testing::Test {
protected:
    // Each test gets a fresh fake server, and SetUp binds the client to it before any service
    // call.
    TServidorFalso Servidor;

    void SetUp() override
    {
        ApontarClientePara(Servidor);
        // The tokens make every request carry an authorization header. TearDown clears them so no
        // session leaks into the next test.
        Sessao().DefinirTokens("tk", "rf");
    }
    void TearDown() override { Sessao().Limpar(); }

    // Parses the body of the indice-th request recorded for this method and path. at() throws when
    // fewer requests were recorded, so the test fails instead of reading past the end.
    json Corpo(const char* metodo, const std::string& caminho, size_t indice = 0) const
    {
        return json::parse(Servidor.Requisicoes(metodo, caminho).at(indice).Corpo);
    }
};

TEST_F(ProdutosServico, CatalogoLeCadaEntradaComSeusPadroesEPulaOQueNaoEObjeto)
{
    // The list holds two objects with a bare number between them, and the number must be skipped.
    // The second object lacks tipo, estoque and estoque_minimo, which shows the defaults, and its
    // ativo is a string.
    Servidor.Roteirizar("GET", "/produtos", {200, EnvelopeOk(R"([
        {"id": 3, "descricao": "Água", "tipo": "V", "preco": 3.5, "estoque": 12.5, "estoque_minimo": 2,
         "controla_estoque": true, "valor_variavel": false, "ativo": true},
        7,
        {"id": 4, "descricao": "Lavagem", "preco": 20, "valor_variavel": true, "ativo": "sim"}])")});
    // The second reply for the same route wraps the list in an object, which the second Listar
    // call must reject.
    Servidor.Roteirizar("GET", "/produtos", {200, EnvelopeOk(R"({"itens": []})")});
    const TResultadoProdutos r = TProdutosService::Listar(true);
    ASSERT_TRUE(r.Ok) << r.Mensagem.toStdString();
    EXPECT_EQ(Servidor.Requisicoes("GET", "/produtos").at(0).Consulta, "todos=1");
    // Two of the three entries survive, because the number 7 is dropped.
    ASSERT_EQ(r.Lista.size(), 2u);
    EXPECT_EQ(r.Lista[0].Descricao, "Água");
    EXPECT_DOUBLE_EQ(r.Lista[0].Estoque, 12.5);
    EXPECT_TRUE(r.Lista[0].ControlaEstoque);
    EXPECT_EQ(r.Lista[1].Tipo, "V") << "sem tipo é produto de venda";
    EXPECT_TRUE(r.Lista[1].ValorVariavel);
    EXPECT_FALSE(r.Lista[1].Ativo) << "só o literal true conta";

    // This call is served the object-shaped reply, so it fails with the format message rather than
    // returning an empty list.
    const TResultadoProdutos formato = TProdutosService::Listar(false);
    EXPECT_FALSE(formato.Ok);
    EXPECT_EQ(formato.Mensagem, "O servidor devolveu os produtos em formato inesperado.");
    EXPECT_TRUE(Servidor.Requisicoes("GET", "/produtos").at(1).Consulta.empty());
}

TEST_F(ProdutosServico, LancamentoMandaOValorSoQuandoVariavelEAChaveDaRepeticao)
{
    // The items and totals come from the reply, not from the request: quantity 2.5 is sent, but
    // the reply says quantity 2 and total 7.
    Servidor.Roteirizar("POST", "/patio/9/itens", {201, EnvelopeOk(R"({"valor_produtos": 7, "valor_servicos": 0,
        "itens": [{"id": 1, "produto_id": 3, "tipo": "V", "descricao": "Água", "quantidade": 2,
                   "valor_unitario": 3.5, "valor_total": 7}]})")});
    // With -1 as the unit value the body carries only produto_id and quantidade, and the key
    // chave-1 is sent as the Idempotency-Key header.
    const TResultadoItens fixo = TProdutosService::AdicionarItem(9, 3, 2.5, -1, "chave-1");
    ASSERT_TRUE(fixo.Ok) << fixo.Mensagem.toStdString();
    ASSERT_EQ(fixo.Itens.size(), 1u);
    EXPECT_DOUBLE_EQ(fixo.TotalProdutos, 7);
    EXPECT_DOUBLE_EQ(fixo.Itens[0].ValorTotal, 7);
    EXPECT_EQ(Corpo("POST", "/patio/9/itens"), (json{{"produto_id", 3}, {"quantidade", 2.5}}));
    EXPECT_EQ(Servidor.Requisicoes("POST", "/patio/9/itens").at(0).Cabecalho("Idempotency-Key"), "chave-1");

    // Passing 0 still sends valor_unitario 0, so zero counts as a given value. With no key
    // argument, no Idempotency-Key header goes out.
    ASSERT_TRUE(TProdutosService::AdicionarItem(9, 4, 1, 0).Ok);
    EXPECT_EQ(Corpo("POST", "/patio/9/itens", 1), (json{{"produto_id", 4}, {"quantidade", 1}, {"valor_unitario", 0}}));
    EXPECT_FALSE(Servidor.Requisicoes("POST", "/patio/9/itens").at(1).TemCabecalho("Idempotency-Key"));
}

TEST_F(ProdutosServico, ItensSemListaAindaSaoSucessoComOsTotais)
{
    // The reply has totals but no itens array, and the result is still Ok with an empty list.
    Servidor.Roteirizar("GET", "/patio/5/itens", {200, EnvelopeOk(R"({"valor_produtos": 1.5, "valor_servicos": 20})")});
    const TResultadoItens r = TProdutosService::Itens(5);
    EXPECT_TRUE(r.Ok);
    EXPECT_TRUE(r.Itens.empty());
    EXPECT_DOUBLE_EQ(r.TotalServicos, 20);

    // A 409 error envelope becomes a failed result carrying the server's own message text.
    Servidor.Roteirizar(
        "DELETE", "/patio/5/itens/8", {409, EnvelopeErro("ticket_fechado", "Este ticket já foi fechado.")});
    const TResultadoItens fechado = TProdutosService::RemoverItem(5, 8);
    EXPECT_FALSE(fechado.Ok);
    EXPECT_EQ(fechado.Mensagem, "Este ticket já foi fechado.");
}

TEST_F(ProdutosServico, SalvarCriaComChaveOuAlteraSemMandarOEstoqueQueNaoFoiContado)
{
    // The product has no Id, so the first Salvar below goes out as a POST to /produtos.
    TProduto p;
    p.Descricao = "Água";
    p.Preco = 4.5;
    p.Estoque = 10;
    p.ControlaEstoque = true;
    p.Ativo = true;
    Servidor.Roteirizar("POST", "/produtos", {201, EnvelopeOk(R"({"id": 7, "descricao": "Água"})")});
    const TResultadoProduto criado = TProdutosService::Salvar(p, true, "novo-1");
    ASSERT_TRUE(criado.Ok);
    EXPECT_EQ(criado.Produto.Id, 7);
    EXPECT_EQ(Servidor.Requisicoes("POST", "/produtos").at(0).Cabecalho("Idempotency-Key"), "novo-1");
    EXPECT_EQ(Servidor.Requisicoes("POST", "/produtos").at(0).Corpo,
        R"({"descricao":"\u00c1gua","tipo":"V","preco":4.5,"estoque":10.0,"estoque_minimo":0.0,)"
        R"("controla_estoque":true,"valor_variavel":false,"ativo":true})");

    // Once the product has an Id, the same call becomes a PUT to /produtos/7.
    p.Id = 7;
    Servidor.Roteirizar("PUT", "/produtos/7", {200, EnvelopeOk()});
    // With the second argument false, the stock was not counted, so estoque is left out of the
    // update body.
    ASSERT_TRUE(TProdutosService::Salvar(p, false).Ok);
    const json alterado = Corpo("PUT", "/produtos/7");
    EXPECT_FALSE(alterado.contains("estoque")) << alterado.dump();
    EXPECT_EQ(alterado["ativo"], true);
    // With the second argument true, estoque goes back into the update. This is the second PUT,
    // hence index 1.
    ASSERT_TRUE(TProdutosService::Salvar(p, true).Ok);
    EXPECT_EQ(Corpo("PUT", "/produtos/7", 1)["estoque"], 10.0);
}

TEST(Quantidade, TresCasasComVirgulaSemZerosSobrando)
{
    EXPECT_EQ(FormatarQuantidade(3), "3");
    EXPECT_EQ(FormatarQuantidade(12.5), "12,5");
    EXPECT_EQ(FormatarQuantidade(0.125), "0,125");
    EXPECT_EQ(FormatarQuantidade(1234.0004), "1234");
    EXPECT_EQ(FormatarPreco(4.5), "4,50");
}

} // namespace
