// The printed form of a period report, read back from the prepared pages.
#include <gtest/gtest.h>

#include "Rvx.RelImpressao.h"
#include "Rvx.Tabela.h"

namespace {

// The company, the user and the time of issue; they are printed as "Emitido em 01/05/2025 10:30
// por Ana".
const TEmissao Emissao{"Estacionamento Central", "Ana", QDateTime(QDate(2025, 5, 1), QTime(10, 30))};

// A report whose columns have the given widths, and the screen's table of its rows.
struct TAmostra {
    // Column i has the key c<i>, the title "Coluna i" and the given width; column 0 is "texto" and
    // every other column is "moeda".
    TRelGerado Rel;
    TTabelaMemoria Tabela;

    TAmostra(const std::vector<int>& larguras, int linhas)
        : Tabela(Campos(larguras))
    {
        Rel.Titulo = "Faturamento";
        Rel.De = "2025-05-01";
        Rel.Ate = "2025-05-31";
        for (size_t i = 0; i < larguras.size(); ++i)
            Rel.Colunas.push_back({QStringLiteral("c%1").arg(i), QStringLiteral("Coluna %1").arg(i),
                i == 0 ? "texto" : "moeda", larguras[i], i != 0});
        Rel.Resumo = {{"Faturamento", "R$ 30,00"}, {"Tickets fechados", "3"}};
        QList<TTabelaMemoria::TLinha> valores;
        // Each cell reads L<row>C<column>; for example, L149C2 is the third cell of row 150.
        for (int l = 0; l < linhas; ++l) {
            TTabelaMemoria::TLinha linha;
            for (size_t i = 0; i < larguras.size(); ++i)
                linha.append(QStringLiteral("L%1C%2").arg(l).arg(i));
            valores.append(linha);
        }
        Tabela.Preencher(valores);
    }

    // The table gets one field per column, named C<i>, with the same width as its column.
    static QList<TCampo> Campos(const std::vector<int>& larguras)
    {
        QList<TCampo> campos;
        for (size_t i = 0; i < larguras.size(); ++i)
            campos.append({QStringLiteral("C%1").arg(i), TTipoCampo::Texto, 500, QString(), larguras[i]});
        return campos;
    }
};

// Top of the first text that reads exactly so; -1 when the page has none.
double TopoDe(const TPaginaPronta& pagina, const QString& texto)
{
    for (const TTextoPronto& pronto : pagina.Textos)
        if (pronto.Linhas.join(QLatin1Char(' ')) == texto)
            return pronto.Caixa.top();
    return -1;
}

// Each text block's lines are joined with a space and listed in the page's order.
QStringList TextosDa(const TPaginaPronta& pagina)
{
    QStringList textos;
    for (const TTextoPronto& texto : pagina.Textos)
        textos << texto.Linhas.join(QLatin1Char(' '));
    return textos;
}

TEST(RelImpressao, PaisagemQuandoAsColunasSomamMaisDe95)
{
    struct TCaso {
        std::vector<int> Larguras;
        double LarguraMm, AlturaMm;
    };
    // The widths 40+40+16 = 96 are over 95, so the page turns to landscape, 297×210. A total of
    // 95, or a single 7, stays portrait at 210×297.
    const TCaso casos[] = {{{40, 40, 16}, 297, 210}, {{40, 40, 15}, 210, 297}, {{7}, 210, 297}};
    for (const TCaso& caso : casos) {
        TAmostra amostra(caso.Larguras, 2);
        TRelatorio impresso;
        ASSERT_EQ(MontarRelatorio(amostra.Rel, &amostra.Tabela, impresso, Emissao), QString());
        ASSERT_FALSE(impresso.Paginas().empty());
        EXPECT_DOUBLE_EQ(impresso.Paginas()[0].LarguraMm, caso.LarguraMm) << caso.Larguras.size();
        EXPECT_DOUBLE_EQ(impresso.Paginas()[0].AlturaMm, caso.AlturaMm);
        // The columns share the width between the 10 mm margins in proportion to their widths.
        const TRelBanda* cabecalho = impresso.PrimeiraBanda(TTipoBanda::CabecalhoPagina);
        ASSERT_NE(cabecalho, nullptr);
        // For example, portrait gives (210 − 20) mm of usable width, converted to units; the last
        // header object must end exactly at that edge.
        const double util = (caso.LarguraMm - 20) * UnidadesPorMm;
        EXPECT_NEAR(cabecalho->Objetos.back().Esquerda + cabecalho->Objetos.back().Largura, util, 1e-6);
    }
}

TEST(RelImpressao, TitulosDasColunasEmCadaPaginaRodapeEResumo)
{
    // With 150 rows the report fills at least three pages. Every page must repeat the column
    // titles, the "Página p de n" footer and the line of issue.
    TAmostra amostra({20, 12, 12}, 150);
    amostra.Rel.Titulo = "Caixa [diário]"; // a bracket is printed, never read as an expression
    TRelatorio impresso;
    ASSERT_EQ(MontarRelatorio(amostra.Rel, &amostra.Tabela, impresso, Emissao), QString());
    const auto& paginas = impresso.Paginas();
    ASSERT_GE(paginas.size(), 3u);
    for (size_t p = 0; p < paginas.size(); ++p) {
        SCOPED_TRACE(p);
        const QStringList textos = TextosDa(paginas[p]);
        for (const char* titulo : {"Coluna 0", "Coluna 1", "Coluna 2"})
            EXPECT_TRUE(textos.contains(QString::fromUtf8(titulo))) << titulo;
        EXPECT_TRUE(textos.contains(QStringLiteral("Página %1 de %2").arg(p + 1).arg(paginas.size())));
        EXPECT_TRUE(textos.contains("Emitido em 01/05/2025 10:30 por Ana"));
    }
    const QStringList primeira = TextosDa(paginas.front());
    EXPECT_TRUE(primeira.contains("Estacionamento Central"));
    EXPECT_TRUE(primeira.contains("Caixa [diário]"));
    EXPECT_TRUE(primeira.contains("Período: 01/05/2025 a 31/05/2025"));
    EXPECT_TRUE(primeira.contains("L0C0"));
    // A larger top means lower on the page, so the report title sits above the column titles.
    EXPECT_GT(TopoDe(paginas.front(), "Coluna 0"), TopoDe(paginas.front(), "Caixa [diário]"))
        << "o título do relatório abre a primeira página, acima dos títulos das colunas";
    // On later pages the column titles start at the very top.
    EXPECT_EQ(TopoDe(paginas[1], "Coluna 0"), 0) << "as outras páginas começam pelos títulos das colunas";
    const QStringList ultima = TextosDa(paginas.back());
    // The last row and the period summary end up on the last page.
    EXPECT_TRUE(ultima.contains("L149C2"));
    EXPECT_TRUE(ultima.contains("Resumo do período"));
    EXPECT_TRUE(ultima.contains("R$ 30,00"));
}

TEST(RelImpressao, SemLinhasAFaixaDeTituloAvisaEMaisNada)
{
    TAmostra amostra({20, 12}, 0);
    amostra.Rel.Resumo.clear();
    TRelatorio impresso;
    // This run has no rows, no summary, and an empty company and user.
    ASSERT_EQ(MontarRelatorio(amostra.Rel, &amostra.Tabela, impresso, TEmissao{"", "", Emissao.Momento}), QString());
    const TRelBanda* titulo = impresso.PrimeiraBanda(TTipoBanda::Titulo);
    ASSERT_NE(titulo, nullptr);
    // The title band is 96 tall here, against 72 when there are rows, because it also carries the
    // "nothing in the period" notice.
    EXPECT_DOUBLE_EQ(titulo->Altura, 96);
    EXPECT_EQ(impresso.PrimeiraBanda(TTipoBanda::Resumo), nullptr);
    ASSERT_EQ(impresso.Paginas().size(), 1u);
    const QStringList textos = TextosDa(impresso.Paginas()[0]);
    EXPECT_TRUE(textos.contains("Nenhum movimento no período."));
    // Without a user, the line of issue ends at the time of issue.
    EXPECT_TRUE(textos.contains("Emitido em 01/05/2025 10:30")) << "sem usuário, sem \" por \"";
    EXPECT_EQ(textos.filter("L0").size(), 0);

    TAmostra comLinhas({20, 12}, 1);
    TRelatorio outro;
    ASSERT_EQ(MontarRelatorio(comLinhas.Rel, &comLinhas.Tabela, outro, Emissao), QString());
    EXPECT_DOUBLE_EQ(outro.PrimeiraBanda(TTipoBanda::Titulo)->Altura, 72);
}

TEST(RelImpressao, RecusasAntesDeMontar)
{
    TAmostra amostra({20}, 1);
    TRelatorio impresso;
    // A missing table and a report with no columns each return a message instead of building the
    // report.
    EXPECT_EQ(MontarRelatorio(amostra.Rel, nullptr, impresso, Emissao), "Gere o relatório antes de imprimir.");
    amostra.Rel.Colunas.clear();
    EXPECT_EQ(
        MontarRelatorio(amostra.Rel, &amostra.Tabela, impresso, Emissao), "O relatório não tem colunas para imprimir.");
}

} // namespace
