// Draws the entry screen with its plate notices into PNGs, to check their look by eye.
// Writes only when TARVOLA_PASTA_ENTRADA names a folder (scripts/ver-imagens.sh entrada).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "DialogosFalsos.h"
#include "Rvx.Session.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "uEntrada.h"

namespace {

TEST(ImagemEntrada, AvisosDaPlaca)
{
    // The folder comes from the environment. An empty value skips the test instead of failing it,
    // so ordinary runs write nothing.
    const QByteArray pasta = qgetenv("TARVOLA_PASTA_ENTRADA");
    if (pasta.isEmpty())
        GTEST_SKIP() << "sem pasta de saída";
    const QDir saida(QString::fromLocal8Bit(pasta));
    // mkpath also creates missing parent folders, so a new path can be given.
    QDir().mkpath(saida.path());

    // One image per case: the file name, the plate typed, the lookup body the server returns for
    // it, and whether the screen opens in service-only mode.
    struct TCaso {
        const char* Arquivo;
        const char* Placa;
        const char* Dados;
        bool Lavagem;
    };
    const TCaso casos[] = {
        {"entrada-mensalista.png", "QTP4B52",
            R"({"origem": "cadastro", "modelo": "HB20", "cor": "PRATA",
             "mensalista": {"nome": "CARLA MENDES", "em_dia": true, "limite_veiculos": 1}})",
            false},
        {"entrada-no-patio.png", "RIO2A19",
            R"({"origem": "cadastro", "modelo": "ONIX", "cor": "BRANCO", "ja_no_patio": {"numero": "000241"}})", false},
        {"entrada-limite.png", "BRA2E19",
            R"({"origem": "cadastro", "modelo": "COMPASS", "cor": "CINZA", "mensalista": {"nome": "TRANSPORTES SILVA",
             "em_dia": true, "limite_veiculos": 2, "outro_no_patio": {"numero": "000246", "placa": "KLM1D08",
             "dentro": 2}}})",
            false},
        {"entrada-lavagem.png", "JKT5F71", R"({"origem": ""})", true},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Arquivo);
        // A new server and dialog stub for each case, so no scripted answer is left over for the
        // next one.
        TServidorFalso servidor;
        ApontarClientePara(servidor);
        TDialogosFalsos dialogos;
        Sessao().DefinirTokens("tk", "rf");
        // Both suggestion lists hold three items; the wait below uses the colour list reaching 3
        // to know the suggestions have arrived.
        servidor.Roteirizar("GET", "/modelos", {200, EnvelopeOk(R"(["ONIX", "HB20", "GOL"])")});
        servidor.Roteirizar("GET", "/cores", {200, EnvelopeOk(R"(["BRANCO", "PRATA", "PRETO"])")});
        servidor.Roteirizar("GET", std::string("/placas/") + caso.Placa, {200, EnvelopeOk(caso.Dados)});

        TfrmEntrada tela;
        tela.SoServico = caso.Lavagem;
        tela.show();
        Controle<QLineEdit>(tela, "edtPlaca")->setText(QString::fromLatin1(caso.Placa));
        Controle<QPushButton>(tela, "btnConfirmar")->click();
        // Not busy and three colours together mean that both the lookup and the suggestions are
        // done.
        ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado() && Controle<QComboBox>(tela, "cmbCor")->count() == 3; }));
        if (caso.Lavagem)
            Controle<QPushButton>(tela, "btnConfirmar")->click(); // no model yet: the message line
        // Gives pending layout and paint events time to run before the grab.
        QTest::qWait(100);
        // Fails the case when the image cannot be written to the folder.
        ASSERT_TRUE(tela.grab().save(saida.filePath(QString::fromLatin1(caso.Arquivo))));
        // The session is cleared on each pass; the next pass sets its tokens again.
        Sessao().Limpar();
    }
}

} // namespace
