/*
 * Decides at start-up what to do from where the program file lies. VerificarInstalacao compares
 * the program's canonical folder with the install and download folders gathered by LocaisAtuais.
 * Running installed refreshes the version file, schedules removal of the downloaded copy and
 * recreates shortcuts; running directly from the download folder copies the program in when
 * needed, writes the marker and starts the installed copy; anywhere else nothing happens. True is
 * returned only when the installed copy was started.
 */
#include "Rvx.Instalador.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "Rvx.Atalho.h"
#include "Rvx.Config.h"
#include "Rvx.Dialogs.h"
#include "Rvx.InstalacaoArquivos.h"
#include "Rvx.Programa.h"

namespace {

QString PastaDe(const QString& arquivo)
{
    return CaminhoCanonico(QFileInfo(arquivo).absolutePath());
}

bool EhPasta(const QString& pasta)
{
    return !pasta.isEmpty() && QFileInfo(pasta).isDir();
}

void CriarAtalhos(const TLocaisInstalacao& locais, const QString& alvo)
{
    // CriarAtalho does nothing for an empty folder, so an unset desktop folder simply gets no
    // shortcut.
    CriarAtalho(locais.PastaAreaTrabalho, alvo);
    if (!locais.PastaMenu.isEmpty())
        QDir().mkpath(locais.PastaMenu); // a fresh account may have no menu folder yet
    CriarAtalho(locais.PastaMenu, alvo);
}

void AvisarPrimeiraInstalacao(const QString& pasta)
{
    AlertaSucesso(QStringLiteral("O Ruvexo foi instalado em ") + QDir::cleanPath(pasta)
            + QStringLiteral(".\n\nDaqui pra frente, abra pelo atalho \"Ruvexo\" na área de trabalho. "
                             "O arquivo que você baixou será apagado sozinho."),
        QStringLiteral("Instalação concluída"));
}

// Running installed: keep the bookkeeping current.
void ManterInstalado(const TLocaisInstalacao& locais)
{
    AtualizarVersaoInstalada(locais.PastaInstalacao);
    RemoverBaixado(locais.PastaInstalacao, locais.PastaDownloads);
    CriarAtalhos(locais, locais.Programa);
}

// Running from the download folder: install (or reuse a newer installation) and start it.
bool InstalarEIniciar(const TLocaisInstalacao& locais)
{
    const QString pasta = locais.PastaInstalacao;
    if (!QDir().mkpath(pasta))
        return false;
    const QString destino = QDir(pasta).filePath(QString::fromLatin1(NomeProgramaInstalado));
    const bool novo = !QFileInfo::exists(destino);
    const QString versao = LerVersaoInstalada(pasta);
    // Copies when nothing is installed, the version is unknown or this build is newer; for example
    // 2.1 against an installed 2.0.9 gives 1 and copies, while 2.0 against 2.1 keeps the installed
    // copy and starts it.
    if (novo || versao.isEmpty() || CompararVersoes(QString::fromLatin1(VersaoApp), versao) == 1) {
        if (CopiarComReserva(locais.Programa, destino)) {
            CopiarComplementos(locais.Programa, pasta, QString::fromLatin1(NomeIniInstalado));
            GravarVersaoInstalada(pasta);
        } else if (novo) {
            return false;
        }
    }
    CriarAtalhos(locais, destino);
    if (novo)
        AvisarPrimeiraInstalacao(pasta);
    // Written before starting so the installed copy finds the marker on its first run; if the
    // start fails it is removed again so the download is not deleted later.
    GravarMarcaInstalacao(pasta, locais.Programa);
    if (QProcess::startDetached(destino, locais.Argumentos, pasta))
        return true;
    QFile::remove(ArquivoMarca(pasta));
    return false;
}

QString PastaDownloadsAtual()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString casa = QDir::homePath();
    // A download folder that is the home folder would make every program under it "downloaded".
    if (downloads.isEmpty() || CaminhoCanonico(downloads) == CaminhoCanonico(casa))
        return {};
    return downloads;
}

} // namespace

QString PastaInstalacao()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Ruvexo"));
}

TLocaisInstalacao LocaisAtuais()
{
    TLocaisInstalacao locais;
    locais.Programa = CaminhoPrograma();
    locais.PastaInstalacao = PastaInstalacao();
    locais.PastaDownloads = PastaDownloadsAtual();
    locais.PastaMenu = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    const QString areaTrabalho = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // A desktop folder that is the home folder is left empty, so no shortcut is written directly
    // into home.
    if (EhPasta(areaTrabalho) && CaminhoCanonico(areaTrabalho) != CaminhoCanonico(QDir::homePath()))
        locais.PastaAreaTrabalho = areaTrabalho;
    // The first argument is the program path; the rest are passed on when the installed copy is
    // started.
    locais.Argumentos = QCoreApplication::arguments().mid(1);
    return locais;
}

bool VerificarInstalacao()
{
    return VerificarInstalacao(LocaisAtuais());
}

bool VerificarInstalacao(const TLocaisInstalacao& locais)
{
    try {
        const QString pastaPrograma = PastaDe(locais.Programa);
        // Both sides are canonical, so links or trailing separators do not make the install folder
        // look different.
        if (pastaPrograma == CaminhoCanonico(locais.PastaInstalacao)) {
            ManterInstalado(locais);
            return false;
        }
        // Only a program lying directly in the download folder installs itself; an empty download
        // folder (unknown or equal to home) turns this off.
        if (locais.PastaDownloads.isEmpty() || pastaPrograma != CaminhoCanonico(locais.PastaDownloads))
            return false;
        return InstalarEIniciar(locais);
    } catch (...) {
        // Any exception gives false, the same result as not installing.
        return false;
    }
}
