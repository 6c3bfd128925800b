// Entry of the test programs that build widgets (offscreen). A test file may
// still bring its own main.
#include <gtest/gtest.h>

#include <clocale>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "EsperaTrabalhos.h"

namespace {

// A modal screen that nobody closes would block its test until ctest kills the whole
// program, hiding which screen was left open. One that stays up this long fails the
// running test, is named, and is closed so the test can finish.
constexpr int LimiteModalMs = 30000;

void VigiarModais(QApplication& aplicacao)
{
    auto* relogio = new QTimer(&aplicacao);
    auto aberto = std::make_shared<QPointer<QWidget>>();
    auto desde = std::make_shared<QDeadlineTimer>();
    QObject::connect(relogio, &QTimer::timeout, &aplicacao, [aberto, desde] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != aberto->data()) {
            *aberto = modal;
            *desde = QDeadlineTimer(LimiteModalMs);
            return;
        }
        if (!modal || !desde->hasExpired())
            return;
        ADD_FAILURE() << "modal screen left open: " << modal->metaObject()->className() << " \""
                      << modal->windowTitle().toStdString() << "\"";
        if (auto* dialogo = qobject_cast<QDialog*>(modal))
            dialogo->reject();
        else
            modal->close();
        *desde = QDeadlineTimer(LimiteModalMs);
    });
    relogio->start(500);
}

} // namespace

int main(int argc, char** argv)
{
    // Screens are tested headless: without a display named, a test program (listing its tests
    // included) must not depend on one.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacao(argc, argv);
    // The application adopts the machine's locale; test fixtures write JSON numbers with the C
    // library, which would then write "30,25" on a machine set to Portuguese.
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    VigiarModais(aplicacao);
    // A server call a test left running ends with that test: before the next one points the
    // client elsewhere, and before the application it reports to is gone.
    EsperarTrabalhosAoFimDeCadaTeste();
    return RUN_ALL_TESTS();
}
