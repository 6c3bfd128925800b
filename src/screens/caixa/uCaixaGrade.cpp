/*
 * Builds the drawer screens' read-only grids, turns movement kinds into their captions, and
 * colours and aligns rows through a delegate. CriarGrade binds a grid to its memory table and
 * sizes its columns. TDelegadoCores runs for every cell it paints and asks a callback for that
 * row's text colour, so the colour always follows what the table holds at paint time.
 */
#include "uCaixaGrade.h"

#include <QHeaderView>
#include <QTableView>

#include "Rvx.Tabela.h"

QTableView* CriarGrade(QWidget* dono, const char* nome, TTabelaMemoria* tabela)
{
    auto* grade = new QTableView(dono);
    grade->setObjectName(QString::fromLatin1(nome));
    grade->setModel(tabela);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->verticalHeader()->hide();
    grade->horizontalHeader()->setStretchLastSection(true);
    // A long description wraps onto a second line that its row makes room for.
    grade->setWordWrap(true);
    // Row heights follow their contents, so a wrapped description gets its second line instead of
    // being clipped.
    grade->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    AplicarColunas(grade);
    return grade;
}

QString TipoDoMovimento(const QString& tipo)
{
    if (tipo == QLatin1String("entrada"))
        return QStringLiteral("Entrada");
    if (tipo == QLatin1String("sangria"))
        return QStringLiteral("Sangria");
    if (tipo == QLatin1String("suprimento"))
        return QStringLiteral("Suprimento");
    return QStringLiteral("Saída");
}

QString NaturezaDoMovimento(const QString& tipo, double valor)
{
    // For example, an "entrada" of -10 becomes "saida" and is captioned "Saída", while an
    // "entrada" of 10 or a "sangria" of any sign keeps its kind.
    return tipo == QLatin1String("entrada") && valor < 0 ? QStringLiteral("saida") : tipo;
}

TDelegadoCores::TDelegadoCores(TCorDaLinha corDaLinha, QSet<int> aDireita, QObject* dono)
    : QStyledItemDelegate(dono)
    , FCorDaLinha(std::move(corDaLinha))
    , FADireita(std::move(aDireita))
{
}

void TDelegadoCores::initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const
{
    QStyledItemDelegate::initStyleOption(opcao, indice);
    // Alignment is set before the selected check, so right-aligned columns stay right-aligned on
    // the selected row as well.
    if (FADireita.contains(indice.column()))
        opcao->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    // A selected row keeps the style's highlight text colour, so the row colour never clashes with
    // the selection background.
    if (opcao->state & QStyle::State_Selected)
        return;
    const QColor cor = CorDoTexto(indice.row());
    if (cor.isValid())
        opcao->palette.setColor(QPalette::Text, cor);
}
