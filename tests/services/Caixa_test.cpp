/*
 * Checks the cash-register service from the outside: how a register record is read from a reply,
 * which method, route, query, body and headers each operation sends, and how failures become
 * result flags and messages. Each test scripts replies on the fake server and calls a static
 * TCaixaService operation. The fixture gives the shared session tokens tk and rf so every request
 * carries a bearer token, and clears the session afterwards. Responder wraps a payload in an ok
 * envelope with status 200, and several replies on one route are served in turn.
 */
#include <gtest/gtest.h>

#include <QTimeZone>
#include <functional>
#include <nlohmann/json.hpp>

#include "Rvx.Session.h"
#include "Rvx.Svc.Caixa.h"
#include "ServidorFalso.h"

namespace {

class CaixaServico : public ::testing::Test {
protected:
    TServidorFalso Servidor;

    void SetUp() override
    {
        ApontarClientePara(Servidor);
        Sessao().DefinirTokens("tk", "rf");
    }
    void TearDown() override { Sessao().Limpar(); }

    void Responder(const std::string& metodo, const std::string& caminho, const std::string& dadosJson)
    {
        Servidor.Roteirizar(metodo, caminho, {200, EnvelopeOk(dadosJson)});
    }
};

const char* const CaixaCompleto = R"({
  "id": 12, "status": "aberto", "aberto_por": "Ana", "aberto_em": "2024-05-01T11:30:00Z",
  "valor_abertura": 100.5, "imprimir": "perguntar",
  "resumo": {"entradas": 250, "suprimentos": 20, "sangrias": 30.25, "saidas": 5,
             "esperado_dinheiro": 335.25,
             "por_forma": [{"forma": "Dinheiro", "total": 200}, 7, {"forma": "Pix", "total": 50}]},
  "movimentos": [{"id": 1, "tipo": "sangria", "descricao": "Banco", "valor": 30.25,
                  "criado_em": "2024-05-01T12:00:00Z"}, "x"],
  "valor_informado": 330, "valor_calculado": 335.25, "diferenca": -5.25,
  "fechado_por": "Bia", "fechado_em": "2024-05-01T20:00:00Z", "observacao": "faltou troco"
})";

TEST_F(CaixaServico, LeUmCaixaInteiroComListasQueGuardamAsPosicoes)
{
    Responder("GET", "/caixa/atual", CaixaCompleto);
    const TResultadoCaixa r = TCaixaService::Atual();
    ASSERT_TRUE(r.Ok) << r.Mensagem.toStdString();
    EXPECT_EQ(r.Imprimir, "perguntar");
    const TCaixaInfo& c = r.Caixa;
    EXPECT_TRUE(c.Existe);
    EXPECT_EQ(c.Id, 12);
    EXPECT_EQ(c.Status, "aberto");
    EXPECT_EQ(c.AbertoPor, "Ana");
    // Converting to UTC makes the check independent of the zone the parsed value is held in; the Z
    // suffix means 11:30 UTC.
    EXPECT_EQ(c.AbertoEm.toUTC(), QDateTime(QDate(2024, 5, 1), QTime(11, 30), QTimeZone::utc()));
    EXPECT_DOUBLE_EQ(c.Abertura, 100.5);
    EXPECT_DOUBLE_EQ(c.Entradas, 250);
    EXPECT_DOUBLE_EQ(c.Suprimentos, 20);
    EXPECT_DOUBLE_EQ(c.Sangrias, 30.25);
    EXPECT_DOUBLE_EQ(c.Saidas, 5);
    EXPECT_DOUBLE_EQ(c.EsperadoDinheiro, 335.25);
    ASSERT_EQ(c.PorForma.size(), 3u) << "a non-object element leaves an empty entry";
    EXPECT_EQ(c.PorForma[0].Forma, "Dinheiro");
    EXPECT_TRUE(c.PorForma[1].Forma.isEmpty());
    EXPECT_DOUBLE_EQ(c.PorForma[2].Total, 50);
    ASSERT_EQ(c.Movimentos.size(), 2u);
    EXPECT_EQ(c.Movimentos[0].Tipo, "sangria");
    EXPECT_EQ(c.Movimentos[0].Descricao, "Banco");
    EXPECT_DOUBLE_EQ(c.Movimentos[0].Valor, 30.25);
    EXPECT_TRUE(c.Movimentos[0].Quando.isValid());
    // The string element of movimentos also keeps its slot, as an entry whose Id is 0.
    EXPECT_EQ(c.Movimentos[1].Id, 0);
    EXPECT_DOUBLE_EQ(c.Informado, 330);
    EXPECT_DOUBLE_EQ(c.Calculado, 335.25);
    EXPECT_DOUBLE_EQ(c.Diferenca, -5.25);
    EXPECT_EQ(c.FechadoPor, "Bia");
    EXPECT_TRUE(c.FechadoEm.isValid());
    EXPECT_EQ(c.Observacao, "faltou troco");
}

TEST_F(CaixaServico, SemCaixaOuSemResumo)
{
    struct TCaso {
        const char* Dados;
        bool Existe;
    };
    // Answers for one route are served in the order scripted.
    const std::vector<TCaso> casos = {{"null", false}, {R"({"id": 3})", true}};
    for (const TCaso& caso : casos)
        Responder("GET", "/caixa/atual", caso.Dados);
    // After the two cases, an ok envelope with no data field at all is served; it reads as success
    // with no register, like the null case.
    Servidor.Roteirizar("GET", "/caixa/atual", {200, R"({"ok": true})"});
    // null data means no register, while an object with only an id exists. Either way the missing
    // resumo, aberto_em and imprimir leave zero, empty and invalid values.
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Dados);
        const TResultadoCaixa r = TCaixaService::Atual();
        ASSERT_TRUE(r.Ok);
        EXPECT_EQ(r.Caixa.Existe, caso.Existe);
        EXPECT_TRUE(r.Caixa.PorForma.empty());
        EXPECT_DOUBLE_EQ(r.Caixa.EsperadoDinheiro, 0);
        EXPECT_FALSE(r.Caixa.AbertoEm.isValid());
        EXPECT_TRUE(r.Imprimir.isEmpty());
    }
    const TResultadoCaixa semDados = TCaixaService::Atual();
    EXPECT_TRUE(semDados.Ok);
    EXPECT_FALSE(semDados.Caixa.Existe);
}

TEST_F(CaixaServico, CadaOperacaoPedeASuaRotaComOCorpoNaOrdem)
{
    struct TCaso {
        const char* Nome;
        std::function<void()> Chamar;
        std::string Metodo, Caminho, Consulta, Corpo;
        std::string Chave = ""; // expected "Idempotency-Key"; empty: none sent
    };
    // Historico puts the dates in the query only when both are given, and Impressao adds
    // reimpressao=1 before detalhado=1 for its two flags. Movimentar maps the movement kind to the
    // last route segment. Only calls given a key send Idempotency-Key.
    const std::vector<TCaso> casos = {
        {"Abrir", [] { TCaixaService::Abrir(0, "k-abrir"); }, "POST", "/caixa/abrir", "", R"({"valor_abertura":0.0})",
            "k-abrir"},
        {"Sangria", [] { TCaixaService::Movimentar(7, MovimentoSangria, 12.5, "Depósito", "k-sangria"); }, "POST",
            "/caixa/7/sangria", "", R"({"valor":12.5,"descricao":"Depósito"})", "k-sangria"},
        {"Suprimento", [] { TCaixaService::Movimentar(7, MovimentoSuprimento, 3, ""); }, "POST", "/caixa/7/suprimento",
            "", R"({"valor":3.0,"descricao":""})"},
        {"Fechar", [] { TCaixaService::Fechar(9, 99.9, "ok", "k-fechar"); }, "POST", "/caixa/9/fechar", "",
            R"({"valor_informado":99.9,"observacao":"ok"})", "k-fechar"},
        {"Detalhe", [] { TCaixaService::Detalhe(4); }, "GET", "/caixa/4", "", ""},
        {"Historico", [] { TCaixaService::Historico("2024-05-01", "2024-05-31"); }, "GET", "/caixa",
            "data_inicio=2024-05-01&data_fim=2024-05-31", ""},
        {"Historico sem fim", [] { TCaixaService::Historico("2024-05-01", ""); }, "GET", "/caixa", "", ""},
        {"Historico sem inicio", [] { TCaixaService::Historico("", "2024-05-31"); }, "GET", "/caixa", "", ""},
        {"Impressao", [] { TCaixaService::Impressao(5, false, false); }, "GET", "/caixa/5/impressao", "", ""},
        {"Copia", [] { TCaixaService::Impressao(5, true, false); }, "GET", "/caixa/5/impressao", "reimpressao=1", ""},
        {"Detalhado", [] { TCaixaService::Impressao(5, false, true); }, "GET", "/caixa/5/impressao", "detalhado=1", ""},
        {"Copia detalhada", [] { TCaixaService::Impressao(5, true, true); }, "GET", "/caixa/5/impressao",
            "reimpressao=1&detalhado=1", ""},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Counting requests before and after proves each call makes exactly one request, so a
        // retry or an extra call fails the check.
        const size_t antes = Servidor.Requisicoes().size();
        caso.Chamar();
        const auto pedidos = Servidor.Requisicoes();
        ASSERT_EQ(pedidos.size(), antes + 1);
        const TRequisicaoFalsa& p = pedidos.back();
        EXPECT_EQ(p.Metodo, caso.Metodo);
        EXPECT_EQ(p.Caminho, caso.Caminho);
        EXPECT_EQ(p.Consulta, caso.Consulta);
        EXPECT_EQ(p.Cabecalho("Authorization"), "Bearer tk");
        EXPECT_EQ(p.TemCabecalho("Idempotency-Key"), !caso.Chave.empty());
        EXPECT_EQ(p.Cabecalho("Idempotency-Key"), caso.Chave);
        if (!caso.Corpo.empty()) {
            // Re-parsing and dumping with ordered_json ignores spacing but keeps key order, and a
            // whole number sent as a float dumps with a decimal point, hence 0.0 and 3.0.
            EXPECT_EQ(nlohmann::ordered_json::parse(p.Corpo).dump(), caso.Corpo);
        }
    }
}

TEST_F(CaixaServico, FalhasViramRegistrosComAMensagemCerta)
{
    struct TCaso {
        const char* Nome;
        TRespostaFalsa Resposta;
        QString Mensagem;
        bool SemConexao, SessaoExpirada;
    };
    // The third reply sets the connection-failure flag, so its 200 status plays no part and the
    // fixed no-connection text is returned with SemConexao.
    const std::vector<TCaso> casos = {
        {"mensagem do servidor", {409, EnvelopeErro("caixa_aberto", "Já existe um caixa aberto.")},
            QString::fromUtf8("Já existe um caixa aberto."), false, false},
        {"sessao expirada", {401, EnvelopeErro("token", "Expirou")}, "Expirou", false, true},
        {"sem conexao", {200, "", {}, true},
            QString::fromUtf8("Sem conexão com o servidor. Verifique a internet e tente de novo."), true, false},
    };
    // A failing refresh is scripted so that, if the client tries to renew its tokens after the
    // 401, that attempt fails too and the call ends with SessaoExpirada and the server's message.
    Servidor.Roteirizar("POST", "/auth/refresh", {401, EnvelopeErro("token", "Expirou")});
    for (const TCaso& caso : casos)
        Servidor.Roteirizar("POST", "/caixa/abrir", caso.Resposta);
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        const TResultadoCaixa r = TCaixaService::Abrir(10);
        EXPECT_FALSE(r.Ok);
        // In each case the failed call reports no register.
        EXPECT_FALSE(r.Caixa.Existe);
        EXPECT_EQ(r.Mensagem, caso.Mensagem);
        EXPECT_EQ(r.SemConexao, caso.SemConexao);
        EXPECT_EQ(r.SessaoExpirada, caso.SessaoExpirada);
    }
}

TEST_F(CaixaServico, HistoricoGuardaSoOsObjetosNaOrdemDoServidor)
{
    // Three replies in turn: a list mixing objects and a number, a single object instead of a
    // list, and a 500 with a failure envelope.
    Responder("GET", "/caixa", R"([{"id": 2, "status": "fechado"}, 5, {"id": 1}])");
    Responder("GET", "/caixa", R"({"id": 2})");
    Servidor.Roteirizar("GET", "/caixa", {500, R"({"ok": false})"});
    const TResultadoHistorico r = TCaixaService::Historico("", "");
    ASSERT_TRUE(r.Ok);
    ASSERT_EQ(r.Lista.size(), 2u);
    EXPECT_EQ(r.Lista[0].Id, 2);
    EXPECT_TRUE(r.Lista[0].Existe);
    EXPECT_EQ(r.Lista[1].Id, 1);

    const TResultadoHistorico naoLista = TCaixaService::Historico("", "");
    // A payload that is not a list is still a success, just with no entries.
    EXPECT_TRUE(naoLista.Ok);
    EXPECT_TRUE(naoLista.Lista.empty());

    const TResultadoHistorico falha = TCaixaService::Historico("", "");
    EXPECT_FALSE(falha.Ok);
    EXPECT_FALSE(falha.Mensagem.isEmpty());
}

TEST_F(CaixaServico, ImpressaoDevolveJsonAsciiOuExplicaAFalha)
{
    Responder("GET", "/caixa/5/impressao", R"({"caixa": "Açaí", "linhas": [1, 2]})");
    Responder("GET", "/caixa/5/impressao", "[1]");
    Servidor.Roteirizar("GET", "/caixa/5/impressao", {404, R"({"ok": false})"});
    const TResultadoImpressao ok = TCaixaService::Impressao(5, false, false);
    ASSERT_TRUE(ok.Ok);
    EXPECT_EQ(ok.DadosJson, R"({"caixa":"A\u00e7a\u00ed","linhas":[1,2]})");

    const TResultadoImpressao semObjeto = TCaixaService::Impressao(5, false, false);
    EXPECT_FALSE(semObjeto.Ok);
    EXPECT_EQ(
        semObjeto.Mensagem, QString::fromUtf8("O servidor devolveu os dados do fechamento em formato inesperado."));

    const TResultadoImpressao falha = TCaixaService::Impressao(5, false, false);
    EXPECT_FALSE(falha.Ok);
}

} // namespace
