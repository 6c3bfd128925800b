#include "Rvx.TemplatesPadrao.h"

#include <QFile>

#include <array>

// Resources in a static library need an explicit reference to be linked in.
static void IniciarRecursosImpressao()
{
    Q_INIT_RESOURCE(impressao);
}

std::optional<QByteArray> TemplatePadrao(const QString& nome)
{
    static const std::array<QString, 3> embutidos{
        QStringLiteral("entrada_80"), QStringLiteral("saida_80"), QStringLiteral("fechamento_80")};
    for (const QString& embutido : embutidos) {
        if (embutido.compare(nome, Qt::CaseInsensitive) != 0)
            continue;
        IniciarRecursosImpressao();
        QFile arquivo(QStringLiteral(":/impressao/") + embutido);
        if (!arquivo.open(QIODevice::ReadOnly))
            return std::nullopt;
        return arquivo.readAll();
    }
    return std::nullopt;
}
