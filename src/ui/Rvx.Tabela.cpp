/*
 * Implements the in-memory table model. The field list is fixed at construction. Rows are QVariant
 * vectors in field order, and a separate list of shown titles starts as the fields' titles and can
 * change without touching the fields. Preencher replaces every row in one model reset. Permutar
 * reorders rows as a layout change and remaps persistent indexes, so the selections of attached
 * views follow their records. Views read formatted text through DisplayRole and raw values through
 * EditRole, and AplicarColunas turns field widths in characters into pixels.
 */
#include "Rvx.Tabela.h"

#include <QDate>
#include <QDateTime>
#include <QFontMetrics>
#include <QStyle>
#include <QTableView>

#include "Rvx.Format.h"

TTabelaMemoria::TTabelaMemoria(QList<TCampo> campos, QObject* pai)
    : QAbstractTableModel(pai)
    , FCampos(std::move(campos))
{
    // FTitulos gets exactly one entry per field, which headerData and DefinirTituloExibido rely on
    // for their bounds checks.
    for (const TCampo& campo : FCampos)
        FTitulos.append(campo.Titulo);
}

int TTabelaMemoria::IndiceCampo(const QString& nome) const
{
    // Linear search where the first match wins, so of two fields whose names differ only in letter
    // case only the first can be found by name.
    for (int i = 0; i < FCampos.size(); ++i)
        if (FCampos[i].Nome.compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TTabelaMemoria::Preencher(QList<TLinha> linhas)
{
    beginResetModel();
    FLinhas = std::move(linhas);
    // resize pads short rows with null QVariants, which show as empty, and cuts long ones. Every
    // row then holds one value per field, so Valor and data can index a row by column without
    // checking its length.
    for (TLinha& linha : FLinhas)
        linha.resize(FCampos.size());
    endResetModel();
}

void TTabelaMemoria::Limpar()
{
    Preencher({});
}

QVariant TTabelaMemoria::Valor(int linha, int coluna) const
{
    // An out-of-range row or column gives a null QVariant, and so does the -1 that IndiceCampo
    // returns for an unknown field name.
    if (linha < 0 || linha >= Linhas() || coluna < 0 || coluna >= FCampos.size())
        return {};
    return FLinhas[linha][coluna];
}

QVariant TTabelaMemoria::Valor(int linha, const QString& campo) const
{
    return Valor(linha, IndiceCampo(campo));
}

int TTabelaMemoria::Localizar(const QString& campo, const QVariant& valor) const
{
    const int coluna = IndiceCampo(campo);
    if (coluna < 0)
        return -1;
    // Returns only the first row whose value equals `valor` under QVariant's ==.
    for (int i = 0; i < Linhas(); ++i)
        if (FLinhas[i][coluna] == valor)
            return i;
    return -1;
}

void TTabelaMemoria::Permutar(const std::vector<int>& ordem)
{
    // A list whose length differs from the row count is ignored, and no layout signal is emitted.
    if (static_cast<int>(ordem.size()) != Linhas())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> novaPosicao(ordem.size());
    QList<TLinha> novas;
    novas.reserve(Linhas());
    for (int i = 0; i < Linhas(); ++i) {
        // novaPosicao is the inverse permutation. With ordem = {2,0,1}, old row 2 becomes row 0,
        // so novaPosicao = {1,2,0}, and an index on old row 0 moves to row 1.
        novaPosicao[ordem[i]] = i;
        // Moving out of FLinhas leaves its source rows empty, which is harmless because FLinhas is
        // replaced right after the loop.
        novas.append(std::move(FLinhas[ordem[i]]));
    }
    FLinhas = std::move(novas);
    // Persistent indexes are remapped after the rows move and before layoutChanged, so views see
    // the new positions when they relayout.
    const QModelIndexList antigos = persistentIndexList();
    QModelIndexList novos;
    novos.reserve(antigos.size());
    for (const QModelIndex& antigo : antigos)
        novos.append(index(novaPosicao[antigo.row()], antigo.column()));
    changePersistentIndexList(antigos, novos);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TTabelaMemoria::DefinirVisivel(const QString& campo, bool visivel)
{
    const int coluna = IndiceCampo(campo);
    if (coluna >= 0)
        FCampos[coluna].Visivel = visivel;
}

void TTabelaMemoria::DefinirTituloExibido(int coluna, const QString& titulo)
{
    // An unchanged title emits nothing, so re-applying the same header text causes no header
    // repaint.
    if (coluna < 0 || coluna >= FTitulos.size() || FTitulos[coluna] == titulo)
        return;
    FTitulos[coluna] = titulo;
    emit headerDataChanged(Qt::Horizontal, coluna, coluna);
}

QString TTabelaMemoria::Formatar(TTipoCampo tipo, const QVariant& valor)
{
    // A null value shows as empty text, whatever the field's kind.
    if (valor.isNull())
        return {};
    switch (tipo) {
    case TTipoCampo::Moeda:
        return FormatarMoeda(valor.toDouble());
    case TTipoCampo::DataHora:
        return valor.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    case TTipoCampo::Data:
        return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case TTipoCampo::Booleano:
        return valor.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    case TTipoCampo::Inteiro:
    case TTipoCampo::Texto:
        break;
    }
    // Integers and texts fall back to QVariant's own string conversion.
    return valor.toString();
}

int TTabelaMemoria::rowCount(const QModelIndex& pai) const
{
    // The table is flat: a valid parent index has no rows or columns.
    return pai.isValid() ? 0 : Linhas();
}

int TTabelaMemoria::columnCount(const QModelIndex& pai) const
{
    return pai.isValid() ? 0 : static_cast<int>(FCampos.size());
}

QVariant TTabelaMemoria::data(const QModelIndex& indice, int papel) const
{
    if (!indice.isValid())
        return {};
    // The field's kind decides both the display formatting and the alignment: money and integers
    // align right, every other kind aligns left.
    const TTipoCampo tipo = FCampos[indice.column()].Tipo;
    switch (papel) {
    case Qt::DisplayRole:
        return Formatar(tipo, Valor(indice.row(), indice.column()));
    case Qt::EditRole:
        // EditRole gives the stored value unformatted, so callers can compare typed values instead
        // of display text.
        return Valor(indice.row(), indice.column());
    case Qt::TextAlignmentRole:
        if (tipo == TTipoCampo::Moeda || tipo == TTipoCampo::Inteiro)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TTabelaMemoria::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < FTitulos.size())
        return FTitulos[secao];
    return QAbstractTableModel::headerData(secao, orientacao, papel);
}

void AplicarColunas(QTableView* view)
{
    const auto* tabela = qobject_cast<const TTabelaMemoria*>(view->model());
    if (!tabela)
        return;
    // Widths are in characters of the view's font, plus room for the cell margins. A character
    // counts as wide as a digit: dates, times and amounts are mostly digits, which are wider
    // than the font's average character.
    const QFontMetrics medidas(view->font());
    // For example, with an average width of 6 px and a digit width of 7 px, each character counts
    // as 7 px.
    const int caractere = qMax(medidas.averageCharWidth(), medidas.horizontalAdvance(QLatin1Char('0')));
    // The focus frame margin on both sides plus 6 px. With a 2 px margin that is 10 px, so a field
    // of Largura 9 at 7 px per character gets 73 px.
    const int margem = 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 6;
    for (int coluna = 0; coluna < tabela->Campos().size(); ++coluna) {
        const TCampo& campo = tabela->Campo(coluna);
        // Hidden state is set for every column, so a field shown again through DefinirVisivel
        // reappears on the next call. Widths are set only for visible fields with a positive
        // Largura, and the other columns keep whatever width the view gives them.
        view->setColumnHidden(coluna, !campo.Visivel);
        if (campo.Visivel && campo.Largura > 0)
            view->setColumnWidth(coluna, campo.Largura * caractere + margem);
    }
}
