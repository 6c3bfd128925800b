// Filling the yard grid from a 5,000-ticket reply: parse the body, map the
// records, fill the in-memory table and sort it by a text column (the slowest
// kind: every value kind is tried before falling back to collation).
// Prints the time per step and the process's peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDateTime>
#include <string>

#include "Rvx.Format.h"
#include "Rvx.GridOrdem.h"
#include "Rvx.Programa.h"
#include "Rvx.Http.h"
#include "Rvx.Svc.Patio.h"
#include "Rvx.Tabela.h"

namespace {

constexpr int Tickets = 5000;

std::string CorpoDoPatio()
{
    static const std::string corpo = [] {
        TJson dados = TJson::array();
        const char* modelos[] = {"Gol", "Onix", "HB20", "Corolla", "Strada", "Ônix Plus"};
        const char* cores[] = {"Prata", "Preto", "Branco", "Vermelho", "Cinza"};
        const QDateTime agora = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < Tickets; ++i) {
            TJson t = TJson::object();
            t["id"] = i + 1;
            t["numero"] = "A" + std::to_string(100000 + (i * 7919) % Tickets);
            t["placa"] = std::string(1, char('A' + i % 26)) + char('A' + (i / 26) % 26) + "C"
                + std::to_string(1000 + i % 9000);
            t["modelo"] = modelos[i % 6];
            t["cor"] = cores[i % 5];
            t["status"] = "aberto";
            t["is_mensalista"] = i % 9 == 0;
            t["tipo_ticket"] = i % 13 == 0 ? "servico" : "avulso";
            t["entrada"] = agora.addSecs(-60 * ((i * 37) % 3000)).toString(Qt::ISODate).toStdString();
            dados.push_back(std::move(t));
        }
        TJson envelope = TJson::object();
        envelope["ok"] = true;
        envelope["data"] = std::move(dados);
        return envelope.dump();
    }();
    return corpo;
}

TResultadoPatio LerResposta()
{
    TApiResposta resposta;
    resposta.Conectou = true;
    resposta.Status = 200;
    resposta.Corpo = CorpoDoPatio();
    resposta.Interpretar();
    return TPatioService::LerPatio(resposta);
}

QList<TCampo> CamposDoPatio()
{
    return {{"Ticket", TTipoCampo::Texto, 14, "Ticket", 14}, {"Placa", TTipoCampo::Texto, 8, "Placa", 9},
        {"Modelo", TTipoCampo::Texto, 30, "Modelo", 22}, {"Cor", TTipoCampo::Texto, 20, "Cor", 12},
        {"Entrada", TTipoCampo::DataHora, 0, "Entrada", 17}, {"Permanencia", TTipoCampo::Texto, 14, "Permanência", 14},
        {"Mensalista", TTipoCampo::Texto, 10, "Tipo", 10}, {"Situacao", TTipoCampo::Texto, 12, "Situação", 11, false},
        {"Id", TTipoCampo::Inteiro, 0, "", 0, false}};
}

void Preencher(TTabelaMemoria& tabela, const TResultadoPatio& patio)
{
    const QDateTime agora = QDateTime::currentDateTime();
    QList<TTabelaMemoria::TLinha> linhas;
    linhas.reserve(static_cast<qsizetype>(patio.Itens.size()));
    for (const TTicketResumo& t : patio.Itens) {
        const QString tipo = t.SoServico ? "Lavagem" : (t.Mensalista ? "Mensalista" : "Avulso");
        linhas.append({t.Numero, t.Placa, t.Modelo, t.Cor, t.Entrada, FormatarDuracao(t.Entrada.secsTo(agora) / 60),
            tipo, t.Situacao, t.Id});
    }
    tabela.Preencher(std::move(linhas));
}

void PicoDeMemoria(benchmark::State& estado)
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    estado.counters["pico_MiB"] = static_cast<double>(uso.ru_maxrss) / 1024.0;
}

void BM_InterpretarEMapear(benchmark::State& estado)
{
    for (auto _ : estado)
        benchmark::DoNotOptimize(LerResposta());
    PicoDeMemoria(estado);
}

void BM_PreencherTabela(benchmark::State& estado)
{
    const TResultadoPatio patio = LerResposta();
    TTabelaMemoria tabela(CamposDoPatio());
    for (auto _ : estado)
        Preencher(tabela, patio);
    PicoDeMemoria(estado);
}

void BM_ReordenarPorTexto(benchmark::State& estado)
{
    const TResultadoPatio patio = LerResposta();
    TTabelaMemoria tabela(CamposDoPatio());
    for (auto _ : estado) {
        estado.PauseTiming();
        Preencher(tabela, patio);
        estado.ResumeTiming();
        OrdenarTabela(tabela, "Placa", false);
    }
    PicoDeMemoria(estado);
}

void BM_PatioCompleto(benchmark::State& estado)
{
    TTabelaMemoria tabela(CamposDoPatio());
    for (auto _ : estado) {
        Preencher(tabela, LerResposta());
        OrdenarTabela(tabela, "Permanencia", true);
    }
    PicoDeMemoria(estado);
}

} // namespace

BENCHMARK(BM_InterpretarEMapear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreencherTabela)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReordenarPorTexto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatioCompleto)->Unit(benchmark::kMillisecond);
// The program pins the time zone at start; measure the same conditions.
int main(int argc, char** argv)
{
    FixarFusoHorario();
    QCoreApplication aplicacao(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
