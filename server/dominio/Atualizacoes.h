#pragma once
// What the server tells a client about updates: whether a newer version is published,
// whether the client's own version is too old to keep working, and where the file is.
#include <optional>
#include <string>

#include "Ambiente.h"
#include "Resultado.h"

struct TConsultaVersao {
    std::string VersaoApp; // the version the client runs
    bool Disponivel = false; // a newer version is published
    bool Obrigatoria = false; // the client's version is below the published minimum
    std::optional<TVersaoPublicada> Ultima;
};
// versaoApp as the client sent it; refused unless it reads as a version.
TResultado<TConsultaVersao> ConsultarVersao(TAmbiente& a, const std::string& versaoApp);

// The full path of the published version's file.
TResultado<std::string> ArquivoDaUltimaVersao(TAmbiente& a);
