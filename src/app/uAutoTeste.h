#pragma once
// Self-test run by the "smoke" switch: builds and destroys every screen without
// showing it and writes one line per screen to "<program>.smoke.log" in the workstation's
// folder; with a company key set, one more line for the server (up, and the key known).

#include <QStringList>

// The lines of the run, in the order of the screens.
QStringList ConstruirTelas();
// Throws when the log cannot be written or the server check failed (after writing the log).
void AutoTeste();
