#pragma once
// What the drawer screens share about their grids: how a grid is made, the caption of a
// movement kind and the delegate that colours unselected rows.

#include <QColor>
#include <QSet>
#include <QString>
#include <QStyledItemDelegate>
#include <functional>

inline constexpr char CorEntrada[] = "#1A7F37";
inline constexpr char CorSuprimento[] = "#1A5AB0";
inline constexpr char CorSangria[] = "#C42A2A";

class QTableView;
class TTabelaMemoria;

// A read-only grid over `tabela` that selects whole rows, one at a time, with the fields' widths.
QTableView* CriarGrade(QWidget* dono, const char* nome, TTabelaMemoria* tabela);

// "Entrada", "Sangria" or "Suprimento" for those kinds; any other kind is an outflow, "Saída".
QString TipoDoMovimento(const QString& tipo);
// The kind a movement is shown as: a negative "entrada" (money given back on a ticket, such as a
// correction's refund) leaves the drawer, so it is a "saida"; any other keeps its kind.
QString NaturezaDoMovimento(const QString& tipo, double valor);

// Paints the text of every unselected row in the colour `corDaLinha` gives for it (an
// invalid colour keeps the normal one) and right-aligns the columns in `aDireita`.
class TDelegadoCores : public QStyledItemDelegate {
public:
    using TCorDaLinha = std::function<QColor(int linha)>;
    TDelegadoCores(TCorDaLinha corDaLinha, QSet<int> aDireita, QObject* dono);
    // The text colour of an unselected row; invalid for the normal one.
    QColor CorDoTexto(int linha) const { return FCorDaLinha(linha); }

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override;

private:
    TCorDaLinha FCorDaLinha;
    QSet<int> FADireita;
};
