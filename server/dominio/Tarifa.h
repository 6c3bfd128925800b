#pragma once
// The tariff of one weekday. Money in integer centavos, times of day in minutes
// after midnight.
#include <array>
#include <cstdint>
#include <string>

struct TTarifa {
    int Dia = 0; // 0 Sunday .. 6 Saturday
    int64_t Tolerancia = 0;
    bool ToleranciaAtiva = false;
    int64_t Valor30 = 0;
    bool Valor30Ativo = true;
    std::array<int64_t, 6> Horas{}; // what the n-th hour adds
    std::array<bool, 6> HoraAtiva{true, false, false, false, false, false};
    int64_t GracaHoras = 0; // minutes past a whole hour that are not charged
    bool Funciona24h = true;
    int Abertura = 7 * 60, Fechamento = 20 * 60;
    int64_t Diaria = 0;
    bool DiariaAtiva = false;
    int64_t Noturno = 0;
    bool NoturnoAtivo = false;
    int FimNoturno = 6 * 60;
    std::string Mensagem;

    // Bands are used contiguously from the first; the first is always in use.
    int HorasAtivas() const;
    // What the n-th hour of a stay adds (n from 1); hours past the last band repeat it.
    int64_t ValorDaHora(int64_t n) const;
};

const char* NomeDia(int dia);
const char* NomeDiaCurto(int dia);
// "hh:mm" <-> minutes after midnight; -1 when the text is not a time of day.
int LerHora(const std::string& texto);
std::string EscreverHora(int minutos);

#include <nlohmann/json.hpp>
#include <optional>

// Centavos <-> reais as the wire carries them.
double EmReais(int64_t centavos);
std::optional<int64_t> LerCentavos(const nlohmann::json& valor);
