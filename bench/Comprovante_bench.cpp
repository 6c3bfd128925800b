// Composes and renders an exit receipt, as a print job does for every receipt.
#include "../tests/printing/AmostrasComprovante.h"
#include "Rvx.Impressao.h"
#include "Rvx.RelatorioDesenho.h"

#include <QApplication>

#include <benchmark/benchmark.h>

static void ComporERenderizarSaida(benchmark::State& Estado)
{
    nlohmann::ordered_json Dados = Amostras::Saida();
    Dados["flags"] = {{"logo", true}, {"qr_code", true}};
    Dados["ticket"]["link_publico"] = "https://tarvola.com.br/t/8F3K2Q";
    for (auto _ : Estado) {
        TRelatorio Relatorio;
        const QString Erro = TComprovante(Dados, QStringLiteral("/nao/existe/")).Preparar(Relatorio);
        if (!Erro.isEmpty())
            Estado.SkipWithError(Erro.toStdString().c_str());
        benchmark::DoNotOptimize(RenderizarPagina(Relatorio.Paginas().front(), 203));
    }
}
BENCHMARK(ComporERenderizarSaida)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication Aplicacao(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
