#include "Rvx.Visualizacao.h"

#include "Rvx.RelatorioDesenho.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>

namespace {

constexpr double Zooms[] = {0.5, 0.75, 1.0, 1.5, 2.0, 3.0};

QPushButton* Botao(const QString& nome, const QString& texto, QWidget* pai)
{
    auto* novo = new QPushButton(texto, pai);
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
    resize(520, 760);

    auto* barra = new QHBoxLayout;
    FZooms = new QComboBox(this);
    FZooms->setObjectName(QStringLiteral("cmbZoom"));
    for (const double zoom : Zooms)
        FZooms->addItem(QStringLiteral("%1%").arg(zoom * 100), zoom);
    FZooms->setCurrentIndex(2);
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
    connect(imprimir, &QPushButton::clicked, this, [this] { MostrarResultado(this->Imprimir()); });
    connect(pdf, &QPushButton::clicked, this, [this] { MostrarResultado(SalvarComoPdf()); });
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    Redesenhar();
}

void TfrmVisualizacao::DefinirZoom(double zoom)
{
    if (zoom <= 0 || zoom == FZoom)
        return;
    FZoom = zoom;
    Redesenhar();
}

void TfrmVisualizacao::Redesenhar()
{
    while (QLayoutItem* item = FFolhas->takeAt(0)) {
        delete item->widget();
        delete item;
    }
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
    if (!FEscolhas.Impressora(this, impressora))
        return {};
    return ImprimirEm(FPaginas, impressora);
}

QString TfrmVisualizacao::SalvarComoPdf()
{
    const QString caminho = FEscolhas.ArquivoPdf(this);
    if (caminho.isEmpty())
        return {};
    return SalvarPdf(FPaginas, caminho);
}

void TfrmVisualizacao::MostrarResultado(const QString& erro)
{
    FMensagem->setText(erro);
}
