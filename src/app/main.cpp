/*
 * Starts the Qt counter program: time zone, fonts and translations first, then either the "smoke"
 * self-test or the installation check, the start-up flow and the main window.
 */
#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <exception>

#include "Rvx.Config.h"
#include "Rvx.Fontes.h"
#include "Rvx.GridOrdem.h"
#include "Rvx.Instalador.h"
#include "Rvx.Programa.h"
#include "Rvx.Traducao.h"
#include "uAutoTeste.h"
#include "uFluxoInicial.h"
#include "uPrincipal.h"

int main(int argc, char* argv[])
{
    FixarFusoHorario();
    QApplication aplicacao(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(NomeApp));
    QApplication::setApplicationVersion(QString::fromUtf8(VersaoApp));
    FixarFontes();
    CarregarTraducoesQt();

    // Only the first argument is a switch; letter case does not matter.
    const QStringList argumentos = QApplication::arguments();
    const QString chave = argumentos.size() > 1 ? argumentos.at(1).toLower() : QString();
    const bool smoke = chave == QStringLiteral("smoke");

    // A smoke run skips the installation check; when VerificarInstalacao returns true the program
    // ends with 0.
    if (!smoke && VerificarInstalacao())
        return 0;
    InstalarOrdemGrids();

    // A self-test exception goes to stderr with exit code 1, so a script sees the failure.
    if (smoke) {
        try {
            AutoTeste();
        } catch (const std::exception& erro) {
            std::fprintf(stderr, "%s\n", erro.what());
            return 1;
        }
        return 0;
    }
    if (chave == QStringLiteral("visualizar"))
        DefinirModoVisualizar(true);

    // A false start-up flow (user gave up, blocked, updating) also ends with 0.
    if (!FluxoInicial())
        return 0;
    TfrmPrincipal principal;
    principal.show();
    return aplicacao.exec();
}
