// Draws the ticket-cancelling dialog, with the reason asked for again, into a PNG to check its look by
// eye. Writes only when TARVOLA_PASTA_SAIDA names a folder.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QTest>

#include "DialogosFalsos.h"
#include "Telas.h"
#include "uCancelarTicket.h"

namespace {

TEST(ImagemCancelarTicket, MotivoOutroSemObservacao)
{
    const QString pasta = QString::fromLocal8Bit(qgetenv("TARVOLA_PASTA_SAIDA"));
    if (pasta.isEmpty())
        GTEST_SKIP() << "sem pasta de saída";
    TDialogosFalsos dialogos;
    TfrmCancelarTicket tela(nullptr, 41, QStringLiteral("000241"), QStringLiteral("RIO2A19"));
    tela.show();
    auto* motivos = Controle<QComboBox>(tela, "cmbMotivo");
    motivos->setCurrentIndex(motivos->findData(QStringLiteral("outro")));
    Clicar(tela, "btnConfirmar");
    EXPECT_EQ(Texto(tela, "lblMensagem"), "Descreva o motivo do cancelamento.");
    EXPECT_TRUE(dialogos.Pedidos().empty()) << "nothing is confirmed before the reason is complete";
    QTest::qWait(150);
    QDir().mkpath(pasta);
    EXPECT_TRUE(tela.grab().save(QDir(pasta).filePath(QStringLiteral("cancelar_ticket.png"))));
}

} // namespace
