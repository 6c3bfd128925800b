#include "Rvx.Programa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <atomic>

QString CaminhoPrograma()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString ArquivoDoPrograma(const QString& extensao)
{
    const QFileInfo programa(CaminhoPrograma());
    return QDir(programa.absolutePath()).filePath(programa.completeBaseName() + extensao);
}

namespace {
std::atomic_bool GModoVisualizar{false};
}

bool ModoVisualizar()
{
    return GModoVisualizar.load();
}

void DefinirModoVisualizar(bool ligado)
{
    GModoVisualizar.store(ligado);
}

void FixarFusoHorario()
{
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
}
