/*
 * Modal preview dialog for ready pages. Each page is rendered to an image at the chosen zoom and
 * stacked in a scroll area, with a zoom list and buttons to print, save as PDF or close. The
 * printer and file choices come from TEscolhasVisualizacao callables, so those dialogs can be
 * swapped; the default ones open Qt's print and save dialogs. On opening it picks a zoom that fits
 * the widest page on screen, and every zoom change renders all pages again. Print and PDF results
 * land in a red message label.
 */
#include "Rvx.Visualizacao.h"

#include "Rvx.RelatorioDesenho.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <algorithm>

namespace {

constexpr double Zooms[] = {0.5, 0.75, 1.0, 1.5, 2.0, 3.0};
// Index of 1.0 in Zooms; the opening zoom never goes above it.
constexpr int IndiceZoomNormal = 2;
// The window's frame, the page's margin and the scroll bar around the widest page.
constexpr int FolgaDaJanela = 80;
constexpr int LarguraMinima = 520, AlturaPadrao = 760;

QPushButton* Botao(const QString& nome, const QString& texto, QWidget* pai)
{
    auto* novo = new QPushButton(texto, pai);
    // The object name lets the button be found with findChild.
    novo->setObjectName(nome);
    return novo;
}

} // namespace

TEscolhasVisualizacao TEscolhasVisualizacao::Padrao()
{
    return {[](QWidget* pai) {
                return QFileDialog::getSaveFileName(
                    pai, QStringLiteral("Salvar como PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
            },
        [](QWidget* pai, QPrinter& impressora) {
            QPrintDialog dialogo(&impressora, pai);
            // True only when the operator accepts; on cancel nothing is printed.
            return dialogo.exec() == QDialog::Accepted;
        }};
}

TfrmVisualizacao::TfrmVisualizacao(
    std::vector<TPaginaPronta> paginas, const QString& titulo, TEscolhasVisualizacao escolhas, QWidget* pai)
    : QDialog(pai)
    , FPaginas(std::move(paginas))
    , FEscolhas(std::move(escolhas))
{
    setWindowTitle(titulo.isEmpty() ? QStringLiteral("Tarvola") : QStringLiteral("Tarvola - ") + titulo);

    auto* barra = new QHBoxLayout;
    FZooms = new QComboBox(this);
    FZooms->setObjectName(QStringLiteral("cmbZoom"));
    for (const double zoom : Zooms)
        FZooms->addItem(QStringLiteral("%1%").arg(zoom * 100), zoom);
    // Sets the zoom and the current index before the index signal is connected, so no redraw runs
    // until the one at the end of the constructor.
    AbrirNaLarguraDaFolha();
    auto* imprimir = Botao(QStringLiteral("btnImprimir"), QStringLiteral("Imprimir"), this);
    auto* pdf = Botao(QStringLiteral("btnPdf"), QStringLiteral("Salvar PDF"), this);
    auto* fechar = Botao(QStringLiteral("btnFechar"), QStringLiteral("Fechar"), this);
    barra->addWidget(FZooms);
    barra->addWidget(imprimir);
    barra->addWidget(pdf);
    barra->addStretch();
    barra->addWidget(fechar);

    auto* folhas = new QWidget;
    folhas->setObjectName(QStringLiteral("pnlFolhas"));
    FFolhas = new QVBoxLayout(folhas);
    FFolhas->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* rolagem = new QScrollArea(this);
    rolagem->setWidgetResizable(true);
    rolagem->setBackgroundRole(QPalette::Dark);
    rolagem->setWidget(folhas);

    FMensagem = new QLabel(this);
    FMensagem->setObjectName(QStringLiteral("lblMensagem"));
    FMensagem->setStyleSheet(QStringLiteral("color: #C42A2A;"));

    auto* principal = new QVBoxLayout(this);
    principal->addLayout(barra);
    principal->addWidget(rolagem, 1);
    principal->addWidget(FMensagem);

    connect(FZooms, &QComboBox::currentIndexChanged, this,
        [this](int indice) { DefinirZoom(FZooms->itemData(indice).toDouble()); });
    // An empty result (success or cancel) clears any earlier message.
    connect(imprimir, &QPushButton::clicked, this, [this] { MostrarResultado(this->Imprimir()); });
    connect(pdf, &QPushButton::clicked, this, [this] { MostrarResultado(SalvarComoPdf()); });
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    Redesenhar();
}

void TfrmVisualizacao::AbrirNaLarguraDaFolha()
{
    double larguraMm = 0;
    for (const TPaginaPronta& pagina : FPaginas)
        larguraMm = std::max(larguraMm, pagina.LarguraMm);
    // Page width in pixels at 96 dpi; e.g. 210 mm gives 794.
    const int folha = qRound(larguraMm / 25.4 * 96);
    const QRect livre = screen()->availableGeometry();
    // The whole width of the page in view: 100% when it fits the screen, else the largest zoom that does.
    int indice = 0;
    // Only 75% and 100% are tried. E.g. 794 px on an 800 px wide screen: 100% needs 874, 75% needs
    // 676 and fits, so 75%. When neither fits, 50% is kept.
    for (int i = 1; i <= IndiceZoomNormal; ++i)
        if (qRound(folha * Zooms[i]) + FolgaDaJanela <= livre.width())
            indice = i;
    FZoom = Zooms[indice];
    FZooms->setCurrentIndex(indice);
    // Width is clamped between 520 (or the screen width if that is smaller) and the screen width;
    // height is at most 760.
    resize(std::clamp(qRound(folha * FZoom) + FolgaDaJanela, std::min(LarguraMinima, livre.width()), livre.width()),
        std::min(AlturaPadrao, livre.height()));
}

void TfrmVisualizacao::DefinirZoom(double zoom)
{
    // A non-positive or unchanged zoom skips the costly redraw.
    if (zoom <= 0 || zoom == FZoom)
        return;
    FZoom = zoom;
    Redesenhar();
}

void TfrmVisualizacao::Redesenhar()
{
    // Old page labels are taken out of the layout and deleted along with their items before the
    // new ones are added.
    while (QLayoutItem* item = FFolhas->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Rendered in device pixels, then tagged with the ratio so it shows at logical size; e.g. 150%
    // on a ratio-2 screen renders at 288 dpi.
    const double dpi = 96 * FZoom * devicePixelRatioF();
    for (const TPaginaPronta& pagina : FPaginas) {
        QImage imagem = RenderizarPagina(pagina, dpi);
        imagem.setDevicePixelRatio(devicePixelRatioF());
        auto* folha = new QLabel;
        folha->setObjectName(QStringLiteral("lblPagina"));
        folha->setPixmap(QPixmap::fromImage(imagem));
        FFolhas->addWidget(folha);
    }
}

QString TfrmVisualizacao::Imprimir()
{
    QPrinter impressora(QPrinter::HighResolution);
    // A cancelled dialog returns empty text, so no message is shown.
    if (!FEscolhas.Impressora(this, impressora))
        return {};
    return ImprimirEm(FPaginas, impressora);
}

QString TfrmVisualizacao::SalvarComoPdf()
{
    const QString caminho = FEscolhas.ArquivoPdf(this);
    // An empty path means the save dialog was cancelled.
    if (caminho.isEmpty())
        return {};
    return SalvarPdf(FPaginas, caminho);
}

void TfrmVisualizacao::MostrarResultado(const QString& erro)
{
    FMensagem->setText(erro);
}
