/*
 * Prices one parking stay against a week of tariffs indexed by weekday, with all times in local
 * seconds. Cobrar first handles whole-stay outcomes: non-Avulso modalities, and the tolerance of
 * the entry day's tariff. Otherwise Periodos cuts the stay into per-day pieces clipped to opening
 * hours, and Noites lists the overnight charges. CobrarPeriodos then merges both, in time order,
 * into TTrecho lines whose values Cobrar sums. Hour counting restarts only where closed hours
 * break the stay, so pieces joined at midnight keep numbering hours from their run's start.
 */
#include "Cobranca.h"

#include <algorithm>
#include <cstdio>

namespace {
const int64_t Dia = 86400;

int64_t DiasDesdeEpoca(int ano, int mes, int diaMes)
{
    // Years are counted from March so the leap day falls last; 146097 is the number of days in a
    // 400-year Gregorian cycle, and 719468 moves day zero to 1970-01-01.
    ano -= mes <= 2;
    const int64_t era = (ano >= 0 ? ano : ano - 399) / 400;
    const int64_t anoDaEra = ano - era * 400;
    const int64_t diaDoAno = (153 * (mes + (mes > 2 ? -3 : 9)) + 2) / 5 + diaMes - 1;
    const int64_t diaDaEra = anoDaEra * 365 + anoDaEra / 4 - anoDaEra / 100 + diaDoAno;
    return era * 146097 + diaDaEra - 719468;
}

int64_t Piso(int64_t a, int64_t b)
{
    // Floor division for a positive divisor, so instants before the epoch land on the earlier day:
    // Piso(-1, 86400) is -1, where plain division gives 0.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// "dd/mm" of a local day number.
std::string DiaMes(int64_t numeroDia)
{
    // Inverse of DiasDesdeEpoca. Day 0 goes through era 4, day-of-era 135080, year-of-era 369 and
    // March-based day 306, which give month 1 and day 1, so "01/01".
    const int64_t z = numeroDia + 719468;
    const int64_t era = Piso(z, 146097);
    const int64_t diaDaEra = z - era * 146097;
    const int64_t anoDaEra = (diaDaEra - diaDaEra / 1460 + diaDaEra / 36524 - diaDaEra / 146096) / 365;
    const int64_t diaDoAno = diaDaEra - (365 * anoDaEra + anoDaEra / 4 - anoDaEra / 100);
    const int64_t mp = (5 * diaDoAno + 2) / 153;
    const int64_t d = diaDoAno - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    char texto[8];
    std::snprintf(texto, sizeof texto, "%02d/%02d", static_cast<int>(d), static_cast<int>(m));
    return texto;
}

struct TPeriodo {
    // NumeroDia is the local day; Inicio and Fim are the stay's bounds clipped to that day's
    // hours, in local seconds, with Fim exclusive.
    int64_t NumeroDia, Inicio, Fim;
    bool Continua; // the stay ran into it from the previous day without a break
};

// Charged hours of a run of seconds: a started hour counts once it passes the grace
// minutes, and any time at all counts as one hour.
int64_t HorasCobradas(int64_t segundos, int64_t graca)
{
    if (segundos <= 0)
        return 0;
    // Only whole minutes count. With 10 grace minutes, 80 minutes give 1 + (20 > 10) = 2 hours, 70
    // minutes give 1, and 59 seconds give 0, raised to 1.
    const int64_t minutos = segundos / 60;
    const int64_t horas = minutos / 60 + (minutos % 60 > graca ? 1 : 0);
    return std::max<int64_t>(horas, 1);
}

// End of the run of unbroken periods that starts at `Primeiro`.
int64_t FimDaCorrida(const std::vector<TPeriodo>& lista, size_t primeiro)
{
    size_t ultimo = primeiro;
    while (ultimo + 1 < lista.size() && lista[ultimo + 1].Continua)
        ++ultimo;
    return lista[ultimo].Fim;
}

std::vector<TPeriodo> Periodos(const TSemana& semana, int64_t entrada, int64_t saida)
{
    std::vector<TPeriodo> lista;
    // Visits each local day from the entry's to the one holding the last second before exit; the
    // saida - 1 keeps an exit at exactly midnight from adding an empty next day.
    for (int64_t d = Piso(entrada, Dia); d <= Piso(saida - 1, Dia); ++d) {
        const TTarifa& t = semana[static_cast<size_t>(DiaDaSemana(d * Dia))];
        int64_t abre = d * Dia, fecha = (d + 1) * Dia;
        if (!t.Funciona24h) {
            abre += t.Abertura * 60;
            // A closing time at or before the opening keeps the day open until midnight.
            if (t.Fechamento > t.Abertura)
                fecha = d * Dia + t.Fechamento * 60;
        }
        const int64_t inicio = std::max(entrada, abre), fim = std::min(saida, fecha);
        if (fim <= inicio)
            continue;
        // Continua holds only when the previous piece ended exactly at this start, as when a day
        // open until midnight is followed by one opening at 00:00.
        lista.push_back({d, inicio, fim, !lista.empty() && lista.back().Fim == inicio});
    }
    return lista;
}

std::string Descrever(const TPeriodo& p, const char* sufixo)
{
    const int64_t minutos = (p.Fim - p.Inicio) / 60;
    return std::string(NomeDiaCurto(DiaDaSemana(p.Inicio))) + " " + DiaMes(p.NumeroDia) + " "
        + EscreverHora(static_cast<int>((p.Inicio - p.NumeroDia * Dia) / 60)) + "-"
        + EscreverHora(static_cast<int>((p.Fim - p.NumeroDia * Dia) / 60)) + " (" + DuracaoTexto(minutos) + ")"
        + sufixo;
}

const char* TextoModalidade(TModalidade m)
{
    switch (m) {
    case TModalidade::Mensalista:
        return "Mensalista";
    case TModalidade::Cortesia:
        return "Cortesia";
    case TModalidade::Servico:
        return "Somente serviços";
    default:
        return "";
    }
}

// A night is owed for each midnight the stay crosses when the vehicle is still
// there after the night period ends; it is priced by the day before midnight.
std::vector<std::pair<int64_t, TTrecho>> Noites(const TSemana& semana, int64_t entrada, int64_t saida)
{
    std::vector<std::pair<int64_t, TTrecho>> lista;
    // Starts at the first midnight after entry and stops before the exit, so a stay within one day
    // owes no night.
    for (int64_t meia = (Piso(entrada, Dia) + 1) * Dia; meia < saida; meia += Dia) {
        const int antes = DiaDaSemana(meia - Dia);
        const TTarifa& noite = semana[static_cast<size_t>(antes)];
        // Both the test and the price use the tariff of the day before midnight; FimNoturno is in
        // minutes after that midnight.
        if (noite.NoturnoAtivo && saida > meia + noite.FimNoturno * 60)
            lista.push_back({meia,
                {std::string("Pernoite ") + NomeDiaCurto(antes) + "/" + NomeDiaCurto(antes + 1), noite.Noturno}});
    }
    return lista;
}

// Prices the periods of the stay and the nights between them, in time order.
void CobrarPeriodos(const TSemana& semana, const std::vector<TPeriodo>& lista,
    const std::vector<std::pair<int64_t, TTrecho>>& pernoites, TCobranca& c)
{
    // The current run of unbroken periods: where it starts, the grace of its first day, and
    // whether it is short enough for the 30-minute price, charged once on its first period.
    int64_t inicioCorrida = 0;
    int64_t graca = 0;
    bool meiaHora = false;
    size_t noite = 0;
    for (size_t i = 0; i < lista.size(); ++i) {
        const TPeriodo& p = lista[i];
        const TTarifa& t = semana[static_cast<size_t>(DiaDaSemana(p.Inicio))];
        // Nights whose midnight is at or before this period's start are emitted first, keeping the
        // lines in time order.
        for (; noite < pernoites.size() && pernoites[noite].first <= p.Inicio; ++noite)
            c.Trechos.push_back(pernoites[noite].second);
        // A new run resets the hour count and the grace (both taken from the run's first day). It
        // also decides the 30-minute price from the whole run's length via FimDaCorrida.
        if (!p.Continua) {
            inicioCorrida = p.Inicio;
            graca = t.GracaHoras;
            meiaHora = t.Valor30Ativo && (FimDaCorrida(lista, i) - inicioCorrida) / 60 <= 30;
        }
        if (meiaHora) {
            // Only the run's first period carries Valor30; the pieces that continue it show zero.
            c.Trechos.push_back({Descrever(p, " 30 min"), p.Continua ? 0 : t.Valor30});
            continue;
        }
        int64_t valor = 0;
        // Hours count from the run's start, so each period pays only the hours its end adds. A run
        // from 22:00 to 01:00 prices hours 1–2 with the first day's tariff and hour 3 with the
        // next day's.
        const int64_t antes = HorasCobradas(p.Inicio - inicioCorrida, graca);
        for (int64_t n = antes + 1; n <= HorasCobradas(p.Fim - inicioCorrida, graca); ++n)
            valor += t.ValorDaHora(n);
        // The daily cap applies to each period, not to the whole run.
        const bool teto = t.DiariaAtiva && valor > t.Diaria;
        c.Trechos.push_back({Descrever(p, teto ? " diária" : ""), teto ? t.Diaria : valor});
    }
    for (; noite < pernoites.size(); ++noite)
        c.Trechos.push_back(pernoites[noite].second);
}
} // namespace

int64_t SegundosLocais(int ano, int mes, int diaMes, int hora, int minuto)
{
    return DiasDesdeEpoca(ano, mes, diaMes) * Dia + hora * 3600 + minuto * 60;
}

int DiaDaSemana(int64_t local)
{
    // Day 0 (1970-01-01) was a Thursday and maps to 4, so 0 is Sunday. The +11 lifts the negative
    // remainders of pre-epoch days: day -1 gives (-1 + 11) % 7 = 3.
    return static_cast<int>((Piso(local, Dia) % 7 + 11) % 7);
}

std::string DuracaoTexto(int64_t minutos)
{
    char texto[32];
    // For example, 1500 minutes give "1d 1h00".
    if (minutos < 60)
        std::snprintf(texto, sizeof texto, "%d min", static_cast<int>(minutos));
    else if (minutos < 24 * 60)
        std::snprintf(texto, sizeof texto, "%dh%02d", static_cast<int>(minutos / 60), static_cast<int>(minutos % 60));
    else
        std::snprintf(texto, sizeof texto, "%dd %dh%02d", static_cast<int>(minutos / 1440),
            static_cast<int>(minutos % 1440 / 60), static_cast<int>(minutos % 60));
    return texto;
}

TCobranca Cobrar(const TSemana& semana, int64_t entrada, int64_t saida, TModalidade modalidade)
{
    TCobranca c;
    // An exit before the entry is treated as a zero-length stay.
    saida = std::max(saida, entrada);
    c.Minutos = (saida - entrada) / 60;
    c.DiaTarifa = DiaDaSemana(entrada);
    const TTarifa& inicial = semana[static_cast<size_t>(c.DiaTarifa)];
    if (modalidade != TModalidade::Avulso) {
        c.Trechos.push_back({TextoModalidade(modalidade), 0});
        return c;
    }
    // The tolerance comes only from the entry day's tariff and frees the whole stay, nights
    // included.
    if (inicial.ToleranciaAtiva && c.Minutos <= inicial.Tolerancia) {
        c.Trechos.push_back({"Tolerância (" + std::to_string(inicial.Tolerancia) + " min)", 0});
        return c;
    }
    CobrarPeriodos(semana, Periodos(semana, entrada, saida), Noites(semana, entrada, saida), c);
    // The total sums period and night lines alike.
    for (const auto& t : c.Trechos)
        c.Valor += t.Valor;
    return c;
}
