/*
 * Locates the running program and decides where this workstation's files go. PastaDaEstacao weighs
 * a settings file beside the program against ProgramaInstalado's verdict, and ArquivoDaEstacao
 * joins that folder with the program's base name. Also holds the process-wide preview switch and
 * the time-zone pin.
 */
#include "Rvx.Programa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <atomic>

QString CaminhoPrograma()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Before the application object exists, the Linux link to the running executable is resolved
    // instead.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

bool ProgramaInstalado(const QString& programa)
{
    const QFileInfo arquivo(programa);
    const QDir pasta = arquivo.absoluteDir();
    // For /usr/bin/prog this is /usr/bin/../share/applications/prog.desktop.
    const QString entrada = pasta.filePath(
        QStringLiteral("../share/applications/") + arquivo.completeBaseName() + QStringLiteral(".desktop"));
    return !QFileInfo(pasta.absolutePath()).isWritable() || QFileInfo::exists(entrada);
}

QString PastaDaEstacao(const QString& programa, const QString& pastaUsuario)
{
    const QFileInfo arquivo(programa);
    const QString vizinha = arquivo.absolutePath();
    const bool iniAoLado
        = QFileInfo::exists(QDir(vizinha).filePath(arquivo.completeBaseName() + QStringLiteral(".ini")));
    // The settings beside the program win only where the program may also write its other files
    // (last login, resume file, self-test log): a read-only folder would lose them silently.
    const bool iniUsavel = iniAoLado && QFileInfo(vizinha).isWritable();
    // Example: an installed program with no usable settings file beside it gets pastaUsuario; a
    // build tree gets its own folder.
    return iniUsavel || !ProgramaInstalado(programa) ? vizinha : pastaUsuario;
}

QString PastaDaEstacao()
{
    return PastaDaEstacao(CaminhoPrograma(), QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

QString ArquivoDaEstacao(const QString& extensao)
{
    return QDir(PastaDaEstacao()).filePath(QFileInfo(CaminhoPrograma()).completeBaseName() + extensao);
}

namespace {
// Atomic so the switch can be read from any thread.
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
