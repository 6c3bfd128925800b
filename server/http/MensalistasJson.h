#pragma once
// Monthly customers as the wire carries them.
#include <nlohmann/json.hpp>
#include <optional>

#include "Mensalistas.h"

// A customer; its fees only when it has them (the detail and the writes).
nlohmann::json MensalistaJson(const TVisaoMensalista& v);
// The plate look-up's "mensalista" block: null when the plate is no active contract's.
nlohmann::json PortariaJson(const std::optional<TMensalistaNaPortaria>& p);
