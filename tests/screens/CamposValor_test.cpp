// Money and quantity fields are typed over: however a field takes the focus, the first key
// replaces what it showed ("0,00", a proposal, the last amount, the last search).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "DialogosFalsos.h"
#include "Rvx.Session.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "uCaixa.h"
#include "uCaixaValor.h"
#include "uPagamento.h"
#include "uSaida.h"

namespace {

// One screen's value field to check. Tela labels the failure messages, Campo and Outro are object
// names looked up with Controle, and Criar builds a fresh screen for each case.
struct TCampoDeValor {
    const char* Tela;
    const char* Campo;
    const char* Outro; // where the focus was before
    std::function<std::unique_ptr<TTela>()> Criar;
};

// Each way gives Qt a different focus reason: setFocus() uses the "other" reason, a click gives
// the mouse reason, and Tab gives the tab reason. Every field is tried with all three.
enum class TFoco { Programa, Clique, Tab };

struct TJeitoDeFocar {
    const char* Nome;
    TFoco Foco;
};

class CamposDeValor : public ::testing::Test {
protected:
    TServidorFalso Servidor;
    TDialogosFalsos Dialogos;

    // Starts each test from an empty session holding tokens. GET /caixa/atual answers an ok
    // envelope whose data is null.
    void SetUp() override
    {
        ApontarClientePara(Servidor);
        Sessao().Limpar();
        Sessao().DefinirTokens("tk", "rf");
        Servidor.Roteirizar("GET", "/caixa/atual", {200, EnvelopeOk("null")});
    }
    void TearDown() override { Sessao().Limpar(); }

    static void Focar(QLineEdit* campo, TFoco foco)
    {
        switch (foco) {
        case TFoco::Programa: // as a screen does when it shows or refuses a value
            campo->setFocus();
            break;
        case TFoco::Clique: // at the end of the text, where the cursor would stay
            // Clicks 4 pixels inside the right edge, halfway down, so the cursor lands after the
            // last character.
            QTest::mouseClick(campo, Qt::LeftButton, {}, QPoint(campo->width() - 4, campo->height() / 2));
            break;
        case TFoco::Tab:
            campo->setFocus(Qt::TabFocusReason);
            break;
        }
    }
};

TEST_F(CamposDeValor, DigitarDepoisDoFocoSubstituiOTexto)
{
    // Four screens, each built anew by its Criar. The payment screen gets Preparar before it is
    // returned.
    const std::vector<TCampoDeValor> campos = {
        {"caixa: abertura", "edtAbertura", "btnFechar", [] { return std::make_unique<TfrmCaixa>(); }},
        {"caixa: sangria, suprimento, fechamento", "edtValor", "btnCancelar",
            [] { return std::make_unique<TfrmCaixaValor>(); }},
        {"pagamento", "edtValor", "btnCancelar",
            [] {
                auto tela = std::make_unique<TfrmPagamento>();
                tela->Preparar(30, {{1, "Dinheiro", "dinheiro", true}});
                return tela;
            }},
        {"saída: busca (leitor de código de barras)", "edtBusca", "btnCancelar",
            [] { return std::make_unique<TfrmSaida>(); }},
    };
    const std::vector<TJeitoDeFocar> jeitos
        = {{"pela tela", TFoco::Programa}, {"com o mouse", TFoco::Clique}, {"com Tab", TFoco::Tab}};
    for (const TCampoDeValor& caso : campos) {
        std::unique_ptr<TTela> tela = caso.Criar();
        tela->show();
        // Keyboard focus only lands in an active window. Without this, hasFocus would stay false
        // and the ASSERT below would stop the case.
        QApplication::setActiveWindow(tela.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get())) << caso.Tela;
        // Waits for the screen's own loading to finish, so nothing it fills in later overwrites
        // what the test typed.
        ASSERT_TRUE(EsperarAte([&] { return !tela->Ocupado(); })) << caso.Tela;
        auto* campo = Controle<QLineEdit>(*tela, caso.Campo);
        ASSERT_TRUE(EsperarAte([&] { return campo->isVisible() && campo->isEnabled(); })) << caso.Tela;
        for (const TJeitoDeFocar& jeito : jeitos) {
            SCOPED_TRACE(std::string(caso.Tela) + ", " + jeito.Nome);
            // Moves the focus away first, so every round gains the focus anew rather than
            // inheriting it from the previous way.
            Controle<QPushButton>(*tela, caso.Outro)->setFocus();
            ASSERT_FALSE(campo->hasFocus());
            // Stands in for whatever the field showed. If the keys were appended at the end, the
            // field would read "12,34150".
            campo->setText("12,34");
            Focar(campo, jeito.Foco);
            ASSERT_TRUE(campo->hasFocus());
            QTest::keyClicks(campo, "150");
            EXPECT_EQ(campo->text(), "150");
        }
    }
}

} // namespace
