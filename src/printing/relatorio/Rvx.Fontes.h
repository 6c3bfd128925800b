#pragma once
// The font families receipts, reports and screens name ("Arial", "Courier New", "Consolas",
// "Segoe UI"), each pinned to a font file the project installs: left to fontconfig they resolve
// to whatever the machine prefers (Noto Sans Mono for "Consolas" where it is installed), and
// text would measure and break differently from one counter to the next.
#include <QString>

// Registers the pinned font files and substitutes them for the families that name them.
// Once per process, after the application object exists; later calls do nothing.
void FixarFontes();

// The installed family that stands for Familia ("Liberation Sans" for "Arial", letter case
// ignored); Familia itself when it is not one of the pinned families.
QString FamiliaFixada(const QString& familia);
