#pragma once
// The running program: its file, where this workstation's files live, and the
// switches given on its command line.

#include <QString>

// Full path of the running program file.
QString CaminhoPrograma();

// A program installed by a package: its folder is not writable by this user, or its desktop entry
// sits in "../share/applications" (root may write anywhere, so writability alone does not tell).
bool ProgramaInstalado(const QString& programa);

// The folder of this workstation's own files (its settings file, the resume file, the self-test
// log, the receipt-template folder "FR3"): beside the program when a settings file is there in a
// folder the user can write, or the program is not installed (a portable copy, a build tree); else
// `pastaUsuario`, the user's configuration folder.
QString PastaDaEstacao(const QString& programa, const QString& pastaUsuario);
// For the running program, with QStandardPaths::AppConfigLocation (~/.config/Tarvola).
QString PastaDaEstacao();
// A file of this workstation: the program's name with `extensao`, in PastaDaEstacao().
QString ArquivoDaEstacao(const QString& extensao);

// "visualizar" on the command line: receipts are previewed on screen instead of printed.
bool ModoVisualizar();
void DefinirModoVisualizar(bool ligado);

// Pins the local time zone for the process (TZ=:/etc/localtime when TZ is unset). Without it the
// C library re-reads the zone file on every local-time conversion, which the yard list does
// thousands of times per refresh. Call first thing in main.
void FixarFusoHorario();
