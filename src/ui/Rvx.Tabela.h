#pragma once
// In-memory table behind every list grid: named fields with a kind, size, title,
// display width and visibility, rows of values in field order. Refilled whole
// (one reset per refill), never edited through the view.
//
//   TTabelaMemoria tabela({{"Placa", TTipoCampo::Texto, 8, "Placa", 9},
//                          {"Total", TTipoCampo::Moeda, 0, "Total", 12},
//                          {"Id", TTipoCampo::Inteiro, 0, "", 0, false}});
//   view->setModel(&tabela);
//   tabela.Preencher(linhas);          // QList<TTabelaMemoria::TLinha>
//   AplicarColunas(view);              // widths and hidden columns
#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <vector>

class QTableView;

enum class TTipoCampo {
    Texto, // QString
    Inteiro, // qint64
    Moeda, // double reais, shown "R$ 1.234,56"
    DataHora, // QDateTime, shown "dd/mm/yyyy hh:nn"
    Data, // QDate, shown "dd/mm/yyyy"
    Booleano // bool, shown "Sim"/"Não"
};

struct TCampo {
    QString Nome;
    TTipoCampo Tipo = TTipoCampo::Texto;
    int Tamanho = 0; // declared text length; informative, values are never cut
    QString Titulo;
    int Largura = 0; // display width in characters; 0 leaves the view's default
    bool Visivel = true;
};

class TTabelaMemoria : public QAbstractTableModel {
    Q_OBJECT
public:
    using TLinha = QVector<QVariant>; // one value per field, in field order; null = empty

    explicit TTabelaMemoria(QList<TCampo> campos, QObject* pai = nullptr);

    const QList<TCampo>& Campos() const { return FCampos; }
    const TCampo& Campo(int coluna) const { return FCampos.at(coluna); }
    // Column of a field by name, letter case ignored; -1 when there is none.
    int IndiceCampo(const QString& nome) const;

    // Replaces every row in one reset; rows shorter or longer than the field list
    // are padded with nulls or cut to it.
    void Preencher(QList<TLinha> linhas);
    void Limpar();

    int Linhas() const { return static_cast<int>(FLinhas.size()); }
    QVariant Valor(int linha, int coluna) const;
    QVariant Valor(int linha, const QString& campo) const;
    // Row holding `valor` in `campo` (exact match), -1 when none.
    int Localizar(const QString& campo, const QVariant& valor) const;

    // Reorders the rows: new row i is old row ordem[i]. Selections and the
    // current row of attached views follow their records.
    void Permutar(const std::vector<int>& ordem);

    // Takes effect on a view at the next AplicarColunas.
    void DefinirVisivel(const QString& campo, bool visivel);
    // The title shown in the header; the field's own title stays as declared.
    QString TituloExibido(int coluna) const { return FTitulos.at(coluna); }
    void DefinirTituloExibido(int coluna, const QString& titulo);

    // Display text of a value of the given kind, as the grid shows it.
    static QString Formatar(TTipoCampo tipo, const QVariant& valor);

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;

private:
    QList<TCampo> FCampos;
    QList<QString> FTitulos;
    QList<TLinha> FLinhas;
};

// Applies the fields' display widths and visibility to a view of a TTabelaMemoria.
// Does nothing when the view shows another model.
void AplicarColunas(QTableView* view);
