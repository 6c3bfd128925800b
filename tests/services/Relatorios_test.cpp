/*
 * Tests the reports service in two layers: formatting helpers called directly, and Gerar run
 * against a scripted fake server. FormatarCelula turns a raw cell string into display text
 * according to the column type. CalcularLarguras sizes each column from its header and cells.
 * Gerar fetches a report, drops malformed columns and rows, formats each cell and fills the
 * widths, so one call covers the path from JSON to display table. Server refusals and malformed
 * payloads come back as a failed base result carrying a message.
 */
#include <gtest/gtest.h>

#include "Rvx.Session.h"
#include "Rvx.Svc.Relatorios.h"
#include "ServidorFalso.h"

namespace {

TEST(RelatoriosFormato, CelulaSegueOTipoDaColuna)
{
    // One row of the table: raw cell text, column type name, and expected display text.
    struct TCaso {
        const char* Texto;
        const char* Tipo;
        const char* Esperado;
    };
    // Numbers get dot thousands separators and comma decimals with trailing zeros dropped, so 2.0
    // shows as 2. A blank cell shows a dash for number, money and date, but stays empty for text
    // or an unknown type. Unparsable money reads as zero, and dates are reordered to
    // day/month/year.
    const TCaso casos[] = {
        {"1234", "numero", "1.234"},
        {"1234.5", "numero", "1.234,5"},
        {"0.125", "numero", "0,125"},
        {"2.0", "numero", "2"},
        {"-1234567", "numero", "-1.234.567"},
        {"", "numero", "-"},
        {"  ", "numero", "-"},
        {"1234.5", "moeda", "R$ 1.234,50"},
        {"abc", "moeda", "R$ 0,00"},
        {"", "moeda", "-"},
        {"2025-05-01", "data", "01/05/2025"},
        {"", "data", "-"},
        {"ABC1D23", "texto", "ABC1D23"},
        {"", "texto", ""},
        {"  ", "qualquer", ""},
        {"2025-05-01", "qualquer", "2025-05-01"},
    };
    // The streamed text and type name mark which case failed.
    for (const TCaso& caso : casos)
        EXPECT_EQ(TRelatoriosService::FormatarCelula(QString::fromUtf8(caso.Texto), QString::fromUtf8(caso.Tipo)),
            QString::fromUtf8(caso.Esperado))
            << caso.Texto << " " << caso.Tipo;
}

TEST(RelatoriosFormato, LargurasVemDoTextoMaisLongoEntre7E42)
{
    TRelGerado rel;
    rel.Colunas = {{"placa", "Placa"}, {"n", "N"}, {"obs", "Observação"}, {"curta", "X"}};
    rel.Linhas = {{{"ABC1D23", "1", QString(60, QLatin1Char('x'))}}, // short row: "curta" skipped
        {{"AB", "22", "", "1234567890"}}};
    // Each width is the longest of the header and the cells, plus one, held between 7 and 42. For
    // example, the longest text in the first column is 7 characters, giving 8. The N column is
    // raised to the minimum 7, the 60-character cell is capped at 42, and the 10-digit cell in the
    // last column gives 11.
    TRelatoriosService::CalcularLarguras(rel);
    EXPECT_EQ(rel.Colunas[0].Largura, 8) << "Placa com 7 caracteres";
    EXPECT_EQ(rel.Colunas[1].Largura, 7) << "tudo curto";
    EXPECT_EQ(rel.Colunas[2].Largura, 42) << "60 caracteres";
    EXPECT_EQ(rel.Colunas[3].Largura, 11);
}

class RelatoriosServico : public ::testing::Test {
protected:
    TServidorFalso Servidor;

    void SetUp() override
    {
        ApontarClientePara(Servidor);
        Sessao().DefinirTokens("tk", "rf");
    }
    void TearDown() override { Sessao().Limpar(); }
};

TEST_F(RelatoriosServico, GerarLeColunasLinhasResumoEGrafico)
{
    // Bad entries are mixed in: a bare number among the columns and a string among the rows, both
    // of which must be dropped. The obs column has no tipo, and the last row has a null total and
    // no dia.
    Servidor.Roteirizar("GET", "/relatorios/faturamento", {200, EnvelopeOk(R"({
      "titulo": "Faturamento", "periodo": {"de": "2025-05-01", "ate": "2025-05-31"},
      "colunas": [{"chave": "dia", "titulo": "Data", "tipo": "data"}, 3,
                  {"chave": "total", "titulo": "Total", "tipo": "moeda"},
                  {"chave": "obs", "titulo": "Obs"}],
      "linhas": [{"dia": "2025-05-02", "total": 1234.5}, "x", {"total": null}],
      "resumo": [{"rotulo": "Faturamento", "valor": "R$ 1.234,50"}],
      "grafico": {"titulo": "Faturamento por dia", "tipo": "barras", "rotulos": ["02/05"], "valores": [1234.5]}
    })")});
    // Both period bounds go out as the de and ate query parameters, and the session token goes out
    // as a Bearer header.
    const TResultadoRelatorio r = TRelatoriosService::Gerar("faturamento", "2025-05-01", "2025-05-31");
    ASSERT_TRUE(r.Base.Ok) << r.Base.Mensagem.toStdString();
    const auto pedidos = Servidor.Requisicoes("GET", "/relatorios/faturamento");
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].Consulta, "de=2025-05-01&ate=2025-05-31");
    EXPECT_EQ(pedidos[0].Cabecalho("Authorization"), "Bearer tk");

    const TRelGerado& rel = r.Relatorio;
    EXPECT_EQ(rel.Titulo, "Faturamento");
    EXPECT_EQ(rel.De, "2025-05-01");
    EXPECT_EQ(rel.Ate, "2025-05-31");
    ASSERT_EQ(rel.Colunas.size(), 3u) << "a non-object column is skipped";
    // A column without tipo becomes texto.
    EXPECT_EQ(rel.Colunas[2].Tipo, "texto");
    EXPECT_FALSE(rel.Colunas[0].ADireita);
    // The money column is right-aligned and the date column is not.
    EXPECT_TRUE(rel.Colunas[1].ADireita);
    ASSERT_EQ(rel.Linhas.size(), 2u);
    // Cells come in column order. obs has no value in any row and shows empty, while a missing
    // date and a null total both show a dash.
    EXPECT_EQ(rel.Linhas[0].Celulas, (QStringList{"02/05/2025", "R$ 1.234,50", ""}));
    EXPECT_EQ(rel.Linhas[1].Celulas, (QStringList{"-", "-", ""}));
    ASSERT_EQ(rel.Resumo.size(), 1u);
    EXPECT_EQ(rel.Resumo[0].Valor, "R$ 1.234,50");
    // The formatted date has ten characters, giving a width of 11, so Gerar fills the widths
    // itself.
    EXPECT_EQ(rel.Colunas[0].Largura, 11);
    EXPECT_EQ(rel.Grafico.Rotulos, QStringList{"02/05"});
    EXPECT_EQ(rel.Grafico.Valores, std::vector<double>{1234.5});
}

TEST_F(RelatoriosServico, FalhasDoServidorEDoFormato)
{
    struct TCaso {
        const char* Nome;
        TRespostaFalsa Resposta;
        const char* Mensagem;
    };
    // The cases are a server refusal, a report not yet available, data that is not an object, and
    // rows with no columns. The last two produce the service's own messages instead of the
    // server's.
    const TCaso casos[] = {
        {"recusa do servidor", {422, EnvelopeErro("periodo_invalido", "O período pode ter no máximo 366 dias.")},
            "O período pode ter no máximo 366 dias."},
        {"ainda não disponível", {501, EnvelopeErro("relatorio_indisponivel", "Relatório ainda não disponível.")},
            "Relatório ainda não disponível."},
        {"dados não são objeto", {200, EnvelopeOk("[]")}, "O servidor devolveu o relatório em formato inesperado."},
        {"sem colunas mas com linhas", {200, EnvelopeOk(R"({"colunas": [], "linhas": [{"a": 1}]})")},
            "O servidor não informou as colunas do relatório."},
    };
    // Scripted answers are served in order.
    for (const TCaso& caso : casos)
        Servidor.Roteirizar("GET", "/relatorios/patio", caso.Resposta);
    // Each Gerar call consumes the next scripted reply, so case order here must match the
    // scripting loop above.
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Empty period bounds are passed, and the final check shows they send no query string at
        // all.
        const TResultadoRelatorio r = TRelatoriosService::Gerar("patio", "", "");
        EXPECT_FALSE(r.Base.Ok);
        EXPECT_EQ(r.Base.Mensagem, QString::fromUtf8(caso.Mensagem));
    }
    EXPECT_EQ(Servidor.Requisicoes("GET", "/relatorios/patio").back().Consulta, "") << "sem período, sem consulta";
}

} // namespace
