/*
 * Keeps one key per write signature. The key is reused while the same signature comes back after a
 * write that got no reply. A new signature, or an answered write, gets a fresh UUID.
 */
#include "uCaixaChave.h"

#include <QUuid>

QString TChaveRepeticao::Para(const QString& assinatura)
{
    if (FChave.isEmpty() || assinatura != FAssinatura) {
        FAssinatura = assinatura;
        FChave = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    return FChave;
}

void TChaveRepeticao::Concluir(bool semResposta)
{
    if (semResposta)
        return;
    FAssinatura.clear();
    FChave.clear();
}
