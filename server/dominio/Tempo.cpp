#include "Tempo.h"

#include <cstdio>
#include <ctime>

namespace {
std::tm Local(int64_t Utc)
{
    const std::time_t T = static_cast<std::time_t>(Utc);
    std::tm Partes{};
    localtime_r(&T, &Partes);
    return Partes;
}

std::string Formatar(int64_t Utc, const char* Formato)
{
    const std::tm Partes = Local(Utc);
    char Texto[40];
    std::strftime(Texto, sizeof Texto, Formato, &Partes);
    return Texto;
}
} // namespace

int64_t ParaLocal(int64_t Utc)
{
    return Utc + Local(Utc).tm_gmtoff;
}

std::string Iso(int64_t Utc)
{
    const int Desvio = static_cast<int>(Local(Utc).tm_gmtoff);
    const int Absoluto = Desvio < 0 ? -Desvio : Desvio;
    char Fuso[16];
    std::snprintf(
        Fuso, sizeof Fuso, "%c%02d:%02d", Desvio < 0 ? '-' : '+', Absoluto / 3600 % 100, Absoluto % 3600 / 60);
    return Formatar(Utc, "%Y-%m-%dT%H:%M:%S") + Fuso;
}

std::string DataBr(int64_t Utc)
{
    return Formatar(Utc, "%d/%m/%Y");
}

std::string HoraBr(int64_t Utc)
{
    return Formatar(Utc, "%H:%M");
}

std::string Moeda(int64_t Centavos)
{
    const bool Negativo = Centavos < 0;
    const unsigned long long Valor
        = Negativo ? 0ULL - static_cast<unsigned long long>(Centavos) : static_cast<unsigned long long>(Centavos);
    const std::string Digitos = std::to_string(Valor / 100);
    std::string Inteiros;
    for (size_t I = 0; I < Digitos.size(); ++I) {
        if (I > 0 && (Digitos.size() - I) % 3 == 0)
            Inteiros += '.';
        Inteiros += Digitos[I];
    }
    char Fracao[4];
    std::snprintf(Fracao, sizeof Fracao, "%02llu", Valor % 100);
    return std::string(Negativo ? "-" : "") + "R$ " + Inteiros + "," + Fracao;
}

std::optional<int64_t> InicioDoDia(const std::string& Data)
{
    int A = 0, M = 0, D = 0;
    char Resto = 0;
    if (Data.size() != 10 || std::sscanf(Data.c_str(), "%4d-%2d-%2d%c", &A, &M, &D, &Resto) != 3)
        return std::nullopt;
    if (M < 1 || M > 12 || D < 1 || D > 31 || A < 2000 || A > 2200)
        return std::nullopt;
    std::tm Partes{};
    Partes.tm_year = A - 1900;
    Partes.tm_mon = M - 1;
    Partes.tm_mday = D;
    Partes.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&Partes));
}
