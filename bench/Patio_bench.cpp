// Filling the yard grid from a 5,000-ticket reply shaped as the server writes it
// (16 keys per ticket, in the server's order): parse the body, map the records,
// fill the in-memory table and sort it, with the main window's own row and sort
// functions. Beside it, the anchor: simdjson parsing the same reply into plain
// structs. Prints the time per step, the process's peak memory and, at the end,
// the full refresh as a multiple of the anchor.
#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "Rvx.GridOrdem.h"
#include "Rvx.Http.h"
#include "Rvx.Programa.h"
#include "Rvx.Svc.Patio.h"
#include "Rvx.Tabela.h"
#include "uPrincipalPatio.h"

namespace {

constexpr int Tickets = 5000;

// The server's own writer: nlohmann::json (keys sorted) with the entry in local
// time and its UTC offset, as server/http/PatioJson.cpp writes a ticket.
const std::string& CorpoDoPatio()
{
    static const std::string corpo = [] {
        nlohmann::json dados = nlohmann::json::array();
        const char* marcas[] = {"VW", "Chevrolet", "Hyundai", "Toyota", "Fiat", "Chevrolet"};
        const char* modelos[] = {"Gol", "Onix", "HB20", "Corolla", "Strada", "Ônix Plus"};
        const char* cores[] = {"Prata", "Preto", "Branco", "Vermelho", "Cinza"};
        const QDateTime agora = QDateTime::currentDateTime();
        for (int i = 0; i < Tickets; ++i) {
            const QDateTime entrada = agora.addSecs(-60 * ((i * 37) % 3000));
            const std::string placa = std::string(1, char('A' + i % 26)) + char('A' + (i / 26) % 26) + "C"
                + std::to_string(1000 + i % 9000);
            dados.push_back({{"id", i + 1}, {"numero", std::to_string(100000 + (i * 7919) % Tickets)}, {"placa", placa},
                {"marca", marcas[i % 6]}, {"modelo", modelos[i % 6]}, {"cor", cores[i % 5]}, {"status", "aberto"},
                {"tipo_ticket", i % 13 == 0 ? "servico" : "avulso"}, {"is_mensalista", i % 9 == 0},
                {"is_cortesia", false},
                {"entrada", entrada.toOffsetFromUtc(entrada.offsetFromUtc()).toString(Qt::ISODate).toStdString()},
                {"saida", nullptr}, {"cpf_cliente", ""}, {"valor_total", 0.0}, {"formas", ""},
                {"link_publico", "http://127.0.0.1:8470/t/" + std::to_string(0x9e3779b9u * (i + 1))}});
        }
        return nlohmann::json{{"ok", true}, {"data", std::move(dados)}}.dump();
    }();
    return corpo;
}

TResultadoPatio LerResposta()
{
    // One copy stands for the body as it arrives; the reply is then handed over as Listar hands
    // the one it receives.
    TApiResposta resposta;
    resposta.Conectou = true;
    resposta.Status = 200;
    resposta.Corpo = CorpoDoPatio();
    return TPatioService::LerPatio(std::move(resposta));
}

void Preencher(TTabelaMemoria& tabela, const TResultadoPatio& patio)
{
    const QDateTime agora = QDateTime::currentDateTimeUtc(); // as the main window fills the grid
    QList<TTabelaMemoria::TLinha> linhas;
    linhas.reserve(static_cast<qsizetype>(patio.Itens.size()));
    for (const TTicketResumo& t : patio.Itens)
        linhas.append(LinhaDoTicket(t, agora));
    tabela.Preencher(std::move(linhas));
}

// A click on the "Permanência" title, as the main window orders it.
void OrdenarPorPermanencia(TTabelaMemoria& tabela)
{
    const TIndiceOrdem indice = IndiceDeOrdem(QString::fromLatin1(CampoPatio::Permanencia), true);
    OrdenarTabela(tabela, indice.Campo, indice.Desc);
}

void PicoDeMemoria(benchmark::State& estado)
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    estado.counters["pico_MiB"] = static_cast<double>(uso.ru_maxrss) / 1024.0;
}

// The anchor: the fields the client reads, copied out of simdjson's document.
struct TTicketPlano {
    int64_t Id = 0;
    std::string Numero, Placa, Modelo, Cor, Situacao, Tipo, Entrada;
    bool Mensalista = false;
};

void BM_AncoraSimdjson(benchmark::State& estado)
{
    const simdjson::padded_string corpo(CorpoDoPatio());
    simdjson::dom::parser leitor;
    for (auto _ : estado) {
        std::vector<TTicketPlano> tickets;
        tickets.reserve(Tickets);
        simdjson::dom::element raiz = leitor.parse(corpo);
        for (simdjson::dom::object o : raiz["data"].get_array()) {
            TTicketPlano t;
            t.Id = o["id"].get_int64();
            t.Numero = std::string_view(o["numero"]);
            t.Placa = std::string_view(o["placa"]);
            t.Modelo = std::string_view(o["modelo"]);
            t.Cor = std::string_view(o["cor"]);
            t.Situacao = std::string_view(o["status"]);
            t.Tipo = std::string_view(o["tipo_ticket"]);
            t.Entrada = std::string_view(o["entrada"]);
            t.Mensalista = bool(o["is_mensalista"]);
            tickets.push_back(std::move(t));
        }
        benchmark::DoNotOptimize(tickets);
    }
    estado.counters["corpo_KiB"] = static_cast<double>(CorpoDoPatio().size()) / 1024.0;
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
    TTabelaMemoria tabela(CamposPatio());
    for (auto _ : estado)
        Preencher(tabela, patio);
    PicoDeMemoria(estado);
}

void BM_ReordenarPorTexto(benchmark::State& estado)
{
    const TResultadoPatio patio = LerResposta();
    TTabelaMemoria tabela(CamposPatio());
    for (auto _ : estado) {
        estado.PauseTiming();
        Preencher(tabela, patio);
        estado.ResumeTiming();
        OrdenarTabela(tabela, QString::fromLatin1(CampoPatio::Placa), false);
    }
    PicoDeMemoria(estado);
}

void BM_PatioCompleto(benchmark::State& estado)
{
    TTabelaMemoria tabela(CamposPatio());
    for (auto _ : estado) {
        Preencher(tabela, LerResposta());
        OrdenarPorPermanencia(tabela);
    }
    PicoDeMemoria(estado);
}

// Keeps each benchmark's time (the median when repeated) to print the ratio at the end.
class TRelatorioComRazao : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& execucoes) override
    {
        ConsoleReporter::ReportRuns(execucoes);
        for (const Run& e : execucoes) {
            const bool mediana = e.run_type == Run::RT_Aggregate && e.aggregate_name == "median";
            if (e.run_type == Run::RT_Iteration || mediana)
                if (mediana || !FMedianas.count(e.run_name.function_name))
                    FTempos[e.run_name.function_name] = e.GetAdjustedRealTime();
            if (mediana)
                FMedianas[e.run_name.function_name] = true;
        }
    }

    void Razao(const std::string& medido, const std::string& ancora) const
    {
        const auto m = FTempos.find(medido);
        const auto a = FTempos.find(ancora);
        if (m != FTempos.end() && a != FTempos.end() && a->second > 0)
            std::printf("%s / %s = %.2f\n", medido.c_str(), ancora.c_str(), m->second / a->second);
    }

private:
    std::map<std::string, double> FTempos;
    std::map<std::string, bool> FMedianas;
};

} // namespace

BENCHMARK(BM_AncoraSimdjson)->Unit(benchmark::kMillisecond);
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
    TRelatorioComRazao relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    relatorio.Razao("BM_PatioCompleto", "BM_AncoraSimdjson");
    relatorio.Razao("BM_InterpretarEMapear", "BM_AncoraSimdjson");
    benchmark::Shutdown();
    return 0;
}
