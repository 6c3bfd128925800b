#pragma once
// The test e-mail of the accounting settings: one delivery attempt through the server's relay,
// answered with what really happened (delivered, or the relay's own error with the message
// left in the outbox for the next round). Without a relay nothing is queued at all.
#include <nlohmann/json.hpp>
#include <string>

#include "Ambiente.h"
#include "Resultado.h"

// Refusal code of a delivery the relay did not accept; the HTTP layer answers it as a bad gateway.
inline constexpr char CodigoRelayFalhou[] = "email_nao_entregue";

struct TEmailTesteEnviado {
    std::string Destino;
};

// corpo {"destino"} optional: the saved accounting address when absent. Only the company's saved
// accounting or company address is accepted, so the route sends nothing to strangers.
TResultado<TEmailTesteEnviado> EnviarEmailTeste(TAmbiente& a, int64_t empresaId, const nlohmann::json& corpo);
