#pragma once
// Self-test run by the "smoke" switch: builds and destroys every screen without
// showing it and writes one line per screen to "<program>.smoke.log".

#include <QStringList>

// The lines of the run, in the order of the screens.
QStringList ConstruirTelas();
void AutoTeste();
