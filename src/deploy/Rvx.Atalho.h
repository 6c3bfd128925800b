#pragma once
// Shortcuts to the program: XDG desktop entries named "Ruvexo.desktop".

#include <QString>

// Writes (replacing) `pasta`/Ruvexo.desktop launching `alvo` from its own folder.
// An empty `pasta`, a missing folder or a path that cannot be written into an entry
// (control characters) does nothing; errors are ignored.
void CriarAtalho(const QString& pasta, const QString& alvo);

// The entry's text for `alvo`.
QString TextoAtalho(const QString& alvo);
