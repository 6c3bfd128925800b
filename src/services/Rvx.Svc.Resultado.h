#pragma once
// The base of every service result: whether the call worked, the message to show when it did
// not, and the two failures a screen handles on its own (no connection, expired session).

#include <QString>

class TApiResposta;

// Service records derive from this base, so a screen reads r.Ok or r.SessaoExpirada whatever
// the call, and one function fills them on a failure.
struct TResultadoBase {
    bool Ok = false;
    QString Mensagem;
    bool SemConexao = false;
    bool SessaoExpirada = false;
};

// The base for a reply that was not a success: SemConexao when no reply arrived,
// SessaoExpirada on a 401 that survived the token renewal, and the reply's message or, when it
// has none, the service's own `textoPadrao`.
TResultadoBase FalhaDe(const TApiResposta& resposta, const QString& textoPadrao);
