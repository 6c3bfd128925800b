#pragma once
// The charge engine: one stay priced by the weekly tariffs. Times are local
// seconds (seconds since 1970-01-01 00:00 of the lot's own clock), so that days
// and weekdays fall where the lot sees them. Rules: COBRANCA.md.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Tarifa.h"

using TSemana = std::array<TTarifa, 7>;

enum class TModalidade { Avulso, Mensalista, Cortesia, Servico };

struct TTrecho {
    std::string Descricao;
    int64_t Valor = 0;
};

struct TCobranca {
    int64_t Minutos = 0;
    int64_t Valor = 0; // parking only, centavos
    int DiaTarifa = 0; // weekday whose tariff the stay started under
    std::vector<TTrecho> Trechos;
};

TCobranca Cobrar(const TSemana& semana, int64_t entrada, int64_t saida, TModalidade modalidade);

// Local-seconds helpers shared with the routes and the tests.
int64_t SegundosLocais(int ano, int mes, int dia, int hora, int minuto);
int DiaDaSemana(int64_t local);
std::string DuracaoTexto(int64_t minutos); // "2h05", "45 min", "1d 3h20"
