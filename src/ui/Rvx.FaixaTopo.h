#pragma once
// The dark header band shared by every screen and the main window: a white bold
// title over a light-grey subtitle, which takes no height while empty and shows
// whenever its text is set.

#include <QString>

class QFrame;
class QLabel;
class QWidget;

struct TFaixaTopo {
    QFrame* Faixa = nullptr; // "pnlTopo"
    QLabel* Titulo = nullptr;
    QLabel* Subtitulo = nullptr;
};

// `tamanhoTitulo` is a style-sheet font size, such as "14pt" or "22px".
TFaixaTopo MontarFaixaTopo(QWidget* dono, const QString& titulo, const QString& subtitulo,
    const char* nomeTitulo = "lblTitulo", const char* nomeSub = "lblSub", const char* tamanhoTitulo = "14pt");
