/*
 * Tests the column sorting that AnexarOrdem attaches to a window's grids and lists. The readers
 * LerComoNumero, LerComoData and LerComoDuracao turn cell text into comparable values, and
 * DetectarTipo picks a column's kind from them. TOrdemGrid (on QTableView) and TOrdemLista (on
 * QTreeWidget) sort on header clicks with a stable order, keep blanks last, mark the title with ▲
 * or ▼, and carry the current row and the selection with their records. A grid refilled while
 * sorted is re-sorted once, later, and InstalarOrdemGrids extends the attaching to windows as they
 * become active.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "Rvx.GridOrdem.h"
#include "Rvx.Tabela.h"

namespace {

// A dialog with one grid over a table: a text column "Valor" and an integer "Id"
// that tells the rows apart.
struct TGrade {
    // The grid is a child of Janela, so AnexarOrdem(&Janela) finds it and Janela deletes it.
    QDialog Janela;
    // Id is an integer column so that, after sorting, Ids() shows where each row came from.
    TTabelaMemoria Tabela{{{"Valor", TTipoCampo::Texto, 20, "Valor", 12}, {"Outro", TTipoCampo::Texto, 20, "Outro", 12},
        {"Id", TTipoCampo::Inteiro, 0, "Id", 4}}};
    QTableView* Grid = new QTableView(&Janela);

    TGrade()
    {
        Grid->setModel(&Tabela);
        Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    void Encher(const QStringList& valores)
    {
        QList<TTabelaMemoria::TLinha> linhas;
        // Id is the row's original position and Outro stays null.
        for (int i = 0; i < valores.size(); ++i)
            linhas.append({valores[i], QString(), i});
        Tabela.Preencher(linhas);
    }
    QList<int> Ids() const
    {
        QList<int> ids;
        for (int i = 0; i < Tabela.Linhas(); ++i)
            ids.append(Tabela.Valor(i, "Id").toInt());
        return ids;
    }
    QStringList Valores() const
    {
        QStringList v;
        for (int i = 0; i < Tabela.Linhas(); ++i)
            v.append(Tabela.Valor(i, "Valor").toString());
        return v;
    }
    QStringList Titulos() const
    {
        QStringList t;
        for (int c = 0; c < Tabela.columnCount(); ++c)
            t.append(Tabela.headerData(c, Qt::Horizontal).toString());
        return t;
    }
    // Only a direct child is searched, so this finds the sorter attached to this grid, or null
    // before AnexarOrdem.
    TOrdemGrid* Ordem() const { return Grid->findChild<TOrdemGrid*>(QString(), Qt::FindDirectChildrenOnly); }
};

TEST(LeituraDeValores, TextosComoNumeroDataEDuracao)
{
    struct TCaso {
        QString Texto;
        std::optional<double> Numero, Data, Duracao;
    };
    const std::optional<double> nada;
    // Numbers accept an R$ prefix in either case, even followed by a no-break space, a trailing %,
    // "." as thousands and "," as decimal. Dates are read day-first, and a time adds a fraction of
    // a day: 12:00 turns 45413 into 45413.5. Durations are minutes: "2h 10min" is 120+10 = 130.
    // Only the exact unit words parse, so "10 minutos" fails.
    const TCaso casos[] = {
        {"R$ 1.234,56", 1234.56, nada, nada},
        {"r$\u00A09,00", 9.0, nada, nada},
        {"-3,5", -3.5, nada, nada},
        {"12,5 %", 12.5, nada, nada},
        {"1.234", 1234.0, nada, nada}, // "." is always thousands
        {"000123", 123.0, nada, nada},
        {"1,2,3", nada, nada, nada},
        {"R$", nada, nada, nada},
        {"12a", nada, nada, nada},
        {"05/2024", nada, 45413.0, nada}, // first day of the month
        {"01/05/2024", nada, 45413.0, nada},
        {"01/05/2024 12:00", nada, 45413.5, nada},
        {"1/5/24 06:00:00", nada, 45413.25, nada}, // two-digit year
        {"18:00", nada, 0.75, nada},
        {"31/02/2024", nada, nada, nada},
        {"13/2024", nada, nada, nada},
        {"01/05/2024 25:00", nada, nada, nada},
        {"x01/05/2024", nada, nada, nada},
        {"45 min", nada, nada, 45.0},
        {"2h 10min", nada, nada, 130.0},
        {"1d 00h", nada, nada, 1440.0},
        {"3d 07h", nada, nada, 3 * 1440.0 + 7 * 60},
        {"2h", nada, nada, 120.0},
        {"min", nada, nada, nada},
        {"10 minutos", nada, nada, nada},
    };
    // In this table no text is accepted by more than one reader.
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Texto.toStdString());
        EXPECT_EQ(LerComoNumero(c.Texto), c.Numero);
        EXPECT_EQ(LerComoData(c.Texto), c.Data);
        EXPECT_EQ(LerComoDuracao(c.Texto), c.Duracao);
    }
}

TEST(LeituraDeValores, TipoDaColunaETentadoEmOrdem)
{
    struct TCaso {
        QStringList Textos;
        TTipoValor Tipo;
    };
    // The placeholders "-", "—", "" and " " are skipped when judging, and every remaining value
    // must read as the same kind, otherwise the column is text. {"10", "9", "abc"} becomes text
    // because "abc" does not read as a number.
    const TCaso casos[] = {
        {{"R$ 9,00", "-", "R$ 1.200,00"}, TTipoValor::tvNumero},
        {{"01/05/2024", "—", "02/05/2024 10:00"}, TTipoValor::tvData},
        {{"45 min", "", "1d 00h"}, TTipoValor::tvDuracao}, {{"10", "9", "abc"}, TTipoValor::tvTexto},
        {{"05/2024", "45 min"}, TTipoValor::tvTexto}, {{"-", " ", "—"}, TTipoValor::tvTexto}, // nothing to judge by
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Textos.join('|').toStdString());
        EXPECT_EQ(DetectarTipo(c.Textos), c.Tipo);
    }
}

// Each case clicks the same title twice, ascending first, then descending.
TEST(OrdemGrid, TituloOrdenaPorValorComVaziosPorUltimo)
{
    struct TCaso {
        const char* Nome;
        QStringList Textos;
        QStringList Crescente, Decrescente;
    };
    const TCaso casos[] = {
        {"dinheiro", {"R$ 1.200,00", "R$ 9,00", "R$ 10,00"}, {"R$ 9,00", "R$ 10,00", "R$ 1.200,00"},
            {"R$ 1.200,00", "R$ 10,00", "R$ 9,00"}},
        {"datas e traço", {"-", "02/05/2024", "01/05/2024 23:59", "", "10/04/2024"},
            {"10/04/2024", "01/05/2024 23:59", "02/05/2024", "-", ""},
            {"02/05/2024", "01/05/2024 23:59", "10/04/2024", "-", ""}},
        {"durações", {"1d 00h", "2h 10min", "45 min"}, {"45 min", "2h 10min", "1d 00h"},
            {"1d 00h", "2h 10min", "45 min"}},
        {"texto quando um valor não lê", {"9", "abc", "10", "Ábaco"}, {"10", "9", "Ábaco", "abc"},
            {"abc", "Ábaco", "9", "10"}},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        TGrade g;
        AnexarOrdem(&g.Janela);
        g.Encher(c.Textos);
        g.Ordem()->ClicarTitulo(0);
        EXPECT_EQ(g.Valores(), c.Crescente);
        g.Ordem()->ClicarTitulo(0);
        EXPECT_EQ(g.Valores(), c.Decrescente);
    }
}

TEST(OrdemGrid, EmpatesMantemAOrdemAnteriorNosDoisSentidos)
{
    TGrade g;
    AnexarOrdem(&g.Janela);
    // With ids 0 to 5, "a" and "A" tie and "B" and the two "b" tie, since case is ignored; "-"
    // counts as blank.
    g.Encher({"B", "a", "b", "A", "-", "b"});
    g.Ordem()->ClicarTitulo(0);
    EXPECT_EQ(g.Ids(), (QList<int>{1, 3, 0, 2, 5, 4}));
    g.Ordem()->ClicarTitulo(0);
    // Descending keeps each tied group in its earlier order (0, 2, 5 and then 1, 3) instead of
    // reversing it, and "-" stays last.
    EXPECT_EQ(g.Ids(), (QList<int>{0, 2, 5, 1, 3, 4}));
}

TEST(OrdemGrid, CamposTipadosComparamPeloValorENulosPorUltimo)
{
    QDialog janela;
    TTabelaMemoria tabela(
        {{"Total", TTipoCampo::Moeda, 0, "Total", 10}, {"Saida", TTipoCampo::DataHora, 0, "Saída", 16}});
    auto* grid = new QTableView(&janela);
    grid->setModel(&tabela);
    const QDateTime base(QDate(2025, 3, 1), QTime(8, 0));
    // The middle row is all null.
    tabela.Preencher({{1200.0, base.addDays(1)}, {QVariant(), QVariant()}, {9.5, base}});
    AnexarOrdem(&janela);
    auto* ordem = grid->findChild<TOrdemGrid*>();

    // Currency and date-time fields compare by their stored values; null rows go last in both
    // directions.
    ordem->ClicarTitulo(0);
    EXPECT_EQ(tabela.Valor(0, 0).toDouble(), 9.5);
    EXPECT_TRUE(tabela.Valor(2, 0).isNull());
    // A second click on the same column makes it descending, so the later date-time comes first
    // and the null row stays last.
    ordem->ClicarTitulo(1);
    ordem->ClicarTitulo(1);
    EXPECT_EQ(tabela.Valor(0, 1).toDateTime(), base.addDays(1));
    EXPECT_TRUE(tabela.Valor(2, 1).isNull());
}

TEST(OrdemGrid, SetaSegueAColunaEOSentido)
{
    TGrade g;
    AnexarOrdem(&g.Janela);
    g.Encher({"b", "a"});
    g.Ordem()->ClicarTitulo(0);
    EXPECT_EQ(g.Titulos(), (QStringList{"Valor ▲", "Outro", "Id"}));
    g.Ordem()->ClicarTitulo(0);
    EXPECT_EQ(g.Titulos(), (QStringList{"Valor ▼", "Outro", "Id"}));
    // Clicking another column moves the arrow there and restarts in ascending order.
    g.Ordem()->ClicarTitulo(2);
    EXPECT_EQ(g.Titulos(), (QStringList{"Valor", "Outro", "Id ▲"}));
    EXPECT_FALSE(g.Ordem()->Descendente());
}

TEST(OrdemGrid, CliqueNoCabecalhoDaTelaOrdena)
{
    TGrade g;
    AnexarOrdem(&g.Janela);
    g.Encher({"R$ 10,00", "R$ 9,00"});
    g.Janela.show();
    QHeaderView* titulos = g.Grid->horizontalHeader();
    const QPoint centro(titulos->sectionViewportPosition(0) + titulos->sectionSize(0) / 2, titulos->height() / 2);
    // A real click on the centre of the first header section sorts through the same path as
    // ClicarTitulo.
    QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {}, centro);
    EXPECT_EQ(g.Valores(), (QStringList{"R$ 9,00", "R$ 10,00"}));
}

TEST(OrdemGrid, RecargaReordenaUmaVezMantendoALinhaAtual)
{
    TGrade g;
    AnexarOrdem(&g.Janela);
    g.Encher({"R$ 5,00", "R$ 1,00"});
    g.Ordem()->ClicarTitulo(0);
    // The grid is now descending by Valor.
    g.Ordem()->ClicarTitulo(0); // descending

    // A refresh refills in server order and the screen selects its ticket (id 7).
    QList<TTabelaMemoria::TLinha> linhas;
    const QStringList valores{"R$ 2,00", "R$ 30,00", "R$ 4,00", "R$ 100,00"};
    for (int i = 0; i < valores.size(); ++i)
        linhas.append({valores[i], QString(), 5 + i});
    // Refills are model resets, so layoutChanged counts only the rearrangements done by the sort.
    QSignalSpy rearranjos(&g.Tabela, &QAbstractItemModel::layoutChanged);
    g.Tabela.Preencher(linhas);
    g.Grid->selectRow(2);
    g.Tabela.Preencher(linhas); // a second change before the queued sort runs
    g.Grid->selectRow(2);
    // The sort is queued, so before events run the rows are still in server order.
    EXPECT_EQ(g.Ids(), (QList<int>{5, 6, 7, 8}));

    QCoreApplication::processEvents();
    // Both refills were merged into one re-sort: descending order puts id 7 ("R$ 4,00") at row 2,
    // and it stays current and is the only selected row.
    EXPECT_EQ(g.Valores(), (QStringList{"R$ 100,00", "R$ 30,00", "R$ 4,00", "R$ 2,00"}));
    EXPECT_EQ(rearranjos.count(), 1);
    EXPECT_EQ(g.Tabela.Valor(g.Grid->currentIndex().row(), "Id").toInt(), 7);
    EXPECT_EQ(g.Grid->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(g.Grid->selectionModel()->selectedRows().first().row(), 2);
    EXPECT_EQ(g.Titulos().first(), "Valor ▼");
}

TEST(OrdemGrid, TabelaJaEmOrdemOuDeUmaLinhaNaoEReescrita)
{
    // Neither a single row nor rows already ascending causes a rewrite, but the arrow is still
    // shown.
    for (const QStringList& valores : {QStringList{"R$ 1,00"}, QStringList{"a", "b", "c"}}) {
        TGrade g;
        AnexarOrdem(&g.Janela);
        g.Encher(valores);
        QSignalSpy rearranjos(&g.Tabela, &QAbstractItemModel::layoutChanged);
        g.Ordem()->ClicarTitulo(0);
        EXPECT_EQ(rearranjos.count(), 0);
        EXPECT_EQ(g.Titulos().first(), "Valor ▲");
    }
}

TEST(OrdemGrid, ModeloTrocadoEsqueceAOrdem)
{
    TGrade g;
    AnexarOrdem(&g.Janela);
    g.Encher({"b", "a"});
    g.Ordem()->ClicarTitulo(0);
    TTabelaMemoria outra({{"Nome", TTipoCampo::Texto, 10, "Nome", 10}});
    outra.Preencher({{"z"}, {"y"}});
    // The sorter stays on the grid and reads its fields from the new model; clicking an unsorted
    // field starts it ascending.
    g.Grid->setModel(&outra);
    g.Ordem()->ClicarTitulo(0); // a new field, so ascending
    EXPECT_EQ(g.Ordem()->Campo(), "Nome");
    EXPECT_FALSE(g.Ordem()->Descendente());
    EXPECT_EQ(outra.Valor(0, 0).toString(), "y");
}

TEST(OrdemGrid, AnexaUmaVezEPulaQuemOrdenaSozinho)
{
    QDialog janela;
    TTabelaMemoria tabela({{"A", TTipoCampo::Texto, 1, "A", 1}});
    auto* comum = new QTableView(&janela);
    auto* propria = new QTableView(&janela);
    auto* nativa = new QTableView(&janela);
    auto* lista = new QTreeWidget(&janela);
    auto* listaPropria = new QTreeWidget(&janela);
    for (QTableView* v : {comum, propria, nativa})
        v->setModel(&tabela);
    // PropOrdemPropria marks a view that does its own sorting.
    propria->setProperty(PropOrdemPropria, true);
    nativa->setSortingEnabled(true);
    listaPropria->setProperty(PropOrdemPropria, true);

    // The second call adds no second sorter to a view that already has one.
    AnexarOrdem(&janela);
    AnexarOrdem(&janela);
    EXPECT_EQ(comum->findChildren<TOrdemGrid*>().size(), 1);
    EXPECT_EQ(propria->findChildren<TOrdemGrid*>().size(), 0);
    EXPECT_EQ(nativa->findChildren<TOrdemGrid*>().size(), 0);
    EXPECT_EQ(lista->findChildren<TOrdemLista*>().size(), 1);
    EXPECT_EQ(listaPropria->findChildren<TOrdemLista*>().size(), 0);
}

TEST(OrdemGrid, JanelaQueFicaAtivaRecebeOrdenacao)
{
    InstalarOrdemGrids();
    // After installing, the grid of a newly activated window gets one sorter.
    InstalarOrdemGrids(); // a second call changes nothing
    auto janela = std::make_unique<QDialog>();
    TTabelaMemoria tabela({{"A", TTipoCampo::Texto, 1, "A", 1}});
    auto* grid = new QTableView(janela.get());
    grid->setModel(&tabela);
    janela->show();
    QApplication::setActiveWindow(janela.get());
    EXPECT_EQ(grid->findChildren<TOrdemGrid*>().size(), 1);

    // Windows activated after uninstalling get no sorter.
    DesinstalarOrdemGrids();
    auto outra = std::make_unique<QDialog>();
    auto* semOrdem = new QTableView(outra.get());
    outra->show();
    QApplication::setActiveWindow(outra.get());
    EXPECT_EQ(semOrdem->findChildren<TOrdemGrid*>().size(), 0);
}

TEST(OrdemLista, OrdenaItensMantendoSelecaoESetas)
{
    QDialog janela;
    auto* lista = new QTreeWidget(&janela);
    lista->setHeaderLabels({"Placa", "Permanência"});
    for (const auto& [placa, tempo] :
        {std::pair{"AAA", "1d 00h"}, {"BBB", "45 min"}, {"CCC", "-"}, {"DDD", "2h 10min"}})
        lista->addTopLevelItem(new QTreeWidgetItem({placa, tempo}));
    lista->setCurrentItem(lista->topLevelItem(3));
    AnexarOrdem(&janela);
    auto* ordem = lista->findChild<TOrdemLista*>();

    const auto placas = [&] {
        QStringList p;
        for (int i = 0; i < lista->topLevelItemCount(); ++i)
            p.append(lista->topLevelItem(i)->text(0));
        return p;
    };
    // "-" is blank and goes last; the others sort by minutes (45 min, 130 min, 1440 min), and the
    // current item DDD stays current and selected.
    ordem->ClicarTitulo(1);
    EXPECT_EQ(placas(), (QStringList{"BBB", "DDD", "AAA", "CCC"}));
    EXPECT_EQ(ordem->Tipo(), TTipoValor::tvDuracao);
    EXPECT_EQ(lista->headerItem()->text(1), "Permanência ▲");
    EXPECT_EQ(lista->currentItem()->text(0), "DDD");
    ASSERT_EQ(lista->selectedItems().size(), 1);
    EXPECT_EQ(lista->selectedItems().first()->text(0), "DDD");

    ordem->ClicarTitulo(1);
    EXPECT_EQ(placas(), (QStringList{"AAA", "DDD", "BBB", "CCC"}));
    EXPECT_EQ(lista->headerItem()->text(1), "Permanência ▼");
    // Sorting by another column clears the arrow from the previous title.
    ordem->ClicarTitulo(0);
    EXPECT_EQ(lista->headerItem()->text(1), "Permanência");
    EXPECT_EQ(lista->headerItem()->text(0), "Placa ▲");

    // A refill in another order is put back in order by the screen's call.
    lista->clear();
    for (const char* placa : {"ZZZ", "MMM"})
        lista->addTopLevelItem(new QTreeWidgetItem({placa, ""}));
    // ReordenarLista reapplies the active order (Placa ascending) to the refilled items.
    ReordenarLista(lista);
    EXPECT_EQ(placas(), (QStringList{"MMM", "ZZZ"}));
}

} // namespace
