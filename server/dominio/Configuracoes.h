#pragma once
// The company's settings: which keys a body may change, the values each accepts, and
// the mail password that is kept sealed and never answered back.
#include <nlohmann/json.hpp>

#include "Ambiente.h"
#include "Resultado.h"

TResultado<TEmpresa> Configuracoes(TAmbiente& a, int64_t empresaId);
// Applies the writable keys present in Corpo (read-only keys are ignored) and saves.
// Suporte: the caller is the support user, who alone of the signed-in users also switches the paid
// plate look-up ("consulta_placa_online").
TResultado<TEmpresa> AlterarConfiguracoes(
    TAmbiente& a, int64_t empresaId, const nlohmann::json& corpo, bool suporte = false);
