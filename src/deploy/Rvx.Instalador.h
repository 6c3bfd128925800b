#pragma once
// Self-install. The program is handed out as one executable that users download
// and start from wherever the browser saved it. Such a copy installs itself into a
// per-user folder ($XDG_DATA_HOME/Ruvexo, normally ~/.local/share/Ruvexo), writes
// "Ruvexo" desktop entries (applications menu and, when it exists, the desktop
// folder), starts the installed copy and tells the entry to end.
//
// What counts as "a downloaded copy": the program file lies directly in the
// user's download folder (QStandardPaths::DownloadLocation, when that is not the
// home folder itself). A program started anywhere else — a build tree, a test,
// a system package — is left alone: no copy, no shortcut, no message. A copy
// started from the install folder keeps the install current (version file,
// shortcuts) and removes, in the background, the downloaded file it came from.
// Paths are compared after resolving links; the file system decides case.

#include <QString>
#include <QStringList>

struct TLocaisInstalacao {
    QString Programa; // the running program file
    QString PastaInstalacao; // the fixed install folder
    QString PastaDownloads; // where browsers save; empty: never install
    QString PastaMenu; // applications menu entries
    QString PastaAreaTrabalho; // desktop folder; empty when there is none
    QStringList Argumentos; // this process's arguments after the program
};

// Name of the installed program file and of its settings file.
inline constexpr char NomeProgramaInstalado[] = "tarvola";
inline constexpr char NomeIniInstalado[] = "tarvola.ini";

// $XDG_DATA_HOME/Ruvexo (no trailing slash).
QString PastaInstalacao();
// The locations of this process and this user.
TLocaisInstalacao LocaisAtuais();

// True means the installed copy was started and this process must end now; false
// means start normally (also after any failure).
bool VerificarInstalacao();
bool VerificarInstalacao(const TLocaisInstalacao& locais);
