/*
 * Stores each company's seven daily tariffs as JSON text, one row per weekday. Escrever turns a
 * tariff into JSON with money in reais and times as "hh:mm". Ler reads it back through TCodigo,
 * whose readers overwrite a field only when the key exists with the expected type, so partial or
 * malformed rows leave defaults in place.
 */
#include "SqliteTarifas.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

// The "dados" column holds one day's tariff as a JSON object: money in reais, times of
// day as "hh:mm", minutes as integers. Rows written by earlier versions carry extra
// keys (day names, derived tables); reading ignores them, and a value it cannot read
// keeps the default.
namespace {
// Formats a numbered key, e.g. Chave("valor_%dh", 3) gives "valor_3h"; the template must take
// exactly one int.
std::string Chave(const char* Modelo, int N)
{
    char Texto[24];
    std::snprintf(Texto, sizeof Texto, Modelo, N);
    return Texto;
}

std::string Horario(int Minutos)
{
    char Texto[8];
    // Hours wrap at 24, so 1500 minutes gives "01:00".
    std::snprintf(Texto, sizeof Texto, "%02d:%02d", (Minutos / 60) % 24, Minutos % 60);
    return Texto;
}

struct TCodigo {
    const nlohmann::json& J;

    const nlohmann::json* Valor(const std::string& K) const
    {
        const auto It = J.find(K);
        return It == J.end() ? nullptr : &*It;
    }
    void Dinheiro(const std::string& K, int64_t& Destino) const
    {
        // Converts reais to cents with rounding, e.g. 7.5 becomes 750. Integer and floating JSON
        // numbers are both accepted.
        if (const auto* V = Valor(K); V && V->is_number())
            Destino = std::llround(V->get<double>() * 100.0);
    }
    void Inteiro(const std::string& K, int64_t& Destino) const
    {
        // Only integer JSON numbers are taken, so 15.0 leaves the field unchanged.
        if (const auto* V = Valor(K); V && V->is_number_integer())
            Destino = V->get<int64_t>();
    }
    void Flag(const std::string& K, bool& Destino) const
    {
        if (const auto* V = Valor(K); V && V->is_boolean())
            Destino = V->get<bool>();
    }
    void Hora(const std::string& K, int& Destino) const
    {
        int H = 0, M = 0;
        // Reads up to two digits on each side, e.g. "08:30" gives 510 minutes; anything sscanf
        // cannot split keeps the old value.
        if (const auto* V = Valor(K);
            V && V->is_string() && std::sscanf(V->get_ref<const std::string&>().c_str(), "%2d:%2d", &H, &M) == 2)
            Destino = H * 60 + M;
    }
    void Texto(const std::string& K, std::string& Destino) const
    {
        if (const auto* V = Valor(K); V && V->is_string())
            Destino = V->get<std::string>();
    }
};

double Reais(int64_t Centavos)
{
    return static_cast<double>(Centavos) / 100.0;
}

void Ler(const nlohmann::json& J, TTarifa& T)
{
    // Text that failed to parse arrives as a discarded value, which is not an object, so the whole
    // tariff keeps its defaults.
    if (!J.is_object())
        return;
    const TCodigo C{J};
    C.Inteiro("tolerancia", T.Tolerancia);
    C.Inteiro("tolerancia_horas", T.GracaHoras);
    C.Dinheiro("valor_30min", T.Valor30);
    C.Dinheiro("diaria", T.Diaria);
    C.Dinheiro("valor_noturno", T.Noturno);
    for (int N = 1; N <= 6; ++N) {
        C.Dinheiro(Chave("valor_%dh", N), T.Horas[static_cast<size_t>(N - 1)]);
        // Starts from the current flag so a missing key keeps it; the first hour is always active
        // whatever is stored.
        bool Ativa = T.HoraAtiva[static_cast<size_t>(N - 1)];
        C.Flag(Chave("hora_%d_ativa", N), Ativa);
        T.HoraAtiva[static_cast<size_t>(N - 1)] = N == 1 || Ativa;
    }
    C.Flag("tolerancia_ativa", T.ToleranciaAtiva);
    C.Flag("valor_30min_ativo", T.Valor30Ativo);
    C.Flag("funciona_24h", T.Funciona24h);
    C.Flag("diaria_ativa", T.DiariaAtiva);
    C.Flag("noturno_ativo", T.NoturnoAtivo);
    C.Hora("hora_abertura", T.Abertura);
    C.Hora("hora_fechamento", T.Fechamento);
    C.Hora("hora_fim_noturno", T.FimNoturno);
    C.Texto("mensagem_entrada", T.Mensagem);
}

std::string Escrever(const TTarifa& T)
{
    nlohmann::json J{{"tolerancia", T.Tolerancia}, {"tolerancia_horas", T.GracaHoras},
        {"valor_30min", Reais(T.Valor30)}, {"diaria", Reais(T.Diaria)}, {"valor_noturno", Reais(T.Noturno)},
        {"tolerancia_ativa", T.ToleranciaAtiva}, {"valor_30min_ativo", T.Valor30Ativo}, {"funciona_24h", T.Funciona24h},
        {"diaria_ativa", T.DiariaAtiva}, {"noturno_ativo", T.NoturnoAtivo}, {"hora_abertura", Horario(T.Abertura)},
        {"hora_fechamento", Horario(T.Fechamento)}, {"hora_fim_noturno", Horario(T.FimNoturno)},
        {"mensagem_entrada", T.Mensagem}};
    for (int N = 1; N <= 6; ++N) {
        J[Chave("valor_%dh", N)] = Reais(T.Horas[static_cast<size_t>(N - 1)]);
        J[Chave("hora_%d_ativa", N)] = T.HoraAtiva[static_cast<size_t>(N - 1)];
    }
    // Produces compact output without ASCII escaping, and invalid UTF-8 in the message is replaced
    // instead of throwing.
    return J.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
} // namespace

std::array<TTarifa, 7> TSqliteTarifas::Semana(int64_t EmpresaId)
{
    // Seeded with day numbers 0 to 6 so weekdays without a stored row come back with defaults.
    std::array<TTarifa, 7> Dias;
    for (int D = 0; D < 7; ++D)
        Dias[static_cast<size_t>(D)].Dia = D;
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar("SELECT dia_semana, dados FROM tarifas WHERE empresa_id = ?");
    Cmd.Ligar(EmpresaId);
    while (Cmd.Passo())
        Ler(nlohmann::json::parse(Cmd.Texto(1), nullptr, false), Dias[static_cast<size_t>(Cmd.Inteiro(0))]);
    return Dias;
}

void TSqliteTarifas::Salvar(int64_t EmpresaId, const std::vector<TTarifa>& Dias)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    // Upserts each given day inside one transaction; weekdays absent from Dias keep their stored
    // rows.
    for (const auto& T : Dias)
        FDb.Preparar("INSERT INTO tarifas (empresa_id, dia_semana, dados) VALUES (?, ?, ?) "
                     "ON CONFLICT (empresa_id, dia_semana) DO UPDATE SET dados = excluded.dados")
            .Ligar(EmpresaId, T.Dia, Escrever(T))
            .Executar();
    Tx.Confirmar();
}
