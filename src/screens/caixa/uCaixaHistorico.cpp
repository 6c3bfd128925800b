/*
 * Lists the drawers opened in a chosen date range and, for the selected one, its movements, and
 * prints the closing of a chosen drawer. The period starts as the current month, taken from the
 * injected FHoje. The first showing, F5, Buscar and the two month buttons all call Carregar, which
 * fetches the list in the background and hands it to Preencher. Preencher keeps the list in
 * FLista, fills the drawer grid, selects the first row and calls LinhaMudou, which, like every
 * later row change, loads that drawer's movements. The drawer grid asks CorDaLinha for each row's
 * colour, and CorDaLinha reads back the texts already placed in the grid.
 */
#include "uCaixaHistorico.h"

#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "Rvx.Dialogs.h"
#include "Rvx.Format.h"
#include "Rvx.Imprimir.h"
#include "Rvx.Tabela.h"
#include "uCaixaGrade.h"
#include "uEscolherCupom.h"

namespace {

namespace Campo {
const QString Numero = QStringLiteral("Numero");
const QString Abertura = QStringLiteral("Abertura");
const QString AbertoPor = QStringLiteral("AbertoPor");
const QString Fechamento = QStringLiteral("Fechamento");
const QString FechadoPor = QStringLiteral("FechadoPor");
const QString Esperado = QStringLiteral("Esperado");
const QString Contado = QStringLiteral("Contado");
const QString Diferenca = QStringLiteral("Diferenca");
const QString Situacao = QStringLiteral("Situacao");
const QString Id = QStringLiteral("Id");
} // namespace Campo

// Shown in the closing columns of a drawer that has no closing; CorDaLinha relies on it having no
// digit 1 to 9.
const QString SemValor = QStringLiteral("-");
const QString SituacaoCaixaAberto = QStringLiteral("Aberto");
// Red marks a closing whose counted cash differs from the expected amount; it is the same colour
// that withdrawals use.
const QColor CorVermelha(QString::fromLatin1(CorSangria));
const QColor CorAzulMarinho(0x00, 0x00, 0x80);

// Each field gives its name, type, size, caption and column width. The last one, Id, has no
// caption and is not shown, and only IdSelecionado reads it back.
QList<TCampo> CamposCaixas()
{
    // Amounts are stored as formatted text, so the grid shows them exactly as FormatarMoeda wrote
    // them, and CorDaLinha inspects that text.
    return {{Campo::Numero, TTipoCampo::Texto, 8, QStringLiteral("Nº"), 6},
        {Campo::Abertura, TTipoCampo::Texto, 20, QStringLiteral("Abertura"), 16},
        {Campo::AbertoPor, TTipoCampo::Texto, 60, QStringLiteral("Aberto por"), 18},
        {Campo::Fechamento, TTipoCampo::Texto, 20, QStringLiteral("Fechamento"), 16},
        {Campo::FechadoPor, TTipoCampo::Texto, 60, QStringLiteral("Fechado por"), 18},
        {Campo::Esperado, TTipoCampo::Texto, 16, QStringLiteral("Esperado"), 13},
        {Campo::Contado, TTipoCampo::Texto, 16, QStringLiteral("Contado"), 13},
        {Campo::Diferenca, TTipoCampo::Texto, 16, QStringLiteral("Diferença"), 13},
        {Campo::Situacao, TTipoCampo::Texto, 12, QStringLiteral("Situação"), 10},
        {Campo::Id, TTipoCampo::Inteiro, 0, QString(), 0, false}};
}

QList<TCampo> CamposMovimentos()
{
    return {{QStringLiteral("Hora"), TTipoCampo::Texto, 10, QStringLiteral("Hora"), 8},
        {QStringLiteral("Tipo"), TTipoCampo::Texto, 14, QStringLiteral("Tipo"), 12},
        {QStringLiteral("Descricao"), TTipoCampo::Texto, 120, QStringLiteral("Descrição"), 46},
        {QStringLiteral("Valor"), TTipoCampo::Texto, 16, QStringLiteral("Valor"), 14}};
}

QString DataHora(const QDateTime& momento)
{
    return momento.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

TTabelaMemoria::TLinha LinhaDoCaixa(const TCaixaInfo& c)
{
    // A drawer that was never closed has nothing to show in the closing columns.
    const bool fechado = c.FechadoEm.isValid();
    const auto seFechado = [fechado](const QString& texto) { return fechado ? texto : SemValor; };
    // The order of values must match CamposCaixas field by field, ending with the raw Id for
    // IdSelecionado.
    return {QString::number(c.Id), DataHora(c.AbertoEm), c.AbertoPor, seFechado(DataHora(c.FechadoEm)),
        seFechado(c.FechadoPor), seFechado(FormatarMoeda(c.Calculado)), seFechado(FormatarMoeda(c.Informado)),
        seFechado(FormatarMoeda(c.Diferenca)),
        c.Status == QLatin1String("aberto") ? SituacaoCaixaAberto : QStringLiteral("Fechado"), c.Id};
}

// Withdrawals and other outflows are listed as negative amounts.
TTabelaMemoria::TLinha LinhaDoMovimento(const TCaixaMov& m)
{
    // The sign follows the stored kind, while the caption follows NaturezaDoMovimento. A sangria
    // of 50 shows as -50. A negative entrada of -10 keeps its own sign, -10, and is captioned
    // "Saída".
    const bool saida = m.Tipo == QLatin1String("sangria") || m.Tipo == QLatin1String("saida");
    return {m.Quando.toString(QStringLiteral("HH:mm")), TipoDoMovimento(NaturezaDoMovimento(m.Tipo, m.Valor)),
        m.Descricao, FormatarMoeda(saida ? -m.Valor : m.Valor)};
}

// Turns field names into column indexes, for the delegate's set of right-aligned columns.
QSet<int> Colunas(const TTabelaMemoria& tabela, const QStringList& campos)
{
    QSet<int> colunas;
    for (const QString& campo : campos)
        colunas.insert(tabela.IndiceCampo(campo));
    return colunas;
}

} // namespace

TfrmCaixaHistorico::TfrmCaixaHistorico(QWidget* dono, THoje hoje)
    : TTela(dono)
    , FHoje(std::move(hoje))
{
    // The height may later shrink to fit the screen on first show.
    resize(1100, 660);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 8);
    raiz->addWidget(CriarFaixaTopo(QStringLiteral("Histórico de caixas"),
        QStringLiteral("Aberturas, fechamentos e diferenças de conferência"), "lblNome", "lblSub"));
    MontarFiltro(raiz);
    MontarGrades(raiz);
    MontarBotoes(raiz);

    // This runs after MontarFiltro, because the date editors exist only from then on. The range
    // runs from the 1st of the current month to today.
    const QDate dia = FHoje();
    DefinirPeriodo(QDate(dia.year(), dia.month(), 1), dia);

    // F5 and Ctrl+P belong to the whole screen, so they work whichever widget has focus.
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, &TfrmCaixaHistorico::Carregar);
    auto* ctrlP = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    connect(ctrlP, &QShortcut::activated, this, &TfrmCaixaHistorico::Imprimir);
}

// A dialog hides itself only once this part of it is gone, and hiding makes the grid measure its
// rows, which asks this screen for their colours: hidden here, the colours come from a live screen.
TfrmCaixaHistorico::~TfrmCaixaHistorico()
{
    hide();
}

void TfrmCaixaHistorico::MontarFiltro(QBoxLayout* raiz)
{
    auto* pnlFiltro = new QFrame(this);
    pnlFiltro->setObjectName(QStringLiteral("pnlFiltro"));
    dtpDe = new QDateEdit(pnlFiltro);
    dtpDe->setObjectName(QStringLiteral("dtpDe"));
    dtpAte = new QDateEdit(pnlFiltro);
    dtpAte->setObjectName(QStringLiteral("dtpAte"));
    for (QDateEdit* data : {dtpDe, dtpAte}) {
        data->setCalendarPopup(true);
        data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    btnBuscar = CriarBotao("btnBuscar", QStringLiteral("Buscar (F5)"));
    btnMes = CriarBotao("btnMes", QStringLiteral("Este mês"));
    btnMesPassado = CriarBotao("btnMesPassado", QStringLiteral("Mês passado"));
    connect(btnBuscar, &QPushButton::clicked, this, &TfrmCaixaHistorico::Carregar);
    connect(btnMes, &QPushButton::clicked, this, [this] {
        const QDate dia = FHoje();
        DefinirPeriodo(QDate(dia.year(), dia.month(), 1), dia);
        Carregar();
    });
    connect(btnMesPassado, &QPushButton::clicked, this, [this] {
        // Traced on the 15th of a month that follows a 30-day month: addDays(1 - 15) gives the
        // 1st, minus one day gives the 30th of the previous month, and addDays(1 - 30) then gives
        // that month's 1st.
        const QDate primeiroDoMes = FHoje().addDays(1 - FHoje().day());
        const QDate ultimoDoPassado = primeiroDoMes.addDays(-1);
        DefinirPeriodo(ultimoDoPassado.addDays(1 - ultimoDoPassado.day()), ultimoDoPassado);
        Carregar();
    });

    auto* linha = new QHBoxLayout(pnlFiltro);
    linha->setContentsMargins(8, 6, 8, 0);
    linha->addWidget(CriarRotulo("lblDe", QStringLiteral("De")));
    linha->addWidget(dtpDe);
    linha->addWidget(CriarRotulo("lblAte", QStringLiteral("Até")));
    linha->addWidget(dtpAte);
    linha->addWidget(btnBuscar);
    linha->addWidget(btnMes);
    linha->addWidget(btnMesPassado);
    linha->addStretch();
    raiz->addWidget(pnlFiltro);
}

void TfrmCaixaHistorico::MontarGrades(QBoxLayout* raiz)
{
    FCaixas = new TTabelaMemoria(CamposCaixas(), this);
    dbgCaixas = CriarGrade(this, "dbgCaixas", FCaixas);
    // The delegate belongs to the grid, and its callback reaches back into this screen for every
    // row it paints; that is why the destructor hides the screen first.
    dbgCaixas->setItemDelegate(new TDelegadoCores([this](int linha) { return CorDaLinha(linha); },
        Colunas(*FCaixas, {Campo::Esperado, Campo::Contado, Campo::Diferenca}), dbgCaixas));
    // Every change of current row, whether by keyboard, mouse or Preencher, refreshes the print
    // button and the movements.
    connect(
        dbgCaixas->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmCaixaHistorico::LinhaMudou);
    connect(dbgCaixas, &QTableView::doubleClicked, this, &TfrmCaixaHistorico::Imprimir);

    auto* pnlMov = new QFrame(this);
    pnlMov->setObjectName(QStringLiteral("pnlMov"));
    FMov = new TTabelaMemoria(CamposMovimentos(), this);
    dbgMov = CriarGrade(pnlMov, "dbgMov", FMov);
    // Movement rows are never coloured; only their Valor column is right-aligned.
    dbgMov->setItemDelegate(
        new TDelegadoCores([](int) { return QColor(); }, Colunas(*FMov, {QStringLiteral("Valor")}), dbgMov));
    auto* coluna = new QVBoxLayout(pnlMov);
    coluna->setContentsMargins(0, 0, 0, 0);
    auto* lblMov = new QLabel(QStringLiteral("Movimentos do caixa selecionado"), pnlMov);
    lblMov->setObjectName(QStringLiteral("lblMov"));
    coluna->addWidget(lblMov);
    coluna->addWidget(dbgMov);

    auto* grades = new QVBoxLayout;
    grades->setContentsMargins(8, 6, 8, 0);
    // The drawers take three parts of the spare height and the movements take two.
    grades->addWidget(dbgCaixas, 3);
    grades->addWidget(pnlMov, 2);
    raiz->addLayout(grades, 1);
}

void TfrmCaixaHistorico::MontarBotoes(QBoxLayout* raiz)
{
    auto* pnlBotoes = new QFrame(this);
    pnlBotoes->setObjectName(QStringLiteral("pnlBotoes"));
    btnImprimir = CriarBotao("btnImprimir", QStringLiteral("Imprimir fechamento (Ctrl+P)"));
    // Stays off until a list with rows has been loaded; LinhaMudou keeps it in step after that.
    btnImprimir->setEnabled(false);
    connect(btnImprimir, &QPushButton::clicked, this, &TfrmCaixaHistorico::Imprimir);
    btnFechar = CriarBotao("btnFechar", QStringLiteral("Fechar (Esc)"), TPapelBotao::Cancelar);
    auto* linha = new QHBoxLayout(pnlBotoes);
    linha->setContentsMargins(8, 6, 8, 0);
    linha->addWidget(CriarLinhaMensagem(), 1);
    linha->addWidget(btnImprimir);
    linha->addWidget(btnFechar);
    raiz->addWidget(pnlBotoes);
}

void TfrmCaixaHistorico::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    // Only the first showing loads, so hiding and showing the screen again keeps the current list
    // and period.
    if (FBuscou)
        return;
    FBuscou = true;
    // A screen taller than the space its display offers is cut down to that height, keeping its
    // width.
    if (const QScreen* tela = screen(); tela && height() > tela->availableGeometry().height())
        resize(width(), tela->availableGeometry().height());
    Carregar();
}

void TfrmCaixaHistorico::DefinirPeriodo(const QDate& de, const QDate& ate)
{
    dtpDe->setDate(de);
    dtpAte->setDate(ate);
}

void TfrmCaixaHistorico::Carregar()
{
    // A second request while one is running is dropped rather than queued.
    if (Ocupado())
        return;
    const QString de = dtpDe->date().toString(Qt::ISODate);
    const QString ate = dtpAte->date().toString(Qt::ISODate);
    // The ISO yyyy-MM-dd texts sort in the same order as their dates, so comparing them as strings
    // is enough.
    if (de > ate) {
        AlertaAviso(QStringLiteral("A data inicial não pode ser depois da final."));
        return;
    }
    EntrarOcupado(nullptr, QString(), {btnBuscar, btnMes, btnMesPassado, btnImprimir});
    MostrarSucesso(QStringLiteral("Carregando..."));
    Executar([de, ate] { return TCaixaService::Historico(de, ate); },
        [this](const TResultadoHistorico& r) {
            // The busy state is left first in the reply, before any early return, so a failure or
            // an expired session does not leave it set.
            SairOcupado();
            if (TratarSessaoExpirada(r.SessaoExpirada))
                return;
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                return;
            }
            Preencher(r.Lista);
            // The count is cast to int because QString::arg takes an int rather than a size_t.
            MostrarSucesso(r.Lista.empty() ? QStringLiteral("Nenhum caixa aberto neste período.")
                                           : QStringLiteral("%1 caixa(s).").arg(static_cast<int>(r.Lista.size())));
        });
}

void TfrmCaixaHistorico::Preencher(const std::vector<TCaixaInfo>& lista)
{
    // The copy is kept so that Imprimir prints only a drawer that belongs to the last loaded list.
    FLista = lista;
    QList<TTabelaMemoria::TLinha> linhas;
    for (const TCaixaInfo& caixa : FLista)
        linhas.append(LinhaDoCaixa(caixa));
    // Repaints are held back while the rows are replaced and the first one selected, so the grid
    // redraws once.
    dbgCaixas->setUpdatesEnabled(false);
    FCaixas->Preencher(std::move(linhas));
    if (FCaixas->Linhas() > 0)
        dbgCaixas->setCurrentIndex(FCaixas->index(0, 0));
    dbgCaixas->setUpdatesEnabled(true);
    // Also called directly, so that an empty result, which selects no row, still clears the
    // movements and turns printing off.
    LinhaMudou();
}

void TfrmCaixaHistorico::LinhaMudou()
{
    // Preencher calls this after SairOcupado, so a freshly loaded list with rows turns printing
    // on.
    btnImprimir->setEnabled(!Ocupado() && FCaixas->Linhas() > 0);
    CarregarMovimentos();
}

int TfrmCaixaHistorico::IdSelecionado() const
{
    const int linha = dbgCaixas->currentIndex().row();
    // With no current row the answer is 0, which the callers treat as nothing selected.
    return linha < 0 ? 0 : FCaixas->Valor(linha, Campo::Id).toInt();
}

void TfrmCaixaHistorico::CarregarMovimentos()
{
    const int32_t id = IdSelecionado();
    if (id == 0) {
        FMov->Limpar();
        FIdMovimentos = 0;
        return;
    }
    // The same drawer still being selected keeps its movements and does not fetch them again.
    if (id == FIdMovimentos)
        return;
    FIdMovimentos = id;
    FMov->Limpar();
    // The user may have moved on before the answer comes: only the last row's movements are shown.
    Executar([id] { return TCaixaService::Detalhe(id); },
        [this](const TResultadoCaixa& r) {
            // A failed request leaves the grid empty, as it was cleared above.
            if (r.Ok && r.Caixa.Id == FIdMovimentos)
                PreencherMovimentos(r.Caixa);
        });
}

void TfrmCaixaHistorico::PreencherMovimentos(const TCaixaInfo& caixa)
{
    QList<TTabelaMemoria::TLinha> linhas;
    for (const TCaixaMov& m : caixa.Movimentos)
        linhas.append(LinhaDoMovimento(m));
    FMov->Preencher(std::move(linhas));
    // The first movement is made current, the same way the drawer grid selects its first row.
    if (FMov->Linhas() > 0)
        dbgMov->setCurrentIndex(FMov->index(0, 0));
}

QColor TfrmCaixaHistorico::CorDaLinha(int linha) const
{
    // "R$ 0,00" has no digit but zeros; "-" has none at all.
    static const QRegularExpression algarismoNaoZero(QStringLiteral("[1-9]"));
    // "R$ 12,50" holds a 1, so that row is red. A difference of "R$ 0,00" or "-" falls through to
    // the open check, which means red wins over navy on any row that has a difference.
    if (FCaixas->Valor(linha, Campo::Diferenca).toString().contains(algarismoNaoZero))
        return CorVermelha;
    if (FCaixas->Valor(linha, Campo::Situacao).toString() == SituacaoCaixaAberto)
        return CorAzulMarinho;
    return {};
}

void TfrmCaixaHistorico::Imprimir()
{
    if (Ocupado())
        return;
    const int32_t id = IdSelecionado();
    // A row whose Id is not in FLista is not printed.
    const bool listado = std::any_of(FLista.begin(), FLista.end(), [id](const TCaixaInfo& c) { return c.Id == id; });
    if (id == 0 || !listado)
        return;
    bool detalhado = false;
    // A cancelled choice prints nothing; otherwise detalhado carries the choice made.
    if (!TfrmEscolherCupom::Escolher(detalhado, this))
        return;
    MostrarSucesso(QStringLiteral("Imprimindo o fechamento do caixa %1...").arg(id));
    // The screen's own cursor, so that a screen closed before the job ends leaves no wait cursor behind.
    setCursor(Qt::WaitCursor);
    // An empty error text in the callback means the receipt was printed; the id is captured so the
    // message names the drawer the job was started for.
    ImprimirFechamento(Token(), id, true, detalhado, [this, id](const QString& erro) {
        unsetCursor();
        if (erro.isEmpty()) {
            MostrarSucesso(QStringLiteral("Fechamento do caixa %1 impresso.").arg(id));
            return;
        }
        // The progress text is cleared before the warning, so it does not stay on screen next to
        // the failure.
        LimparMensagem();
        AlertaAviso(QStringLiteral("Não foi possível imprimir:\r\n") + erro);
    });
}
