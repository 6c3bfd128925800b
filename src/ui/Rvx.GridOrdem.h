#pragma once
// Column sorting for every grid and list of the program, with no code in the
// screens: once installed, each window that becomes active gets a sorter on
// every QTableView showing a TTabelaMemoria (TOrdemGrid) and every QTreeWidget
// (TOrdemLista). Clicking a title sorts ascending, again descending; the title
// shows " ▲" or " ▼". Grids show formatted text (R$ 1.234,56, dd/mm/yyyy,
// 1h 05min), so a text column is compared by the value its texts read as.
//
// A view that sorts by itself opts out with
//   view->setProperty(PropOrdemPropria, true);
// Views with Qt's own sorting switched on are left alone as well.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QTableView;
class QTreeWidget;
class QWidget;
class TTabelaMemoria;

inline constexpr char PropOrdemPropria[] = "rvxOrdemPropria";

enum class TTipoValor { tvNumero, tvData, tvDuracao, tvTexto };

struct TChave {
    bool Vazio = true;
    double Num = 0;
    QString Txt;
};

// Blank after trimming, "-" or "—".
bool CelulaVazia(const QString& texto);
// "R$ 1.234,56", "-3", "12%": "." is always a thousands separator.
std::optional<double> LerComoNumero(const QString& texto);
// "05/2024", "01/05/2024", "1/5/24 10:30", "10:30:15", as days since 30/12/1899.
std::optional<double> LerComoData(const QString& texto);
// "45 min", "2h 10min", "1d 00h", as minutes.
std::optional<double> LerComoDuracao(const QString& texto);

// The first of number, date, duration that every non-empty text reads as; text otherwise.
TTipoValor DetectarTipo(const QStringList& textos);
TChave MontarChave(TTipoValor tipo, const QString& texto);
// Empty keys go last in both directions; `desc` reverses only the value comparison.
int CompararChaves(const TChave& a, const TChave& b, TTipoValor tipo, bool desc);
// Row order for the keys; equal keys keep their relative order.
std::vector<int> OrdemEstavel(const std::vector<TChave>& chaves, TTipoValor tipo, bool desc);

// Sorts the table's rows by a field (stable, empty values last). Typed fields
// compare natively; text fields by the kind their texts read as. Rows are
// rewritten only when the order changes. False when the table has no such field.
bool OrdenarTabela(TTabelaMemoria& tabela, const QString& campo, bool desc);
// Every title plain, the sort field's (if any) with " ▲" or " ▼".
void DecorarTitulos(TTabelaMemoria& tabela, const QString& campo, bool desc);
// A title without a trailing " ▲" / " ▼", and one with the arrow of the direction.
QString TituloSemSeta(const QString& titulo);
QString TituloComSeta(const QString& titulo, bool desc);

// Sorter of one grid; a child of the view, so it lives as long as the grid does.
class TOrdemGrid : public QObject {
    Q_OBJECT
public:
    explicit TOrdemGrid(QTableView* grid);

    // Clicks on a title as the user does.
    void ClicarTitulo(int coluna);
    // Sorts by the current field now (nothing when unsorted).
    void Aplicar();
    QString Campo() const { return FCampo; }
    bool Descendente() const { return FDesc; }

private:
    void Vincular();
    void DadosMudaram();
    void AtualizarTitulos();

    QTableView* FGrid;
    QPointer<TTabelaMemoria> FTabela;
    QMetaObject::Connection FLigacoes[4];
    QString FCampo;
    bool FDesc = false;
    bool FOcupado = false;
    bool FPendente = false;
};

// Sorter of one list (QTreeWidget, top-level items). Screens that refill the
// list call Reordenar afterwards (or ReordenarLista).
class TOrdemLista : public QObject {
    Q_OBJECT
public:
    explicit TOrdemLista(QTreeWidget* lista);

    void ClicarTitulo(int coluna);
    void Reordenar();
    int Coluna() const { return FColuna; }
    bool Descendente() const { return FDesc; }
    TTipoValor Tipo() const { return FTipo; }

private:
    void AtualizarTitulos();

    QTreeWidget* FLista;
    int FColuna = -1;
    bool FDesc = false;
    TTipoValor FTipo = TTipoValor::tvTexto;
};

// Re-sorts a list after its items were refilled; nothing when it has no sorter.
void ReordenarLista(QTreeWidget* lista);

// Attaches sorters to the grids and lists inside a window that have none yet.
void AnexarOrdem(QWidget* janela);

// Hooks window activation for the whole application (once; a second call does
// nothing). Needs a QApplication. DesinstalarOrdemGrids unhooks it.
void InstalarOrdemGrids();
void DesinstalarOrdemGrids();
