/*
 * Tests the dialog helpers in three layers. First, the wrapper functions run against a
 * TDialogosFalsos, which records each dialog request and answers Confirmar from a queue. Second, a
 * TSwalForm is built directly and driven with synthetic key and mouse events to check its layout,
 * keyboard navigation and button colours. Third, under an active main window, the tests check the
 * dimming layer, centring, animation progress and a real modal Confirmar answered from a timer. A
 * TDialogosFalsos takes requests while it is alive, and when it is destroyed the one it replaced
 * takes them again.
 */
#include "DialogosFalsos.h"
#include "Rvx.Dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// ---- wrappers through the seam ----

struct TCasoWrapper {
    // Nome labels failures, Chamar runs one wrapper, and Esperado is the single request the fake
    // must have recorded for it.
    const char* Nome;
    std::function<bool()> Chamar;
    TDialogoPedido Esperado;
};

TEST(Wrappers, CadaUmPedeSeuDialogo)
{
    // The Alerta lambdas return true only so that every case fits the bool() signature; the loop
    // ignores the return value.
    const std::vector<TCasoWrapper> casos = {
        {"AlertaSucesso",
            [] {
                AlertaSucesso("Salvo.");
                return true;
            },
            {taSucesso, "Sucesso!", "Salvo.", "OK", ""}},
        {"AlertaErro",
            [] {
                AlertaErro("Falhou.", "Erro ao salvar");
                return true;
            },
            {taErro, "Erro ao salvar", "Falhou.", "OK", ""}},
        {"AlertaErroSemTitulo",
            [] {
                // With the title left out, the expected title is the default "Ops...".
                AlertaErro("Falhou.");
                return true;
            },
            {taErro, "Ops...", "Falhou.", "OK", ""}},
        {"AlertaAviso",
            [] {
                AlertaAviso("Sua sessão expirou. Entre novamente.");
                return true;
            },
            {taAviso, "Atenção", "Sua sessão expirou. Entre novamente.", "OK", ""}},
        {"AlertaInfo",
            [] {
                // An explicitly empty title still expects the default "Informação", so an empty
                // string must select the default rather than show a blank title.
                AlertaInfo("Somente o administrador.", "");
                return true;
            },
            {taInfo, "Informação", "Somente o administrador.", "OK", ""}},
        {"Confirmar", [] { return Confirmar("Deseja fechar o programa?"); },
            {taPergunta, "Tem certeza?", "Deseja fechar o programa?", "Sim", "Não"}},
        {"ConfirmarComBotoes",
            [] { return Confirmar("Imprimir o comprovante?", "Comprovante", "Imprimir", "Não imprimir"); },
            {taPergunta, "Comprovante", "Imprimir o comprovante?", "Imprimir", "Não imprimir"}},
    };
    for (const TCasoWrapper& caso : casos) {
        // A fresh fake for each case means Pedidos() counts only this call.
        TDialogosFalsos dialogos;
        caso.Chamar();
        // An ASSERT failure returns from the whole test, so the later cases are skipped; it also
        // keeps Ultimo() from being read on an empty list.
        ASSERT_EQ(dialogos.Pedidos().size(), 1u) << caso.Nome;
        const TDialogoPedido& pedido = dialogos.Ultimo();
        EXPECT_EQ(pedido.Tipo, caso.Esperado.Tipo) << caso.Nome;
        EXPECT_EQ(pedido.Titulo, caso.Esperado.Titulo) << caso.Nome;
        EXPECT_EQ(pedido.Texto, caso.Esperado.Texto) << caso.Nome;
        EXPECT_EQ(pedido.BotaoOk, caso.Esperado.BotaoOk) << caso.Nome;
        EXPECT_EQ(pedido.BotaoCancelar, caso.Esperado.BotaoCancelar) << caso.Nome;
    }
}

TEST(Wrappers, ConfirmarDevolveARespostaNaOrdemDaFila)
{
    TDialogosFalsos dialogos;
    // Queued answers are consumed first in, first out, one per Confirmar.
    dialogos.Responder(true);
    dialogos.Responder(false);
    EXPECT_TRUE(Confirmar("Primeira?"));
    EXPECT_FALSE(Confirmar("Segunda?"));
    // With the queue empty, the fake answers as Enter would on the real dialog, which focuses
    // cancel first, so the result is false; RespostasSobrando then shows both queued answers were
    // used.
    EXPECT_FALSE(Confirmar("Sem resposta na fila: o Enter responde o botão de cancelar"));
    EXPECT_EQ(dialogos.RespostasSobrando(), 0u);
    // A one-button dialog with nothing queued answers true, matching Enter on its single OK
    // button.
    EXPECT_TRUE(MostrarAlerta(taInfo, "", "Aviso de um botão: o Enter dá OK", "OK", ""));
}

TEST(Wrappers, TrocaAninhadaDevolveOAnteriorAoSair)
{
    TDialogosFalsos externo;
    {
        // The inner fake takes over from the outer one only while it is in scope.
        TDialogosFalsos interno;
        AlertaInfo("dentro");
        EXPECT_EQ(interno.Pedidos().size(), 1u);
    }
    AlertaInfo("fora");
    // Only "fora" reaches the outer fake, so it did not see the request made while the inner one
    // was alive.
    ASSERT_EQ(externo.Pedidos().size(), 1u);
    EXPECT_EQ(externo.Ultimo().Texto, "fora");
}

// ---- the dialog window ----

void Tecla(
    QWidget& alvo, int tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier, const QString& texto = QString())
{
    // sendEvent delivers the event synchronously, so its effect is visible as soon as Tecla
    // returns, without an event loop.
    QKeyEvent evento(QEvent::KeyPress, tecla, modificadores, texto);
    QApplication::sendEvent(&alvo, &evento);
}

// Keys go where the platform would send them: the focused control, else the dialog.
void TeclaNoDialogo(
    TSwalForm& forma, int tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier, const QString& texto = QString())
{
    // focusWidget() is null when nothing in the dialog holds focus; in that case the key goes to
    // the dialog itself.
    QWidget* foco = forma.focusWidget();
    Tecla(foco ? *foco : forma, tecla, modificadores, texto);
}

void Mouse(QWidget& alvo, QEvent::Type tipo, QPoint ponto)
{
    // Press events carry the left button as held; on release the held-buttons set is empty because
    // that button was just let go.
    QMouseEvent evento(tipo, QPointF(ponto), alvo.mapToGlobal(QPointF(ponto)), Qt::LeftButton,
        tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&alvo, &evento);
}

// Builds a two-button question dialog with Sim (accept) and Não (reject).
std::unique_ptr<TSwalForm> Pergunta(const QString& texto = "Deseja fechar o programa?")
{
    return std::make_unique<TSwalForm>(taPergunta, "Tem certeza?", texto, "Sim", "Não");
}

std::unique_ptr<TSwalForm> Aviso(const QString& texto = "Feito.")
{
    // An empty cancel caption produces a dialog with only the OK button.
    return std::make_unique<TSwalForm>(taAviso, "Atenção", texto, "OK", "");
}

// Worked layout for a 440-wide card: the 96-pixel icon is centred at (440-96)/2 = 172; text spans
// 440-2*28 = 384; two 104-pixel buttons with a 2-pixel gap make a 210-pixel row, which starts at
// (440-210)/2 = 115.
TEST(SwalForm, DisposicaoDoCartao)
{
    auto forma = Pergunta();
    EXPECT_EQ(forma->width(), 440);
    EXPECT_EQ(forma->windowTitle(), "Tem certeza?");
    EXPECT_EQ(forma->Icone()->geometry(), QRect(172, 30, 96, 96));
    auto* titulo = forma->findChild<QLabel*>("lblTitulo");
    auto* mensagem = forma->findChild<QLabel*>("lblMensagem");
    ASSERT_TRUE(titulo && mensagem);
    EXPECT_EQ(titulo->geometry().topLeft(), QPoint(28, 142));
    EXPECT_EQ(titulo->width(), 384);
    // geometry().bottom() is inclusive, so +1 gives the first free pixel below the title, and the
    // message starts 10 pixels under that.
    EXPECT_EQ(mensagem->y(), titulo->geometry().bottom() + 1 + 10);

    const auto& botoes = forma->Botoes();
    ASSERT_EQ(botoes.size(), 2u);
    EXPECT_EQ(botoes[0]->Texto(), "Sim");
    EXPECT_EQ(botoes[0]->Resultado(), QDialog::Accepted);
    EXPECT_EQ(botoes[1]->Resultado(), QDialog::Rejected);
    // Short captions still give the minimum width: 96 + 8.
    EXPECT_EQ(botoes[0]->width(), 104);
    EXPECT_EQ(botoes[1]->width(), 104);
    EXPECT_EQ(botoes[0]->height(), 54);
    EXPECT_EQ(botoes[1]->x(), botoes[0]->x() + 104 + 2);
    EXPECT_EQ(botoes[0]->x(), (440 - (104 + 2 + 104)) / 2);
    EXPECT_EQ(botoes[0]->y(), mensagem->geometry().bottom() + 1 + 26);
    // The card ends 26 pixels below the 54-pixel buttons, matching the 26-pixel gap above them.
    EXPECT_EQ(forma->height(), botoes[0]->y() + 54 + 26);
    // The cancel button starts with focus, so a reflexive Enter declines the question.
    EXPECT_EQ(forma->focusWidget(), botoes[1]);
}

TEST(SwalForm, TextoLongoQuebraEODialogoCresce)
{
    auto curto = Aviso("Feito.");
    // The sentence is repeated eight times to force the message across several wrapped lines.
    auto longo = Aviso(QString("Não foi possível concluir a operação agora. ").repeated(8));
    auto* mensagem = longo->findChild<QLabel*>("lblMensagem");
    EXPECT_EQ(mensagem->width(), 384);
    EXPECT_GT(mensagem->height(), 3 * curto->findChild<QLabel*>("lblMensagem")->height());
    // The whole height difference between the two dialogs equals the message height difference, so
    // no other part of the card grows with the text.
    EXPECT_EQ(
        longo->height() - curto->height(), mensagem->height() - curto->findChild<QLabel*>("lblMensagem")->height());
}

TEST(SwalForm, LegendaLongaAlargaOBotao)
{
    TSwalForm forma(taPergunta, "Comprovante", "Imprimir?", "Imprimir", "Não imprimir de jeito nenhum");
    const auto& botoes = forma.Botoes();
    const int legenda = QFontMetrics(botoes[1]->font()).horizontalAdvance(botoes[1]->Texto());
    // The caption's measured advance plus 44 pixels of padding plus 8 exceeds the 104-pixel
    // minimum, so this button is sized from its text.
    EXPECT_EQ(botoes[1]->width(), legenda + 44 + 8);
    const int fila = botoes[0]->width() + 2 + botoes[1]->width();
    EXPECT_EQ(botoes[0]->x(), (440 - fila) / 2);
}

TEST(SwalForm, MensagemDoServidorApareceComoTexto)
{
    auto forma = Aviso("<b>Placa</b> inválida");
    auto* mensagem = forma->findChild<QLabel*>("lblMensagem");
    // Plain text means markup in a message shows as typed rather than being rendered.
    EXPECT_EQ(mensagem->textFormat(), Qt::PlainText);
    EXPECT_EQ(mensagem->text(), "<b>Placa</b> inválida");
}

// DoisBotoes picks Pergunta or Aviso, Teclas run in order, Fecha says whether the dialog must end
// hidden, and Resultado is checked only when it closes.
struct TCasoTeclas {
    const char* Nome;
    bool DoisBotoes;
    std::vector<std::function<void(TSwalForm&)>> Teclas;
    bool Fecha;
    QDialog::DialogCode Resultado;
};

std::function<void(TSwalForm&)> Aperta(int tecla, Qt::KeyboardModifiers mod = Qt::NoModifier, QString texto = QString())
{
    // The lambda captures by value so the key action can sit in the case table and run later.
    return [=](TSwalForm& forma) { TeclaNoDialogo(forma, tecla, mod, texto); };
}

// Two-button cases start with focus on cancel. Tab, Right or Down moves to the other button, and
// Shift+Tab, Left, Up or Shift+Right moves back, so one move reaches Sim and two return to Não. S
// in either case accepts at once, n rejects, and other letters are ignored. A one-button dialog
// ignores S and every move key.
TEST(SwalForm, Teclado)
{
    const auto enter = Aperta(Qt::Key_Return, Qt::NoModifier, "\r");
    const auto tab = Aperta(Qt::Key_Tab);
    const std::vector<TCasoTeclas> casos = {
        {"EnterLogoDeCaraCancela", true, {enter}, true, QDialog::Rejected},
        {"EnterDoTecladoNumerico", true, {Aperta(Qt::Key_Enter, Qt::KeypadModifier, "\r")}, true, QDialog::Rejected},
        {"EspacoClicaOFocado", true, {Aperta(Qt::Key_Space, Qt::NoModifier, " ")}, true, QDialog::Rejected},
        {"TabDaVoltaAoPrimeiro", true, {tab, enter}, true, QDialog::Accepted},
        {"ShiftTab", true, {Aperta(Qt::Key_Backtab, Qt::ShiftModifier), enter}, true, QDialog::Accepted},
        {"DuasVezesTabVoltaAoCancelar", true, {tab, tab, enter}, true, QDialog::Rejected},
        {"DireitaComoTab", true, {Aperta(Qt::Key_Right), enter}, true, QDialog::Accepted},
        {"BaixoComoTab", true, {Aperta(Qt::Key_Down), Aperta(Qt::Key_Down), enter}, true, QDialog::Rejected},
        {"ShiftDireitaVolta", true, {Aperta(Qt::Key_Right, Qt::ShiftModifier), enter}, true, QDialog::Accepted},
        {"Esquerda", true, {Aperta(Qt::Key_Left), enter}, true, QDialog::Accepted},
        {"Cima", true, {Aperta(Qt::Key_Up), Aperta(Qt::Key_Up), enter}, true, QDialog::Rejected},
        {"SMaiusculo", true, {Aperta(Qt::Key_S, Qt::ShiftModifier, "S")}, true, QDialog::Accepted},
        {"SMinusculo", true, {Aperta(Qt::Key_S, Qt::NoModifier, "s")}, true, QDialog::Accepted},
        {"NMinusculo", true, {tab, Aperta(Qt::Key_N, Qt::NoModifier, "n")}, true, QDialog::Rejected},
        {"OutraLetraIgnorada", true, {Aperta(Qt::Key_X, Qt::NoModifier, "x")}, false, QDialog::Rejected},
        {"Esc", true, {tab, Aperta(Qt::Key_Escape)}, true, QDialog::Rejected},
        {"UmBotaoEnterDaOk", false, {enter}, true, QDialog::Accepted},
        {"UmBotaoTabNaoMove", false, {tab, Aperta(Qt::Key_Left), enter}, true, QDialog::Accepted},
        {"UmBotaoEscCancela", false, {Aperta(Qt::Key_Escape)}, true, QDialog::Rejected},
        {"UmBotaoSIgnorado", false, {Aperta(Qt::Key_S, Qt::NoModifier, "s")}, false, QDialog::Rejected},
    };
    for (const TCasoTeclas& caso : casos) {
        auto forma = caso.DoisBotoes ? Pergunta() : Aviso();
        forma->show();
        // A new dialog's result is already Rejected (0), so -1 keeps a dialog that never set a
        // result from passing as Rejected.
        forma->setResult(-1);
        for (const auto& tecla : caso.Teclas)
            tecla(*forma);
        // A hidden dialog means the keys closed it.
        EXPECT_EQ(forma->isVisible(), !caso.Fecha) << caso.Nome;
        if (caso.Fecha) {
            EXPECT_EQ(forma->result(), caso.Resultado) << caso.Nome;
        }
    }
}

TEST(SwalForm, SemBotaoFocadoAsSetasFocamOPrimeiro)
{
    auto forma = Pergunta();
    forma->show();
    // Focusing the dialog itself leaves no button focused.
    forma->setFocus();
    ASSERT_EQ(forma->focusWidget(), forma.get());
    // With no button focused, an arrow key focuses the first button.
    Tecla(*forma, Qt::Key_Left);
    EXPECT_EQ(forma->focusWidget(), forma->Botoes()[0]);
    forma->setFocus();
    Tecla(*forma, Qt::Key_Return, Qt::NoModifier, "\r"); // no button focused: nothing clicked
    EXPECT_TRUE(forma->isVisible());
}

TEST(SwalForm, CliqueDoMouse)
{
    auto forma = Pergunta();
    forma->show();
    TSwalBotao& ok = *forma->Botoes()[0];
    // The press and the final release both land at the button's centre.
    const QPoint meio = ok.rect().center();

    Mouse(ok, QEvent::MouseButtonPress, meio);
    EXPECT_EQ(forma->focusWidget(), &ok); // pressing moves the focus
    Mouse(ok, QEvent::MouseButtonRelease, QPoint(-20, -20)); // released outside: no click
    EXPECT_TRUE(forma->isVisible());

    // A full press and release inside the button clicks it and closes the dialog with that
    // button's result.
    Mouse(ok, QEvent::MouseButtonPress, meio);
    Mouse(ok, QEvent::MouseButtonRelease, meio);
    EXPECT_FALSE(forma->isVisible());
    EXPECT_EQ(forma->result(), QDialog::Accepted);
}

TEST(SwalBotao, FaceEscureceSobOMouseEApertado)
{
    // The button has no parent, so it is tested alone, with Accepted as its result and its own
    // base face colour.
    TSwalBotao botao(nullptr, QDialog::Accepted, QColor(112, 102, 224), "OK");
    EXPECT_EQ(botao.CorDaFace(), QColor(112, 102, 224));

    // Worked numbers: hovering multiplies each channel by 0.9 (112, 102, 224 become 100.8, 91.8,
    // 201.6, rounded to 101, 92, 202); pressing uses 0.8 (89.6, 81.6, 179.2, rounded to 90, 82,
    // 179).
    QEnterEvent entrar(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&botao, &entrar);
    EXPECT_EQ(botao.CorDaFace(), QColor(101, 92, 202)); // x 0.9, rounded

    Mouse(botao, QEvent::MouseButtonPress, QPoint(5, 5));
    EXPECT_EQ(botao.CorDaFace(), QColor(90, 82, 179)); // x 0.8 wins over hover

    QEvent sair(QEvent::Leave);
    QApplication::sendEvent(&botao, &sair);
    EXPECT_EQ(botao.CorDaFace(), QColor(112, 102, 224)); // leaving clears both
}

// ---- showing, dimming, animation ----

class JanelaAtiva : public testing::Test {
protected:
    // Each test gets a shown main window at a known geometry that is made active, so the dialog
    // has a window to dim and centre over; the ASSERT stops the test if activation failed.
    void SetUp() override
    {
        FJanela.setGeometry(100, 80, 800, 600);
        FJanela.show();
        QApplication::setActiveWindow(&FJanela);
        ASSERT_EQ(QApplication::activeWindow(), &FJanela);
    }

    QMainWindow FJanela;
};

TEST_F(JanelaAtiva, EscureceAJanelaECentraNela)
{
    auto forma = Aviso();
    // Preparar is called directly so the layer, position and animation start can be inspected
    // without entering a modal loop.
    forma->Preparar();
    TCamadaEscura* fundo = forma->Fundo();
    ASSERT_NE(fundo, nullptr);
    EXPECT_EQ(fundo->parentWidget(), &FJanela);
    EXPECT_EQ(fundo->geometry(), FJanela.rect());
    EXPECT_TRUE(fundo->isVisible());
    // The layer starts fully transparent and is raised by the animation.
    EXPECT_EQ(fundo->Opacidade(), 0);

    const QRect area = FJanela.frameGeometry();
    // Centring uses the window's frame geometry, window decorations included, not just its client
    // rect.
    EXPECT_EQ(forma->pos(),
        QPoint(area.left() + (area.width() - 440) / 2, area.top() + (area.height() - forma->height()) / 2));

    FJanela.resize(1000, 700); // the layer follows the window
    EXPECT_EQ(fundo->geometry(), FJanela.rect());

    // QPointer becomes null when its object is destroyed, so the check still works after the layer
    // has been deleted.
    QPointer<TCamadaEscura> vigia = fundo;
    forma.reset();
    EXPECT_TRUE(vigia.isNull()); // the layer goes with the dialog
}

TEST_F(JanelaAtiva, JanelaMinimizadaNaoEscureceECentraNaTela)
{
    // A minimized window gets no layer, and the dialog is centred on that window's screen instead.
    FJanela.showMinimized();
    auto forma = Aviso();
    forma->Preparar();
    EXPECT_EQ(forma->Fundo(), nullptr);
    const QRect area = FJanela.screen()->availableGeometry();
    EXPECT_EQ(forma->pos(),
        QPoint(area.left() + (area.width() - 440) / 2, area.top() + (area.height() - forma->height()) / 2));
}

TEST(SwalForm, SemJanelaAtivaCentraNaTelaSemFundo)
{
    // With no active window, the primary screen's available area is used; only x is checked.
    QApplication::setActiveWindow(nullptr);
    auto forma = Aviso();
    forma->Preparar();
    EXPECT_EQ(forma->Fundo(), nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(forma->x(), area.left() + (area.width() - 440) / 2);
}

TEST_F(JanelaAtiva, AnimacaoDoFundoEDoIcone)
{
    auto forma = Pergunta();
    forma->Preparar();
    EXPECT_TRUE(forma->Animando());
    // Worked timeline: progress is ms/800, capped at 1 (400 ms gives 0.5). The background reaches
    // full opacity by 160 ms, already 50 at 80 ms, and Animando turns false once progress hits 1.
    const struct {
        qint64 Ms;
        float Progresso;
        int Fundo;
        bool Animando;
    } passos[] = {
        {0, 0.0f, 0, true},
        {80, 0.1f, 50, true},
        {160, 0.2f, 100, true},
        {400, 0.5f, 100, true},
        {800, 1.0f, 100, false},
        {5000, 1.0f, 100, false},
    };
    for (const auto& passo : passos) {
        // Animar takes elapsed milliseconds, so the steps are checked at exact times without a
        // real clock.
        forma->Animar(passo.Ms);
        EXPECT_FLOAT_EQ(forma->Progresso(), passo.Progresso) << passo.Ms;
        EXPECT_EQ(forma->Fundo()->Opacidade(), passo.Fundo) << passo.Ms;
        EXPECT_EQ(forma->Animando(), passo.Animando) << passo.Ms;
    }
}

TEST_F(JanelaAtiva, ORelogioLevaAAnimacaoAteOFimEPara)
{
    auto forma = Aviso();
    forma->Preparar();
    QElapsedTimer limite;
    limite.start();
    // The 5-second cap makes a stalled animation fail instead of hanging the run.
    while (forma->Animando() && limite.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(forma->Animando());
    EXPECT_FLOAT_EQ(forma->Progresso(), 1.0f);
    EXPECT_EQ(forma->Fundo()->Opacidade(), 100);
}

// The production path: the real dialog, shown modally and answered from the keyboard.
TEST_F(JanelaAtiva, ConfirmarDeVerdadeResponderComTeclado)
{
    const struct {
        int Tecla;
        QString Texto;
        bool Esperado;
    } casos[] = {{Qt::Key_S, "s", true}, {Qt::Key_Return, "\r", false}, {Qt::Key_Escape, "", false}};
    for (const auto& caso : casos) {
        QApplication::setActiveWindow(&FJanela); // offscreen has no window manager to give it back
        // A zero-delay timer fires only once Confirmar's modal loop is running, when the dialog is
        // the active modal widget.
        QTimer::singleShot(0, [&caso] {
            auto* forma = qobject_cast<TSwalForm*>(QApplication::activeModalWidget());
            // This ASSERT returns only from the lambda; the guard timer then closes the dialog so
            // Confirmar still returns.
            ASSERT_NE(forma, nullptr);
            EXPECT_NE(forma->Fundo(), nullptr);
            TeclaNoDialogo(*forma, caso.Tecla, Qt::NoModifier, caso.Texto);
        });
        QTimer guarda; // never hang the run if the dialog was not where expected
        guarda.setSingleShot(true);
        QObject::connect(&guarda, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        guarda.start(3000);
        EXPECT_EQ(Confirmar("Deseja fechar o programa?"), caso.Esperado) << caso.Tecla;
        // A guard that is still running means the key, not the 3-second timeout, closed the
        // dialog.
        EXPECT_TRUE(guarda.isActive()) << "answered by the guard, not by the key";
        EXPECT_EQ(FJanela.findChild<TCamadaEscura*>(), nullptr); // dialog and layer are gone
    }
}

} // namespace
