#pragma once
// The workstation's own settings: its nickname, ticket printer and paper width.
#include <optional>
#include <string>

#include "Ambiente.h"
#include "Resultado.h"

// The workstation the request came from; refused when it did not identify itself.
TResultado<TEstacao> EstacaoIdentificada(const std::optional<TEstacao>& estacao);

// Values left out keep the workstation's.
struct TAlteracaoEstacao {
    std::optional<std::string> Apelido, Impressora, Papel;
};
// Dados is the body as read; a refusal there is reported once the workstation is known.
TResultado<TEstacao> AlterarEstacao(
    TAmbiente& a, const std::optional<TEstacao>& estacao, const TResultado<TAlteracaoEstacao>& dados);
