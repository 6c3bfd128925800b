/*
 * Lists the tickets closed in a date period and routes the actions on one of them. A change to
 * either date, or a quick button, calls Carregar. Carregar fetches the period in the background
 * and uses a generation counter to show only the latest answer. Preencher copies the answer into
 * FLista and tags each row with its index there, so Selecionado maps the selection back to a
 * ticket even after sorting. Reprinting and the action chooser work on the selected ticket. A
 * successful value or payment correction reloads the period, and an expired session there or in
 * the list closes this screen with mrAbortar.
 */
#include "uTicketsFechados.h"

#include <QApplication>
#include <QDateEdit>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTime>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <iterator>
#include <utility>

#include "Rvx.Dialogs.h"
#include "Rvx.Format.h"
#include "Rvx.GridOrdem.h"
#include "Rvx.Imprimir.h"
#include "Rvx.Session.h"
#include "uAjusteValor.h"
#include "uDocumentoCupom.h"
#include "uTicketFechado.h"
#include "uTrocaForma.h"

namespace {

// Two dates 93 days apart or more are more than three months.
constexpr qint64 DiasDoPeriodoMaximo = 92;

struct TColuna {
    const char* Titulo;
    int Largura;
};
// The order sets the column index: ColunaValor (7) must stay the index of "Valor", and Celulas
// must return its cells in this same order.
constexpr TColuna Colunas[] = {{"Ticket", 70}, {"Placa", 90}, {"Modelo", 150}, {"Entrada", 125}, {"Saída", 125},
    {"Permanência", 100}, {"Pagamento", 170}, {"Valor", 95}};
constexpr int ColunaValor = 7;

QString DataHora(const QDateTime& momento)
{
    // Day-first order, the same whatever the locale.
    return momento.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// A courtesy is a courtesy whatever was recorded; a monthly customer pays nothing at the exit.
QString Pagamento(const TTicketFechado& t)
{
    if (t.Cortesia)
        return QStringLiteral("Cortesia");
    if (!t.Formas.isEmpty())
        return t.Formas;
    return t.Mensalista ? QStringLiteral("Mensalista") : QStringLiteral("-");
}

QStringList Celulas(const TTicketFechado& t)
{
    // Model and colour are joined with a space and trimmed, so a missing colour leaves no trailing
    // blank. The stay is in whole minutes because secsTo / 60 truncates: 5399 s gives 89 min.
    return {t.Numero, t.Placa, (t.Modelo + QLatin1Char(' ') + t.Cor).trimmed(), DataHora(t.Entrada), DataHora(t.Saida),
        FormatarDuracao(t.Entrada.secsTo(t.Saida) / 60), Pagamento(t), FormatarMoeda(t.Total)};
}

QString Resumo(const std::vector<TTicketFechado>& lista)
{
    // The totals are summed as listed, so the footer matches the rows: totals of 10.00, 12.50 and
    // 0 give "3 tickets · " plus 22.50, formatted.
    double soma = 0;
    for (const TTicketFechado& t : lista)
        soma += t.Total;
    // Singular only for exactly one; an empty list reads "0 tickets".
    if (lista.size() == 1)
        return QStringLiteral("1 ticket  ·  ") + FormatarMoeda(soma);
    return QStringLiteral("%1 tickets  ·  %2").arg(static_cast<int>(lista.size())).arg(FormatarMoeda(soma));
}

} // namespace

TfrmTicketsFechados::TfrmTicketsFechados(QWidget* dono, THoje hoje)
    : TTela(dono, QStringLiteral("Tarvola - Tickets fechados"))
    , FHoje(std::move(hoje))
{
    // Resizable and maximizable, unlike the fixed-size correction dialogs.
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    resize(980, 600);
    setMinimumSize(820, 420);
    setFont(QFont(QStringLiteral("Segoe UI")));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->addWidget(CriarFaixaTopo(QStringLiteral("Tickets fechados"),
        QStringLiteral("Carros que já saíram, pela data de saída. Duplo clique abre as ações do ticket.")));
    MontarFiltro(raiz);
    MontarLista(raiz);
    MontarRodape(raiz);
    // FHoje is called once, so both ends get the same day.
    const QDate dia = FHoje();
    // DefinirPeriodo raises FMontando, so setting the dates loads nothing yet; the first load
    // waits for showEvent.
    DefinirPeriodo(dia, dia);
}

void TfrmTicketsFechados::MontarFiltro(QBoxLayout* raiz)
{
    auto* pnlFiltro = new QFrame(this);
    pnlFiltro->setObjectName(QStringLiteral("pnlFiltro"));
    pnlFiltro->setFixedHeight(70);
    dtpDe = new QDateEdit(pnlFiltro);
    dtpDe->setObjectName(QStringLiteral("dtpDe"));
    dtpAte = new QDateEdit(pnlFiltro);
    dtpAte->setObjectName(QStringLiteral("dtpAte"));
    for (QDateEdit* data : {dtpDe, dtpAte}) {
        data->setCalendarPopup(true);
        data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        // Both editors share DataMudou; the lambda passes the one that changed so the other can
        // follow it.
        connect(data, &QDateEdit::dateChanged, this, [this, data] { DataMudou(data); });
    }
    btnBuscar = CriarBotao("btnBuscar", QStringLiteral("Buscar"), TPapelBotao::Padrao);
    QFont negrito = btnBuscar->font();
    negrito.setBold(true);
    btnBuscar->setFont(negrito);
    btnHoje = CriarBotao("btnHoje", QStringLiteral("Hoje"));
    btnOntem = CriarBotao("btnOntem", QStringLiteral("Ontem"));
    btnSeteDias = CriarBotao("btnSeteDias", QStringLiteral("Últimos 7 dias"));
    connect(btnBuscar, &QPushButton::clicked, this, &TfrmTicketsFechados::Carregar);
    connect(btnHoje, &QPushButton::clicked, this, [this] {
        // Setting the period through DefinirPeriodo suppresses the per-date loads and leaves one
        // explicit Carregar.
        DefinirPeriodo(FHoje(), FHoje());
        Carregar();
    });
    connect(btnOntem, &QPushButton::clicked, this, [this] {
        DefinirPeriodo(FHoje().addDays(-1), FHoje().addDays(-1));
        Carregar();
    });
    connect(btnSeteDias, &QPushButton::clicked, this, [this] {
        // Seven days counting today: today-6 through today.
        DefinirPeriodo(FHoje().addDays(-6), FHoje());
        Carregar();
    });

    auto* linha = new QHBoxLayout(pnlFiltro);
    linha->setContentsMargins(12, 8, 12, 8);
    linha->addWidget(CriarRotulo("lblDe", QStringLiteral("De")));
    linha->addWidget(dtpDe);
    linha->addWidget(CriarRotulo("lblAte", QStringLiteral("Até")));
    linha->addWidget(dtpAte);
    for (QPushButton* botao : {btnBuscar, btnHoje, btnOntem, btnSeteDias})
        linha->addWidget(botao);
    linha->addStretch();
    raiz->addWidget(pnlFiltro);
}

void TfrmTicketsFechados::MontarLista(QBoxLayout* raiz)
{
    lv = new QTreeWidget(this);
    lv->setObjectName(QStringLiteral("lv"));
    lv->setRootIsDecorated(false);
    lv->setUniformRowHeights(true);
    lv->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv->setSelectionMode(QAbstractItemView::SingleSelection);
    lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // An item style sheet replaces the style's painting of the selection: it is given back here.
    lv->setStyleSheet(QStringLiteral("QTreeWidget::item { border-right: 1px solid #E0E0E0; "
                                     "border-bottom: 1px solid #E0E0E0; }"
                                     "QTreeWidget::item:selected { background-color: palette(highlight); "
                                     "color: palette(highlighted-text); }"));
    QStringList titulos;
    for (const TColuna& coluna : Colunas)
        titulos << QString::fromUtf8(coluna.Titulo);
    lv->setHeaderLabels(titulos);
    for (int i = 0; i < static_cast<int>(std::size(Colunas)); ++i)
        lv->setColumnWidth(i, Colunas[i].Largura);
    // Right-aligns the value header to match the cells aligned in Preencher.
    lv->headerItem()->setTextAlignment(ColunaValor, Qt::AlignRight | Qt::AlignVCenter);
    // The selection decides whether Reimprimir and Ações do ticket are enabled.
    connect(lv, &QTreeWidget::itemSelectionChanged, this, &TfrmTicketsFechados::AtualizarBotoes);
    // Acoes takes none of the signal's arguments and works from the current selection.
    connect(lv, &QTreeWidget::itemDoubleClicked, this, &TfrmTicketsFechados::Acoes);

    auto* margem = new QVBoxLayout;
    margem->setContentsMargins(12, 0, 12, 0);
    margem->addWidget(lv);
    raiz->addLayout(margem, 1);
}

void TfrmTicketsFechados::MontarRodape(QBoxLayout* raiz)
{
    auto* pnlRodape = new QFrame(this);
    pnlRodape->setObjectName(QStringLiteral("pnlRodape"));
    pnlRodape->setFixedHeight(56);
    lblResumo = CriarRotulo("lblResumo", QString());
    QFont negrito = lblResumo->font();
    negrito.setBold(true);
    lblResumo->setFont(negrito);
    lblMsg = CriarRotulo("lblMsg", QString());
    lblMsg->setStyleSheet(QStringLiteral("color: grey;"));
    btnReimprimir = CriarBotao("btnReimprimir", QStringLiteral("Reimprimir"));
    btnAcoes = CriarBotao("btnAcoes", QStringLiteral("Ações do ticket"));
    btnFechar = CriarBotao("btnFechar", QStringLiteral("Fechar"), TPapelBotao::Cancelar);
    connect(btnReimprimir, &QPushButton::clicked, this, [this] {
        if (const TTicketFechado* t = Selecionado())
            Reimprimir(t->Id);
    });
    connect(btnAcoes, &QPushButton::clicked, this, &TfrmTicketsFechados::Acoes);

    auto* textos = new QVBoxLayout;
    textos->addWidget(lblResumo);
    textos->addWidget(lblMsg);
    auto* linha = new QHBoxLayout(pnlRodape);
    linha->setContentsMargins(12, 6, 12, 6);
    linha->addLayout(textos, 1);
    for (QPushButton* botao : {btnReimprimir, btnAcoes, btnFechar})
        linha->addWidget(botao);
    raiz->addWidget(pnlRodape);
    // Nothing is listed yet, so both buttons start disabled.
    AtualizarBotoes();
}

void TfrmTicketsFechados::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    // Loads on the first show only.
    if (FMostrada)
        return;
    FMostrada = true;
    Carregar();
}

void TfrmTicketsFechados::DefinirPeriodo(const QDate& de, const QDate& ate)
{
    // Guards DataMudou against the dateChanged signals that these two setDate calls emit.
    FMontando = true;
    dtpDe->setDate(de);
    dtpAte->setDate(ate);
    FMontando = false;
}

void TfrmTicketsFechados::DataMudou(QDateEdit* mudou)
{
    if (FMontando)
        return;
    // The other end follows, so that the period never runs backwards.
    if (dtpDe->date() > dtpAte->date()) {
        FMontando = true;
        (mudou == dtpDe ? dtpAte : dtpDe)->setDate(mudou->date());
        FMontando = false;
    }
    // Each real date change loads at once; Buscar reloads the same dates.
    Carregar();
}

void TfrmTicketsFechados::Carregar()
{
    const QDate de = dtpDe->date();
    const QDate ate = dtpAte->date();
    // daysTo counts whole days. In a non-leap year, 01/01 to 03/04 (92 days) passes and 01/01 to
    // 04/04 (93) is refused. A refusal keeps the rows of the last load.
    if (de.daysTo(ate) > DiasDoPeriodoMaximo) {
        AlertaInfo(QStringLiteral("Escolha um período de até 3 meses."));
        return;
    }
    // The counter goes up before the call, so the answer to any earlier call finds a different
    // FGeracao.
    const int geracao = ++FGeracao;
    lblMsg->setText(QStringLiteral("Carregando..."));
    setCursor(Qt::WaitCursor);
    // Each change of the period starts a load; only the latest one's answer is shown.
    Executar([de, ate] { return TPatioService::Fechados(de, ate); },
        [this, geracao](const TResultadoFechados& r) {
            // A stale answer returns before unsetCursor, so the wait cursor stays until the latest
            // load answers.
            if (geracao != FGeracao)
                return;
            unsetCursor();
            if (r.SessaoExpirada) {
                // mrAbortar is passed on to whoever opened this screen.
                done(mrAbortar);
                return;
            }
            if (!r.Ok) {
                lblMsg->setText(r.Mensagem);
                // The error is kept in the footer and shown in an alert; the previous rows stay.
                AlertaAviso(r.Mensagem);
                return;
            }
            Preencher(r.Itens);
        });
}

void TfrmTicketsFechados::Preencher(const std::vector<TTicketFechado>& lista)
{
    // Rows refer to this copy by index, so it changes only together with the rows.
    FLista = lista;
    lv->clear();
    QList<QTreeWidgetItem*> linhas;
    for (size_t i = 0; i < FLista.size(); ++i) {
        auto* item = new QTreeWidgetItem(Celulas(FLista[i]));
        // An index, unlike the row position, still points to the right ticket after ReordenarLista
        // reorders the rows.
        item->setData(0, Qt::UserRole, static_cast<int>(i));
        item->setTextAlignment(ColunaValor, Qt::AlignRight | Qt::AlignVCenter);
        linhas << item;
    }
    lv->addTopLevelItems(linhas);
    ReordenarLista(lv);
    lblResumo->setText(Resumo(FLista));
    lblMsg->setText(QStringLiteral("Atualizado às ") + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    // The new rows start unselected, so the buttons are refreshed.
    AtualizarBotoes();
}

const TTicketFechado* TfrmTicketsFechados::Selecionado() const
{
    const QList<QTreeWidgetItem*> selecao = lv->selectedItems();
    if (selecao.isEmpty())
        return nullptr;
    bool leu = false;
    const int indice = selecao.first()->data(0, Qt::UserRole).toInt(&leu);
    // A row with a missing or out-of-range index gives null, as no selection does.
    if (!leu || indice < 0 || indice >= static_cast<int>(FLista.size()))
        return nullptr;
    return &FLista[static_cast<size_t>(indice)];
}

void TfrmTicketsFechados::AtualizarBotoes()
{
    // Both buttons need a ticket to act on.
    const bool selecionado = Selecionado() != nullptr;
    btnReimprimir->setEnabled(selecionado);
    btnAcoes->setEnabled(selecionado);
}

void TfrmTicketsFechados::Reimprimir(int32_t id)
{
    // The screen's own cursor: a screen closed before the job ends leaves no wait cursor behind.
    setCursor(Qt::WaitCursor);
    // The callback gets an empty string on success; only a failure is reported.
    ImprimirTicket(
        Token(), id, QStringLiteral("saida"),
        [this](const QString& erro) {
            // The cursor is restored whether printing succeeded or failed.
            unsetCursor();
            if (!erro.isEmpty())
                AlertaAviso(QStringLiteral("Não foi possível imprimir o comprovante:\r\n") + erro);
        },
        true);
}

void TfrmTicketsFechados::Acoes()
{
    const TTicketFechado* selecionado = Selecionado();
    if (!selecionado)
        return;
    // A copy: the list may be refilled while a correction is open.
    const TTicketFechado t = *selecionado;
    // The session's administrator flag decides whether the chooser's buttons are enabled.
    switch (TfrmTicketFechado::Escolher(t.Numero, t.Placa, Sessao().EhAdmin(), this)) {
    case afDocumento:
        // A reprint is offered only after a successful save. The list is not reloaded, since the
        // document is not one of its columns.
        if (TfrmDocumentoCupom::Editar(this, t.Id, t.Numero)
            && Confirmar(
                QStringLiteral("Documento salvo. Reimprimir o comprovante agora?"), QStringLiteral("Reimprimir")))
            Reimprimir(t.Id);
        break;
    case afValor: {
        // true marks the ticket as closed, so the difference goes through the open cash drawer.
        TfrmAjusteValor ajuste(this, t.Id, t.Numero, t.Total, true);
        const int resultado = ajuste.exec();
        // mrAbortar from the adjustment closes this screen too; mrOk reloads the period to show
        // the new total.
        if (resultado == mrAbortar)
            done(mrAbortar);
        else if (resultado == mrOk)
            Carregar();
        break;
    }
    case afForma: {
        TfrmTrocaForma troca(this, t.Id, t.Numero);
        const int resultado = troca.exec();
        // An expired session in the payment change closes this screen as well.
        if (resultado == mrAbortar) {
            done(mrAbortar);
            break;
        }
        // Any other result means nothing changed, so there is no reload or reprint.
        if (resultado != mrOk)
            break;
        Carregar();
        // The reload may change the selection before the answer: the reprint is the corrected ticket's.
        if (Confirmar(QStringLiteral("Forma de pagamento trocada. Reimprimir o comprovante agora?"),
                QStringLiteral("Reimprimir")))
            Reimprimir(t.Id);
        break;
    }
    // The chooser was closed without an action.
    case afNada:
        break;
    }
}
