#pragma once
// The idempotency key of the drawer's money writes. A key is made for each new write and
// kept only while its write got no reply, so that retrying that same write (same kind,
// drawer, amount and text) lets the server recognise it instead of booking it twice.
// Any other write, or any answered reply, starts over with a new key.

#include <QString>

class TChaveRepeticao {
public:
    // The key for the write described by `assinatura`.
    QString Para(const QString& assinatura);
    // After the write's reply: `semResposta` keeps the key for a retry.
    void Concluir(bool semResposta);

private:
    QString FAssinatura;
    QString FChave;
};
