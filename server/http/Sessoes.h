#pragma once
// The reply the client reads into its session.
#include <nlohmann/json.hpp>

#include "Acesso.h"

nlohmann::json SessaoJson(const TSessaoEmitida& sessao);
nlohmann::json TokensJson(const TTokens& tokens);
