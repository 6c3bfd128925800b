/*
 * Implements a weekday tariff's hour bands and the small converters used around it: weekday names,
 * "hh:mm" text to and from minutes, and centavos to and from the reais sent over the wire.
 */
#include "Tarifa.h"

#include <cstdio>

int TTarifa::HorasAtivas() const
{
    // Counts the bands from the second one and stops at the first inactive band, so {on, on, off,
    // on, ...} gives 2.
    int n = 1;
    while (n < 6 && HoraAtiva[n])
        ++n;
    return n;
}

int64_t TTarifa::ValorDaHora(int64_t n) const
{
    const int ultima = HorasAtivas();
    // Hours beyond the last active band use that band's value: with 3 bands, hour 8 reads
    // Horas[2].
    return Horas[static_cast<size_t>(n < ultima ? n : ultima) - 1];
}

const char* NomeDia(int dia)
{
    static const char* const nomes[]
        = {"Domingo", "Segunda-feira", "Terça-feira", "Quarta-feira", "Quinta-feira", "Sexta-feira", "Sábado"};
    // The double modulo also maps negative days: -1 gives Saturday.
    return nomes[((dia % 7) + 7) % 7];
}

const char* NomeDiaCurto(int dia)
{
    static const char* const nomes[] = {"Dom", "Seg", "Ter", "Qua", "Qui", "Sex", "Sáb"};
    return nomes[((dia % 7) + 7) % 7];
}

int LerHora(const std::string& texto)
{
    int h = 0, m = 0;
    char resto = 0;
    // The length check and the trailing %c reject extra text. "12:3x" has five characters, but
    // sscanf returns 3 for it, so it is refused.
    if (texto.size() != 5 || std::sscanf(texto.c_str(), "%2d:%2d%c", &h, &m, &resto) != 2)
        return -1;
    if (h < 0 || h > 23 || m < 0 || m > 59)
        return -1;
    return h * 60 + m;
}

std::string EscreverHora(int minutos)
{
    char texto[8];
    std::snprintf(texto, sizeof texto, "%02d:%02d", (minutos / 60) % 24, minutos % 60);
    return texto;
}

#include <cmath>

double EmReais(int64_t centavos)
{
    return static_cast<double>(centavos) / 100.0;
}

std::optional<int64_t> LerCentavos(const nlohmann::json& valor)
{
    if (!valor.is_number())
        return std::nullopt;
    const double reais = valor.get<double>();
    if (!std::isfinite(reais) || reais < 0 || reais > 10'000'000)
        return std::nullopt;
    // The value is rounded to the nearest centavo: 12.5 gives 1250.
    return std::llround(reais * 100.0);
}
