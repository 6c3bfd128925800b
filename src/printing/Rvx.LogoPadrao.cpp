#include "Rvx.LogoPadrao.h"

#include <QFile>

static void IniciarRecursosLogo()
{
    Q_INIT_RESOURCE(impressao);
}

QString LogoPadraoBase64()
{
    IniciarRecursosLogo();
    static const QString Base64 = [] {
        QFile Arquivo(QStringLiteral(":/impressao/logo_padrao.png"));
        return Arquivo.open(QIODevice::ReadOnly) ? QString::fromLatin1(Arquivo.readAll().toBase64()) : QString();
    }();
    return Base64;
}
