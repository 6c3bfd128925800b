#include "uCaixaGrade.h"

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

TDelegadoCores::TDelegadoCores(TCorDaLinha corDaLinha, QSet<int> aDireita, QObject* dono)
    : QStyledItemDelegate(dono), FCorDaLinha(std::move(corDaLinha)), FADireita(std::move(aDireita))
{
}

void TDelegadoCores::initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const
{
    QStyledItemDelegate::initStyleOption(opcao, indice);
    if (FADireita.contains(indice.column()))
        opcao->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    if (opcao->state & QStyle::State_Selected)
        return;
    const QColor cor = CorDoTexto(indice.row());
    if (cor.isValid())
        opcao->palette.setColor(QPalette::Text, cor);
}
