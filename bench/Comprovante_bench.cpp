// Composes and renders an exit receipt, as a print job does for every receipt, beside its
// anchor: a bare QPainter drawing the same lines, in the same fonts, on an image of the same size.
#include "../tests/printing/AmostrasComprovante.h"
#include "Rvx.Impressao.h"
#include "Rvx.RelatorioDesenho.h"
#include "Rvx.RelatorioTexto.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {
// Takes the sample exit receipt and switches on the logo and QR code flags, with a public link for
// the code, so both runs compose and draw those parts too.
nlohmann::ordered_json SaidaComLogoEQr()
{
    nlohmann::ordered_json dados = Amostras::Saida();
    dados["flags"] = {{"logo", true}, {"qr_code", true}};
    dados["ticket"]["link_publico"] = "https://tarvola.com.br/t/8F3K2Q";
    return dados;
}
} // namespace

static void ComporERenderizarSaida(benchmark::State& estado)
{
    const nlohmann::ordered_json dados = SaidaComLogoEQr();
    for (auto _ : estado) {
        TRelatorio relatorio;
        const QString erro = TComprovante(dados, QStringLiteral("/nao/existe/")).Preparar(relatorio);
        if (!erro.isEmpty())
            estado.SkipWithError(erro.toStdString().c_str());
        // The page is rendered at 203 inside the timed loop, so each iteration pays for both
        // composing and rendering.
        benchmark::DoNotOptimize(RenderizarPagina(relatorio.Paginas().front(), 203));
    }
}
BENCHMARK(ComporERenderizarSaida)->Unit(benchmark::kMillisecond);

static void Ancora_QPainterMesmasLinhas(benchmark::State& estado)
{
    // Composing and one render happen once, outside the loop, only to get the page and the exact
    // image size the measured run draws on.
    TRelatorio relatorio;
    TComprovante(SaidaComLogoEQr(), QStringLiteral("/nao/existe/")).Preparar(relatorio);
    const TPaginaPronta pagina = relatorio.Paginas().front();
    const QSize tamanho = RenderizarPagina(pagina, 203).size();
    // Layout units are taken as 96 per inch, so each coordinate is multiplied by about 2.115.
    const double escala = 203 / 96.0;
    int64_t linhas = 0;
    for (auto _ : estado) {
        QImage imagem(tamanho, QImage::Format_RGB32);
        imagem.fill(Qt::white);
        QPainter pintor(&imagem);
        // Reset each iteration so the counter reports lines per page, not a running total.
        linhas = 0;
        for (const TTextoPronto& texto : pagina.Textos) {
            pintor.setFont(FonteRelatorio(texto.Fonte, texto.TamanhoFonte, texto.Negrito));
            for (qsizetype i = 0; i < texto.Linhas.size(); ++i, ++linhas)
                pintor.drawText(
                    QPointF((texto.Caixa.left() + texto.FolgaX) * escala,
                        (texto.Caixa.top() + texto.TopoTexto + i * texto.AlturaLinha + texto.Ascendente) * escala),
                    texto.Linhas[i]);
        }
        // Ending the painter finishes the drawing before the image is handed to DoNotOptimize.
        pintor.end();
        benchmark::DoNotOptimize(imagem);
    }
    estado.counters["linhas"] = static_cast<double>(linhas);
}
BENCHMARK(Ancora_QPainterMesmasLinhas)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Falls back to the offscreen platform so the run needs no display, while a value already set
    // is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacao(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
