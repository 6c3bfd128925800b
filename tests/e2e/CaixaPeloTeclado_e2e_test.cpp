// The shift opened from the keyboard against a real tarvola-servidor: F4 on the main window,
// the float typed straight over the "0,00" the field shows, Enter; the server's drawer holds
// that float and the status bar says so before the drawer screen is left.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "DialogosFalsos.h"
#include "Rvx.Svc.Caixa.h"
#include "ServidorComAdmin.h"
#include "Telas.h"
#include "uCaixa.h"
#include "uPrincipal.h"

namespace {

class CaixaPeloTecladoContraServidorReal : public TContraServidorReal {
protected:
    TDialogosFalsos Dialogos;
};

TEST_F(CaixaPeloTecladoContraServidorReal, F4DigitaAAberturaEEnterAbreOCaixaComEla)
{
    TfrmPrincipal janela;
    janela.show();
    QApplication::setActiveWindow(&janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    QLabel* rodape = Controle<QLabel>(janela, "stbRodape3");
    ASSERT_TRUE(EsperarAte([&] { return rodape->text() == "Caixa: FECHADO"; })) << rodape->text().toStdString();

    QString campoComFoco, mensagem, rodapeComATelaAberta;
    AoAbrir<TfrmCaixa>([&](TfrmCaixa& t) {
        const auto pronta
            = [&t](const char* painel) { return !t.Ocupado() && Controle<QWidget>(t, painel)->isVisible(); };
        if (EsperarAte([&] { return pronta("pnlFechado") && QApplication::focusWidget(); })) {
            QWidget* foco = QApplication::focusWidget();
            campoComFoco = foco->objectName();
            QTest::keyClicks(foco, "150");
            QTest::keyClick(foco, Qt::Key_Return);
            if (EsperarAte([&] { return pronta("pnlAberto") && rodape->text() == "Caixa: aberto"; }))
                rodapeComATelaAberta = rodape->text();
            mensagem = Texto(t, "lblMensagem");
        }
        t.reject();
    });
    QTest::keyClick(&janela, Qt::Key_F4);
    EXPECT_EQ(campoComFoco, "edtAbertura");
    EXPECT_EQ(mensagem, "");
    EXPECT_EQ(rodapeComATelaAberta, "Caixa: aberto");

    const TResultadoCaixa atual = TCaixaService::Atual();
    ASSERT_TRUE(atual.Ok) << atual.Mensagem.toStdString();
    ASSERT_TRUE(atual.Caixa.Existe);
    EXPECT_DOUBLE_EQ(atual.Caixa.Abertura, 150.0);
    EXPECT_TRUE(Dialogos.Pedidos().empty()) << Dialogos.Pedidos().front().Texto.toStdString();
}

} // namespace
