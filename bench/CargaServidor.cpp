// Load generator for tarvola-servidor: many companies with several workstations
// each, every workstation refreshing its yard and registering entries and exits
// the way the client does (same paths, headers and bodies, one connection per
// request). Prints requests per second, latency percentiles and failures per request kind,
// the requests that got no reply at all (connection errors) apart from the refused ones.
//
// Usage: carga-servidor --porta <p> --empresas <arquivo> [--endereco 127.0.0.1] [--ca <arquivo>]
//        [--estacoes 3] [--duracao 60] [--compressao 1] [--no-patio 20] [--intervalo-patio 20]
//        [--intervalo-movimento 150] [--trabalhadores 48] [--sinal-pronto <arquivo>] [--resumo <arquivo>]
// With --ca the requests go over HTTPS, the server verified against that CA (a proxy in front).
// --resumo writes one tab-separated line per request kind, for putting runs side by side.
// The companies file is the output of "tarvola-servidor criar-empresa --quantidade n".
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <queue>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
using TRelogio = std::chrono::steady_clock;
using TInstante = TRelogio::time_point;
using TJson = nlohmann::json;

const char* const Agente = "Tarvola/1.5.4";
const std::string Api = "/api/v1";

struct TOpcoesCarga {
    int Porta = 0;
    std::string Endereco = "127.0.0.1";
    std::string Ca; // HTTPS, trusting this CA
    std::string ArquivoEmpresas;
    int Estacoes = 3;
    double Duracao = 60; // seconds of measured load
    double Compressao = 1; // every interval is divided by this
    int NoPatio = 20; // vehicles already in each yard when the load starts
    double IntervaloPatio = 20; // seconds between yard refreshes of one workstation
    double IntervaloMovimento = 150; // mean seconds between entries (and between exits) of one workstation
    int Trabalhadores = 48;
    std::string SinalPronto; // file created when the setting up is over (to start a profiler)
    std::string Resumo;
};

std::optional<TOpcoesCarga> LerOpcoes(int argc, char** argv)
{
    TOpcoesCarga o;
    std::map<std::string, std::string> valores;
    for (int i = 1; i + 1 < argc; i += 2)
        valores[argv[i]] = argv[i + 1];
    if (argc % 2 == 0)
        return std::nullopt;
    try {
        for (const auto& [Nome, Valor] : valores) {
            if (Nome == "--porta")
                o.Porta = std::stoi(Valor);
            else if (Nome == "--endereco")
                o.Endereco = Valor;
            else if (Nome == "--ca")
                o.Ca = Valor;
            else if (Nome == "--resumo")
                o.Resumo = Valor;
            else if (Nome == "--empresas")
                o.ArquivoEmpresas = Valor;
            else if (Nome == "--estacoes")
                o.Estacoes = std::stoi(Valor);
            else if (Nome == "--duracao")
                o.Duracao = std::stod(Valor);
            else if (Nome == "--compressao")
                o.Compressao = std::stod(Valor);
            else if (Nome == "--no-patio")
                o.NoPatio = std::stoi(Valor);
            else if (Nome == "--intervalo-patio")
                o.IntervaloPatio = std::stod(Valor);
            else if (Nome == "--intervalo-movimento")
                o.IntervaloMovimento = std::stod(Valor);
            else if (Nome == "--trabalhadores")
                o.Trabalhadores = std::stoi(Valor);
            else if (Nome == "--sinal-pronto")
                o.SinalPronto = Valor;
            else
                return std::nullopt;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const bool valido = o.Porta > 0 && !o.ArquivoEmpresas.empty() && o.Estacoes > 0 && o.Duracao > 0 && o.Compressao > 0
        && o.NoPatio >= 0 && o.IntervaloPatio > 0 && o.IntervaloMovimento > 0 && o.Trabalhadores > 0;
    return valido ? std::optional(o) : std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// One request as the client sends it: a fresh connection, the identification headers, the token.

struct TEstacao {
    std::string Codigo;
    std::string Token;
    std::string Renovacao; // refresh token
};

struct TEmpresa {
    std::string Chave, Login, Senha;
    int64_t FormaDinheiro = 0;
    std::vector<TEstacao> Estacoes;
    // Tickets in the yard, oldest first; exits take from the front so two workstations never close one ticket.
    std::mutex Trava;
    std::deque<int64_t> NoPatio;
    int64_t ProximaPlaca = 1;

    std::string NovaPlaca()
    {
        std::lock_guard guarda(Trava);
        char placa[16];
        std::snprintf(placa, sizeof placa, "TV%05lld", static_cast<long long>(ProximaPlaca++ % 100000));
        return placa;
    }
};

struct TResposta {
    int Status = 0; // 0: no reply
    TJson Dados;
};

class TCliente {
public:
    explicit TCliente(const TOpcoesCarga& o)
        : FEndereco((o.Ca.empty() ? "http://" : "https://") + o.Endereco + ":" + std::to_string(o.Porta))
        , FCa(o.Ca)
    {
    }

    TResposta Enviar(const std::string& metodo, const std::string& rota, const TEmpresa& e, const TEstacao& est,
        const TJson* corpo = nullptr, const std::string& idempotencia = "") const
    {
        httplib::Client http(FEndereco);
        if (!FCa.empty()) {
            http.set_ca_cert_path(FCa.c_str());
            http.enable_server_certificate_verification(true);
        }
        http.set_keep_alive(false);
        http.set_connection_timeout(5);
        http.set_read_timeout(30);
        httplib::Headers cab{
            {"User-Agent", Agente}, {"Accept", "application/json"}, {"X-App-Key", e.Chave}, {"X-Estacao", est.Codigo}};
        if (!est.Token.empty())
            cab.emplace("Authorization", "Bearer " + est.Token);
        if (!idempotencia.empty())
            cab.emplace("Idempotency-Key", idempotencia);
        const std::string url = Api + rota;
        const auto r = metodo == "GET" ? http.Get(url, cab)
                                       : http.Post(url, cab, corpo ? corpo->dump() : "{}", "application/json");
        TResposta resposta;
        if (!r)
            return resposta;
        resposta.Status = r->status;
        const TJson raiz = TJson::parse(r->body, nullptr, false);
        if (raiz.is_object() && raiz.contains("data"))
            resposta.Dados = raiz["data"];
        return resposta;
    }

private:
    std::string FEndereco;
    std::string FCa;
};

std::string NovaChaveIdempotencia()
{
    thread_local std::mt19937_64 gerador{std::random_device{}()};
    char texto[40];
    std::snprintf(texto, sizeof texto, "%016llx%016llx", static_cast<unsigned long long>(gerador()),
        static_cast<unsigned long long>(gerador()));
    return texto;
}

// ---------------------------------------------------------------------------------------------
// Latencies per request kind.

enum class TTipo { Patio, Entrada, Detalhe, Fechamento };
const char* const NomesTipos[]
    = {"patio (GET /patio)", "entrada (POST /patio)", "detalhe (GET /patio/id)", "fechamento (POST fechar)"};
const int QtdTipos = 4;

// How a request ended: a reply as expected, a reply refusing it, or no reply at all (the
// connection refused, reset or timed out: what a backlog too short or a proxy in trouble shows).
enum class TDesfecho { Ok, Falha, SemConexao };

TDesfecho DesfechoDe(const TResposta& r, bool esperado)
{
    if (r.Status == 0)
        return TDesfecho::SemConexao;
    return esperado ? TDesfecho::Ok : TDesfecho::Falha;
}

class TMedidas {
public:
    void Registrar(TTipo tipo, double ms, TDesfecho desfecho)
    {
        std::lock_guard guarda(FTrava);
        auto& m = FPorTipo[static_cast<int>(tipo)];
        m.Latencias.push_back(ms);
        if (desfecho == TDesfecho::Falha)
            ++m.Falhas;
        if (desfecho == TDesfecho::SemConexao)
            ++m.SemConexao;
    }

    void Imprimir(double segundos, std::ostream& saida)
    {
        std::lock_guard guarda(FTrava);
        char linha[200];
        std::snprintf(linha, sizeof linha, "%-26s %9s %10s %8s %8s %8s %7s %8s\n", "tipo", "pedidos", "pedidos/s",
            "p50 ms", "p99 ms", "máx ms", "falhas", "conexão");
        saida << linha;
        size_t total = 0, semConexao = 0;
        for (int i = 0; i < QtdTipos; ++i) {
            auto& m = FPorTipo[i];
            std::sort(m.Latencias.begin(), m.Latencias.end());
            total += m.Latencias.size();
            semConexao += m.SemConexao;
            std::snprintf(linha, sizeof linha, "%-26s %9zu %10.1f %8.2f %8.2f %8.2f %7zu %8zu\n", NomesTipos[i],
                m.Latencias.size(), static_cast<double>(m.Latencias.size()) / segundos, Percentil(m.Latencias, 0.50),
                Percentil(m.Latencias, 0.99), m.Latencias.empty() ? 0.0 : m.Latencias.back(), m.Falhas, m.SemConexao);
            saida << linha;
        }
        std::snprintf(linha, sizeof linha, "%-26s %9zu %10.1f %44zu\n", "total", total,
            static_cast<double>(total) / segundos, semConexao);
        saida << linha;
    }

    // One line per kind and a total: kind, requests/s, p50 ms, p99 ms, failures, connection errors.
    void Resumir(double segundos, std::ostream& saida)
    {
        std::lock_guard guarda(FTrava);
        size_t total = 0, falhas = 0, semConexao = 0;
        for (int i = 0; i < QtdTipos; ++i) {
            auto& m = FPorTipo[i];
            std::sort(m.Latencias.begin(), m.Latencias.end());
            total += m.Latencias.size();
            falhas += m.Falhas;
            semConexao += m.SemConexao;
            saida << NomesTipos[i] << '\t' << static_cast<double>(m.Latencias.size()) / segundos << '\t'
                  << Percentil(m.Latencias, 0.50) << '\t' << Percentil(m.Latencias, 0.99) << '\t' << m.Falhas << '\t'
                  << m.SemConexao << '\n';
        }
        saida << "total\t" << static_cast<double>(total) / segundos << "\t\t\t" << falhas << '\t' << semConexao
              << '\n';
    }

private:
    static double Percentil(const std::vector<double>& ordenadas, double p)
    {
        if (ordenadas.empty())
            return 0;
        const size_t posicao = static_cast<size_t>(p * static_cast<double>(ordenadas.size() - 1) + 0.5);
        return ordenadas[posicao];
    }

    struct TMedida {
        std::vector<double> Latencias;
        size_t Falhas = 0;
        size_t SemConexao = 0;
    };
    std::mutex FTrava;
    TMedida FPorTipo[QtdTipos];
};

// ---------------------------------------------------------------------------------------------
// Timed work: jobs run when due on a pool of workers; a job may schedule the next one.

class TAgenda {
public:
    using TTrabalho = std::function<void(TInstante previsto)>;

    void Agendar(TInstante quando, TTrabalho trabalho)
    {
        {
            std::lock_guard guarda(FTrava);
            FFila.push(TItem{quando, FSequencia++, std::move(trabalho)});
        }
        FMudou.notify_one();
    }

    // Runs due jobs on Trabalhadores threads until Fim; jobs due later are dropped.
    void Executar(int trabalhadores, TInstante fim)
    {
        std::vector<std::thread> threads;
        for (int i = 0; i < trabalhadores; ++i)
            threads.emplace_back([this, fim] { Trabalhar(fim); });
        for (auto& t : threads)
            t.join();
    }

private:
    struct TItem {
        TInstante Quando;
        uint64_t Sequencia;
        TTrabalho Trabalho;
        bool operator>(const TItem& outro) const
        {
            return Quando != outro.Quando ? Quando > outro.Quando : Sequencia > outro.Sequencia;
        }
    };

    void Trabalhar(TInstante fim)
    {
        std::unique_lock lock(FTrava);
        for (;;) {
            if (FFila.empty()) {
                if (FMudou.wait_until(lock, fim) == std::cv_status::timeout)
                    return;
                continue;
            }
            const TInstante proximo = FFila.top().Quando;
            if (proximo >= fim)
                return;
            if (TRelogio::now() < proximo) {
                FMudou.wait_until(lock, proximo);
                continue;
            }
            TItem item = std::move(const_cast<TItem&>(FFila.top()));
            FFila.pop();
            lock.unlock();
            item.Trabalho(item.Quando);
            lock.lock();
        }
    }

    std::mutex FTrava;
    std::condition_variable FMudou;
    std::priority_queue<TItem, std::vector<TItem>, std::greater<>> FFila;
    uint64_t FSequencia = 0;
};

// ---------------------------------------------------------------------------------------------
// Setting up: sign-in with the forced password change, the cash drawer, the yard already in use.

std::vector<std::unique_ptr<TEmpresa>> LerEmpresas(const std::string& arquivo, int estacoes)
{
    std::vector<std::unique_ptr<TEmpresa>> empresas;
    std::ifstream entrada(arquivo);
    for (std::string linha; std::getline(entrada, linha);) {
        std::istringstream campos(linha);
        std::string id;
        auto e = std::make_unique<TEmpresa>();
        if (!std::getline(campos, id, '\t') || !std::getline(campos, e->Chave, '\t')
            || !std::getline(campos, e->Login, '\t') || !std::getline(campos, e->Senha))
            continue;
        for (int i = 1; i <= estacoes; ++i) {
            char codigo[40];
            // Host name and hardware address, as a workstation identifies itself.
            std::snprintf(codigo, sizeof codigo, "CAIXA%d-02%010X", i, static_cast<unsigned>(empresas.size() * 16 + i));
            e->Estacoes.push_back(TEstacao{codigo, "", ""});
        }
        empresas.push_back(std::move(e));
    }
    return empresas;
}

bool Entrar(const TCliente& c, const TEmpresa& e, TEstacao& est, const std::string& senha)
{
    est.Token.clear();
    const TJson corpo{{"login", e.Login}, {"senha", senha}};
    const auto r = c.Enviar("POST", "/auth/login", e, est, &corpo);
    if (r.Status != 200 || !r.Dados.contains("access_token"))
        return false;
    est.Token = r.Dados["access_token"].get<std::string>();
    est.Renovacao = r.Dados["refresh_token"].get<std::string>();
    return true;
}

// As the client does on a 401: renew the tokens once (one renewal per workstation at a time) and repeat.
TResposta EnviarComRenovacao(const TCliente& c, TEmpresa& e, TEstacao& est, const std::string& metodo,
    const std::string& rota, const TJson* corpo = nullptr, const std::string& idempotencia = "")
{
    TEstacao copia;
    {
        std::lock_guard guarda(e.Trava);
        copia = est;
    }
    TResposta r = c.Enviar(metodo, rota, e, copia, corpo, idempotencia);
    if (r.Status != 401)
        return r;
    std::lock_guard guarda(e.Trava);
    if (est.Token == copia.Token) {
        const TJson pedido{{"refresh_token", est.Renovacao}};
        const TEstacao semToken{est.Codigo, "", ""};
        const auto novos = c.Enviar("POST", "/auth/refresh", e, semToken, &pedido);
        if (novos.Status != 200)
            return r;
        est.Token = novos.Dados["access_token"].get<std::string>();
        est.Renovacao = novos.Dados["refresh_token"].get<std::string>();
    }
    return c.Enviar(metodo, rota, e, est, corpo, idempotencia);
}

TDesfecho Entrada(const TCliente& c, TEmpresa& e, TEstacao& est)
{
    const TJson corpo{{"placa", e.NovaPlaca()}, {"marca", "VW"}, {"modelo", "Gol"}, {"cor", "Prata"}};
    const auto r = EnviarComRenovacao(c, e, est, "POST", "/patio", &corpo, NovaChaveIdempotencia());
    if (r.Status != 201)
        return DesfechoDe(r, false);
    std::lock_guard guarda(e.Trava);
    e.NoPatio.push_back(r.Dados["ticket"]["id"].get<int64_t>());
    return TDesfecho::Ok;
}

// The first workstation changes the provisional password; the others sign in with the new one.
bool Preparar(const TCliente& c, TEmpresa& e, int noPatio)
{
    const std::string nova = e.Senha + "-nova";
    auto& primeira = e.Estacoes.front();
    if (!Entrar(c, e, primeira, e.Senha))
        return false;
    const TJson troca{{"senha_atual", e.Senha}, {"senha_nova", nova}};
    if (c.Enviar("POST", "/auth/senha", e, primeira, &troca).Status != 200)
        return false;
    for (size_t i = 1; i < e.Estacoes.size(); ++i)
        if (!Entrar(c, e, e.Estacoes[i], nova))
            return false;
    const auto formas = c.Enviar("GET", "/formas-pagamento", e, primeira);
    for (const auto& f : formas.Dados)
        if (f.value("tipo", "") == "dinheiro")
            e.FormaDinheiro = f.value("id", int64_t{0});
    if (e.FormaDinheiro == 0)
        return false;
    const TJson abertura{{"valor_abertura", 100.0}};
    for (const auto& est : e.Estacoes)
        if (c.Enviar("POST", "/caixa/abrir", e, est, &abertura, NovaChaveIdempotencia()).Status != 201)
            return false;
    for (int i = 0; i < noPatio; ++i)
        if (Entrada(c, e, e.Estacoes[static_cast<size_t>(i) % e.Estacoes.size()]) != TDesfecho::Ok)
            return false;
    return true;
}

// Prepares every company on a few threads; returns how many failed.
int PrepararTodas(const TCliente& C, std::vector<std::unique_ptr<TEmpresa>>& empresas, int NoPatio, int threads)
{
    std::atomic<size_t> Proxima{0};
    std::atomic<int> Falhas{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (size_t i; (i = Proxima++) < empresas.size();)
                if (!Preparar(C, *empresas[i], NoPatio))
                    ++Falhas;
        });
    for (auto& t : pool)
        t.join();
    return Falhas;
}

// ---------------------------------------------------------------------------------------------
// The load itself.

class TCarga {
public:
    TCarga(const TOpcoesCarga& o, const TCliente& c, TAgenda& a, TMedidas& m)
        : FO(o)
        , FC(c)
        , FAgenda(a)
        , FMedidas(m)
    {
    }

    void Iniciar(std::vector<std::unique_ptr<TEmpresa>>& empresas, TInstante inicio)
    {
        std::mt19937 gerador(42);
        const double patio = FO.IntervaloPatio / FO.Compressao;
        const double movimento = FO.IntervaloMovimento / FO.Compressao;
        std::uniform_real_distribution<double> fasePatio(0, patio), faseMovimento(0, movimento);
        for (auto& e : empresas)
            for (auto& est : e->Estacoes) {
                AgendarPatio(*e, est, inicio + Segundos(fasePatio(gerador)));
                AgendarEntrada(*e, est, inicio + Segundos(faseMovimento(gerador)));
                AgendarSaida(*e, est, inicio + Segundos(faseMovimento(gerador)));
            }
    }

private:
    static TRelogio::duration Segundos(double s)
    {
        return std::chrono::duration_cast<TRelogio::duration>(std::chrono::duration<double>(s));
    }

    // The next movement comes between 80% and 120% of the mean interval, so workstations do not march in step.
    TRelogio::duration ProximoMovimento()
    {
        thread_local std::mt19937 gerador{std::random_device{}()};
        std::uniform_real_distribution<double> variacao(0.8, 1.2);
        return Segundos(variacao(gerador) * FO.IntervaloMovimento / FO.Compressao);
    }

    // Latency counts from the moment the request was due, so a late start is charged to the run.
    void Medir(TTipo tipo, TInstante previsto, TDesfecho desfecho)
    {
        const double ms = std::chrono::duration<double, std::milli>(TRelogio::now() - previsto).count();
        FMedidas.Registrar(tipo, ms, desfecho);
    }

    void AgendarPatio(TEmpresa& e, TEstacao& est, TInstante quando)
    {
        FAgenda.Agendar(quando, [this, &e, &est](TInstante previsto) {
            const auto r = EnviarComRenovacao(FC, e, est, "GET", "/patio");
            Medir(TTipo::Patio, previsto, DesfechoDe(r, r.Status == 200 && r.Dados.is_array()));
            AgendarPatio(e, est, previsto + Segundos(FO.IntervaloPatio / FO.Compressao));
        });
    }

    void AgendarEntrada(TEmpresa& e, TEstacao& est, TInstante quando)
    {
        FAgenda.Agendar(quando, [this, &e, &est](TInstante previsto) {
            Medir(TTipo::Entrada, previsto, Entrada(FC, e, est));
            AgendarEntrada(e, est, previsto + ProximoMovimento());
        });
    }

    // An exit as the exit screen makes it: the ticket with its charge, then the closing paid in cash.
    void AgendarSaida(TEmpresa& e, TEstacao& est, TInstante quando)
    {
        FAgenda.Agendar(quando, [this, &e, &est](TInstante previsto) {
            std::optional<int64_t> id;
            {
                std::lock_guard guarda(e.Trava);
                if (!e.NoPatio.empty()) {
                    id = e.NoPatio.front();
                    e.NoPatio.pop_front();
                }
            }
            if (id)
                Sair(e, est, *id, previsto);
            AgendarSaida(e, est, previsto + ProximoMovimento());
        });
    }

    void Sair(TEmpresa& e, TEstacao& est, int64_t id, TInstante previsto)
    {
        const std::string rota = "/patio/" + std::to_string(id);
        const auto detalhe = EnviarComRenovacao(FC, e, est, "GET", rota);
        const bool detalheOk = detalhe.Status == 200 && detalhe.Dados.contains("calculo");
        Medir(TTipo::Detalhe, previsto, DesfechoDe(detalhe, detalheOk));
        if (!detalheOk)
            return;
        const double total = detalhe.Dados["calculo"].value("valor_total", 0.0);
        // A round amount handed over, the change coming back in cash.
        const TJson corpo{{"pagamentos", {{{"forma_pagamento_id", e.FormaDinheiro}, {"valor", total + 50.0}}}}};
        const TInstante fechamento = TRelogio::now();
        const auto r = EnviarComRenovacao(FC, e, est, "POST", rota + "/fechar", &corpo, NovaChaveIdempotencia());
        Medir(TTipo::Fechamento, fechamento, DesfechoDe(r, r.Status == 200));
    }

    const TOpcoesCarga& FO;
    const TCliente& FC;
    TAgenda& FAgenda;
    TMedidas& FMedidas;
};
} // namespace

int main(int Argc, char** Argv)
{
    const auto opcoes = LerOpcoes(Argc, Argv);
    if (!opcoes) {
        std::cerr
            << "Uso: carga-servidor --porta <p> --empresas <arquivo> [--endereco 127.0.0.1] [--ca <arquivo>]\n"
               "       [--estacoes 3] [--duracao 60] [--compressao 1] [--no-patio 20] [--intervalo-patio 20]\n"
               "       [--intervalo-movimento 150] [--trabalhadores 48] [--sinal-pronto <arquivo>] [--resumo <arquivo>]\n";
        return 2;
    }
    const TOpcoesCarga& o = *opcoes;
    auto empresas = LerEmpresas(o.ArquivoEmpresas, o.Estacoes);
    if (empresas.empty()) {
        std::cerr << "Nenhuma empresa em " << o.ArquivoEmpresas << ".\n";
        return 1;
    }
    const TCliente cliente(o);

    const auto inicioPreparo = TRelogio::now();
    const int falhas = PrepararTodas(cliente, empresas, o.NoPatio, 8);
    const double preparo = std::chrono::duration<double>(TRelogio::now() - inicioPreparo).count();
    std::cout << "Preparo: " << empresas.size() << " empresas × " << o.Estacoes << " estações, " << o.NoPatio
              << " veículos no pátio de cada uma, em " << static_cast<int>(preparo) << " s.\n";
    if (falhas > 0) {
        std::cerr << falhas << " empresas não puderam ser preparadas.\n";
        return 1;
    }

    if (!o.SinalPronto.empty()) {
        std::ofstream(o.SinalPronto) << "pronto\n";
        std::this_thread::sleep_for(std::chrono::seconds(1)); // the profiler attaches meanwhile
    }

    TAgenda agenda;
    TMedidas medidas;
    TCarga carga(o, cliente, agenda, medidas);
    const auto inicio = TRelogio::now();
    const auto fim = inicio + std::chrono::duration_cast<TRelogio::duration>(std::chrono::duration<double>(o.Duracao));
    carga.Iniciar(empresas, inicio);
    agenda.Executar(o.Trabalhadores, fim);
    const double decorrido = std::chrono::duration<double>(TRelogio::now() - inicio).count();

    std::cout << "Carga: " << o.Duracao << " s";
    if (o.Compressao != 1)
        std::cout << " com o tempo comprimido " << o.Compressao << "×";
    std::cout << "; por estação, pátio a cada " << o.IntervaloPatio << " s, uma entrada e uma saída a cada ~"
              << o.IntervaloMovimento << " s (tempo real).\n\n";
    medidas.Imprimir(decorrido, std::cout);
    if (!o.Resumo.empty()) {
        std::ofstream resumo(o.Resumo);
        medidas.Resumir(decorrido, resumo);
    }
    return 0;
}
