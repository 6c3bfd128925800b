// The company screen against a real tarvola-servidor: a PNG logo sent from the screen, the
// company saved, and the next entry receipt carrying and drawing that logo.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cmath>

#include "DialogosFalsos.h"
#include "Rvx.Impressao.h"
#include "Rvx.Relatorio.h"
#include "Rvx.Svc.Config.h"
#include "Rvx.Svc.Patio.h"
#include "ServidorComAdmin.h"
#include "Telas.h"
#include "uConfigEmpresa.h"

namespace {

// Fake dialogs are installed for the test's lifetime so no real message box blocks it.
class EmpresaNaTelaContraServidorReal : public TContraServidorReal {
protected:
    TDialogosFalsos Dialogos;
};

TEST_F(EmpresaNaTelaContraServidorReal, LogoEnviadaPelaTelaSaiNoComprovanteDeEntrada)
{
    // A wide, two-colour logo: its proportions tell it apart from the built-in one.
    QImage logo(240, 60, QImage::Format_RGB32);
    // The left half is black and the right half white; at 240 by 60 the image is four times as
    // wide as it is tall.
    logo.fill(Qt::white);
    for (int x = 0; x < 120; ++x)
        for (int y = 0; y < 60; ++y)
            logo.setPixel(x, y, qRgb(0, 0, 0));
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("logo.png");
    ASSERT_TRUE(logo.save(arquivo, "PNG"));
    QFile lido(arquivo);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    // The exact file bytes, to compare against the size the server stores and the logo the receipt
    // carries.
    const QByteArray bytes = lido.readAll();

    TfrmConfigEmpresa tela;
    // The image picker is replaced so the screen receives the file without showing a file dialog.
    tela.EscolherImagem = [arquivo](QWidget*) { return arquivo; };
    tela.show();
    // Ready when not busy and showing no message; any message is printed if the wait fails.
    ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado() && Texto(tela, "lblMensagem").isEmpty(); }))
        << Texto(tela, "lblMensagem").toStdString();

    Clicar(tela, "btnLogoEnviar");
    ASSERT_TRUE(EsperarAte([&] {
        // The info label begins with the dimensions once the upload is reflected; the wait also
        // requires the screen to be idle.
        return Texto(tela, "lblLogoInfo").startsWith("240 x 60 px  -  ") && !tela.Ocupado();
    })) << Texto(tela, "lblLogoInfo").toStdString()
        << " / " << Texto(tela, "lblMensagem").toStdString();
    EXPECT_EQ(Texto(tela, "lblMensagem"), "Logo enviada.");
    ASSERT_TRUE(EsperarAte([&] { return !Controle<QLabel>(tela, "imgLogo")->pixmap().isNull(); }));

    Digitar(tela, "edtFantasia", "Estacionamento Logo");
    Digitar(tela, "edtEmail", "contato@logo.com.br");
    Digitar(tela, "edtRua", "Rua das Placas");
    Digitar(tela, "edtVagas", "25");
    Controle<QCheckBox>(tela, "chkLogoCupom")->setChecked(true);
    Clicar(tela, "btnSalvar");
    // A successful save closes the screen with mrOk.
    ASSERT_TRUE(EsperarAte([&] { return tela.result() == mrOk; })) << Texto(tela, "lblMensagem").toStdString();

    const TResultadoEmpresa empresa = TConfigService::Empresa();
    ASSERT_TRUE(empresa.Ok) << empresa.Mensagem.toStdString();
    EXPECT_EQ(empresa.Empresa.NomeFantasia, "Estacionamento Logo");
    EXPECT_EQ(empresa.Empresa.Vagas, 25);
    EXPECT_TRUE(empresa.Empresa.TemLogo);
    EXPECT_EQ(empresa.Empresa.LogoMime, "image/png");
    // The stored size must equal the file's size, so the PNG was sent unaltered.
    EXPECT_EQ(empresa.Empresa.LogoBytes, bytes.size());

    // The entry is made after saving, so its receipt carries the new company data.
    const TResultadoEntrada entrada = TPatioService::Entrar(QStringLiteral("LGO1A23"), QString(),
        QStringLiteral("Onix"), QStringLiteral("Prata"), QUuid::createUuid().toString(QUuid::WithoutBraces), false);
    ASSERT_TRUE(entrada.Ok) << entrada.Mensagem.toStdString();
    const TResultadoImpressao recibo = TPatioService::Impressao(entrada.Id, QStringLiteral("entrada"), false);
    ASSERT_TRUE(recibo.Ok) << recibo.Mensagem.toStdString();
    EXPECT_EQ(recibo.Dados["estabelecimento"]["nome"], "Estacionamento Logo");
    const std::string base64 = recibo.Dados["logo_base64"];
    // The receipt's base64 logo decodes to exactly the bytes that were sent.
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(base64)), bytes);

    TRelatorio relatorio;
    ASSERT_EQ(TComprovante(recibo.Dados).Preparar(relatorio), QString());
    ASSERT_FALSE(relatorio.Paginas().empty());
    const auto& imagens = relatorio.Paginas()[0].Imagens;
    // Looks for an image drawn at about 4:1, the proportions of the 240 by 60 logo.
    const bool nossaLogo = std::any_of(imagens.begin(), imagens.end(), [](const TImagemPronta& imagem) {
        return std::abs(imagem.Destino.width() / imagem.Destino.height() - 4.0) < 0.1;
    });
    EXPECT_TRUE(nossaLogo) << "an image with our logo's proportions, not the built-in one's";
}

} // namespace
