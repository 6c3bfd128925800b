/*
 * Sorts table views over TTabelaMemoria and tree widgets when their header is clicked.
 * InstalarOrdemGrids filters every application event, and on each window activation AnexarOrdem
 * gives every view that does not sort itself one sorter. A click chooses the column and toggles
 * the direction. Keys come from the native field type, or from the texts after detecting whether
 * they read as number, date or duration. A stable index sort gives a permutation, which is applied
 * to the model or to the item list, and the chosen header title gets an arrow. TOrdemGrid sorts
 * again, in a queued call, after its model's data changes.
 */
#include "Rvx.GridOrdem.h"

#include <QApplication>
#include <QCollator>
#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QHeaderView>
#include <QLocale>
#include <QRegularExpression>
#include <QTableView>
#include <QTreeWidget>
#include <algorithm>
#include <numeric>

#include "Rvx.Tabela.h"

namespace {

// A space plus one single-unit arrow, so TituloSemSeta removes exactly two characters.
const QString SetaAcima = QStringLiteral(" ▲");
const QString SetaAbaixo = QStringLiteral(" ▼");

// Example: 31/12/1899 at 12:00 gives 1 + 43200/86400 = 1.5; a bare time alone falls between 0 and
// 1.
double DiasDesdeBase(const QDate& data, int segundosDoDia)
{
    // Day count from 30/12/1899 with the time as fraction: one scale for dates,
    // date-times, month/year and bare times alike.
    static const QDate base(1899, 12, 30);
    return static_cast<double>(base.daysTo(data)) + segundosDoDia / 86400.0;
}

// Two-digit years fall in the 100 years starting 50 years ago.
int AnoCompleto(const QString& ano)
{
    const int valor = ano.toInt();
    // Only two digits are widened; "2024" or "124" are taken as written.
    if (ano.size() != 2)
        return valor;
    // With a current year of 2025 the window starts at 1975: "30" gives 1930, which is below 1975,
    // so 2030; "80" gives 1980.
    const int inicio = QDate::currentDate().year() - 50;
    int completo = inicio / 100 * 100 + valor;
    if (completo < inicio)
        completo += 100;
    return completo;
}

std::optional<int> SegundosDoDia(const QString& h, const QString& m, const QString& s)
{
    // An hour above 23 or a minute above 59 makes the QTime invalid, so "25:00" is rejected;
    // missing seconds count as 0.
    const QTime hora(h.toInt(), m.toInt(), s.isEmpty() ? 0 : s.toInt());
    if (!hora.isValid())
        return std::nullopt;
    return hora.msecsSinceStartOfDay() / 1000;
}

std::optional<double> LerComo(TTipoValor tipo, const QString& texto)
{
    switch (tipo) {
    case TTipoValor::tvNumero:
        return LerComoNumero(texto);
    case TTipoValor::tvData:
        return LerComoData(texto);
    case TTipoValor::tvDuracao:
        return LerComoDuracao(texto);
    case TTipoValor::tvTexto:
        break;
    }
    // Text has no numeric reading, so DetectarTipo never tries it.
    return std::nullopt;
}

const QCollator& Colacao()
{
    // One case-insensitive Brazilian Portuguese collator per thread, built on first use.
    thread_local const QCollator colacao = [] {
        QCollator c(QLocale(QLocale::Portuguese, QLocale::Brazil));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return colacao;
}

// The comparison of CompararChaves with the text step supplied, so that a
// whole column can compare precomputed collation keys.
template <class CompararTexto>
int Comparar(const TChave& a, const TChave& b, TTipoValor tipo, bool desc, CompararTexto texto)
{
    // Empty keys return before the direction is applied, so they end last in both directions; two
    // empties are equal.
    if (a.Vazio || b.Vazio)
        return int(a.Vazio) - int(b.Vazio);
    int resultado;
    if (tipo == TTipoValor::tvTexto)
        resultado = texto();
    else
        resultado = a.Num < b.Num ? -1 : (a.Num > b.Num ? 1 : 0);
    return desc ? -resultado : resultado;
}

TChave ChaveNativa(TTipoCampo tipo, const QVariant& valor)
{
    TChave chave;
    if (valor.isNull())
        return chave;
    switch (tipo) {
    case TTipoCampo::DataHora: {
        const QDateTime momento = valor.toDateTime();
        if (!momento.isValid())
            return chave;
        chave.Num = static_cast<double>(momento.toMSecsSinceEpoch());
        break;
    }
    case TTipoCampo::Data: {
        const QDate data = valor.toDate();
        if (!data.isValid())
            return chave;
        chave.Num = static_cast<double>(data.toJulianDay());
        break;
    }
    case TTipoCampo::Booleano:
        chave.Num = valor.toBool() ? 1 : 0;
        break;
    default:
        chave.Num = valor.toDouble();
    }
    chave.Vazio = false;
    return chave;
}

// Lets callers skip the permutation when nothing would move.
bool Identidade(const std::vector<int>& ordem)
{
    for (size_t i = 0; i < ordem.size(); ++i)
        if (ordem[i] != static_cast<int>(i))
            return false;
    return true;
}

// Views that sort by themselves are left alone.
template <class TView> bool Aceita(const TView* view)
{
    // A view is skipped when the PropOrdemPropria property is set or its built-in sorting is
    // enabled.
    return !view->property(PropOrdemPropria).toBool() && !view->isSortingEnabled();
}

} // namespace

bool CelulaVazia(const QString& texto)
{
    const QString limpo = texto.trimmed();
    return limpo.isEmpty() || limpo == QStringLiteral("-") || limpo == QStringLiteral("—");
}

// Brazilian form: "R$ 1.234,56" loses "R$" and spaces, passes the character check, loses the dots,
// becomes "1234.56" and gives 1234.56. Dots are always dropped as thousands separators and the
// first comma becomes the decimal point.
std::optional<double> LerComoNumero(const QString& texto)
{
    QString s = texto.trimmed();
    const int real = s.indexOf(QStringLiteral("R$"), 0, Qt::CaseInsensitive);
    if (real >= 0)
        s.remove(real, 2);
    // Removes the non-breaking space, which locale-formatted text may contain.
    s.remove(QChar(0x00A0));
    s.remove(QLatin1Char(' '));
    const int porcento = s.indexOf(QLatin1Char('%'));
    if (porcento >= 0)
        s.remove(porcento, 1);
    if (s.isEmpty())
        return std::nullopt;
    // Any letter or other symbol rejects the cell, so mixed text never reads as a number.
    for (const QChar c : s)
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && !QStringLiteral("+,-.").contains(c))
            return std::nullopt;
    s.remove(QLatin1Char('.'));
    const int virgula = s.indexOf(QLatin1Char(','));
    if (virgula >= 0)
        s[virgula] = QLatin1Char('.');
    bool ok = false;
    const double valor = s.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return valor;
}

// Tries three shapes in order: month/year ("03/2024" gives 1 March 2024), day/month/year with an
// optional time, and a bare time ("08:30" gives 30600/86400 of a day).
std::optional<double> LerComoData(const QString& texto)
{
    static const QRegularExpression mesAno(QStringLiteral(R"(^(\d{1,2})/(\d{4})$)"));
    static const QRegularExpression dataHora(
        QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{2,4})( (\d{1,2}):(\d{2})(:(\d{2}))?)?$)"));
    static const QRegularExpression hora(QStringLiteral(R"(^(\d{1,2}):(\d{2})(:(\d{2}))?$)"));

    const QString s = texto.trimmed();
    // Every accepted shape starts with a digit, so other text is rejected before any regex runs.
    if (s.isEmpty() || !(s[0] >= QLatin1Char('0') && s[0] <= QLatin1Char('9')))
        return std::nullopt;

    if (const auto m = mesAno.match(s); m.hasMatch()) {
        const QDate data(m.captured(2).toInt(), m.captured(1).toInt(), 1);
        if (!data.isValid())
            return std::nullopt;
        return DiasDesdeBase(data, 0);
    }
    if (const auto m = dataHora.match(s); m.hasMatch()) {
        // Day comes first: group 1 is the day, 2 the month, 3 the year, which may have two to four
        // digits.
        const QDate data(AnoCompleto(m.captured(3)), m.captured(2).toInt(), m.captured(1).toInt());
        if (!data.isValid())
            return std::nullopt;
        int segundos = 0;
        // Group 4 is the whole optional time; the seconds are group 8, because group 7 also holds
        // the colon.
        if (m.hasCaptured(4)) {
            const auto hora = SegundosDoDia(m.captured(5), m.captured(6), m.captured(8));
            if (!hora)
                return std::nullopt;
            segundos = *hora;
        }
        return DiasDesdeBase(data, segundos);
    }
    if (const auto m = hora.match(s); m.hasMatch()) {
        const auto hora = SegundosDoDia(m.captured(1), m.captured(2), m.captured(4));
        if (!hora)
            return std::nullopt;
        return *hora / 86400.0;
    }
    return std::nullopt;
}

// Returns minutes: "1d 2h 30min" gives 1440 + 120 + 30 = 1590. Absent parts capture empty and
// count as 0. A bare "5" matches no part and is rejected.
std::optional<double> LerComoDuracao(const QString& texto)
{
    static const QRegularExpression duracao(QStringLiteral(R"(^(?:(\d+)d)?\s*(?:(\d+)h)?\s*(?:(\d+)\s*min)?$)"));
    const QString s = texto.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    const auto m = duracao.match(s);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toDouble() * 1440 + m.captured(2).toDouble() * 60 + m.captured(3).toDouble();
}

// Tries number, then date, then duration. A type wins when at least one cell is non-empty and
// every non-empty cell parses, so {"10", "-", "2,5"} is numeric, while an all-empty column or any
// stray word gives text.
TTipoValor DetectarTipo(const QStringList& textos)
{
    for (const TTipoValor tipo : {TTipoValor::tvNumero, TTipoValor::tvData, TTipoValor::tvDuracao}) {
        bool algum = false;
        bool cabe = true;
        for (const QString& texto : textos) {
            if (CelulaVazia(texto))
                continue;
            algum = true;
            if (!LerComo(tipo, texto)) {
                cabe = false;
                break;
            }
        }
        if (algum && cabe)
            return tipo;
    }
    return TTipoValor::tvTexto;
}

// Txt is always kept trimmed; Num is set only for non-empty, non-text cells and falls back to 0
// when parsing fails.
TChave MontarChave(TTipoValor tipo, const QString& texto)
{
    TChave chave;
    chave.Vazio = CelulaVazia(texto);
    chave.Txt = texto.trimmed();
    if (!chave.Vazio && tipo != TTipoValor::tvTexto)
        chave.Num = LerComo(tipo, texto).value_or(0);
    return chave;
}

int CompararChaves(const TChave& a, const TChave& b, TTipoValor tipo, bool desc)
{
    // Collates on every call; OrdemEstavel precomputes sort keys instead, for whole columns.
    return Comparar(a, b, tipo, desc, [&] { return Colacao().compare(a.Txt, b.Txt); });
}

// Entry k of the result is the original index that goes to position k: keys [3, 1, 2] ascending
// give [1, 2, 0]. Equal keys keep their original order.
std::vector<int> OrdemEstavel(const std::vector<TChave>& chaves, TTipoValor tipo, bool desc)
{
    std::vector<int> ordem(chaves.size());
    std::iota(ordem.begin(), ordem.end(), 0);
    std::vector<QCollatorSortKey> colacao;
    // Sort keys are built only for text; the text comparison, the only code that reads them, runs
    // only then.
    if (tipo == TTipoValor::tvTexto) {
        colacao.reserve(chaves.size());
        for (const TChave& chave : chaves)
            colacao.push_back(Colacao().sortKey(chave.Txt));
    }
    std::stable_sort(ordem.begin(), ordem.end(), [&](int a, int b) {
        return Comparar(chaves[a], chaves[b], tipo, desc, [&] { return colacao[a].compare(colacao[b]); }) < 0;
    });
    return ordem;
}

// Returns false only for an unknown field; with fewer than two rows it succeeds without touching
// the table.
bool OrdenarTabela(TTabelaMemoria& tabela, const QString& campo, bool desc)
{
    const int coluna = tabela.IndiceCampo(campo);
    if (coluna < 0)
        return false;
    const int linhas = tabela.Linhas();
    if (linhas < 2)
        return true;

    std::vector<TChave> chaves(linhas);
    // Non-text fields keep tvNumero, so their native keys compare numerically.
    TTipoValor tipo = TTipoValor::tvNumero;
    const TTipoCampo tipoCampo = tabela.Campo(coluna).Tipo;
    if (tipoCampo == TTipoCampo::Texto) {
        QStringList textos;
        textos.reserve(linhas);
        for (int i = 0; i < linhas; ++i)
            textos.append(tabela.Valor(i, coluna).toString());
        tipo = DetectarTipo(textos);
        for (int i = 0; i < linhas; ++i)
            chaves[i] = MontarChave(tipo, textos[i]);
    } else {
        for (int i = 0; i < linhas; ++i)
            chaves[i] = ChaveNativa(tipoCampo, tabela.Valor(i, coluna));
    }
    const std::vector<int> ordem = OrdemEstavel(chaves, tipo, desc);
    // The table is left untouched when the order is already right.
    if (!Identidade(ordem))
        tabela.Permutar(ordem);
    return true;
}

QString TituloSemSeta(const QString& titulo)
{
    if (titulo.endsWith(SetaAcima) || titulo.endsWith(SetaAbaixo))
        return titulo.chopped(2);
    return titulo;
}

QString TituloComSeta(const QString& titulo, bool desc)
{
    return TituloSemSeta(titulo) + (desc ? SetaAbaixo : SetaAcima);
}

// The field is matched case-insensitively and an empty name clears every arrow. Titles are rebuilt
// from the stored Titulo, so arrows never accumulate.
void DecorarTitulos(TTabelaMemoria& tabela, const QString& campo, bool desc)
{
    for (int coluna = 0; coluna < tabela.Campos().size(); ++coluna) {
        const TCampo& c = tabela.Campo(coluna);
        const bool ordenada = !campo.isEmpty() && c.Nome.compare(campo, Qt::CaseInsensitive) == 0;
        tabela.DefinirTituloExibido(coluna, ordenada ? TituloComSeta(c.Titulo, desc) : c.Titulo);
    }
}

// ---------------------------------------------------------------- TOrdemGrid

TOrdemGrid::TOrdemGrid(QTableView* grid)
    : QObject(grid)
    , FGrid(grid)
{
    // The sorter is a child of the grid and is deleted with it.
    QHeaderView* titulos = grid->horizontalHeader();
    titulos->setSectionsClickable(true);
    titulos->setHighlightSections(true);
    connect(titulos, &QHeaderView::sectionClicked, this, &TOrdemGrid::ClicarTitulo);
    Vincular();
}

// Drops the four previous connections first, so swapping models never leaves a sorter listening to
// two tables. A model that is not a TTabelaMemoria leaves FTabela null and nothing connected.
void TOrdemGrid::Vincular()
{
    for (auto& ligacao : FLigacoes)
        disconnect(ligacao);
    FTabela = qobject_cast<TTabelaMemoria*>(FGrid->model());
    if (!FTabela)
        return;
    FLigacoes[0] = connect(FTabela, &QAbstractItemModel::modelReset, this, &TOrdemGrid::DadosMudaram);
    FLigacoes[1] = connect(FTabela, &QAbstractItemModel::rowsInserted, this, &TOrdemGrid::DadosMudaram);
    FLigacoes[2] = connect(FTabela, &QAbstractItemModel::rowsRemoved, this, &TOrdemGrid::DadosMudaram);
    FLigacoes[3] = connect(FTabela, &QAbstractItemModel::dataChanged, this, &TOrdemGrid::DadosMudaram);
}

void TOrdemGrid::ClicarTitulo(int coluna)
{
    // The grid got a new model since the last bind: bind to it and forget the old sort column.
    if (FGrid->model() != FTabela.data()) {
        Vincular();
        FCampo.clear();
    }
    if (!FTabela || coluna < 0 || coluna >= FTabela->Campos().size())
        return;
    const QString nome = FTabela->Campo(coluna).Nome;
    // A new column starts ascending; clicking the same one again toggles the direction.
    if (nome.compare(FCampo, Qt::CaseInsensitive) != 0) {
        FCampo = nome;
        FDesc = false;
    } else {
        FDesc = !FDesc;
    }
    Aplicar();
}

void TOrdemGrid::Aplicar()
{
    // Nothing to do without a sort column, or when the model changed and no click has rebound it
    // yet.
    if (FCampo.isEmpty() || !FTabela || FGrid->model() != FTabela.data())
        return;
    // The sorted field vanished from a reloaded table: drop the sort and its arrow.
    if (FTabela->IndiceCampo(FCampo) < 0) {
        FCampo.clear();
        AtualizarTitulos();
        return;
    }
    if (FTabela->Linhas() >= 2) {
        // The view's selection and current row are persistent indexes, so they
        // follow their records through the reorder.
        struct TSuspensao {
            TOrdemGrid& Dono;
            explicit TSuspensao(TOrdemGrid& dono)
                : Dono(dono)
            {
                Dono.FOcupado = true;
                Dono.FGrid->setUpdatesEnabled(false);
            }
            ~TSuspensao()
            {
                Dono.FGrid->setUpdatesEnabled(true);
                Dono.FOcupado = false;
            }
        } suspensao(*this);
        OrdenarTabela(*FTabela, FCampo, FDesc);
        if (FGrid->currentIndex().isValid())
            FGrid->scrollTo(FGrid->currentIndex());
    }
    AtualizarTitulos();
}

// A burst of reset, insert, remove and change signals queues a single Aplicar; FPendente blocks
// further queuing until it runs.
void TOrdemGrid::DadosMudaram()
{
    if (FOcupado || FPendente || FCampo.isEmpty())
        return;
    FPendente = true;
    // After the reload has finished (and the screen has picked its row); dropped
    // with this sorter if the grid goes first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            FPendente = false;
            Aplicar();
        },
        Qt::QueuedConnection);
}

void TOrdemGrid::AtualizarTitulos()
{
    if (FTabela)
        DecorarTitulos(*FTabela, FCampo, FDesc);
}

// --------------------------------------------------------------- TOrdemLista

TOrdemLista::TOrdemLista(QTreeWidget* lista)
    : QObject(lista)
    , FLista(lista)
{
    // Parented to the list, so it is deleted with it.
    QHeaderView* titulos = lista->header();
    titulos->setSectionsClickable(true);
    connect(titulos, &QHeaderView::sectionClicked, this, &TOrdemLista::ClicarTitulo);
}

void TOrdemLista::ClicarTitulo(int coluna)
{
    if (coluna < 0)
        return;
    if (coluna == FColuna) {
        FDesc = !FDesc;
    } else {
        FColuna = coluna;
        FDesc = false;
    }
    Reordenar();
    AtualizarTitulos();
}

// The type is detected afresh on every pass, because screens can refill the list with different
// content.
void TOrdemLista::Reordenar()
{
    const int quantos = FLista->topLevelItemCount();
    if (FColuna < 0 || quantos < 2)
        return;
    QStringList textos;
    textos.reserve(quantos);
    for (int i = 0; i < quantos; ++i)
        textos.append(FLista->topLevelItem(i)->text(FColuna));
    FTipo = DetectarTipo(textos);
    std::vector<TChave> chaves(quantos);
    for (int i = 0; i < quantos; ++i)
        chaves[i] = MontarChave(FTipo, textos[i]);
    const std::vector<int> ordem = OrdemEstavel(chaves, FTipo, FDesc);
    if (Identidade(ordem))
        return;

    // Taking the items out drops selection and current item; the list ends as it
    // began apart from the order, so its own signals stay quiet meanwhile.
    QTreeWidgetItem* atual = FLista->currentItem();
    const QList<QTreeWidgetItem*> selecionados = FLista->selectedItems();
    const QSignalBlocker silencio(FLista);
    // takeChildren removes every top-level item in its current order, which is the order the
    // indexes in `ordem` refer to.
    const QList<QTreeWidgetItem*> itens = FLista->invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem*> ordenados;
    ordenados.reserve(quantos);
    for (const int i : ordem)
        ordenados.append(itens[i]);
    FLista->addTopLevelItems(ordenados);
    // NoUpdate restores the current item without changing the selection rebuilt just below.
    if (atual)
        FLista->setCurrentItem(atual, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : selecionados)
        item->setSelected(true);
    if (QTreeWidgetItem* visivel = selecionados.isEmpty() ? atual : selecionados.first())
        FLista->scrollToItem(visivel);
}

// Strips any arrow from every column, then adds one to the sorted column only.
void TOrdemLista::AtualizarTitulos()
{
    QTreeWidgetItem* titulos = FLista->headerItem();
    for (int coluna = 0; coluna < FLista->columnCount(); ++coluna) {
        const QString plano = TituloSemSeta(titulos->text(coluna));
        titulos->setText(coluna, coluna == FColuna ? TituloComSeta(plano, FDesc) : plano);
    }
}

// Lets a screen sort again after refilling a list; it does nothing when no sorter is attached.
void ReordenarLista(QTreeWidget* lista)
{
    if (auto* ordem = lista->findChild<TOrdemLista*>(QString(), Qt::FindDirectChildrenOnly))
        ordem->Reordenar();
}

// ----------------------------------------------------------------- installer

void AnexarOrdem(QWidget* janela)
{
    // findChildren searches the whole tree, so nested views are found. Checking for an existing
    // sorter keeps repeated activations of one window from stacking sorters.
    for (QTableView* grid : janela->findChildren<QTableView*>())
        if (Aceita(grid) && !grid->findChild<TOrdemGrid*>(QString(), Qt::FindDirectChildrenOnly))
            new TOrdemGrid(grid);
    for (QTreeWidget* lista : janela->findChildren<QTreeWidget*>())
        if (Aceita(lista) && !lista->findChild<TOrdemLista*>(QString(), Qt::FindDirectChildrenOnly))
            new TOrdemLista(lista);
}

namespace {

// Installed on the whole application, it sees the activation of every window. It never consumes an
// event.
class TInstalador : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        if (evento->type() == QEvent::WindowActivate && alvo->isWidgetType()) {
            auto* janela = static_cast<QWidget*>(alvo);
            if (janela->isWindow())
                AnexarOrdem(janela);
        }
        return false;
    }
};

// QPointer becomes null when the installer is deleted, so InstalarOrdemGrids can install it again.
QPointer<TInstalador> GInstalador;

} // namespace

void InstalarOrdemGrids()
{
    // Does nothing when already installed or when no QApplication exists yet.
    if (GInstalador || !qApp)
        return;
    GInstalador = new TInstalador(qApp);
    qApp->installEventFilter(GInstalador);
}

void DesinstalarOrdemGrids()
{
    // Deleting the filter object also removes it from the application's filters; with nothing
    // installed this deletes null.
    delete GInstalador.data();
}
