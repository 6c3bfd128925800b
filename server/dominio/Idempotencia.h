#pragma once
// A write that carries an idempotency key runs once: its retries get what the first run
// answered, without running again. The key is one caller's, for one operation and one body;
// the outcome is written in the same transaction as the write's effect, so a crash leaves
// both or neither and never a key without its outcome. Outcomes are kept sealed: some carry
// secrets (a phone's token, the phones' pairing key).
#include <functional>
#include <string>

#include "Banco.h"
#include "Cripto.h"
#include "Resultado.h"

struct TPedidoChaveado {
    int64_t EmpresaId = 0;
    std::string Chamador; // the signed-in user, else the workstation
    std::string Operacao; // what was asked (method and path)
    std::string Chave;
    std::string Corpo; // the request body, kept only as its SHA-256
};

struct TRespostaGuardada {
    int Status = 0;
    std::string Corpo;
    bool Repetida = false; // answered from the record, not by running the write
    bool Guardar = true; // false: answered but not kept (nothing a retry needs to find)
};

// Outcomes are kept this long; a retry comes within minutes.
inline constexpr int64_t ValidadeIdempotencia = 24 * 3600;

// Runs Efeito unless this key already has an outcome; a key reused with another body is refused.
// An exception from Efeito undoes its writes and keeps nothing, so a retry runs again.
TResultado<TRespostaGuardada> ExecutarUmaVez(IBanco& banco, const TCofre& cofre, const TPedidoChaveado& pedido,
    int64_t agora, const std::function<TRespostaGuardada()>& efeito);
