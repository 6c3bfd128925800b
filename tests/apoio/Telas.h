#pragma once
// Helpers for driving screens in tests (offscreen): waiting for background
// completions, finding controls by name, and acting on a modal screen that a
// screen under test opens with exec().
//
//   ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado(); }));
//   Controle<QLineEdit>(tela, "edtUsuario")->setText("ana");
//   AoAbrir<TfrmEsqueciSenha>([](TfrmEsqueciSenha& t) { t.reject(); });
//
// Header-only: the shared support library does not link the widget layer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <stdexcept>
#include <string>

// Processes events until `condicao` holds or `limiteMs` passes; the result is the condition.
inline bool EsperarAte(const std::function<bool()>& condicao, int limiteMs = 8000)
{
    QDeadlineTimer prazo(limiteMs);
    while (!condicao()) {
        if (prazo.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The control with that object name; throws when the screen has none (a renamed control).
template <class T> T* Controle(const QObject& tela, const char* nome)
{
    T* controle = tela.findChild<T*>(QString::fromLatin1(nome));
    if (!controle)
        throw std::logic_error(std::string("controle não encontrado: ") + nome);
    return controle;
}

// What a test user reads, types and clicks, by control name.
inline QString Texto(const QObject& tela, const char* rotulo)
{
    return Controle<QLabel>(tela, rotulo)->text();
}

inline void Digitar(const QObject& tela, const char* campo, const QString& texto)
{
    Controle<QLineEdit>(tela, campo)->setText(texto);
}

inline void Clicar(const QObject& tela, const char* botao)
{
    QTest::mouseClick(Controle<QPushButton>(tela, botao), Qt::LeftButton);
}

// Runs `acao` on the first modal widget of type T that becomes active (polled every
// 20 ms, for at most `limiteMs`), as a test user would act on a screen opened with exec().
// It acts only within the test that set it: the next test's screens are not its own, and what
// `acao` refers to in the test that ended is gone.
template <class T> void AoAbrir(std::function<void(T&)> acao, int limiteMs = 8000)
{
    auto* relogio = new QTimer(qApp);
    auto prazo = std::make_shared<QDeadlineTimer>(limiteMs);
    const ::testing::TestInfo* teste = ::testing::UnitTest::GetInstance()->current_test_info();
    QObject::connect(relogio, &QTimer::timeout, relogio, [relogio, prazo, acao, teste] {
        const bool doTeste = ::testing::UnitTest::GetInstance()->current_test_info() == teste;
        auto* tela = doTeste ? qobject_cast<T*>(QApplication::activeModalWidget()) : nullptr;
        if (tela || !doTeste || prazo->hasExpired()) {
            relogio->stop();
            relogio->deleteLater();
        }
        if (tela)
            acao(*tela);
    });
    relogio->start(20);
}
