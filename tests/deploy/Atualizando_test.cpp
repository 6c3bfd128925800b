/*
 * Tests the update window. Each case scripts the fake server's reply to GET /app/download, builds
 * a TfrmAtualizando over a TAtualizador for a temporary program file, and runs the blocking
 * Atualizar call with a TValidacao describing the new build. SetUp has to run first: it points the
 * client at the fake server, writes placeholder content to the program, and stores the SHA-256 of
 * Build so that the downloaded bytes pass validation. The checks read the labels, the progress bar
 * and the result after the call, and confirm that no dialog was requested.
 */
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "DialogosFalsos.h"
#include "Rvx.Config.h"
#include "ServidorFalso.h"
#include "uAtualizando.h"

namespace {

using namespace std::chrono_literals;

// The new build being served: the four-byte ELF magic followed by 3 MiB of filler, 3145732 bytes
// in all, which the percentage label rounds to 3.0 MB.
const std::string Build = std::string("\x7F"
                                      "ELF",
                              4)
    + std::string(3 * 1048576, 'b');

class AtualizandoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ApontarClientePara(FServidor);
        FPrograma = FPasta.filePath(QStringLiteral("tarvola"));
        QFile f(FPrograma);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antigo");
        FValidacao.VersaoAtual = QStringLiteral("1.6.0");
        FValidacao.Sha256 = QString::fromLatin1(
            QCryptographicHash::hash(QByteArray::fromStdString(Build), QCryptographicHash::Sha256).toHex());
    }

    TServidorFalso FServidor;
    TDialogosFalsos FDialogos;
    QTemporaryDir FPasta;
    QString FPrograma;
    TValidacao FValidacao;
};

TEST_F(AtualizandoTest, MostraOProgressoENaoFechaAntesDoFim)
{
    FServidor.Roteirizar("GET", "/app/download", {200, Build, 1500ms, false, "application/octet-stream"});
    FValidacao.Tamanho = static_cast<qint64>(Build.size());
    TfrmAtualizando tela(nullptr, TAtualizador(FPrograma));
    bool fechouCedo = true;
    // Atualizar blocks until the download ends, so this timer fires from inside it at 100 ms,
    // while the reply is still arriving. It tries a close event and an Esc reject. fechouCedo
    // stays false only if the close was ignored and the window stayed visible.
    QTimer::singleShot(100ms, &tela, [&] {
        EXPECT_EQ(tela.lblDetalhe->text(), QStringLiteral("Versão 1.5.4 -> 1.6.0"));
        EXPECT_EQ(tela.lblTitulo->text(), QStringLiteral("Atualizando o programa"));
        QCloseEvent fechar;
        QCoreApplication::sendEvent(&tela, &fechar);
        tela.reject(); // Esc
        fechouCedo = fechar.isAccepted() || !tela.isVisible();
    });
    const TResultadoAtualizacao r = tela.Atualizar(FValidacao);
    EXPECT_FALSE(fechouCedo);
    EXPECT_TRUE(r.Ok) << r.Mensagem.toStdString();
    EXPECT_EQ(tela.result(), mrOk);
    EXPECT_EQ(tela.pbarra->value(), 100);
    EXPECT_EQ(tela.lblPercentual->text(), QStringLiteral("100%  (3.0 de 3.0 MB)"));
    EXPECT_EQ(tela.lblAviso->text(), QStringLiteral("Não feche esta janela. O programa abre sozinho quando terminar."));
    EXPECT_EQ(tela.windowTitle(), QStringLiteral("Tarvola"));
    EXPECT_TRUE(FDialogos.Pedidos().empty());
}

TEST_F(AtualizandoTest, SemTamanhoConhecidoMostraSoOsMegabytes)
{
    // Tamanho is left unset, so no percentage can be computed: the bar stays at 0 and the label
    // shows only the megabytes received.
    FServidor.Roteirizar("GET", "/app/download", {200, Build, {}, false, "application/octet-stream"});
    TfrmAtualizando tela(nullptr, TAtualizador(FPrograma));
    const TResultadoAtualizacao r = tela.Atualizar(FValidacao);
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(tela.pbarra->value(), 0);
    EXPECT_EQ(tela.lblPercentual->text(), QStringLiteral("3.0 MB"));
}

TEST_F(AtualizandoTest, FalhaVoltaComAMensagemSemMostrarDialogo)
{
    FServidor.Roteirizar("GET", "/app/download", {404, "{}"});
    TfrmAtualizando tela(nullptr, TAtualizador(FPrograma));
    const TResultadoAtualizacao r = tela.Atualizar(FValidacao);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Mensagem.toStdString(), MsgAtualizacaoSemInternet);
    EXPECT_TRUE(FDialogos.Pedidos().empty());
}

} // namespace
