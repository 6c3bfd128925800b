#pragma once
// The running program: its file, the files named like it beside it, and the
// switches given on its command line.

#include <QString>

// Full path of the running program file.
QString CaminhoPrograma();
// The program's path with its extension replaced by `extensao` (".ini", ".smoke.log").
QString ArquivoDoPrograma(const QString& extensao);

// "visualizar" on the command line: receipts are previewed on screen instead of printed.
bool ModoVisualizar();
void DefinirModoVisualizar(bool ligado);

// Pins the local time zone for the process (TZ=:/etc/localtime when TZ is unset). Without it the
// C library re-reads the zone file on every local-time conversion, which the yard list does
// thousands of times per refresh. Call first thing in main.
void FixarFusoHorario();
