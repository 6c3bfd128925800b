// The anchor of the start-up bench: a Qt Widgets program that does nothing but show an empty
// dialog and end once it has painted, as `tarvola` does at its sign-in screen under
// TARVOLA_SAIR_NO_LOGIN. Whatever `tarvola` takes beyond this is its own start-up work.
#include <QApplication>
#include <QDialog>

#include "Rvx.FecharAoPintar.h"

int main(int argc, char* argv[])
{
    QApplication aplicacao(argc, argv);
    QDialog dialogo;
    dialogo.resize(420, 300);
    dialogo.installEventFilter(new TFecharAoPintar(&dialogo));
    return dialogo.exec() == QDialog::Rejected ? 0 : 1;
}
