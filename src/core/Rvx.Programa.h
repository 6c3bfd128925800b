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
