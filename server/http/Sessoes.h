#pragma once
// Issues a new session (a pair of opaque tokens, stored only as digests) and the
// reply the client reads into its session.
#include <nlohmann/json.hpp>

#include "Ambiente.h"

nlohmann::json EmitirSessao(TAmbiente& a, const TUsuario& usuario, const TEmpresa& empresa, const std::string& estacao);
nlohmann::json UsuarioJson(const TUsuario& u);
