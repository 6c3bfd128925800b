#pragma once
// Font choice and word wrapping for memos, measured once in report units so
// that every output device shows the same line breaks.
#include <QFont>
#include <QStringList>

inline constexpr double FolgaTextoX = 2; // inner gap left and right of a memo's text
inline constexpr double FolgaTextoY = 1; // inner gap above and below

struct TTextoQuebrado {
    QStringList Linhas;
    double AlturaLinha = 0;
    double Ascendente = 0;
    double Altura() const { return Linhas.isEmpty() ? 0 : Linhas.size() * AlturaLinha + 2 * FolgaTextoY; }
};

// Tamanho is the character height in units (pixels at 96 dpi); the font is set in points,
// so it keeps its physical size on any device. Pinned families resolve to their installed font.
QFont FonteRelatorio(const QString& familia, double tamanho, bool negrito);
TTextoQuebrado QuebrarTexto(const QString& texto, const QString& familia, double tamanho, bool negrito, double largura);
