#include "Rvx.Atalho.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr char NomeAtalho[] = "Ruvexo";

// A value of type string: backslash is itself escaped.
QString EscaparTexto(QString valor)
{
    return valor.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

// One quoted argument of the Exec key: the quoting rule first, then the string
// escape on top, and "%" doubled so that it is not a field code.
QString ArgumentoExec(QString argumento)
{
    QString citado;
    for (const QChar c : argumento) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            citado += QLatin1Char('\\');
        citado += c;
    }
    citado.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return EscaparTexto(QLatin1Char('"') + citado + QLatin1Char('"'));
}

bool TemControle(const QString& texto)
{
    for (const QChar c : texto)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

} // namespace

QString TextoAtalho(const QString& alvo)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Comment=%1\n"
                          "Exec=%2\n"
                          "Path=%3\n"
                          "Terminal=false\n"
                          "Categories=Office;\n")
        .arg(QString::fromLatin1(NomeAtalho), ArgumentoExec(alvo), EscaparTexto(QFileInfo(alvo).absolutePath()));
}

void CriarAtalho(const QString& pasta, const QString& alvo)
{
    if (pasta.isEmpty() || !QFileInfo(pasta).isDir() || TemControle(alvo))
        return;
    QSaveFile arquivo(QDir(pasta).filePath(QString::fromLatin1(NomeAtalho) + QStringLiteral(".desktop")));
    if (!arquivo.open(QIODevice::WriteOnly))
        return;
    arquivo.write(TextoAtalho(alvo).toUtf8());
    if (!arquivo.commit())
        return;
    // Desktop folders only launch entries marked executable.
    QFile::setPermissions(
        arquivo.fileName(), QFile::permissions(arquivo.fileName()) | QFile::ExeOwner | QFile::ExeUser);
}
