#include "Cobranca.h"

#include <algorithm>
#include <cstdio>

namespace {
const int64_t Dia = 86400;

int64_t DiasDesdeEpoca(int Ano, int Mes, int DiaMes)
{
    Ano -= Mes <= 2;
    const int64_t Era = (Ano >= 0 ? Ano : Ano - 399) / 400;
    const int64_t AnoDaEra = Ano - Era * 400;
    const int64_t DiaDoAno = (153 * (Mes + (Mes > 2 ? -3 : 9)) + 2) / 5 + DiaMes - 1;
    const int64_t DiaDaEra = AnoDaEra * 365 + AnoDaEra / 4 - AnoDaEra / 100 + DiaDoAno;
    return Era * 146097 + DiaDaEra - 719468;
}

int64_t Piso(int64_t A, int64_t B)
{
    return A >= 0 ? A / B : -((-A + B - 1) / B);
}

// "dd/mm" of a local day number.
std::string DiaMes(int64_t NumeroDia)
{
    const int64_t Z = NumeroDia + 719468;
    const int64_t Era = Piso(Z, 146097);
    const int64_t DiaDaEra = Z - Era * 146097;
    const int64_t AnoDaEra = (DiaDaEra - DiaDaEra / 1460 + DiaDaEra / 36524 - DiaDaEra / 146096) / 365;
    const int64_t DiaDoAno = DiaDaEra - (365 * AnoDaEra + AnoDaEra / 4 - AnoDaEra / 100);
    const int64_t Mp = (5 * DiaDoAno + 2) / 153;
    const int64_t D = DiaDoAno - (153 * Mp + 2) / 5 + 1;
    const int64_t M = Mp < 10 ? Mp + 3 : Mp - 9;
    char Texto[8];
    std::snprintf(Texto, sizeof Texto, "%02d/%02d", static_cast<int>(D), static_cast<int>(M));
    return Texto;
}

struct TPeriodo {
    int64_t NumeroDia, Inicio, Fim;
    bool Continua; // the stay ran into it from the previous day without a break
};

// Charged hours of a run of seconds: a started hour counts once it passes the grace
// minutes, and any time at all counts as one hour.
int64_t HorasCobradas(int64_t Segundos, int64_t Graca)
{
    if (Segundos <= 0)
        return 0;
    const int64_t Minutos = Segundos / 60;
    const int64_t Horas = Minutos / 60 + (Minutos % 60 > Graca ? 1 : 0);
    return std::max<int64_t>(Horas, 1);
}

// End of the run of unbroken periods that starts at `Primeiro`.
int64_t FimDaCorrida(const std::vector<TPeriodo>& Lista, size_t Primeiro)
{
    size_t Ultimo = Primeiro;
    while (Ultimo + 1 < Lista.size() && Lista[Ultimo + 1].Continua)
        ++Ultimo;
    return Lista[Ultimo].Fim;
}

std::vector<TPeriodo> Periodos(const TSemana& Semana, int64_t Entrada, int64_t Saida)
{
    std::vector<TPeriodo> Lista;
    for (int64_t D = Piso(Entrada, Dia); D <= Piso(Saida - 1, Dia); ++D) {
        const TTarifa& T = Semana[static_cast<size_t>(DiaDaSemana(D * Dia))];
        int64_t Abre = D * Dia, Fecha = (D + 1) * Dia;
        if (!T.Funciona24h) {
            Abre += T.Abertura * 60;
            if (T.Fechamento > T.Abertura)
                Fecha = D * Dia + T.Fechamento * 60;
        }
        const int64_t Inicio = std::max(Entrada, Abre), Fim = std::min(Saida, Fecha);
        if (Fim <= Inicio)
            continue;
        Lista.push_back({D, Inicio, Fim, !Lista.empty() && Lista.back().Fim == Inicio});
    }
    return Lista;
}

std::string Descrever(const TPeriodo& P, const char* Sufixo)
{
    const int64_t Minutos = (P.Fim - P.Inicio) / 60;
    return std::string(NomeDiaCurto(DiaDaSemana(P.Inicio))) + " " + DiaMes(P.NumeroDia) + " "
        + EscreverHora(static_cast<int>((P.Inicio - P.NumeroDia * Dia) / 60)) + "-"
        + EscreverHora(static_cast<int>((P.Fim - P.NumeroDia * Dia) / 60)) + " (" + DuracaoTexto(Minutos) + ")"
        + Sufixo;
}

const char* TextoModalidade(TModalidade M)
{
    switch (M) {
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
std::vector<std::pair<int64_t, TTrecho>> Noites(const TSemana& Semana, int64_t Entrada, int64_t Saida)
{
    std::vector<std::pair<int64_t, TTrecho>> Lista;
    for (int64_t Meia = (Piso(Entrada, Dia) + 1) * Dia; Meia < Saida; Meia += Dia) {
        const int Antes = DiaDaSemana(Meia - Dia);
        const TTarifa& Noite = Semana[static_cast<size_t>(Antes)];
        if (Noite.NoturnoAtivo && Saida > Meia + Noite.FimNoturno * 60)
            Lista.push_back({Meia,
                {std::string("Pernoite ") + NomeDiaCurto(Antes) + "/" + NomeDiaCurto(Antes + 1), Noite.Noturno}});
    }
    return Lista;
}

// Prices the periods of the stay and the nights between them, in time order.
void CobrarPeriodos(const TSemana& Semana, const std::vector<TPeriodo>& Lista,
    const std::vector<std::pair<int64_t, TTrecho>>& Pernoites, TCobranca& C)
{
    // The current run of unbroken periods: where it starts, the grace of its first day, and
    // whether it is short enough for the 30-minute price, charged once on its first period.
    int64_t InicioCorrida = 0;
    int64_t Graca = 0;
    bool MeiaHora = false;
    size_t Noite = 0;
    for (size_t I = 0; I < Lista.size(); ++I) {
        const TPeriodo& P = Lista[I];
        const TTarifa& T = Semana[static_cast<size_t>(DiaDaSemana(P.Inicio))];
        for (; Noite < Pernoites.size() && Pernoites[Noite].first <= P.Inicio; ++Noite)
            C.Trechos.push_back(Pernoites[Noite].second);
        if (!P.Continua) {
            InicioCorrida = P.Inicio;
            Graca = T.GracaHoras;
            MeiaHora = T.Valor30Ativo && (FimDaCorrida(Lista, I) - InicioCorrida) / 60 <= 30;
        }
        if (MeiaHora) {
            C.Trechos.push_back({Descrever(P, " 30 min"), P.Continua ? 0 : T.Valor30});
            continue;
        }
        int64_t Valor = 0;
        const int64_t Antes = HorasCobradas(P.Inicio - InicioCorrida, Graca);
        for (int64_t N = Antes + 1; N <= HorasCobradas(P.Fim - InicioCorrida, Graca); ++N)
            Valor += T.ValorDaHora(N);
        const bool Teto = T.DiariaAtiva && Valor > T.Diaria;
        C.Trechos.push_back({Descrever(P, Teto ? " diária" : ""), Teto ? T.Diaria : Valor});
    }
    for (; Noite < Pernoites.size(); ++Noite)
        C.Trechos.push_back(Pernoites[Noite].second);
}
} // namespace

int64_t SegundosLocais(int Ano, int Mes, int DiaMes, int Hora, int Minuto)
{
    return DiasDesdeEpoca(Ano, Mes, DiaMes) * Dia + Hora * 3600 + Minuto * 60;
}

int DiaDaSemana(int64_t Local)
{
    return static_cast<int>((Piso(Local, Dia) % 7 + 11) % 7);
}

std::string DuracaoTexto(int64_t Minutos)
{
    char Texto[32];
    if (Minutos < 60)
        std::snprintf(Texto, sizeof Texto, "%d min", static_cast<int>(Minutos));
    else if (Minutos < 24 * 60)
        std::snprintf(Texto, sizeof Texto, "%dh%02d", static_cast<int>(Minutos / 60), static_cast<int>(Minutos % 60));
    else
        std::snprintf(Texto, sizeof Texto, "%dd %dh%02d", static_cast<int>(Minutos / 1440),
            static_cast<int>(Minutos % 1440 / 60), static_cast<int>(Minutos % 60));
    return Texto;
}

TCobranca Cobrar(const TSemana& Semana, int64_t Entrada, int64_t Saida, TModalidade Modalidade)
{
    TCobranca C;
    Saida = std::max(Saida, Entrada);
    C.Minutos = (Saida - Entrada) / 60;
    C.DiaTarifa = DiaDaSemana(Entrada);
    const TTarifa& Inicial = Semana[static_cast<size_t>(C.DiaTarifa)];
    if (Modalidade != TModalidade::Avulso) {
        C.Trechos.push_back({TextoModalidade(Modalidade), 0});
        return C;
    }
    if (Inicial.ToleranciaAtiva && C.Minutos <= Inicial.Tolerancia) {
        C.Trechos.push_back({"Tolerância (" + std::to_string(Inicial.Tolerancia) + " min)", 0});
        return C;
    }
    CobrarPeriodos(Semana, Periodos(Semana, Entrada, Saida), Noites(Semana, Entrada, Saida), C);
    for (const auto& T : C.Trechos)
        C.Valor += T.Valor;
    return C;
}
