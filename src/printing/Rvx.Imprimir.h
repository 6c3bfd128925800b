#pragma once
// Print policy and the two print jobs screens start after an entry, an exit or a drawer closing.
//
//   if (DeveImprimir(r.Imprimir, resumo))
//     ImprimirTicket(FToken, r.Id, "entrada", [this](const QString& erro) { ... }, false);
//
// A job fetches the receipt data on a pool thread and composes and prints (or previews) it on
// the interface thread. When the token is cancelled first, nothing is printed and the completion
// is not called.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class IToken;

// Completion of a print job: empty text when the receipt was printed (or previewed), else why not.
using TAoImprimir = std::function<void(const QString& erro)>;

// Ticket receipt policy: "nunca" never prints, "perguntar" asks the operator (Resumo shown above
// the question when not blank), anything else prints. Letter case and surrounding blanks ignored.
bool DeveImprimir(const QString& politica, const QString& resumo);

// Tipo: "entrada" or "saida"; Reimpressao: a copy. Returns at once.
void ImprimirTicket(
    std::shared_ptr<IToken> token, int32_t id, const QString& tipo, TAoImprimir aoTerminar, bool reimpressao);

// Detalhado: the closing receipt with the drawer's tickets. Returns at once.
void ImprimirFechamento(
    std::shared_ptr<IToken> token, int32_t caixaId, bool reimpressao, bool detalhado, TAoImprimir aoTerminar);
