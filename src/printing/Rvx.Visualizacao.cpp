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

QPushButton* Botao(const QString& Nome, const QString& Texto, QWidget* Pai)
{
    auto* Novo = new QPushButton(Texto, Pai);
    Novo->setObjectName(Nome);
    return Novo;
}

} // namespace

TEscolhasVisualizacao TEscolhasVisualizacao::Padrao()
{
    return {[](QWidget* Pai) {
                return QFileDialog::getSaveFileName(
                    Pai, QStringLiteral("Salvar como PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
            },
        [](QWidget* Pai, QPrinter& Impressora) {
            QPrintDialog Dialogo(&Impressora, Pai);
            return Dialogo.exec() == QDialog::Accepted;
        }};
}

TfrmVisualizacao::TfrmVisualizacao(
    std::vector<TPaginaPronta> Paginas, const QString& Titulo, TEscolhasVisualizacao Escolhas, QWidget* Pai)
    : QDialog(Pai)
    , FPaginas(std::move(Paginas))
    , FEscolhas(std::move(Escolhas))
{
    setWindowTitle(Titulo.isEmpty() ? QStringLiteral("Tarvola") : QStringLiteral("Tarvola - ") + Titulo);
    resize(520, 760);

    auto* Barra = new QHBoxLayout;
    FZooms = new QComboBox(this);
    FZooms->setObjectName(QStringLiteral("cmbZoom"));
    for (const double Zoom : Zooms)
        FZooms->addItem(QStringLiteral("%1%").arg(Zoom * 100), Zoom);
    FZooms->setCurrentIndex(2);
    auto* Imprimir = Botao(QStringLiteral("btnImprimir"), QStringLiteral("Imprimir"), this);
    auto* Pdf = Botao(QStringLiteral("btnPdf"), QStringLiteral("Salvar PDF"), this);
    auto* Fechar = Botao(QStringLiteral("btnFechar"), QStringLiteral("Fechar"), this);
    Barra->addWidget(FZooms);
    Barra->addWidget(Imprimir);
    Barra->addWidget(Pdf);
    Barra->addStretch();
    Barra->addWidget(Fechar);

    auto* Folhas = new QWidget;
    Folhas->setObjectName(QStringLiteral("pnlFolhas"));
    FFolhas = new QVBoxLayout(Folhas);
    FFolhas->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* Rolagem = new QScrollArea(this);
    Rolagem->setWidgetResizable(true);
    Rolagem->setBackgroundRole(QPalette::Dark);
    Rolagem->setWidget(Folhas);

    FMensagem = new QLabel(this);
    FMensagem->setObjectName(QStringLiteral("lblMensagem"));
    FMensagem->setStyleSheet(QStringLiteral("color: #C42A2A;"));

    auto* Principal = new QVBoxLayout(this);
    Principal->addLayout(Barra);
    Principal->addWidget(Rolagem, 1);
    Principal->addWidget(FMensagem);

    connect(FZooms, &QComboBox::currentIndexChanged, this,
        [this](int Indice) { DefinirZoom(FZooms->itemData(Indice).toDouble()); });
    connect(Imprimir, &QPushButton::clicked, this, [this] { MostrarResultado(this->Imprimir()); });
    connect(Pdf, &QPushButton::clicked, this, [this] { MostrarResultado(SalvarComoPdf()); });
    connect(Fechar, &QPushButton::clicked, this, &QDialog::accept);
    Redesenhar();
}

void TfrmVisualizacao::DefinirZoom(double Zoom)
{
    if (Zoom <= 0 || Zoom == FZoom)
        return;
    FZoom = Zoom;
    Redesenhar();
}

void TfrmVisualizacao::Redesenhar()
{
    while (QLayoutItem* Item = FFolhas->takeAt(0)) {
        delete Item->widget();
        delete Item;
    }
    const double Dpi = 96 * FZoom * devicePixelRatioF();
    for (const TPaginaPronta& Pagina : FPaginas) {
        QImage Imagem = RenderizarPagina(Pagina, Dpi);
        Imagem.setDevicePixelRatio(devicePixelRatioF());
        auto* Folha = new QLabel;
        Folha->setObjectName(QStringLiteral("lblPagina"));
        Folha->setPixmap(QPixmap::fromImage(Imagem));
        FFolhas->addWidget(Folha);
    }
}

QString TfrmVisualizacao::Imprimir()
{
    QPrinter Impressora(QPrinter::HighResolution);
    if (!FEscolhas.Impressora(this, Impressora))
        return {};
    return ImprimirEm(FPaginas, Impressora);
}

QString TfrmVisualizacao::SalvarComoPdf()
{
    const QString Caminho = FEscolhas.ArquivoPdf(this);
    if (Caminho.isEmpty())
        return {};
    return SalvarPdf(FPaginas, Caminho);
}

void TfrmVisualizacao::MostrarResultado(const QString& Erro)
{
    FMensagem->setText(Erro);
}
