#include "Rvx.TemplatesPadrao.h"

#include <QFile>

#include <array>
#include <optional>

// Resources in a static library need an explicit reference to be linked in.
static void IniciarRecursosImpressao()
{
    Q_INIT_RESOURCE(impressao);
}

namespace {
struct TEmbutido {
    QString Nome;
    std::optional<QByteArray> Texto;
};

std::optional<QByteArray> Ler(const QString& nome)
{
    IniciarRecursosImpressao();
    QFile arquivo(QStringLiteral(":/impressao/") + nome);
    if (!arquivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    return arquivo.readAll();
}
} // namespace

std::optional<QByteArray> TemplatePadrao(const QString& nome)
{
    // Read (and decompressed) once: every receipt of a kind starts from one of these.
    static const std::array<TEmbutido, 3> embutidos = [] {
        std::array<TEmbutido, 3> lidos{TEmbutido{QStringLiteral("entrada_80"), {}},
            TEmbutido{QStringLiteral("saida_80"), {}}, TEmbutido{QStringLiteral("fechamento_80"), {}}};
        for (TEmbutido& embutido : lidos)
            embutido.Texto = Ler(embutido.Nome);
        return lidos;
    }();
    for (const TEmbutido& embutido : embutidos)
        if (embutido.Nome.compare(nome, Qt::CaseInsensitive) == 0)
            return embutido.Texto;
    return std::nullopt;
}
