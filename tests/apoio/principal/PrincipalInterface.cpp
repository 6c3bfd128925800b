// Entry of the test programs that build widgets (offscreen). A test file may
// still bring its own main.
#include <gtest/gtest.h>

#include <clocale>

#include <QApplication>
#include <QThreadPool>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace {

// A modal screen that nobody closes would block its test until ctest kills the whole
// program, hiding which screen was left open. One that stays up this long fails the
// running test, is named, and is closed so the test can finish.
constexpr int LimiteModalMs = 30000;

void VigiarModais(QApplication& Aplicacao)
{
    auto* Relogio = new QTimer(&Aplicacao);
    auto Aberto = std::make_shared<QPointer<QWidget>>();
    auto Desde = std::make_shared<QDeadlineTimer>();
    QObject::connect(Relogio, &QTimer::timeout, &Aplicacao, [Aberto, Desde] {
        QWidget* Modal = QApplication::activeModalWidget();
        if (Modal != Aberto->data()) {
            *Aberto = Modal;
            *Desde = QDeadlineTimer(LimiteModalMs);
            return;
        }
        if (!Modal || !Desde->hasExpired())
            return;
        ADD_FAILURE() << "modal screen left open: " << Modal->metaObject()->className() << " \""
                      << Modal->windowTitle().toStdString() << "\"";
        if (auto* Dialogo = qobject_cast<QDialog*>(Modal))
            Dialogo->reject();
        else
            Modal->close();
        *Desde = QDeadlineTimer(LimiteModalMs);
    });
    Relogio->start(500);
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
    const int resultado = RUN_ALL_TESTS();
    // A server call a test left running must finish before the application it reports to is gone.
    QThreadPool::globalInstance()->waitForDone();
    return resultado;
}
