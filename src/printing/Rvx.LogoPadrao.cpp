/*
 * Reads the built-in default logo from the program's Qt resources once and returns it as Base64,
 * or empty text when the resource cannot be opened.
 */
#include "Rvx.LogoPadrao.h"

#include <QFile>

static void IniciarRecursosLogo()
{
    Q_INIT_RESOURCE(impressao);
}

QString LogoPadraoBase64()
{
    IniciarRecursosLogo();
    static const QString base64 = [] {
        QFile arquivo(QStringLiteral(":/impressao/logo_padrao.png"));
        return arquivo.open(QIODevice::ReadOnly) ? QString::fromLatin1(arquivo.readAll().toBase64()) : QString();
    }();
    return base64;
}
