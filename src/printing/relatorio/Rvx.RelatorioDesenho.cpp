#include "Rvx.RelatorioDesenho.h"

#include "Rvx.RelatorioTexto.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

QPageSize TamanhoPapel(const TPaginaPronta& Pagina)
{
    if (Pagina.Papel)
        return *Pagina.Papel;
    return QPageSize(
        QSizeF(Pagina.LarguraMm, Pagina.AlturaMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

QRectF Escalar(const QRectF& Area, double Escala)
{
    return QRectF(Area.x() * Escala, Area.y() * Escala, Area.width() * Escala, Area.height() * Escala);
}

void DesenharTexto(QPainter& Pintor, const TTextoPronto& Texto, double Escala)
{
    const QFont Fonte = FonteRelatorio(Texto.Fonte, Texto.TamanhoFonte, Texto.Negrito);
    Pintor.setFont(Fonte);
    const QFontMetricsF Metricas(Fonte, Pintor.device());
    const double Esquerda = Texto.Caixa.left() + Texto.FolgaX;
    const double LarguraUtil = Texto.Caixa.width() - 2 * Texto.FolgaX;
    for (qsizetype I = 0; I < Texto.Linhas.size(); ++I) {
        const QString& Linha = Texto.Linhas[I];
        const double Largura = Metricas.horizontalAdvance(Linha) / Escala;
        double X = Esquerda;
        if (Texto.Alinhamento == TAlinhamento::Centro)
            X += (LarguraUtil - Largura) / 2;
        if (Texto.Alinhamento == TAlinhamento::Direita)
            X += LarguraUtil - Largura;
        const double Base = Texto.Caixa.top() + Texto.TopoTexto + I * Texto.AlturaLinha + Texto.Ascendente;
        Pintor.drawText(QPointF(X * Escala, Base * Escala), Linha);
    }
}

} // namespace

void DesenharPagina(QPainter& Pintor, const TPaginaPronta& Pagina, double Dpi)
{
    const double Escala = Dpi / 96.0;
    const double PixelsPorMm = Dpi / 25.4;
    Pintor.save();
    Pintor.setRenderHint(QPainter::SmoothPixmapTransform);
    Pintor.setRenderHint(QPainter::TextAntialiasing);
    Pintor.translate(Pagina.MargemEsquerdaMm * PixelsPorMm, Pagina.MargemSuperiorMm * PixelsPorMm);
    for (const QRectF& Area : Pagina.Areas)
        Pintor.fillRect(Escalar(Area, Escala), Qt::black);
    for (const TImagemPronta& Imagem : Pagina.Imagens)
        Pintor.drawImage(Escalar(Imagem.Destino, Escala), Imagem.Imagem);
    Pintor.setPen(Qt::black);
    for (const TTextoPronto& Texto : Pagina.Textos)
        DesenharTexto(Pintor, Texto, Escala);
    Pintor.restore();
}

QImage RenderizarPagina(const TPaginaPronta& Pagina, double Dpi)
{
    const QSize Tamanho(qCeil(Pagina.LarguraMm * Dpi / 25.4), qCeil(Pagina.AlturaMm * Dpi / 25.4));
    QImage Imagem(Tamanho, QImage::Format_RGB32);
    Imagem.setDotsPerMeterX(qRound(Dpi / 0.0254));
    Imagem.setDotsPerMeterY(qRound(Dpi / 0.0254));
    Imagem.fill(Qt::white);
    QPainter Pintor(&Imagem);
    DesenharPagina(Pintor, Pagina, Dpi);
    return Imagem;
}

QString ImprimirEm(const std::vector<TPaginaPronta>& Paginas, QPrinter& Impressora)
{
    if (Paginas.empty())
        return QStringLiteral("Não há páginas para imprimir.");
    Impressora.setFullPage(true);
    auto Layout = [](const TPaginaPronta& Pagina) {
        return QPageLayout(TamanhoPapel(Pagina), QPageLayout::Portrait, QMarginsF());
    };
    Impressora.setPageLayout(Layout(Paginas.front()));
    QPainter Pintor;
    if (!Pintor.begin(&Impressora))
        return QStringLiteral("Não foi possível iniciar a impressão em %1.").arg(Impressora.printerName());
    for (size_t I = 0; I < Paginas.size(); ++I) {
        if (I > 0) {
            Impressora.setPageLayout(Layout(Paginas[I]));
            if (!Impressora.newPage())
                return QStringLiteral("A impressora recusou uma nova página.");
        }
        DesenharPagina(Pintor, Paginas[I], Impressora.resolution());
    }
    if (!Pintor.end())
        return QStringLiteral("A impressão não foi concluída.");
    return {};
}

QString SalvarPdf(const std::vector<TPaginaPronta>& Paginas, const QString& Caminho)
{
    QPrinter Pdf(QPrinter::HighResolution);
    Pdf.setOutputFormat(QPrinter::PdfFormat);
    Pdf.setOutputFileName(Caminho);
    return ImprimirEm(Paginas, Pdf);
}

QString ImprimirNaImpressora(const std::vector<TPaginaPronta>& Paginas, const QString& NomeImpressora)
{
    if (NomeImpressora.isEmpty() || QPrinterInfo::printerInfo(NomeImpressora).isNull())
        return QStringLiteral("Impressora não encontrada: \"%1\".").arg(NomeImpressora);
    QPrinter Impressora(QPrinter::HighResolution);
    Impressora.setPrinterName(NomeImpressora);
    if (!Impressora.isValid())
        return QStringLiteral("Impressora não encontrada: \"%1\".").arg(NomeImpressora);
    return ImprimirEm(Paginas, Impressora);
}
