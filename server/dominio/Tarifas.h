#pragma once
// The tariffs' rules: changing one weekday, copying it to others and simulating what
// a stay would cost.
#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Ambiente.h"
#include "Cobranca.h"
#include "Resultado.h"

// Applies the keys present in the body; the first problem comes back as a message.
std::optional<std::string> AplicarTarifa(const nlohmann::json& corpo, TTarifa& t);

// Dia is 0 (Sunday) to 6; the keys left out of Alteracoes keep the day's values.
TResultado<TTarifa> AlterarTarifa(TAmbiente& a, int64_t empresaId, int dia, const nlohmann::json& alteracoes);

// Para holds the target days as they came, -1 for an entry that is not a number.
TResultado<std::array<TTarifa, 7>> CopiarTarifa(
    TAmbiente& a, int64_t empresaId, int origem, const std::vector<int64_t>& para);

// Absent values are nullopt; a Hora that is not "hh:mm" is refused, an absent one means 08:00.
struct TPedidoSimulacao {
    std::optional<int64_t> Dia, Minutos;
    std::optional<std::string> Hora;
};
struct TSimulacao {
    TCobranca Cobranca;
    int64_t Entrada = 0, Saida = 0; // local seconds in a fixed reference week
};
TResultado<TSimulacao> Simular(TAmbiente& a, int64_t empresaId, const TPedidoSimulacao& pedido);
