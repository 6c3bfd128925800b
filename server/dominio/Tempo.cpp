/*
 * Formats UTC seconds as local date, time and ISO text, formats centavos as Brazilian currency,
 * and turns a "yyyy-mm-dd" day into its local midnight. Every local conversion goes through
 * localtime_r, so the result follows the server's time zone.
 */
#include "Tempo.h"

#include <cstdio>
#include <ctime>

namespace {
std::tm Local(int64_t utc)
{
    const std::time_t t = static_cast<std::time_t>(utc);
    std::tm partes{};
    localtime_r(&t, &partes);
    return partes;
}

std::string Formatar(int64_t utc, const char* formato)
{
    const std::tm partes = Local(utc);
    char texto[40];
    std::strftime(texto, sizeof texto, formato, &partes);
    return texto;
}
} // namespace

int64_t ParaLocal(int64_t utc)
{
    // tm_gmtoff is the offset in seconds east of UTC at that instant, so in UTC-3 the result is
    // utc - 10800.
    return utc + Local(utc).tm_gmtoff;
}

std::string Iso(int64_t utc)
{
    const int desvio = static_cast<int>(Local(utc).tm_gmtoff);
    const int absoluto = desvio < 0 ? -desvio : desvio;
    char fuso[16];
    std::snprintf(
        fuso, sizeof fuso, "%c%02d:%02d", desvio < 0 ? '-' : '+', absoluto / 3600 % 100, absoluto % 3600 / 60);
    return Formatar(utc, "%Y-%m-%dT%H:%M:%S") + fuso;
}

std::string DataBr(int64_t utc)
{
    return Formatar(utc, "%d/%m/%Y");
}

std::string HoraBr(int64_t utc)
{
    return Formatar(utc, "%H:%M");
}

std::string Moeda(int64_t centavos)
{
    const bool negativo = centavos < 0;
    const unsigned long long valor
        = negativo ? 0ULL - static_cast<unsigned long long>(centavos) : static_cast<unsigned long long>(centavos);
    const std::string digitos = std::to_string(valor / 100);
    std::string inteiros;
    for (size_t i = 0; i < digitos.size(); ++i) {
        // A dot goes before each group of three digits counted from the right: 123456789 centavos
        // give "R$ 1.234.567,89".
        if (i > 0 && (digitos.size() - i) % 3 == 0)
            inteiros += '.';
        inteiros += digitos[i];
    }
    char fracao[4];
    std::snprintf(fracao, sizeof fracao, "%02llu", valor % 100);
    return std::string(negativo ? "-" : "") + "R$ " + inteiros + "," + fracao;
}

std::optional<int64_t> InicioDoDia(const std::string& data)
{
    int a = 0, m = 0, d = 0;
    char resto = 0;
    // The exact length and the trailing %c refuse text beyond the day. Only the numeric ranges are
    // checked here.
    if (data.size() != 10 || std::sscanf(data.c_str(), "%4d-%2d-%2d%c", &a, &m, &d, &resto) != 3)
        return std::nullopt;
    if (m < 1 || m > 12 || d < 1 || d > 31 || a < 2000 || a > 2200)
        return std::nullopt;
    std::tm partes{};
    partes.tm_year = a - 1900;
    partes.tm_mon = m - 1;
    partes.tm_mday = d;
    // A value of -1 lets mktime decide whether daylight saving time was in effect at that
    // midnight.
    partes.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&partes));
}
