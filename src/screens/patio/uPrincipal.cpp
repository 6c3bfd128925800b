/*
 * The main yard window. It lists tickets from TPatioService in a grid, reloading through Carregar
 * every 20 seconds and on demand. While a search term is set, the list comes from Buscar instead
 * of the full listing. Toolbar and menu actions are bound through TAcoes and open modal screens.
 * An mrAbortar result from any of them ends the session via Encerrar, and an mrOk result usually
 * reloads the grid. FEncerrando, set by PararCargas, makes every later load and load result a
 * no-op. The update banner at the foot pauses and resumes the yard timer around a download. A
 * session expiry or lost connection found by a load either closes the window or puts up the
 * no-connection screen.
 */
#include "uPrincipal.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "Rvx.Config.h"
#include "Rvx.Dialogs.h"
#include "Rvx.FaixaTopo.h"
#include "Rvx.GridOrdem.h"
#include "Rvx.Imprimir.h"
#include "Rvx.Session.h"
#include "Rvx.Svc.Auth.h"
#include "Rvx.Svc.Caixa.h"
#include "Rvx.Tabela.h"
#include "Rvx.Tela.h"
#include "uAcoes.h"
#include "uCaixaAviso.h"
#include "uFaixaAtualizacao.h"
#include "uPrincipalPatio.h"
#include "uSaida.h"
#include "uSemConexao.h"
#include "uSuporteEmpresa.h"

namespace {

// The refresh runs every 20 seconds. The footer widths are listed in TPainel order.
constexpr int IntervaloPatioMs = 20000;
constexpr int LargurasRodape[5] = {280, 220, 120, 140, 200};

// Indexes FPaineis and LargurasRodape, so the enum order and the width order must stay in step.
enum TPainel { pnUsuario, pnEstacao, pnVagas, pnCaixa, pnServidor };

QString Q(const std::string& texto)
{
    return QString::fromStdString(texto);
}

bool Aberto(const QString& situacao)
{
    return situacao == QLatin1String(SituacaoAberto);
}
bool Finalizado(const QString& situacao)
{
    return situacao == QLatin1String(SituacaoFinalizado);
}

// As an expired session does, the screens open over the window close, innermost first: without the
// server none of them can finish. They close with the cancel result, since the session goes on once
// the server is back. A screen whose write is still on its way stays (its outcome must be seen, and
// a retry needs its key): false, and the next load tries again.
bool FecharTelasAbertas()
{
    // Each pass closes whichever modal dialog is on top, so stacked screens go innermost first.
    while (auto* tela = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        if (auto* propria = qobject_cast<TTela*>(tela)) {
            if (!propria->FecharSemServidor())
                return false;
        } else {
            tela->done(mrCancelar);
        }
        // If the same dialog is still on top after being asked to close, it refused or could not
        // close. Stopping here keeps the loop from spinning on it forever.
        if (QApplication::activeModalWidget() == tela)
            return false;
    }
    return true;
}

} // namespace

TfrmPrincipal::TfrmPrincipal(QWidget* dono)
    : QMainWindow(dono)
    , FToken(TAsync::NovoToken())
{
    tmrPatio = new QTimer(this);
    tmrPatio->setObjectName(QStringLiteral("tmrPatio"));
    // Each tick calls Carregar, which drops the tick itself if a load is still running or the
    // window is ending.
    tmrPatio->setInterval(IntervaloPatioMs);
    connect(tmrPatio, &QTimer::timeout, this, &TfrmPrincipal::Carregar);

    MontarTela();
    AtualizarTitulo();
    AtualizarRodapeSessao();
    // The first load is not started here but by showEvent. Without a search term the timer then
    // keeps the grid fresh.
    tmrPatio->start();

    resize(1040, 600);
    // Uses rect() after the resize, so the 1040x600 window is centred on the primary screen's
    // available area.
    if (const QScreen* tela = QApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

TfrmPrincipal::~TfrmPrincipal()
{
    // Cancels the token that every TAsync::Run in this window is given.
    FToken->Cancelar();
}

// ------------------------------------------------------------------ building

void TfrmPrincipal::MontarTela()
{
    auto* central = new QWidget(this);
    auto* raiz = new QVBoxLayout(central);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    const TFaixaTopo faixa
        = MontarFaixaTopo(central, QString(), QStringLiteral("Pátio atual"), "lblTitulo", "lblSub", "22px");
    lblTitulo = faixa.Titulo;
    lblSub = faixa.Subtitulo;
    raiz->addWidget(faixa.Faixa);
    raiz->addWidget(MontarAcoes());
    raiz->addWidget(MontarFiltro());

    FPatio = new TTabelaMemoria(CamposPatio(), this);
    dbgPatio = new QTableView(central);
    dbgPatio->setObjectName(QStringLiteral("dbgPatio"));
    dbgPatio->setProperty(PropOrdemPropria, true); // sorted here, by its own rules
    dbgPatio->setModel(FPatio);
    dbgPatio->setItemDelegate(new TDelegadoPatio(*FPatio, dbgPatio));
    dbgPatio->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgPatio->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgPatio->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgPatio->verticalHeader()->setVisible(false);
    dbgPatio->setWordWrap(false);
    dbgPatio->horizontalHeader()->setStretchLastSection(true);
    dbgPatio->horizontalHeader()->setSectionsClickable(true);
    dbgPatio->horizontalHeader()->setHighlightSections(false);
    dbgPatio->setContextMenuPolicy(Qt::CustomContextMenu);
    AplicarColunas(dbgPatio);
    connect(dbgPatio->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmPrincipal::ClicarTitulo);
    // Double-clicking an open ticket goes to the exit screen, and double-clicking a finished one
    // offers the corrections (see AbrirLinha).
    connect(dbgPatio, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { AbrirLinha(i.row()); });
    connect(dbgPatio, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& p) { pmTicket->popup(dbgPatio->viewport()->mapToGlobal(p)); });
    raiz->addWidget(dbgPatio, 1);
    FFaixaAtualizacao = new TFaixaAtualizacao(central);
    // A download stops the yard refresh, a failed one resumes it, and a started new build ends
    // this window through Encerrar, which skips the close confirmation.
    connect(FFaixaAtualizacao, &TFaixaAtualizacao::AtualizacaoComecou, tmrPatio, &QTimer::stop);
    connect(FFaixaAtualizacao, &TFaixaAtualizacao::AtualizacaoFalhou, tmrPatio, qOverload<>(&QTimer::start));
    connect(FFaixaAtualizacao, &TFaixaAtualizacao::ReinicioPedido, this, &TfrmPrincipal::Encerrar);
    raiz->addWidget(FFaixaAtualizacao);
    setCentralWidget(central);

    MontarMenus();
    MontarRodape();

    // Keys seen by the whole window, whatever control has the focus.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Goes through closeEvent, so it asks for confirmation. The event filter on edtBusca takes Esc
    // first while the search box has text.
    connect(esc, &QShortcut::activated, this, &QWidget::close);
    auto* suporte = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H), this);
    connect(suporte, &QShortcut::activated, this, [this] {
        // The shortcut exists for everyone but does nothing outside a support session.
        if (Sessao().Suporte)
            TrocarEmpresaSuporte();
    });
}

QToolBar* TfrmPrincipal::MontarAcoes()
{
    // Reload requests from the actions: Rodape refreshes only the footer. PatioECaixa also reloads
    // the yard and the drawer state. Any other kind refreshes the footer and the drawer state
    // without reloading the yard.
    FAcoes = new TAcoes({this, [this] { Encerrar(); },
        [this](TRecarga recarga) {
            AtualizarRodapeSessao(); // the workstation may have been renamed
            if (recarga == TRecarga::Rodape)
                return;
            if (recarga == TRecarga::PatioECaixa)
                Carregar();
            AtualizarCaixa();
        }});
    FAcoes->Ligar("actEntrada", [this] { Entrada(); });
    FAcoes->Ligar("actLavagem", [this] { Lavagem(); });
    FAcoes->Ligar("actSaida", [this] { Saida(); });
    FAcoes->Ligar("actReimprimir", [this] { Reimprimir(); });
    FAcoes->Ligar("actItens", [this] { LancarItens(); });
    FAcoes->Ligar("actConfig", [this] { MostrarConfig(); });
    FAcoes->Ligar("actSair", [this] { close(); });
    FAcoes->Ligar("mniAtualizacao", [this] { ConsultarVersao(true); });
    FAcoes->Ligar("mniValor", [this] { CorrigirValor(); });
    FAcoes->Ligar("mniCancelarTicket", [this] { CancelarTicket(); });
    FAcoes->Ligar("mniReimprimirTicket", [this] { Reimprimir(); });

    tlbAcoes = new QToolBar(this);
    tlbAcoes->setObjectName(QStringLiteral("tlbAcoes"));
    tlbAcoes->setIconSize(QSize(16, 16));
    // Captions under the icons, on narrow buttons, keep every action in view at the window's
    // opening width (1040 px) instead of behind the overflow chevron.
    tlbAcoes->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tlbAcoes->setStyleSheet(QStringLiteral("QToolButton { padding: 2px 1px; }"));
    tlbAcoes->setMovable(false);
    FAcoes->Colocar(tlbAcoes, TLugarAcao::Barra);
    return tlbAcoes;
}

QWidget* TfrmPrincipal::MontarFiltro()
{
    auto* pnlFiltro = new QWidget(this);
    pnlFiltro->setObjectName(QStringLiteral("pnlFiltro"));
    auto* linha = new QHBoxLayout(pnlFiltro);
    linha->setContentsMargins(12, 6, 12, 6);

    lblResumo = new QLabel(QStringLiteral("Carregando o pátio..."), pnlFiltro);
    lblResumo->setObjectName(QStringLiteral("lblResumo"));
    lblResumo->setStyleSheet(QStringLiteral("font-weight: bold;"));

    edtBusca = new QLineEdit(pnlFiltro);
    edtBusca->setObjectName(QStringLiteral("edtBusca"));
    edtBusca->setPlaceholderText(QStringLiteral("Buscar por placa ou número do ticket (Enter; Esc limpa)"));
    ForcarMaiusculas(edtBusca);
    edtBusca->setMinimumWidth(360);
    edtBusca->installEventFilter(this);
    connect(edtBusca, &QLineEdit::returnPressed, this, &TfrmPrincipal::Buscar);
    connect(edtBusca, &QLineEdit::textChanged, this, &TfrmPrincipal::BuscaMudou);

    btnLimparBusca = new QPushButton(QStringLiteral("Limpar"), pnlFiltro);
    btnLimparBusca->setObjectName(QStringLiteral("btnLimparBusca"));
    connect(btnLimparBusca, &QPushButton::clicked, this, &TfrmPrincipal::LimparBusca);

    btnFechados = new QPushButton(QStringLiteral("Tickets fechados"), pnlFiltro);
    btnFechados->setObjectName(QStringLiteral("btnFechados"));
    // The button fires the same QAction as actFechados, so both entry points run one path.
    connect(btnFechados, &QPushButton::clicked, FAcoes->Acao("actFechados"), &QAction::trigger);

    lblAtualizado = new QLabel(pnlFiltro);
    lblAtualizado->setObjectName(QStringLiteral("lblAtualizado"));
    lblAtualizado->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    linha->addWidget(lblResumo);
    linha->addSpacing(16);
    linha->addWidget(edtBusca);
    linha->addWidget(btnLimparBusca);
    linha->addWidget(btnFechados);
    linha->addWidget(lblAtualizado, 1);
    return pnlFiltro;
}

void TfrmPrincipal::MontarMenus()
{
    pmConfig = new QMenu(this);
    pmConfig->setObjectName(QStringLiteral("pmConfig"));
    FAcoes->Colocar(pmConfig, TLugarAcao::MenuConfig);

    pmTicket = new QMenu(this);
    pmTicket->setObjectName(QStringLiteral("pmTicket"));
    FAcoes->Colocar(pmTicket, TLugarAcao::MenuTicket);
    // Hiding the item is only cosmetic. CorrigirValor still checks SoAdministrador itself.
    FAcoes->Acao("mniValor")->setVisible(Sessao().EhAdmin());
}

void TfrmPrincipal::MontarRodape()
{
    QStatusBar* stbRodape = statusBar();
    stbRodape->setObjectName(QStringLiteral("stbRodape"));
    // Panels are named stbRodape0 to stbRodape4 and are addressed through TPainel.
    for (int i = 0; i < 5; ++i) {
        FPaineis[i] = new QLabel(stbRodape);
        FPaineis[i]->setObjectName(QStringLiteral("stbRodape%1").arg(i));
        FPaineis[i]->setFixedWidth(LargurasRodape[i]);
        stbRodape->addWidget(FPaineis[i]);
    }
    FPaineis[pnVagas]->setText(QStringLiteral("Vagas: -"));
    FPaineis[pnCaixa]->setText(QStringLiteral("Caixa: -"));
    // Whoever learns whether the drawer is open (this window, or the drawer screen as it opens
    // or closes it) tells the panel at once.
    connect(&TAvisoCaixa::Instancia(), &TAvisoCaixa::Atualizado, FPaineis[pnCaixa], [this](bool aberto) {
        FPaineis[pnCaixa]->setText(aberto ? QStringLiteral("Caixa: aberto") : QStringLiteral("Caixa: FECHADO"));
    });
    FPaineis[pnServidor]->setText(QStringLiteral("Servidor: ..."));
}

void TfrmPrincipal::AtualizarTitulo()
{
    QString titulo = Q(Sessao().EmpresaNome);
    // A session with no company name falls back to the program's name.
    if (titulo.isEmpty())
        titulo = QString::fromUtf8(NomeApp);
    if (Sessao().Suporte)
        titulo += QStringLiteral("  (suporte)");
    lblTitulo->setText(titulo);
    setWindowTitle(titulo + QStringLiteral(" - ") + QString::fromUtf8(NomeApp));
}

void TfrmPrincipal::AtualizarRodapeSessao()
{
    FPaineis[pnUsuario]->setText(QStringLiteral("Usuário: %1 (%2)").arg(Q(Sessao().UsuarioNome), Q(Sessao().Perfil)));
    FPaineis[pnEstacao]->setText(QStringLiteral("Estação: ") + Q(Sessao().EstacaoApelido));
}

// ------------------------------------------------------------------ lifecycle

void TfrmPrincipal::showEvent(QShowEvent* evento)
{
    QMainWindow::showEvent(evento);
    // Loads only on the first show. Later shows, such as after a restore, keep the grid as it is.
    if (!FMostrada) {
        FMostrada = true;
        Carregar();
    }
}

void TfrmPrincipal::closeEvent(QCloseEvent* evento)
{
    // A forced close (Encerrar, session expiry, restart) has already set FEncerrando and skips the
    // question. Every accepted close stops the loads and signs out.
    if (!FEncerrando && !Confirmar(QStringLiteral("Deseja fechar o programa?"))) {
        evento->ignore();
        return;
    }
    PararCargas();
    TAuthService::Sair();
    evento->accept();
}

void TfrmPrincipal::Encerrar()
{
    PararCargas();
    close();
}

void TfrmPrincipal::PararCargas()
{
    // Set before anything else. Carregar tests it both before starting and when a result arrives,
    // so a load still in flight throws its result away.
    FEncerrando = true;
    tmrPatio->stop();
    FFaixaAtualizacao->Parar();
}

bool TfrmPrincipal::eventFilter(QObject* objeto, QEvent* evento)
{
    // Esc in a search box with text clears it instead of closing the window.
    if (objeto == edtBusca && !edtBusca->text().isEmpty()
        && (evento->type() == QEvent::ShortcutOverride || evento->type() == QEvent::KeyPress)) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() == Qt::Key_Escape && tecla->modifiers() == Qt::NoModifier) {
            evento->accept();
            if (evento->type() == QEvent::KeyPress)
                edtBusca->clear();
            return true;
        }
    }
    return QMainWindow::eventFilter(objeto, evento);
}

// ------------------------------------------------------------------ yard

void TfrmPrincipal::Carregar()
{
    // One load at a time. A tick or request that arrives during a load is dropped, not queued.
    if (FCarregando || FEncerrando)
        return;
    FCarregando = true;
    // The term is captured at the start, so Preencher labels and lays out the grid for what was
    // actually asked, even if FTermo changes before the answer arrives.
    const QString termo = FTermo;
    TAsync::Run(
        FToken, [termo] { return termo.isEmpty() ? TPatioService::Listar() : TPatioService::Buscar(termo); },
        [this, termo](const TResultadoPatio& r) {
            FCarregando = false;
            if (FEncerrando)
                return;
            if (!r.Ok) {
                TratarFalhaCarga(r);
                return;
            }
            Preencher(r, termo);
            AtualizarCaixa();
        });
}

void TfrmPrincipal::CarregarSelecionando(const QString& numero)
{
    FSelecionar = numero;
    Carregar();
}

void TfrmPrincipal::Preencher(const TResultadoPatio& r, const QString& termo)
{
    // A number asked for by CarregarSelecionando, such as a new entry, wins over the current row.
    // It is cleared so the next refresh keeps whatever row the user is on.
    QString lembrado = FSelecionar.isEmpty() ? ValorAtual(CampoPatio::Ticket) : FSelecionar;
    FSelecionar.clear();

    // Now as a UTC instant: each row's stay then costs one zone lookup instead of two.
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    QList<TTabelaMemoria::TLinha> linhas;
    linhas.reserve(static_cast<qsizetype>(r.Itens.size()));
    for (const TTicketResumo& t : r.Itens)
        linhas.append(LinhaDoTicket(t, agora));

    // Updates are off through the refill, sort, column change and reselection, so the grid
    // repaints once instead of flickering.
    dbgPatio->setUpdatesEnabled(false);
    FPatio->Preencher(std::move(linhas));
    Ordenar();
    const bool busca = !termo.isEmpty();
    // The situation column shows only for searches, the way closed tickets are reached, as the
    // messages in TrocarFormaPagamento say. The plain listing needs no such column.
    FPatio->DefinirVisivel(QString::fromLatin1(CampoPatio::Situacao), busca);
    dbgPatio->setColumnHidden(FPatio->IndiceCampo(QString::fromLatin1(CampoPatio::Situacao)), !busca);
    Selecionar(lembrado);
    dbgPatio->setUpdatesEnabled(true);

    const int quantidade = FPatio->Linhas();
    lblResumo->setText(ResumoDoPatio(quantidade, termo));
    // Occupancy is taken only from the full listing. A search result's count is not the yard's.
    if (!busca)
        FPaineis[pnVagas]->setText(QStringLiteral("Ocupadas: %1").arg(quantidade));
    lblAtualizado->setStyleSheet(QStringLiteral("color: grey; font-style: italic;"));
    lblAtualizado->setText(
        QStringLiteral("Atualizado às ") + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    FPaineis[pnServidor]->setText(QStringLiteral("Servidor: online (%1 ms)").arg(r.Ms));
}

void TfrmPrincipal::TratarFalhaCarga(const TResultadoPatio& r)
{
    if (r.SessaoExpirada) {
        // No further loads while the warning waits for someone: each would add another warning.
        PararCargas();
        AlertaAviso(QString::fromUtf8(MsgSessaoExpirada));
        Encerrar();
        return;
    }
    if (r.SemConexao) {
        FPaineis[pnServidor]->setText(QStringLiteral("Servidor: sem conexão"));
        // A load that ran while the no-connection screen was up has nothing to add to it.
        if (qobject_cast<TfrmSemConexao*>(QApplication::activeModalWidget()))
            return;
        // A screen with a write in progress refused to close. The timer keeps running, so the next
        // tick tries again.
        if (!FecharTelasAbertas())
            return;
        // Stopped while the screen waits, so ticks do not start loads inside its event loop. Only
        // an OK from it resumes refreshing, and any other result ends the window.
        tmrPatio->stop();
        TfrmSemConexao tela(this);
        tela.Exibir(r.Mensagem);
        if (tela.exec() != mrOk) {
            Encerrar();
            return;
        }
        tmrPatio->start();
        Carregar();
        return;
    }
    // Any other error keeps the last grid and reports the failure where the "updated at" time
    // normally appears.
    lblAtualizado->setStyleSheet(QStringLiteral("color: %1; font-style: italic;").arg(CorMensagem));
    lblAtualizado->setText(r.Mensagem);
    FPaineis[pnServidor]->setText(QStringLiteral("Servidor: erro"));
}

void TfrmPrincipal::AtualizarCaixa()
{
    // The answer goes to TAvisoCaixa, which updates the footer panel through the connection made
    // in MontarRodape. A failed query leaves the panel as it was.
    TAsync::Run(
        FToken, [] { return TCaixaService::Atual(); },
        [](const TResultadoCaixa& r) {
            if (r.Ok)
                TAvisoCaixa::Instancia().Informar(r.Caixa.Existe);
        });
}

void TfrmPrincipal::ClicarTitulo(int coluna)
{
    if (coluna < 0 || coluna >= FPatio->columnCount())
        return;
    const QString campo = FPatio->Campo(coluna).Nome;
    // Clicking the sorted column again flips its direction, and clicking a new column starts
    // ascending. Names are compared without regard to case.
    if (campo.compare(FOrdemCampo, Qt::CaseInsensitive) == 0) {
        FOrdemDesc = !FOrdemDesc;
    } else {
        FOrdemCampo = campo;
        FOrdemDesc = false;
    }
    Ordenar();
}

void TfrmPrincipal::Ordenar()
{
    if (!FOrdemCampo.isEmpty()) {
        // The column and direction go through IndiceDeOrdem before sorting. If OrdenarTabela
        // returns false the order is dropped, so the headers show none. Preencher calls this after
        // each refill, so the chosen order survives reloads.
        const TIndiceOrdem indice = IndiceDeOrdem(FOrdemCampo, FOrdemDesc);
        if (!OrdenarTabela(*FPatio, indice.Campo, indice.Desc)) {
            FOrdemCampo.clear();
            FOrdemDesc = false;
        }
    }
    DecorarTitulos(*FPatio, FOrdemCampo, FOrdemDesc);
}

void TfrmPrincipal::Selecionar(const QString& numero)
{
    if (FPatio->Linhas() == 0)
        return;
    // An empty number, or one no longer in the grid, selects the first row instead.
    int linha = numero.isEmpty() ? -1 : FPatio->Localizar(QString::fromLatin1(CampoPatio::Ticket), numero);
    if (linha < 0)
        linha = 0;
    dbgPatio->setCurrentIndex(FPatio->index(linha, 0));
    dbgPatio->selectRow(linha);
}

int TfrmPrincipal::LinhaAtual() const
{
    const int linha = dbgPatio->currentIndex().row();
    // Also rejects a stale index left past the end by a refill. GradeVazia and ValorAtual both
    // depend on this value being -1 in that case.
    return linha >= 0 && linha < FPatio->Linhas() ? linha : -1;
}

QString TfrmPrincipal::ValorAtual(const char* campo) const
{
    const int linha = LinhaAtual();
    return linha < 0 ? QString() : FPatio->Valor(linha, QString::fromLatin1(campo)).toString();
}

bool TfrmPrincipal::GradeVazia() const
{
    return LinhaAtual() < 0;
}

// ------------------------------------------------------------------ search box

void TfrmPrincipal::Buscar()
{
    const QString texto = edtBusca->text().trimmed();
    // A single letter is too short to search plates, but a single digit is accepted as a ticket
    // number. For example, "A" is refused and "7" is searched.
    if (texto.size() == 1 && !texto.at(0).isDigit()) {
        AlertaInfo(QStringLiteral("Digite o número do ticket ou ao menos 2 caracteres da placa."));
        return;
    }
    FTermo = texto;
    Carregar();
}

void TfrmPrincipal::BuscaMudou(const QString& texto)
{
    // Emptying the box, whether by Esc, Limpar or deleting, returns to the full listing once.
    // Further empty edits find FTermo already clear and do nothing.
    if (texto.trimmed().isEmpty() && !FTermo.isEmpty()) {
        FTermo.clear();
        Carregar();
    }
}

void TfrmPrincipal::LimparBusca()
{
    edtBusca->clear();
    edtBusca->setFocus();
}

// ------------------------------------------------------------------ actions

void TfrmPrincipal::Seguir(int resultado)
{
    if (resultado == mrAbortar)
        Encerrar();
}

void TfrmPrincipal::Entrada()
{
    // After a new entry the grid reloads with the new ticket's row selected.
    const TEntradaFeita r = AbrirEntrada(this, false);
    if (r.Resultado == mrAbortar)
        Encerrar();
    else if (r.Resultado == mrOk)
        CarregarSelecionando(r.Numero);
}

void TfrmPrincipal::Lavagem()
{
    const TEntradaFeita r = AbrirEntrada(this, true);
    if (r.Resultado == mrAbortar) {
        Encerrar();
        return;
    }
    // A wash entry with a real ticket id goes straight to its items screen. Any outcome other than
    // abort then reloads the grid.
    if (r.Resultado == mrOk && r.TicketId > 0 && AbrirItens(this, r.TicketId, r.Numero, r.Placa) == mrAbortar) {
        Encerrar();
        return;
    }
    Carregar();
}

void TfrmPrincipal::Saida()
{
    // Passes 0 instead of a row's id, unlike AbrirLinha, which passes the double-clicked ticket's
    // id.
    AposSaida(TfrmSaida::Abrir(0));
}

void TfrmPrincipal::AposSaida(int resultado)
{
    if (resultado == mrAbortar) {
        Encerrar();
    } else if (resultado == mrOk) {
        Carregar();
        AtualizarCaixa();
    }
}

void TfrmPrincipal::MostrarConfig()
{
    QWidget* botao = tlbAcoes->widgetForAction(FAcoes->Acao("actConfig"));
    // Opens the menu just below the toolbar button for the action.
    pmConfig->popup(botao->mapToGlobal(QPoint(0, botao->height())));
}

void TfrmPrincipal::TrocarEmpresaSuporte()
{
    const int resultado = AbrirModal<TfrmSuporteEmpresa>(this);
    Seguir(resultado);
    // Only a confirmed switch resets the title, footer and search, then reloads the grid for the
    // new company.
    if (resultado != mrOk)
        return;
    AtualizarTitulo();
    AtualizarRodapeSessao();
    FTermo.clear();
    edtBusca->clear();
    Carregar();
    AlertaInfo(QStringLiteral("Agora você está na empresa ") + Q(Sessao().EmpresaNome)
        + QStringLiteral(".\r\n\r\nEsta sessão de suporte vale por 2 horas."));
}

void TfrmPrincipal::LancarItens()
{
    if (GradeVazia()) {
        AlertaInfo(QStringLiteral("Selecione um carro na lista para lançar itens."));
        return;
    }
    // Items can be posted only on tickets still in the yard.
    if (!Aberto(ValorAtual(CampoPatio::Situacao))) {
        AlertaInfo(QStringLiteral("Este ticket já foi encerrado: não dá para lançar itens nele."));
        return;
    }
    const int resultado = AbrirItens(
        this, ValorAtual(CampoPatio::Id).toInt(), ValorAtual(CampoPatio::Ticket), ValorAtual(CampoPatio::Placa));
    if (resultado == mrAbortar)
        Encerrar();
    else
        Carregar();
}

void TfrmPrincipal::Reimprimir()
{
    if (GradeVazia()) {
        AlertaInfo(QStringLiteral("Selecione um ticket na lista para reimprimir."));
        return;
    }
    const QString situacao = ValorAtual(CampoPatio::Situacao);
    const int id = ValorAtual(CampoPatio::Id).toInt();
    // The receipt type follows the situation: "entrada" for an open ticket, "saida" for a finished
    // one, and none for a cancelled one.
    if (Aberto(situacao))
        ImprimirComprovante(id, QStringLiteral("entrada"));
    else if (Finalizado(situacao))
        ImprimirComprovante(id, QStringLiteral("saida"));
    else
        AlertaInfo(QStringLiteral("Este ticket foi cancelado: não há comprovante para imprimir."));
}

void TfrmPrincipal::ImprimirComprovante(int id, const QString& tipo)
{
    // The member ImprimirTicket waits for the print job, so the wait cursor covers that whole
    // wait.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString erro = ImprimirTicket(id, tipo);
    QApplication::restoreOverrideCursor();
    if (!erro.isEmpty())
        AlertaAviso(QStringLiteral("Não foi possível imprimir o comprovante:\r\n") + erro);
}

void TfrmPrincipal::CorrigirValor()
{
    if (GradeVazia()) {
        AlertaInfo(QStringLiteral("Selecione um ticket na lista."));
        return;
    }
    if (!SoAdministrador(QStringLiteral("Somente o administrador altera o valor de um ticket.")))
        return;
    const QString situacao = ValorAtual(CampoPatio::Situacao);
    if (situacao == QLatin1String(SituacaoCancelado)) {
        AlertaInfo(QStringLiteral("Ticket cancelado não tem valor para alterar."));
        return;
    }
    // Tells the adjustment screen whether the ticket is already finished.
    AjustarValor(ValorAtual(CampoPatio::Id).toInt(), ValorAtual(CampoPatio::Ticket), Finalizado(situacao));
}

void TfrmPrincipal::CancelarTicket()
{
    if (!SoAdministrador(QStringLiteral("Somente o administrador cancela tickets.")))
        return;
    if (GradeVazia()) {
        AlertaInfo(QStringLiteral("Selecione um ticket na lista."));
        return;
    }
    if (!Aberto(ValorAtual(CampoPatio::Situacao))) {
        AlertaInfo(QStringLiteral("Só dá para cancelar ticket que está no pátio."));
        return;
    }
    const int resultado = AbrirCancelamento(
        this, ValorAtual(CampoPatio::Id).toInt(), ValorAtual(CampoPatio::Ticket), ValorAtual(CampoPatio::Placa));
    if (resultado == mrAbortar)
        Encerrar();
    else if (resultado == mrOk)
        Carregar();
}

void TfrmPrincipal::AjustarValor(int id, const QString& numero, bool fechado)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The cursor is restored when the ticket detail comes back, before any branch below.
    TAsync::Run(
        FToken, [id] { return TPatioService::Detalhe(id); },
        [this, id, numero, fechado](const TTicketDetalhe& d) {
            QApplication::restoreOverrideCursor();
            if (d.Ok) {
                const int resultado = AbrirAjusteValor(this, id, numero, d.Total, fechado);
                if (resultado == mrAbortar)
                    Encerrar();
                else if (resultado == mrOk)
                    Carregar();
            } else if (d.SessaoExpirada) {
                Encerrar();
            } else {
                AlertaAviso(d.Mensagem);
            }
        });
}

void TfrmPrincipal::TrocarFormaPagamento()
{
    if (GradeVazia()) {
        AlertaInfo(QStringLiteral("Busque o ticket (número ou placa + Enter) e selecione na lista."));
        return;
    }
    if (!Finalizado(ValorAtual(CampoPatio::Situacao))) {
        AlertaInfo(QStringLiteral("Só dá para trocar a forma de pagamento de ticket já finalizado.\r\n"
                                  "Para achar um fechado, busque pelo número ou placa."));
        return;
    }
    if (!SoAdministrador(QStringLiteral("Somente o administrador troca a forma de pagamento de um ticket.")))
        return;
    // The yard may reload meanwhile and move the selection: the reprint is the corrected ticket's.
    const int id = ValorAtual(CampoPatio::Id).toInt();
    const int resultado = AbrirTrocaForma(this, id, ValorAtual(CampoPatio::Ticket));
    if (resultado == mrAbortar)
        Encerrar();
    else if (resultado == mrOk
        && Confirmar(QStringLiteral("Forma de pagamento trocada. Reimprimir o comprovante agora?"),
            QStringLiteral("Reimprimir")))
        ImprimirComprovante(id, QStringLiteral("saida"));
}

void TfrmPrincipal::CorrigirDocumento()
{
    if (GradeVazia()) {
        AlertaInfo(QStringLiteral("Busque o ticket (número ou placa + Enter) e selecione na lista."));
        return;
    }
    if (!Finalizado(ValorAtual(CampoPatio::Situacao))) {
        AlertaInfo(QStringLiteral("Só dá para mudar o CPF/CNPJ de ticket já finalizado.\r\nTicket no pátio: "
                                  "informe na saída. Para achar um fechado, busque pelo número ou placa."));
        return;
    }
    if (!SoAdministrador(QStringLiteral("Somente o administrador altera o CPF/CNPJ de um cupom já emitido.")))
        return;
    // Taken before the dialog, for the same reason given in TrocarFormaPagamento.
    const int id = ValorAtual(CampoPatio::Id).toInt();
    if (EditarDocumento(this, id, ValorAtual(CampoPatio::Ticket))
        && Confirmar(QStringLiteral("Documento salvo. Reimprimir o comprovante agora?"), QStringLiteral("Reimprimir")))
        ImprimirComprovante(id, QStringLiteral("saida"));
}

void TfrmPrincipal::AbrirLinha(int linha)
{
    if (linha < 0 || linha >= FPatio->Linhas())
        return;
    // Cancelled rows do nothing on double-click.
    const QString situacao = FPatio->Valor(linha, QString::fromLatin1(CampoPatio::Situacao)).toString();
    if (Aberto(situacao))
        AposSaida(TfrmSaida::Abrir(FPatio->Valor(linha, QString::fromLatin1(CampoPatio::Id)).toInt()));
    else if (Finalizado(situacao))
        CorrigirFechado(FPatio->Valor(linha, QString::fromLatin1(CampoPatio::Ticket)).toString(),
            FPatio->Valor(linha, QString::fromLatin1(CampoPatio::Placa)).toString());
}

void TfrmPrincipal::CorrigirFechado(const QString& numero, const QString& placa)
{
    // Each correction re-reads the grid's current row through ValorAtual and makes its own
    // situation and administrator checks.
    switch (EscolherAcaoFechado(this, numero, placa)) {
    case afDocumento:
        CorrigirDocumento();
        break;
    case afValor:
        CorrigirValor();
        break;
    case afForma:
        TrocarFormaPagamento();
        break;
    case afNada:
        break;
    }
}

// ------------------------------------------------------------------ version check

void TfrmPrincipal::ConsultarVersao(bool manual)
{
    // A manual check reports every outcome. The timer's checks only show the banner.
    FFaixaAtualizacao->Consultar(manual);
}

// ------------------------------------------------------------------ printing

// The reprint waits for its job here, the window staying live meanwhile. Its own token: the
// window's one is cancelled only when the window goes, and then nobody would end this wait.
QString TfrmPrincipal::ImprimirTicket(int id, const QString& tipo)
{
    // A nested event loop keeps the window responsive while the print job runs.
    QEventLoop espera;
    QString erro;
    bool terminou = false;
    ::ImprimirTicket(
        TAsync::NovoToken(), id, tipo,
        [&](const QString& e) {
            erro = e;
            terminou = true;
            espera.quit();
        },
        true);
    // The callback may run before this point. In that case the loop never starts, since nothing
    // would be left to quit it.
    if (!terminou)
        espera.exec();
    return erro;
}
