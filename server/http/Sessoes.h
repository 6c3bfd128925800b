#pragma once
// Issues a new session (a pair of opaque tokens, stored only as digests) and the
// reply the client reads into its session.
#include <nlohmann/json.hpp>

#include "Ambiente.h"

nlohmann::json EmitirSessao(TAmbiente& A, const TUsuario& Usuario, const TEmpresa& Empresa, const std::string& Estacao);
nlohmann::json UsuarioJson(const TUsuario& U);
