/*
 * Draws prepared pages onto a painter at a given resolution. Report units (1/96 inch) are scaled
 * by dpi/96, and the page margins, in millimetres, become the painter's origin. DesenharPagina
 * serves images, printers and PDF files alike. DesenharEm feeds a paged device one page at a time,
 * each on its own paper size, and returns a message on failure or empty text on success.
 */
#include "Rvx.RelatorioDesenho.h"

#include "Rvx.Imagens.h"
#include "Rvx.RelatorioTexto.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// A driver paper form chosen for the page wins; otherwise a custom millimetre size, with
// ExactMatch keeping Qt from snapping it to a nearby standard size.
QPageSize TamanhoPapel(const TPaginaPronta& pagina)
{
    if (pagina.Papel)
        return *pagina.Papel;
    return QPageSize(
        QSizeF(pagina.LarguraMm, pagina.AlturaMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

QRectF Escalar(const QRectF& area, double escala)
{
    return QRectF(area.x() * escala, area.y() * escala, area.width() * escala, area.height() * escala);
}

void DesenharTexto(QPainter& pintor, const TTextoPronto& texto, double escala)
{
    const QFont fonte = FonteRelatorio(texto.Fonte, texto.TamanhoFonte, texto.Negrito);
    pintor.setFont(fonte);
    // Metrics of the target device, so widths match the pixels drawn; dividing by escala turns
    // them back into units.
    const QFontMetricsF metricas(fonte, pintor.device());
    const double esquerda = texto.Caixa.left() + texto.FolgaX;
    const double larguraUtil = texto.Caixa.width() - 2 * texto.FolgaX;
    for (qsizetype i = 0; i < texto.Linhas.size(); ++i) {
        const QString& linha = texto.Linhas[i];
        const double largura = metricas.horizontalAdvance(linha) / escala;
        double x = esquerda;
        // With 200 units of usable width and a 150-unit line, centring adds 25 and right alignment
        // 50.
        if (texto.Alinhamento == TAlinhamento::Centro)
            x += (larguraUtil - largura) / 2;
        if (texto.Alinhamento == TAlinhamento::Direita)
            x += larguraUtil - largura;
        const double base = texto.Caixa.top() + texto.TopoTexto + i * texto.AlturaLinha + texto.Ascendente;
        pintor.drawText(QPointF(x * escala, base * escala), linha);
    }
}

// Drawn at the device's own pixel size from a scaling kept for the next page, instead of
// letting the painter smooth-scale the same logo on every receipt.
void DesenharImagem(QPainter& pintor, const TImagemPronta& imagem, double escala)
{
    const QRectF destino = Escalar(imagem.Destino, escala);
    const QTransform& transformacao = pintor.transform();
    pintor.save();
    pintor.setRenderHint(QPainter::SmoothPixmapTransform, !imagem.Nitida);
    // Rotation or shear leave no axis-aligned pixel rectangle, so the painter scales the image
    // itself.
    if (transformacao.type() > QTransform::TxScale) {
        pintor.drawImage(destino, imagem.Imagem);
    } else {
        // The rectangle is rounded outward to whole device pixels, and the transform is reset so
        // the kept scaling is drawn one to one; restore brings the transform back.
        const QRect noDispositivo = transformacao.mapRect(destino).toAlignedRect();
        pintor.resetTransform();
        pintor.drawImage(noDispositivo.topLeft(), ImagemNoTamanho(imagem.Imagem, noDispositivo.size(), imagem.Nitida));
    }
    pintor.restore();
}

} // namespace

void DesenharPagina(QPainter& pintor, const TPaginaPronta& pagina, double dpi)
{
    // At 203 dpi escala is about 2.115, so 272 units (72 mm) span about 575 pixels.
    const double escala = dpi / 96.0;
    const double pixelsPorMm = dpi / 25.4;
    pintor.save();
    pintor.setRenderHint(QPainter::SmoothPixmapTransform);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    pintor.translate(pagina.MargemEsquerdaMm * pixelsPorMm, pagina.MargemSuperiorMm * pixelsPorMm);
    // Black areas come first, then images, then text, so text stays on top of what shares its
    // place.
    for (const QRectF& area : pagina.Areas)
        pintor.fillRect(Escalar(area, escala), Qt::black);
    for (const TImagemPronta& imagem : pagina.Imagens)
        DesenharImagem(pintor, imagem, escala);
    pintor.setPen(Qt::black);
    for (const TTextoPronto& texto : pagina.Textos)
        DesenharTexto(pintor, texto, escala);
    pintor.restore();
}

QImage RenderizarPagina(const TPaginaPronta& pagina, double dpi)
{
    // Rounded up: 72 mm at 203 dpi is 575.4 pixels, so 576.
    const QSize tamanho(qCeil(pagina.LarguraMm * dpi / 25.4), qCeil(pagina.AlturaMm * dpi / 25.4));
    QImage imagem(tamanho, QImage::Format_RGB32);
    imagem.setDotsPerMeterX(qRound(dpi / 0.0254));
    imagem.setDotsPerMeterY(qRound(dpi / 0.0254));
    // A new QImage holds uninitialised pixels, so the page is filled white before drawing.
    imagem.fill(Qt::white);
    QPainter pintor(&imagem);
    DesenharPagina(pintor, pagina, dpi);
    return imagem;
}

namespace {

// Each page on its own paper, full page; `falhaInicio` is the message when the device does not start.
QString DesenharEm(
    const std::vector<TPaginaPronta>& paginas, QPagedPaintDevice& destino, double dpi, const QString& falhaInicio)
{
    if (paginas.empty())
        return QStringLiteral("Não há páginas para imprimir.");
    auto layout = [](const TPaginaPronta& pagina) {
        return QPageLayout(TamanhoPapel(pagina), QPageLayout::Portrait, QMarginsF());
    };
    // The first page's layout is set before begin(), which opens the device with it; later pages
    // change it just before newPage().
    destino.setPageLayout(layout(paginas.front()));
    QPainter pintor;
    if (!pintor.begin(&destino))
        return falhaInicio;
    for (size_t i = 0; i < paginas.size(); ++i) {
        if (i > 0) {
            destino.setPageLayout(layout(paginas[i]));
            if (!destino.newPage())
                return QStringLiteral("A impressora recusou uma nova página.");
        }
        DesenharPagina(pintor, paginas[i], dpi);
    }
    if (!pintor.end())
        return QStringLiteral("A impressão não foi concluída.");
    return {};
}

} // namespace

QString ImprimirEm(const std::vector<TPaginaPronta>& paginas, QPrinter& impressora)
{
    // Full page puts the origin at the paper's corner, so the margins applied in DesenharPagina
    // are the only ones.
    impressora.setFullPage(true);
    return DesenharEm(paginas, impressora, impressora.resolution(),
        QStringLiteral("Não foi possível iniciar a impressão em %1.").arg(impressora.printerName()));
}

QString SalvarPdf(const std::vector<TPaginaPronta>& paginas, const QString& caminho)
{
    QPdfWriter pdf(caminho);
    pdf.setResolution(1200);
    pdf.setCreator(QStringLiteral("Tarvola"));
    return DesenharEm(
        paginas, pdf, pdf.resolution(), QStringLiteral("Não foi possível gravar o arquivo %1.").arg(caminho));
}

QString ImprimirNaImpressora(const std::vector<TPaginaPronta>& paginas, const QString& nomeImpressora)
{
    // An empty or unknown name is rejected before a QPrinter is built, with the same message as an
    // invalid printer.
    if (nomeImpressora.isEmpty() || QPrinterInfo::printerInfo(nomeImpressora).isNull())
        return QStringLiteral("Impressora não encontrada: \"%1\".").arg(nomeImpressora);
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPrinterName(nomeImpressora);
    if (!impressora.isValid())
        return QStringLiteral("Impressora não encontrada: \"%1\".").arg(nomeImpressora);
    return ImprimirEm(paginas, impressora);
}
