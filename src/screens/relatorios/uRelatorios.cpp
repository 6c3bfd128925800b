/*
 * Generates reports for a chosen kind and period and shows each as a grid, a summary text and,
 * when it has labels, a bar chart; it can also print the last result or save it as PDF. Today's
 * date (FHoje) and the output routes (FSaidas) are passed in, so the period shortcuts and the
 * output go through them. Every change of period or kind ends in Gerar. Gerar turns printing off
 * until a good reply arrives, and Mostrar then swaps in a new table and delegate and turns it back
 * on. Printing and PDF read FRel and FTabela, which Mostrar replaces together.
 */
#include "uRelatorios.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "Rvx.Dialogs.h"
#include "Rvx.RelImpressao.h"
#include "Rvx.Tabela.h"
#include "uCaixaGrade.h"

namespace {

// Every report column is text and gets this same field size.
constexpr int TamanhoCelula = 500;

QList<TCampo> CamposDo(const TRelGerado& relatorio)
{
    // Fields are named by position, C0, C1, C2 for three columns, because Mostrar fills each row's
    // cells in column order.
    QList<TCampo> campos;
    for (size_t i = 0; i < relatorio.Colunas.size(); ++i) {
        const TRelColuna& coluna = relatorio.Colunas[i];
        campos.append({QStringLiteral("C%1").arg(i), TTipoCampo::Texto, TamanhoCelula, coluna.Titulo, coluna.Largura});
    }
    return campos;
}

QSet<int> ColunasADireita(const TRelGerado& relatorio)
{
    // Positions of the right-aligned columns, given to the grid delegate.
    QSet<int> colunas;
    for (size_t i = 0; i < relatorio.Colunas.size(); ++i)
        if (relatorio.Colunas[i].ADireita)
            colunas.insert(static_cast<int>(i));
    return colunas;
}

} // namespace

TSaidasRelatorio TSaidasRelatorio::Padrao()
{
    // The default routes are the preview window, a save dialog for a .pdf path and the current
    // emission data; passing other routes changes where the output goes, without touching this
    // screen.
    return {&MostrarNaVisualizacao,
        [](QWidget* pai) {
            return QFileDialog::getSaveFileName(
                pai, QStringLiteral("Salvar relatório em PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
        },
        &TEmissao::Atual};
}

TfrmRelatorios::TfrmRelatorios(QWidget* dono, THoje hoje, TSaidasRelatorio saidas)
    : TTela(dono)
    , FHoje(std::move(hoje))
    , FSaidas(std::move(saidas))
{
    resize(1000, 680);
    setMinimumSize(900, 600);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 8);
    raiz->addWidget(CriarFaixaTopo(QStringLiteral("Relatórios"), QString(), "lblNome", "lblSub"));
    MontarFiltro(raiz);
    MontarCorpo(raiz);
    MontarBotoes(raiz);

    const QDate dia = FHoje();
    // The starting period runs from the first day of the current month to today.
    DefinirPeriodo(QDate(dia.year(), dia.month(), 1), dia);
    // Matches the combo's initial index 0.
    Subtitulo()->setText(TRelatoriosService::Tipos().front().Dica);
    // Connected only after the combo is filled: adding the first item moves the index from -1 to
    // 0, which would otherwise call Gerar before the dates exist.
    connect(cbxTipo, &QComboBox::currentIndexChanged, this, &TfrmRelatorios::TipoMudou);

    // Window-wide: the keys work whichever control has the focus.
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, &TfrmRelatorios::Gerar);
    auto* ctrlP = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    connect(ctrlP, &QShortcut::activated, this, &TfrmRelatorios::Imprimir);
}

void TfrmRelatorios::MontarFiltro(QBoxLayout* raiz)
{
    auto* pnlFiltro = new QFrame(this);
    pnlFiltro->setObjectName(QStringLiteral("pnlFiltro"));
    cbxTipo = new QComboBox(pnlFiltro);
    cbxTipo->setObjectName(QStringLiteral("cbxTipo"));
    for (const TRelTipo& tipo : TRelatoriosService::Tipos())
        cbxTipo->addItem(tipo.Titulo, tipo.Chave);
    dtpDe = new QDateEdit(pnlFiltro);
    dtpDe->setObjectName(QStringLiteral("dtpDe"));
    dtpAte = new QDateEdit(pnlFiltro);
    dtpAte->setObjectName(QStringLiteral("dtpAte"));
    for (QDateEdit* data : {dtpDe, dtpAte}) {
        data->setCalendarPopup(true);
        data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    btnGerar = CriarBotao("btnGerar", QStringLiteral("Gerar (F5)"), TPapelBotao::Padrao);
    connect(btnGerar, &QPushButton::clicked, this, &TfrmRelatorios::Gerar);
    btnHoje = CriarBotao("btnHoje", QStringLiteral("Hoje"));
    btnOntem = CriarBotao("btnOntem", QStringLiteral("Ontem"));
    btnSemana = CriarBotao("btnSemana", QStringLiteral("7 dias"));
    btnMes = CriarBotao("btnMes", QStringLiteral("Este mês"));
    btnMesPassado = CriarBotao("btnMesPassado", QStringLiteral("Mês passado"));
    // Offsets in days from today: Ontem (-1, -1) covers yesterday only, and 7 dias (-6, 0) covers
    // six days back through today, seven days in all.
    Atalho(btnHoje, 0, 0);
    Atalho(btnOntem, -1, -1);
    Atalho(btnSemana, -6, 0);
    connect(btnMes, &QPushButton::clicked, this, [this] {
        const QDate dia = FHoje();
        DefinirPeriodo(QDate(dia.year(), dia.month(), 1), dia);
        Gerar();
    });
    connect(btnMesPassado, &QPushButton::clicked, this, [this] {
        // Subtracting today's day number lands on the last day of the previous month; on day 15
        // that is addDays(-15).
        const QDate ultimoDoPassado = FHoje().addDays(-FHoje().day());
        DefinirPeriodo(QDate(ultimoDoPassado.year(), ultimoDoPassado.month(), 1), ultimoDoPassado);
        Gerar();
    });

    auto* linha = new QHBoxLayout(pnlFiltro);
    linha->setContentsMargins(8, 6, 8, 0);
    linha->addWidget(CriarRotulo("lblTipo", QStringLiteral("Relatório")));
    linha->addWidget(cbxTipo);
    linha->addWidget(CriarRotulo("lblDe", QStringLiteral("De")));
    linha->addWidget(dtpDe);
    linha->addWidget(CriarRotulo("lblAte", QStringLiteral("Até")));
    linha->addWidget(dtpAte);
    linha->addWidget(btnGerar);
    for (QPushButton* botao : {btnHoje, btnOntem, btnSemana, btnMes, btnMesPassado})
        linha->addWidget(botao);
    linha->addStretch();
    raiz->addWidget(pnlFiltro);
}

void TfrmRelatorios::MontarCorpo(QBoxLayout* raiz)
{
    chtGrafico = new QChartView(this);
    chtGrafico->setObjectName(QStringLiteral("chtGrafico"));
    chtGrafico->setRenderHint(QPainter::Antialiasing);
    chtGrafico->setMinimumHeight(180);
    // Hidden until a report with chart labels arrives.
    chtGrafico->hide();

    // An empty placeholder table; Mostrar replaces it with each report.
    FTabela = new TTabelaMemoria({}, this);
    dbgRel = CriarGrade(this, "dbgRel", FTabela);
    auto* lblResumo = new QLabel(QStringLiteral("Resumo do período"), this);
    lblResumo->setObjectName(QStringLiteral("lblResumo"));
    memResumo = new QPlainTextEdit(this);
    memResumo->setObjectName(QStringLiteral("memResumo"));
    memResumo->setReadOnly(true);
    memResumo->setMaximumHeight(120);

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(8, 6, 8, 0);
    corpo->addWidget(chtGrafico, 2);
    corpo->addWidget(dbgRel, 3);
    corpo->addWidget(lblResumo);
    corpo->addWidget(memResumo);
    raiz->addLayout(corpo, 1);
}

void TfrmRelatorios::MontarBotoes(QBoxLayout* raiz)
{
    auto* pnlBotoes = new QFrame(this);
    pnlBotoes->setObjectName(QStringLiteral("pnlBotoes"));
    btnImprimir = CriarBotao("btnImprimir", QStringLiteral("Imprimir (Ctrl+P)"));
    connect(btnImprimir, &QPushButton::clicked, this, &TfrmRelatorios::Imprimir);
    btnPdf = CriarBotao("btnPdf", QStringLiteral("Salvar PDF"));
    connect(btnPdf, &QPushButton::clicked, this, &TfrmRelatorios::SalvarPdf);
    // Printing stays off until the first report is shown.
    PermitirImpressao(false);
    btnFechar = CriarBotao("btnFechar", QStringLiteral("Fechar (Esc)"), TPapelBotao::Cancelar);
    auto* linha = new QHBoxLayout(pnlBotoes);
    linha->setContentsMargins(8, 6, 8, 0);
    linha->addWidget(btnImprimir);
    linha->addWidget(btnPdf);
    linha->addWidget(CriarLinhaMensagem(), 1);
    linha->addWidget(btnFechar);
    raiz->addWidget(pnlBotoes);
}

void TfrmRelatorios::Atalho(QPushButton* botao, int diasDe, int diasAte)
{
    connect(botao, &QPushButton::clicked, this, [this, diasDe, diasAte] {
        const QDate dia = FHoje();
        DefinirPeriodo(dia.addDays(diasDe), dia.addDays(diasAte));
        Gerar();
    });
}

void TfrmRelatorios::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    if (FGerou)
        return;
    FGerou = true;
    // Runs once: on a screen shorter than 680 pixels the window is shrunk to fit, though never
    // below the minimum height of 600.
    if (const QScreen* tela = screen(); tela && height() > tela->availableGeometry().height())
        resize(width(), tela->availableGeometry().height());
    // The first report is generated on first show, not in the constructor.
    Gerar();
}

void TfrmRelatorios::DefinirPeriodo(const QDate& de, const QDate& ate)
{
    dtpDe->setDate(de);
    dtpAte->setDate(ate);
}

void TfrmRelatorios::TipoMudou()
{
    const int indice = cbxTipo->currentIndex();
    // -1 means the combo has no entries.
    if (indice < 0)
        return;
    Subtitulo()->setText(TRelatoriosService::Tipos().at(static_cast<size_t>(indice)).Dica);
    Gerar();
}

void TfrmRelatorios::PermitirImpressao(bool permitir)
{
    FImprimivel = permitir;
    btnImprimir->setEnabled(permitir);
    btnPdf->setEnabled(permitir);
}

void TfrmRelatorios::Gerar()
{
    if (Ocupado() || cbxTipo->currentIndex() < 0)
        return;
    // ISO dates (yyyy-MM-dd) compare as strings in the same order as dates, so the check below can
    // compare the text.
    const QString de = dtpDe->date().toString(Qt::ISODate);
    const QString ate = dtpAte->date().toString(Qt::ISODate);
    if (de > ate) {
        AlertaAviso(QStringLiteral("A data inicial não pode ser depois da final."));
        return;
    }
    // Whatever happens now, the table on screen is no longer the last answer.
    PermitirImpressao(false);
    // The print buttons are already off, so only the filter controls are locked.
    EntrarOcupado(nullptr, QString(), {cbxTipo, btnGerar, btnHoje, btnOntem, btnSemana, btnMes, btnMesPassado});
    MostrarSucesso(QStringLiteral("Gerando..."));
    // The report's key from the item data is sent, not its title.
    const QString tipo = cbxTipo->currentData().toString();
    Executar([tipo, de, ate] { return TRelatoriosService::Gerar(tipo, de, ate); },
        [this](const TResultadoRelatorio& r) {
            SairOcupado();
            if (TratarSessaoExpirada(r.Base.SessaoExpirada))
                return;
            if (!r.Base.Ok) {
                MostrarMensagem(r.Base.Mensagem);
                return;
            }
            // After a failure the old table stays on screen with printing off.
            Mostrar(r.Relatorio);
        });
}

void TfrmRelatorios::Mostrar(const TRelGerado& relatorio)
{
    // Kept so that printing and the PDF use the same data as the table built below.
    FRel = relatorio;
    auto* nova = new TTabelaMemoria(CamposDo(FRel), this);
    QList<TTabelaMemoria::TLinha> linhas;
    for (const TRelLinha& linha : FRel.Linhas) {
        TTabelaMemoria::TLinha valores;
        for (const QString& celula : linha.Celulas)
            valores.append(celula);
        linhas.append(valores);
    }
    nova->Preencher(std::move(linhas));
    // The new model is installed before the old table is freed, so the grid never holds a freed
    // model. The old delegate is freed only if the grid owns it, and later, since it may still be
    // in use.
    QAbstractItemDelegate* delegadoAntigo = dbgRel->itemDelegate();
    dbgRel->setModel(nova);
    dbgRel->setItemDelegate(new TDelegadoCores([](int) { return QColor(); }, ColunasADireita(FRel), dbgRel));
    if (delegadoAntigo && delegadoAntigo->parent() == dbgRel)
        delegadoAntigo->deleteLater();
    delete FTabela;
    FTabela = nova;
    AplicarColunas(dbgRel);
    // Every column as wide as what it shows: a wide report scrolls sideways instead of hiding columns.
    dbgRel->resizeColumnsToContents();
    // The first row is made current so the grid opens at the top.
    if (FTabela->Linhas() > 0)
        dbgRel->setCurrentIndex(FTabela->index(0, 0));

    QStringList resumo;
    for (const TRelResumo& item : FRel.Resumo)
        resumo << item.Rotulo + QStringLiteral(":  ") + item.Valor;
    memResumo->setPlainText(resumo.join(QLatin1Char('\n')));
    MostrarGrafico(FRel.Grafico);
    PermitirImpressao(true);
    MostrarSucesso(FRel.Linhas.empty() ? QStringLiteral("Nenhum movimento no período.")
                                       : QStringLiteral("%1 linha(s).").arg(FRel.Linhas.size()));
}

void TfrmRelatorios::MostrarGrafico(const TRelGrafico& grafico)
{
    // Without labels the chart is hidden, and its last chart stays in the view unseen.
    if (grafico.Rotulos.isEmpty()) {
        chtGrafico->hide();
        return;
    }
    // The set goes into the series and the series and both axes into the chart, so the chart alone
    // is handed to the view.
    auto* conjunto = new QBarSet(grafico.Titulo);
    for (const double valor : grafico.Valores)
        *conjunto << valor;
    auto* serie = new QBarSeries;
    serie->append(conjunto);
    auto* grafo = new QChart;
    grafo->addSeries(serie);
    grafo->setTitle(grafico.Titulo);
    grafo->legend()->hide();
    auto* eixoX = new QBarCategoryAxis;
    eixoX->append(grafico.Rotulos);
    grafo->addAxis(eixoX, Qt::AlignBottom);
    serie->attachAxis(eixoX);
    auto* eixoY = new QValueAxis;
    eixoY->setMin(0);
    eixoY->setLabelFormat(QStringLiteral("%.0f"));
    grafo->addAxis(eixoY, Qt::AlignLeft);
    serie->attachAxis(eixoY);
    eixoY->applyNiceNumbers(); // ticks at round values (0, 400, 800...), not at fractions of the peak
    QChart* anterior = chtGrafico->chart();
    chtGrafico->setChart(grafo); // the view takes the new chart; the old one is ours to free
    delete anterior;
    chtGrafico->show();
}

void TfrmRelatorios::Imprimir()
{
    // Does nothing while a report is being generated, after a failed one, or for a report with no
    // columns.
    if (Ocupado() || !FImprimivel || FRel.Colunas.empty())
        return;
    // An empty error string means success; the preview receives the built report and is opened
    // with this screen as its parent.
    const QString erro = VisualizarRelatorio(
        FRel, FTabela, FSaidas.Emissao(), [this](TRelatorio& impresso) { FSaidas.Mostrar(impresso, this); });
    if (!erro.isEmpty())
        AlertaErro(erro);
}

void TfrmRelatorios::SalvarPdf()
{
    if (Ocupado() || !FImprimivel || FRel.Colunas.empty())
        return;
    QString caminho = FSaidas.ArquivoPdf(this);
    // An empty path means the save dialog was cancelled.
    if (caminho.isEmpty())
        return;
    // "rel" becomes "rel.pdf"; "REL.PDF" is kept, since the check ignores case.
    if (!caminho.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        caminho += QStringLiteral(".pdf");
    const QString erro = SalvarRelatorioPdf(FRel, FTabela, FSaidas.Emissao(), caminho);
    if (!erro.isEmpty()) {
        AlertaErro(erro);
        return;
    }
    MostrarSucesso(QStringLiteral("Relatório salvo em %1.").arg(caminho));
}
