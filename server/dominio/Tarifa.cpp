#include "Tarifa.h"

#include <cstdio>

int TTarifa::HorasAtivas() const
{
    int N = 1;
    while (N < 6 && HoraAtiva[N])
        ++N;
    return N;
}

int64_t TTarifa::ValorDaHora(int64_t N) const
{
    const int Ultima = HorasAtivas();
    return Horas[static_cast<size_t>(N < Ultima ? N : Ultima) - 1];
}

const char* NomeDia(int Dia)
{
    static const char* const Nomes[]
        = {"Domingo", "Segunda-feira", "Terça-feira", "Quarta-feira", "Quinta-feira", "Sexta-feira", "Sábado"};
    return Nomes[((Dia % 7) + 7) % 7];
}

const char* NomeDiaCurto(int Dia)
{
    static const char* const Nomes[] = {"Dom", "Seg", "Ter", "Qua", "Qui", "Sex", "Sáb"};
    return Nomes[((Dia % 7) + 7) % 7];
}

int LerHora(const std::string& Texto)
{
    int H = 0, M = 0;
    char Resto = 0;
    if (Texto.size() != 5 || std::sscanf(Texto.c_str(), "%2d:%2d%c", &H, &M, &Resto) != 2)
        return -1;
    if (H < 0 || H > 23 || M < 0 || M > 59)
        return -1;
    return H * 60 + M;
}

std::string EscreverHora(int Minutos)
{
    char Texto[8];
    std::snprintf(Texto, sizeof Texto, "%02d:%02d", (Minutos / 60) % 24, Minutos % 60);
    return Texto;
}

#include <cmath>

double EmReais(int64_t Centavos)
{
    return static_cast<double>(Centavos) / 100.0;
}

std::optional<int64_t> LerCentavos(const nlohmann::json& Valor)
{
    if (!Valor.is_number())
        return std::nullopt;
    const double Reais = Valor.get<double>();
    if (!std::isfinite(Reais) || Reais < 0 || Reais > 10'000'000)
        return std::nullopt;
    return std::llround(Reais * 100.0);
}
