// The period reports of a busy lot's year, straight from the server's domain over its SQLite
// storage: 200,000 tickets (1% cancelled) paid with four methods, and a drawer a day with a
// withdrawal and a supply. Each case generates one report over the whole year, as an
// administrator's "Gerar" would.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "BancoSqlite.h"
#include "Contas.h"
#include "Relatorios.h"
#include "Sqlite.h"

namespace {

constexpr int Tickets = 200000;
constexpr int64_t InicioDoAno = 1'798'761'600; // 2027-01-01 00:00 UTC

class TRelogioFixo : public IRelogio {
public:
    // Fixed 400 days after the year's start, so every generated entry, exit and drawer lies in the
    // past.
    int64_t Agora() const override { return InicioDoAno + 400 * 86400; }
};

// The year, written once per process with plain inserts in one transaction.
struct TAnoMovimentado {
    std::filesystem::path Pasta;
    std::unique_ptr<TBancoSqlite> Banco;
    TRelogioFixo Relogio;
    TSenhas Senhas{TCustoSenha::Minimo()};
    TCofre Cofre{std::vector<unsigned char>(32, 7)};
    std::unique_ptr<TAmbiente> Ambiente;
    int64_t EmpresaId = 0;

    TAnoMovimentado()
    {
        IniciarCripto();
        // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array, not a
        // literal.
        char modelo[] = "/tmp/tarvola-bench-relatorios-XXXXXX";
        Pasta = mkdtemp(modelo);
        const std::string arquivo = (Pasta / "t.db").string();
        Banco = std::make_unique<TBancoSqlite>(arquivo);
        Banco->Migrar();
        // The environment holds references to Banco, Relogio, Senhas and Cofre, which are all
        // declared before it.
        Ambiente.reset(new TAmbiente{*Banco, Relogio, Senhas, Cofre, {}, ""});
        std::string erro;
        EmpresaId = CriarEmpresa(*Banco, Senhas, {"Lote", "", "lote@exemplo.com", "admin"}, erro)->EmpresaId;
        Preencher(arquivo);
    }
    ~TAnoMovimentado()
    {
        // Environment first, since it refers to the storage, then the storage, and the folder only
        // once the database is closed.
        Ambiente.reset();
        Banco.reset();
        std::filesystem::remove_all(Pasta);
    }

    void Preencher(const std::string& arquivo)
    {
        const auto formas = Banco->FormasPagamento().Listar(EmpresaId, false);
        // A second raw connection on the same file, so the year is written with plain inserts; the
        // transaction takes the lock again, which nests.
        TSqlite db(arquivo);
        auto trava = db.Travar();
        TTransacao tx(db);
        const char* operadores[] = {"Ana", "Bia", "Caio", "Duda"};
        for (int dia = 0; dia < 365; ++dia) {
            // Each day's drawer opens at 06:00 and closes 16 hours later; the stored amounts are
            // the same every day.
            const int64_t abertura = InicioDoAno + dia * 86400 + 6 * 3600;
            db.Preparar("INSERT INTO caixas (empresa_id, estacao, status, aberto_por, aberto_em, valor_abertura, "
                        "fechado_por, fechado_em, valor_informado, valor_calculado, diferenca) "
                        "VALUES (?, 'CAIXA1', 'fechado', ?, ?, 10000, ?, ?, 50000, 50500, -500)")
                .Ligar(EmpresaId, std::string(operadores[dia % 4]), abertura, std::string(operadores[dia % 4]),
                    abertura + 16 * 3600)
                .Executar();
            const int64_t caixa = db.UltimoId();
            for (const char* tipo : {"sangria", "suprimento"})
                db.Preparar("INSERT INTO caixa_movimentos (caixa_id, tipo, valor, criado_em) VALUES (?, ?, 2000, ?)")
                    .Ligar(caixa, std::string(tipo), abertura + 3600)
                    .Executar();
        }
        const int64_t passo = 365LL * 86400 / Tickets;
        for (int i = 0; i < Tickets; ++i) {
            const int64_t entrada = InicioDoAno + i * passo;
            // Stays between 10 minutes and just under 5 h 10 min; for i = 1, 600 + 7919 = 8519
            // seconds.
            const int64_t saida = entrada + 600 + (i * 7919) % (5 * 3600);
            // Every hundredth ticket, 2,000 in all, is cancelled with value 0 and no payment.
            const bool cancelado = i % 100 == 99;
            // One 500 charge per started hour past the first; for i = 1, 8519 / 3600 = 2, giving
            // 1500.
            const int64_t valor = cancelado ? 0 : 500 * (1 + (saida - entrada) / 3600);
            // Plates repeat every 9,000 tickets, but no ticket is 'aberto', so the open-plate
            // unique index never clashes.
            const std::string operador = operadores[i % 4];
            db.Preparar("INSERT INTO tickets (empresa_id, numero, placa, status, entrada, saida, operador_entrada, "
                        "operador_saida, valor_estacionamento, valor_total, link) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .Ligar(EmpresaId, int64_t{i + 1}, "PLC" + std::to_string(i % 9000),
                    std::string(cancelado ? "cancelado" : "finalizado"), entrada, saida, operador, operador, valor,
                    valor, "l" + std::to_string(i))
                .Executar();
            if (cancelado)
                continue;
            const TFormaPagamento& forma = formas[static_cast<size_t>(i) % formas.size()];
            // UltimoId is still the ticket just inserted, so each payment attaches to its ticket.
            db.Preparar("INSERT INTO pagamentos (ticket_id, forma_pagamento_id, forma, tipo, valor, recebido) "
                        "VALUES (?, ?, ?, ?, ?, ?)")
                .Ligar(db.UltimoId(), forma.Id, forma.Nome, forma.Tipo, valor, valor)
                .Executar();
        }
        // One commit for the whole year; if anything threw before it, the destructor rolls
        // everything back.
        tx.Confirmar();
    }
};

TAnoMovimentado& Ano()
{
    // Built on the first case that runs, shared by all four, and destroyed at process exit.
    static TAnoMovimentado ano;
    return ano;
}

void GerarNoAno(benchmark::State& estado, const char* tipo)
{
    TAnoMovimentado& ano = Ano();
    size_t linhas = 0;
    // The whole report is generated again on every iteration; a refusal ends the case with its
    // message.
    for (auto _ : estado) {
        const auto relatorio = GerarRelatorio(*ano.Ambiente, ano.EmpresaId, tipo, "2027-01-01", "2027-12-31");
        if (!relatorio.Ok()) {
            estado.SkipWithError(relatorio.Recusa().Mensagem.c_str());
            return;
        }
        linhas = relatorio->Linhas.size();
        benchmark::DoNotOptimize(relatorio);
    }
    // Row count of the last iteration, which is the same on each since the data does not change.
    estado.counters["linhas"] = static_cast<double>(linhas);
}

} // namespace

// Same full-year range for each of the four report types.
BENCHMARK_CAPTURE(GerarNoAno, faturamento, "faturamento")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GerarNoAno, patio, "patio")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GerarNoAno, caixa, "caixa")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GerarNoAno, operadores, "operadores")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
