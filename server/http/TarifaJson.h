#pragma once
// A day's tariff as the wire carries it.
#include <nlohmann/json.hpp>

#include "Tarifa.h"

// Every key of the record, the derived ones (day name, hours table) included.
nlohmann::json TarifaJson(const TTarifa& t);
