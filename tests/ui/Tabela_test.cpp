/*
 * Tests TTabelaMemoria, an in-memory model whose columns come from a TCampo list. Each row's
 * values are shown formatted by field type, while the raw values stay readable through EditRole
 * and Valor. It also checks that a refill is a single reset, that Permutar carries the current row
 * and the selection with the records, and that AplicarColunas sizes and hides a view's columns
 * from the fields.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QSignalSpy>
#include <QTableView>

#include "Rvx.Tabela.h"

namespace {

QList<TCampo> Campos()
{
    // The fifth value is the column width in characters, and a trailing false hides the field.
    return {{"Ticket", TTipoCampo::Texto, 14, "Ticket", 14}, {"Total", TTipoCampo::Moeda, 0, "Total", 12},
        {"Entrada", TTipoCampo::DataHora, 0, "Entrada", 17}, {"Dia", TTipoCampo::Data, 0, "Dia", 10},
        {"Ativo", TTipoCampo::Booleano, 0, "Ativo", 5}, {"Situacao", TTipoCampo::Texto, 12, "Situação", 11, false},
        {"Id", TTipoCampo::Inteiro, 0, "", 0, false}};
}

TEST(TabelaMemoria, MostraCadaTipoFormatadoEVazioParaNulo)
{
    TTabelaMemoria tabela(Campos());
    tabela.Preencher(
        {{"A1", 1234.5, QDateTime(QDate(2024, 5, 1), QTime(9, 5, 59)), QDate(2024, 12, 31), false, "aberto", 7}, {}});
    const auto texto = [&](int linha, int coluna) { return tabela.data(tabela.index(linha, coluna)).toString(); };
    EXPECT_EQ(texto(0, 0), "A1");
    EXPECT_EQ(texto(0, 1), "R$ 1.234,50");
    EXPECT_EQ(texto(0, 2), "01/05/2024 09:05");
    EXPECT_EQ(texto(0, 3), "31/12/2024");
    EXPECT_EQ(texto(0, 4), "Não");
    EXPECT_EQ(texto(0, 6), "7");
    for (int coluna = 0; coluna < tabela.columnCount(); ++coluna)
        EXPECT_EQ(texto(1, coluna), "");

    // The raw value stays available to the screens.
    EXPECT_EQ(tabela.data(tabela.index(0, 1), Qt::EditRole).toDouble(), 1234.5);
    // Field names match without regard to case, so "id" finds Id.
    EXPECT_EQ(tabela.Valor(0, "id").toInt(), 7);
    EXPECT_EQ(tabela.Localizar("Ticket", "A1"), 0);
    EXPECT_EQ(tabela.Localizar("Ticket", "A2"), -1);
    // A row past the end or an unknown field yields an invalid QVariant.
    EXPECT_EQ(tabela.Valor(5, "Ticket"), QVariant());
    EXPECT_EQ(tabela.Valor(0, "Nada"), QVariant());
    EXPECT_TRUE(tabela.data(tabela.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>().testFlag(Qt::AlignRight));
    EXPECT_EQ(tabela.headerData(5, Qt::Horizontal).toString(), "Situação");
}

TEST(TabelaMemoria, RecargaEUmResetSoELinhasTomamAFormaDosCampos)
{
    TTabelaMemoria tabela(Campos());
    QSignalSpy resets(&tabela, &QAbstractItemModel::modelReset);
    QSignalSpy insercoes(&tabela, &QAbstractItemModel::rowsInserted);
    QList<TTabelaMemoria::TLinha> linhas;
    for (int i = 0; i < 1000; ++i)
        linhas.append({QString::number(i)});
    // Rows shorter than the fields are padded with nulls, and extra values beyond the seven fields
    // are dropped.
    linhas.append({"longa", 1.0, QVariant(), QVariant(), true, "x", 1, "sobra", "sobra"});
    tabela.Preencher(linhas);
    EXPECT_EQ(resets.count(), 1);
    // The 1001 rows arrive through one reset with no row insertions.
    EXPECT_EQ(insercoes.count(), 0);
    EXPECT_EQ(tabela.rowCount(), 1001);
    EXPECT_TRUE(tabela.Valor(0, "Id").isNull());
    EXPECT_EQ(tabela.Valor(1000, "Id").toInt(), 1);
    EXPECT_TRUE(tabela.Valor(1000, 7).isNull()); // cut to the fields

    tabela.Limpar();
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(tabela.rowCount(), 0);
}

TEST(TabelaMemoria, PermutarLevaSelecaoEAtualJuntoComOsRegistros)
{
    TTabelaMemoria tabela(Campos());
    QTableView view;
    view.setModel(&tabela);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela.Preencher({{"a"}, {"b"}, {"c"}});
    view.selectRow(1);
    // Row i takes old row p[i], giving c, a, b; the selected "b" moves from row 1 to row 2.
    tabela.Permutar({2, 0, 1});
    EXPECT_EQ(tabela.Valor(0, "Ticket").toString(), "c");
    EXPECT_EQ(view.currentIndex().row(), 2);
    EXPECT_EQ(tabela.Valor(view.currentIndex().row(), "Ticket").toString(), "b");
    tabela.Permutar({0, 1}); // a wrong size changes nothing
    EXPECT_EQ(tabela.Valor(0, "Ticket").toString(), "c");
}

TEST(TabelaMemoria, ColunasSeguemLarguraEVisibilidade)
{
    TTabelaMemoria tabela(Campos());
    QTableView view;
    view.setModel(&tabela);
    AplicarColunas(&view);
    EXPECT_FALSE(view.isColumnHidden(0));
    EXPECT_TRUE(view.isColumnHidden(5));
    EXPECT_TRUE(view.isColumnHidden(6));
    // Width follows the character count: 17 for Entrada against 14 for Ticket, and 14 against 5
    // for Ativo.
    EXPECT_GT(view.columnWidth(2), view.columnWidth(0)); // 17 characters against 14
    EXPECT_GT(view.columnWidth(0), view.columnWidth(4));

    // The name lookup ignores case; the view changes only when AplicarColunas runs again.
    tabela.DefinirVisivel("situacao", true);
    AplicarColunas(&view);
    EXPECT_FALSE(view.isColumnHidden(5));
}

} // namespace
