/*
 * Implements installation bookkeeping on plain files: a version file compared by dotted numbers, a
 * copy that keeps the previous file as ".old" and restores it on failure, companions copied only
 * when absent, and an INI marker recording where the installed copy came from. The marker stores
 * the source's size-and-time stamp; a later start reads it back and deletes the source only when
 * it still carries that stamp and sits directly in the download folder. The marker is removed once
 * the source is gone or not eligible, and kept while deletion keeps failing.
 */
#include "Rvx.InstalacaoArquivos.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <chrono>
#include <thread>

#include "Rvx.Config.h"

namespace {

constexpr char NomeVersao[] = "versao.txt";
constexpr char NomePastaModelos[] = "FR3";
// Together with EsperaRemocao, removal is retried for about 10 seconds (40 × 250 ms) before the
// attempt is left for the next start.
constexpr int TentativasRemocao = 40;
constexpr auto EsperaRemocao = std::chrono::milliseconds(250);

// rwxr-xr-x: full rights for the owner, read and run for group and others.
constexpr QFile::Permissions PermissoesPrograma = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
    | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
    | QFile::ExeOther;

int Componente(const QStringList& partes, int indice)
{
    return indice < partes.size() ? partes.at(indice).trimmed().toInt() : 0;
}

bool CopiarPasta(const QString& origem, const QString& destino)
{
    if (!QDir().mkpath(destino))
        return false;
    bool tudo = true;
    // Recurses into subfolders and includes hidden entries; each path is rebuilt relative to
    // `origem` under `destino`.
    QDirIterator it(origem, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        const QString alvo = QDir(destino).filePath(QDir(origem).relativeFilePath(caminho));
        // `&& tudo` comes last so every entry is still attempted after an earlier failure; the
        // result reports whether any step failed.
        tudo = (it.fileInfo().isDir() ? QDir().mkpath(alvo) : QFile::copy(caminho, alvo)) && tudo;
    }
    return tudo;
}

bool PodeRemover(const QString& origem, const QString& assinatura, const QString& pasta, const QString& pastaDownloads)
{
    const QFileInfo info(origem);
    // All must hold: the recorded origin is a regular file whose parent folder is the download
    // folder itself (not a subfolder), that folder is not the install folder, and the stamp still
    // matches, so a file replaced or edited since the install is kept.
    return !pastaDownloads.isEmpty() && info.isFile() && !assinatura.isEmpty()
        && CaminhoCanonico(info.absolutePath()) == CaminhoCanonico(pastaDownloads)
        && CaminhoCanonico(info.absolutePath()) != CaminhoCanonico(pasta) && AssinaturaArquivo(origem) == assinatura;
}

} // namespace

QString CaminhoCanonico(const QString& caminho)
{
    const QFileInfo info(caminho);
    const QString canonica = info.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist; the cleaned absolute path keeps
    // comparisons working for such folders.
    return canonica.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonica;
}

int CompararVersoes(const QString& a, const QString& b)
{
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    // Numeric, not textual: "1.2.10" against "1.2.9" compares 10 with 9 at the third part and
    // returns 1.
    for (int i = 0; i < 4; ++i) {
        const int na = Componente(pa, i);
        const int nb = Componente(pb, i);
        if (na != nb)
            return na > nb ? 1 : -1;
    }
    return 0;
}

QString LerVersaoInstalada(const QString& pasta)
{
    QFile arquivo(QDir(pasta).filePath(QString::fromLatin1(NomeVersao)));
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(arquivo.readAll()).trimmed();
}

void GravarVersaoInstalada(const QString& pasta)
{
    QFile arquivo(QDir(pasta).filePath(QString::fromLatin1(NomeVersao)));
    if (arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        arquivo.write(VersaoApp);
}

void AtualizarVersaoInstalada(const QString& pasta)
{
    QFile arquivo(QDir(pasta).filePath(QString::fromLatin1(NomeVersao)));
    // Compares raw bytes, unlike LerVersaoInstalada, so a file holding the same version plus a
    // trailing newline differs and is rewritten.
    const bool igual = arquivo.open(QIODevice::ReadOnly) && arquivo.readAll() == QByteArray(VersaoApp);
    arquivo.close();
    if (!igual)
        GravarVersaoInstalada(pasta);
}

bool CopiarComReserva(const QString& origem, const QString& destino)
{
    const QString reserva = destino + QStringLiteral(".old");
    // QFile::rename does not overwrite an existing target, so the previous reserve is deleted
    // before the current file is moved aside.
    if (QFile::exists(reserva))
        QFile::remove(reserva);
    if (QFile::exists(destino) && !QFile::rename(destino, reserva))
        return false;
    // Permissions are set explicitly so the copy can run whatever the source's mode was.
    const bool copiou = QFile::copy(origem, destino) && QFile::setPermissions(destino, PermissoesPrograma);
    if (!copiou) {
        // Removes a partial copy and renames the reserve back, leaving the destination as it was
        // before the call.
        QFile::remove(destino);
        if (QFile::exists(reserva))
            QFile::rename(reserva, destino);
    }
    return copiou;
}

void CopiarComplementos(const QString& programa, const QString& pastaDestino, const QString& nomeIniDestino)
{
    const QFileInfo info(programa);
    const QDir origem(info.absolutePath());
    const QDir destino(pastaDestino);
    const QString ini = origem.filePath(info.completeBaseName() + QStringLiteral(".ini"));
    const QString iniDestino = destino.filePath(nomeIniDestino);
    // An existing file at the destination is never overwritten, so settings already in the
    // installation survive reinstalling.
    if (QFileInfo(ini).isFile() && !QFileInfo::exists(iniDestino))
        QFile::copy(ini, iniDestino);
    const QString modelos = origem.filePath(QString::fromLatin1(NomePastaModelos));
    const QString modelosDestino = destino.filePath(QString::fromLatin1(NomePastaModelos));
    if (QFileInfo(modelos).isDir() && !QFileInfo::exists(modelosDestino))
        CopiarPasta(modelos, modelosDestino);
}

QString AssinaturaArquivo(const QString& arquivo)
{
    const QFileInfo info(arquivo);
    const QDateTime alterado = info.lastModified();
    if (!info.isFile() || !alterado.isValid())
        return {};
    // Seconds resolution in local time; any change in size or modification time makes the stamp
    // differ from the one stored in the marker.
    return QString::number(info.size()) + QLatin1Char('|')
        + alterado.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString ArquivoMarca(const QString& pasta)
{
    return QDir(pasta).filePath(QStringLiteral("instalacao.ini"));
}

void GravarMarcaInstalacao(const QString& pasta, const QString& origem)
{
    QSettings marca(ArquivoMarca(pasta), QSettings::IniFormat);
    marca.setValue(QStringLiteral("Instalacao/Origem"), origem);
    marca.setValue(QStringLiteral("Instalacao/Assinatura"), AssinaturaArquivo(origem));
    // sync writes the marker to disk now, before the caller goes on to start the copy that will
    // read it.
    marca.sync();
}

void RemoverBaixado(const QString& pasta, const QString& pastaDownloads)
{
    if (!QFileInfo::exists(ArquivoMarca(pasta)))
        return;
    // The lambda captures copies of both paths because the thread outlives this call; exceptions
    // are swallowed since nothing could catch them on a detached thread.
    std::thread([pasta, pastaDownloads] {
        try {
            RemoverBaixadoAgora(pasta, pastaDownloads);
        } catch (...) {
        }
    }).detach();
}

void RemoverBaixadoAgora(const QString& pasta, const QString& pastaDownloads)
{
    QString origem;
    QString assinatura;
    {
        const QSettings marca(ArquivoMarca(pasta), QSettings::IniFormat);
        origem = marca.value(QStringLiteral("Instalacao/Origem")).toString();
        assinatura = marca.value(QStringLiteral("Instalacao/Assinatura")).toString();
    }
    // When removal is not allowed the marker is still deleted at the end, so an ineligible source
    // is not examined again.
    if (PodeRemover(origem, assinatura, pasta, pastaDownloads)) {
        for (int tentativa = 0; tentativa < TentativasRemocao && QFileInfo::exists(origem); ++tentativa) {
            // A failed remove waits before the next try; the loop also stops as soon as the file
            // no longer exists.
            if (!QFile::remove(origem))
                std::this_thread::sleep_for(EsperaRemocao);
        }
        if (QFileInfo::exists(origem))
            return; // still there: the marker stays for the next start
    }
    QFile::remove(ArquivoMarca(pasta));
}
