#pragma once
// Catalogue entries and ticket items as the wire carries them: money in reais, quantities in units.
#include <nlohmann/json.hpp>

#include "Itens.h"

nlohmann::json ProdutoJson(const TProduto& P);
// {"itens", "valor_produtos", "valor_servicos"}: a ticket's items and their totals.
nlohmann::json ItensJson(const TItensDoTicket& I);
