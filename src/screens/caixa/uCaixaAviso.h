#pragma once
// What a screen has just learnt about the shift's drawer (open or not), told at once to
// whoever shows it — the main window's status bar — instead of waiting for that window's
// own next look, which comes only when the screen closes.

#include <QObject>

class TAvisoCaixa : public QObject {
    Q_OBJECT
public:
    static TAvisoCaixa& Instancia();

    void Informar(bool aberto) { emit Atualizado(aberto); }

signals:
    void Atualizado(bool aberto);
};
