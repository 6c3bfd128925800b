// Load generator for tarvola-servidor: many companies with several workstations
// each, every workstation refreshing its yard and registering entries and exits
// the way the client does (same paths, headers and bodies, one connection per
// request). Prints requests per second and latency percentiles per request kind.
//
// Usage: carga-servidor --porta <p> --empresas <arquivo> [--estacoes 3] [--duracao 60]
//        [--compressao 1] [--no-patio 20] [--intervalo-patio 20] [--intervalo-movimento 150]
//        [--trabalhadores 48] [--sinal-pronto <arquivo>]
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
    std::string ArquivoEmpresas;
    int Estacoes = 3;
    double Duracao = 60; // seconds of measured load
    double Compressao = 1; // every interval is divided by this
    int NoPatio = 20; // vehicles already in each yard when the load starts
    double IntervaloPatio = 20; // seconds between yard refreshes of one workstation
    double IntervaloMovimento = 150; // mean seconds between entries (and between exits) of one workstation
    int Trabalhadores = 48;
    std::string SinalPronto; // file created when the setting up is over (to start a profiler)
};

std::optional<TOpcoesCarga> LerOpcoes(int Argc, char** Argv)
{
    TOpcoesCarga O;
    std::map<std::string, std::string> Valores;
    for (int I = 1; I + 1 < Argc; I += 2)
        Valores[Argv[I]] = Argv[I + 1];
    if (Argc % 2 == 0)
        return std::nullopt;
    try {
        for (const auto& [Nome, Valor] : Valores) {
            if (Nome == "--porta")
                O.Porta = std::stoi(Valor);
            else if (Nome == "--empresas")
                O.ArquivoEmpresas = Valor;
            else if (Nome == "--estacoes")
                O.Estacoes = std::stoi(Valor);
            else if (Nome == "--duracao")
                O.Duracao = std::stod(Valor);
            else if (Nome == "--compressao")
                O.Compressao = std::stod(Valor);
            else if (Nome == "--no-patio")
                O.NoPatio = std::stoi(Valor);
            else if (Nome == "--intervalo-patio")
                O.IntervaloPatio = std::stod(Valor);
            else if (Nome == "--intervalo-movimento")
                O.IntervaloMovimento = std::stod(Valor);
            else if (Nome == "--trabalhadores")
                O.Trabalhadores = std::stoi(Valor);
            else if (Nome == "--sinal-pronto")
                O.SinalPronto = Valor;
            else
                return std::nullopt;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const bool Valido = O.Porta > 0 && !O.ArquivoEmpresas.empty() && O.Estacoes > 0 && O.Duracao > 0 && O.Compressao > 0
        && O.NoPatio >= 0 && O.IntervaloPatio > 0 && O.IntervaloMovimento > 0 && O.Trabalhadores > 0;
    return Valido ? std::optional(O) : std::nullopt;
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
        std::lock_guard Guarda(Trava);
        char Placa[16];
        std::snprintf(Placa, sizeof Placa, "TV%05lld", static_cast<long long>(ProximaPlaca++ % 100000));
        return Placa;
    }
};

struct TResposta {
    int Status = 0; // 0: no reply
    TJson Dados;
};

class TCliente {
public:
    explicit TCliente(int Porta)
        : FPorta(Porta)
    {
    }

    TResposta Enviar(const std::string& Metodo, const std::string& Rota, const TEmpresa& E, const TEstacao& Est,
        const TJson* Corpo = nullptr, const std::string& Idempotencia = "") const
    {
        httplib::Client Http("127.0.0.1", FPorta);
        Http.set_keep_alive(false);
        Http.set_connection_timeout(5);
        Http.set_read_timeout(30);
        httplib::Headers Cab{
            {"User-Agent", Agente}, {"Accept", "application/json"}, {"X-App-Key", E.Chave}, {"X-Estacao", Est.Codigo}};
        if (!Est.Token.empty())
            Cab.emplace("Authorization", "Bearer " + Est.Token);
        if (!Idempotencia.empty())
            Cab.emplace("Idempotency-Key", Idempotencia);
        const std::string Url = Api + Rota;
        const auto R = Metodo == "GET" ? Http.Get(Url, Cab)
                                       : Http.Post(Url, Cab, Corpo ? Corpo->dump() : "{}", "application/json");
        TResposta Resposta;
        if (!R)
            return Resposta;
        Resposta.Status = R->status;
        const TJson Raiz = TJson::parse(R->body, nullptr, false);
        if (Raiz.is_object() && Raiz.contains("data"))
            Resposta.Dados = Raiz["data"];
        return Resposta;
    }

private:
    int FPorta;
};

std::string NovaChaveIdempotencia()
{
    thread_local std::mt19937_64 Gerador{std::random_device{}()};
    char Texto[40];
    std::snprintf(Texto, sizeof Texto, "%016llx%016llx", static_cast<unsigned long long>(Gerador()),
        static_cast<unsigned long long>(Gerador()));
    return Texto;
}

// ---------------------------------------------------------------------------------------------
// Latencies per request kind.

enum class TTipo { Patio, Entrada, Detalhe, Fechamento };
const char* const NomesTipos[]
    = {"patio (GET /patio)", "entrada (POST /patio)", "detalhe (GET /patio/id)", "fechamento (POST fechar)"};
const int QtdTipos = 4;

class TMedidas {
public:
    void Registrar(TTipo Tipo, double Ms, bool Ok)
    {
        std::lock_guard Guarda(FTrava);
        auto& M = FPorTipo[static_cast<int>(Tipo)];
        M.Latencias.push_back(Ms);
        if (!Ok)
            ++M.Falhas;
    }

    void Imprimir(double Segundos, std::ostream& Saida)
    {
        std::lock_guard Guarda(FTrava);
        char Linha[200];
        std::snprintf(Linha, sizeof Linha, "%-26s %9s %10s %8s %8s %8s %7s\n", "tipo", "pedidos", "pedidos/s", "p50 ms",
            "p99 ms", "máx ms", "falhas");
        Saida << Linha;
        size_t Total = 0;
        for (int I = 0; I < QtdTipos; ++I) {
            auto& M = FPorTipo[I];
            std::sort(M.Latencias.begin(), M.Latencias.end());
            Total += M.Latencias.size();
            std::snprintf(Linha, sizeof Linha, "%-26s %9zu %10.1f %8.2f %8.2f %8.2f %7zu\n", NomesTipos[I],
                M.Latencias.size(), static_cast<double>(M.Latencias.size()) / Segundos, Percentil(M.Latencias, 0.50),
                Percentil(M.Latencias, 0.99), M.Latencias.empty() ? 0.0 : M.Latencias.back(), M.Falhas);
            Saida << Linha;
        }
        std::snprintf(
            Linha, sizeof Linha, "%-26s %9zu %10.1f\n", "total", Total, static_cast<double>(Total) / Segundos);
        Saida << Linha;
    }

private:
    static double Percentil(const std::vector<double>& Ordenadas, double P)
    {
        if (Ordenadas.empty())
            return 0;
        const size_t Posicao = static_cast<size_t>(P * static_cast<double>(Ordenadas.size() - 1) + 0.5);
        return Ordenadas[Posicao];
    }

    struct TMedida {
        std::vector<double> Latencias;
        size_t Falhas = 0;
    };
    std::mutex FTrava;
    TMedida FPorTipo[QtdTipos];
};

// ---------------------------------------------------------------------------------------------
// Timed work: jobs run when due on a pool of workers; a job may schedule the next one.

class TAgenda {
public:
    using TTrabalho = std::function<void(TInstante Previsto)>;

    void Agendar(TInstante Quando, TTrabalho Trabalho)
    {
        {
            std::lock_guard Guarda(FTrava);
            FFila.push(TItem{Quando, FSequencia++, std::move(Trabalho)});
        }
        FMudou.notify_one();
    }

    // Runs due jobs on Trabalhadores threads until Fim; jobs due later are dropped.
    void Executar(int Trabalhadores, TInstante Fim)
    {
        std::vector<std::thread> Threads;
        for (int I = 0; I < Trabalhadores; ++I)
            Threads.emplace_back([this, Fim] { Trabalhar(Fim); });
        for (auto& T : Threads)
            T.join();
    }

private:
    struct TItem {
        TInstante Quando;
        uint64_t Sequencia;
        TTrabalho Trabalho;
        bool operator>(const TItem& Outro) const
        {
            return Quando != Outro.Quando ? Quando > Outro.Quando : Sequencia > Outro.Sequencia;
        }
    };

    void Trabalhar(TInstante Fim)
    {
        std::unique_lock Lock(FTrava);
        for (;;) {
            if (FFila.empty()) {
                if (FMudou.wait_until(Lock, Fim) == std::cv_status::timeout)
                    return;
                continue;
            }
            const TInstante Proximo = FFila.top().Quando;
            if (Proximo >= Fim)
                return;
            if (TRelogio::now() < Proximo) {
                FMudou.wait_until(Lock, Proximo);
                continue;
            }
            TItem Item = std::move(const_cast<TItem&>(FFila.top()));
            FFila.pop();
            Lock.unlock();
            Item.Trabalho(Item.Quando);
            Lock.lock();
        }
    }

    std::mutex FTrava;
    std::condition_variable FMudou;
    std::priority_queue<TItem, std::vector<TItem>, std::greater<>> FFila;
    uint64_t FSequencia = 0;
};

// ---------------------------------------------------------------------------------------------
// Setting up: sign-in with the forced password change, the cash drawer, the yard already in use.

std::vector<std::unique_ptr<TEmpresa>> LerEmpresas(const std::string& Arquivo, int Estacoes)
{
    std::vector<std::unique_ptr<TEmpresa>> Empresas;
    std::ifstream Entrada(Arquivo);
    for (std::string Linha; std::getline(Entrada, Linha);) {
        std::istringstream Campos(Linha);
        std::string Id;
        auto E = std::make_unique<TEmpresa>();
        if (!std::getline(Campos, Id, '\t') || !std::getline(Campos, E->Chave, '\t')
            || !std::getline(Campos, E->Login, '\t') || !std::getline(Campos, E->Senha))
            continue;
        for (int I = 1; I <= Estacoes; ++I) {
            char Codigo[40];
            // Host name and hardware address, as a workstation identifies itself.
            std::snprintf(Codigo, sizeof Codigo, "CAIXA%d-02%010X", I, static_cast<unsigned>(Empresas.size() * 16 + I));
            E->Estacoes.push_back(TEstacao{Codigo, "", ""});
        }
        Empresas.push_back(std::move(E));
    }
    return Empresas;
}

bool Entrar(const TCliente& C, const TEmpresa& E, TEstacao& Est, const std::string& Senha)
{
    Est.Token.clear();
    const TJson Corpo{{"login", E.Login}, {"senha", Senha}};
    const auto R = C.Enviar("POST", "/auth/login", E, Est, &Corpo);
    if (R.Status != 200 || !R.Dados.contains("access_token"))
        return false;
    Est.Token = R.Dados["access_token"].get<std::string>();
    Est.Renovacao = R.Dados["refresh_token"].get<std::string>();
    return true;
}

// As the client does on a 401: renew the tokens once (one renewal per workstation at a time) and repeat.
TResposta EnviarComRenovacao(const TCliente& C, TEmpresa& E, TEstacao& Est, const std::string& Metodo,
    const std::string& Rota, const TJson* Corpo = nullptr, const std::string& Idempotencia = "")
{
    TEstacao Copia;
    {
        std::lock_guard Guarda(E.Trava);
        Copia = Est;
    }
    TResposta R = C.Enviar(Metodo, Rota, E, Copia, Corpo, Idempotencia);
    if (R.Status != 401)
        return R;
    std::lock_guard Guarda(E.Trava);
    if (Est.Token == Copia.Token) {
        const TJson Pedido{{"refresh_token", Est.Renovacao}};
        const TEstacao SemToken{Est.Codigo, "", ""};
        const auto Novos = C.Enviar("POST", "/auth/refresh", E, SemToken, &Pedido);
        if (Novos.Status != 200)
            return R;
        Est.Token = Novos.Dados["access_token"].get<std::string>();
        Est.Renovacao = Novos.Dados["refresh_token"].get<std::string>();
    }
    return C.Enviar(Metodo, Rota, E, Est, Corpo, Idempotencia);
}

bool Entrada(const TCliente& C, TEmpresa& E, TEstacao& Est)
{
    const TJson Corpo{{"placa", E.NovaPlaca()}, {"marca", "VW"}, {"modelo", "Gol"}, {"cor", "Prata"}};
    const auto R = EnviarComRenovacao(C, E, Est, "POST", "/patio", &Corpo, NovaChaveIdempotencia());
    if (R.Status != 201)
        return false;
    std::lock_guard Guarda(E.Trava);
    E.NoPatio.push_back(R.Dados["ticket"]["id"].get<int64_t>());
    return true;
}

// The first workstation changes the provisional password; the others sign in with the new one.
bool Preparar(const TCliente& C, TEmpresa& E, int NoPatio)
{
    const std::string Nova = E.Senha + "-nova";
    auto& Primeira = E.Estacoes.front();
    if (!Entrar(C, E, Primeira, E.Senha))
        return false;
    const TJson Troca{{"senha_atual", E.Senha}, {"senha_nova", Nova}};
    if (C.Enviar("POST", "/auth/senha", E, Primeira, &Troca).Status != 200)
        return false;
    for (size_t I = 1; I < E.Estacoes.size(); ++I)
        if (!Entrar(C, E, E.Estacoes[I], Nova))
            return false;
    const auto Formas = C.Enviar("GET", "/formas-pagamento", E, Primeira);
    for (const auto& F : Formas.Dados)
        if (F.value("tipo", "") == "dinheiro")
            E.FormaDinheiro = F.value("id", int64_t{0});
    if (E.FormaDinheiro == 0)
        return false;
    const TJson Abertura{{"valor_abertura", 100.0}};
    for (const auto& Est : E.Estacoes)
        if (C.Enviar("POST", "/caixa/abrir", E, Est, &Abertura, NovaChaveIdempotencia()).Status != 201)
            return false;
    for (int I = 0; I < NoPatio; ++I)
        if (!Entrada(C, E, E.Estacoes[static_cast<size_t>(I) % E.Estacoes.size()]))
            return false;
    return true;
}

// Prepares every company on a few threads; returns how many failed.
int PrepararTodas(const TCliente& C, std::vector<std::unique_ptr<TEmpresa>>& Empresas, int NoPatio, int Threads)
{
    std::atomic<size_t> Proxima{0};
    std::atomic<int> Falhas{0};
    std::vector<std::thread> Pool;
    for (int T = 0; T < Threads; ++T)
        Pool.emplace_back([&] {
            for (size_t I; (I = Proxima++) < Empresas.size();)
                if (!Preparar(C, *Empresas[I], NoPatio))
                    ++Falhas;
        });
    for (auto& T : Pool)
        T.join();
    return Falhas;
}

// ---------------------------------------------------------------------------------------------
// The load itself.

class TCarga {
public:
    TCarga(const TOpcoesCarga& O, const TCliente& C, TAgenda& A, TMedidas& M)
        : FO(O)
        , FC(C)
        , FAgenda(A)
        , FMedidas(M)
    {
    }

    void Iniciar(std::vector<std::unique_ptr<TEmpresa>>& Empresas, TInstante Inicio)
    {
        std::mt19937 Gerador(42);
        const double Patio = FO.IntervaloPatio / FO.Compressao;
        const double Movimento = FO.IntervaloMovimento / FO.Compressao;
        std::uniform_real_distribution<double> FasePatio(0, Patio), FaseMovimento(0, Movimento);
        for (auto& E : Empresas)
            for (auto& Est : E->Estacoes) {
                AgendarPatio(*E, Est, Inicio + Segundos(FasePatio(Gerador)));
                AgendarEntrada(*E, Est, Inicio + Segundos(FaseMovimento(Gerador)));
                AgendarSaida(*E, Est, Inicio + Segundos(FaseMovimento(Gerador)));
            }
    }

private:
    static TRelogio::duration Segundos(double S)
    {
        return std::chrono::duration_cast<TRelogio::duration>(std::chrono::duration<double>(S));
    }

    // The next movement comes between 80% and 120% of the mean interval, so workstations do not march in step.
    TRelogio::duration ProximoMovimento()
    {
        thread_local std::mt19937 Gerador{std::random_device{}()};
        std::uniform_real_distribution<double> Variacao(0.8, 1.2);
        return Segundos(Variacao(Gerador) * FO.IntervaloMovimento / FO.Compressao);
    }

    // Latency counts from the moment the request was due, so a late start is charged to the run.
    void Medir(TTipo Tipo, TInstante Previsto, bool Ok)
    {
        const double Ms = std::chrono::duration<double, std::milli>(TRelogio::now() - Previsto).count();
        FMedidas.Registrar(Tipo, Ms, Ok);
    }

    void AgendarPatio(TEmpresa& E, TEstacao& Est, TInstante Quando)
    {
        FAgenda.Agendar(Quando, [this, &E, &Est](TInstante Previsto) {
            const auto R = EnviarComRenovacao(FC, E, Est, "GET", "/patio");
            Medir(TTipo::Patio, Previsto, R.Status == 200 && R.Dados.is_array());
            AgendarPatio(E, Est, Previsto + Segundos(FO.IntervaloPatio / FO.Compressao));
        });
    }

    void AgendarEntrada(TEmpresa& E, TEstacao& Est, TInstante Quando)
    {
        FAgenda.Agendar(Quando, [this, &E, &Est](TInstante Previsto) {
            Medir(TTipo::Entrada, Previsto, Entrada(FC, E, Est));
            AgendarEntrada(E, Est, Previsto + ProximoMovimento());
        });
    }

    // An exit as the exit screen makes it: the ticket with its charge, then the closing paid in cash.
    void AgendarSaida(TEmpresa& E, TEstacao& Est, TInstante Quando)
    {
        FAgenda.Agendar(Quando, [this, &E, &Est](TInstante Previsto) {
            std::optional<int64_t> Id;
            {
                std::lock_guard Guarda(E.Trava);
                if (!E.NoPatio.empty()) {
                    Id = E.NoPatio.front();
                    E.NoPatio.pop_front();
                }
            }
            if (Id)
                Sair(E, Est, *Id, Previsto);
            AgendarSaida(E, Est, Previsto + ProximoMovimento());
        });
    }

    void Sair(TEmpresa& E, TEstacao& Est, int64_t Id, TInstante Previsto)
    {
        const std::string Rota = "/patio/" + std::to_string(Id);
        const auto Detalhe = EnviarComRenovacao(FC, E, Est, "GET", Rota);
        const bool DetalheOk = Detalhe.Status == 200 && Detalhe.Dados.contains("calculo");
        Medir(TTipo::Detalhe, Previsto, DetalheOk);
        if (!DetalheOk)
            return;
        const double Total = Detalhe.Dados["calculo"].value("valor_total", 0.0);
        // A round amount handed over, the change coming back in cash.
        const TJson Corpo{{"pagamentos", {{{"forma_pagamento_id", E.FormaDinheiro}, {"valor", Total + 50.0}}}}};
        const TInstante Fechamento = TRelogio::now();
        const auto R = EnviarComRenovacao(FC, E, Est, "POST", Rota + "/fechar", &Corpo, NovaChaveIdempotencia());
        Medir(TTipo::Fechamento, Fechamento, R.Status == 200);
    }

    const TOpcoesCarga& FO;
    const TCliente& FC;
    TAgenda& FAgenda;
    TMedidas& FMedidas;
};
} // namespace

int main(int Argc, char** Argv)
{
    const auto Opcoes = LerOpcoes(Argc, Argv);
    if (!Opcoes) {
        std::cerr
            << "Uso: carga-servidor --porta <p> --empresas <arquivo> [--estacoes 3] [--duracao 60] [--compressao 1]\n"
               "       [--no-patio 20] [--intervalo-patio 20] [--intervalo-movimento 150] [--trabalhadores 48]\n"
               "       [--sinal-pronto <arquivo>]\n";
        return 2;
    }
    const TOpcoesCarga& O = *Opcoes;
    auto Empresas = LerEmpresas(O.ArquivoEmpresas, O.Estacoes);
    if (Empresas.empty()) {
        std::cerr << "Nenhuma empresa em " << O.ArquivoEmpresas << ".\n";
        return 1;
    }
    const TCliente Cliente(O.Porta);

    const auto InicioPreparo = TRelogio::now();
    const int Falhas = PrepararTodas(Cliente, Empresas, O.NoPatio, 8);
    const double Preparo = std::chrono::duration<double>(TRelogio::now() - InicioPreparo).count();
    std::cout << "Preparo: " << Empresas.size() << " empresas × " << O.Estacoes << " estações, " << O.NoPatio
              << " veículos no pátio de cada uma, em " << static_cast<int>(Preparo) << " s.\n";
    if (Falhas > 0) {
        std::cerr << Falhas << " empresas não puderam ser preparadas.\n";
        return 1;
    }

    if (!O.SinalPronto.empty()) {
        std::ofstream(O.SinalPronto) << "pronto\n";
        std::this_thread::sleep_for(std::chrono::seconds(1)); // the profiler attaches meanwhile
    }

    TAgenda Agenda;
    TMedidas Medidas;
    TCarga Carga(O, Cliente, Agenda, Medidas);
    const auto Inicio = TRelogio::now();
    const auto Fim = Inicio + std::chrono::duration_cast<TRelogio::duration>(std::chrono::duration<double>(O.Duracao));
    Carga.Iniciar(Empresas, Inicio);
    Agenda.Executar(O.Trabalhadores, Fim);
    const double Decorrido = std::chrono::duration<double>(TRelogio::now() - Inicio).count();

    std::cout << "Carga: " << O.Duracao << " s";
    if (O.Compressao != 1)
        std::cout << " com o tempo comprimido " << O.Compressao << "×";
    std::cout << "; por estação, pátio a cada " << O.IntervaloPatio << " s, uma entrada e uma saída a cada ~"
              << O.IntervaloMovimento << " s (tempo real).\n\n";
    Medidas.Imprimir(Decorrido, std::cout);
    return 0;
}
