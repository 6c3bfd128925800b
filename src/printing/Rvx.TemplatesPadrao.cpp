#include "Rvx.TemplatesPadrao.h"

#include <QFile>

#include <array>

// Resources in a static library need an explicit reference to be linked in.
static void IniciarRecursosImpressao()
{
    Q_INIT_RESOURCE(impressao);
}

std::optional<QByteArray> TemplatePadrao(const QString& Nome)
{
    static const std::array<QString, 3> Embutidos{
        QStringLiteral("entrada_80"), QStringLiteral("saida_80"), QStringLiteral("fechamento_80")};
    for (const QString& Embutido : Embutidos) {
        if (Embutido.compare(Nome, Qt::CaseInsensitive) != 0)
            continue;
        IniciarRecursosImpressao();
        QFile Arquivo(QStringLiteral(":/impressao/") + Embutido);
        if (!Arquivo.open(QIODevice::ReadOnly))
            return std::nullopt;
        return Arquivo.readAll();
    }
    return std::nullopt;
}
