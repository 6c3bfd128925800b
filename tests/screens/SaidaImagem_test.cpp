// Draws the exit screen with a charge in several segments, its candidate list and the payment
// dialog into PNGs, to check their look by eye.
// Writes only when TARVOLA_PASTA_SAIDA names a folder (scripts/ver-imagens.sh saida).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "DialogosFalsos.h"
#include "Rvx.Json.h"
#include "Rvx.Session.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "uPagamento.h"
#include "uSaida.h"

namespace {

QString Pasta()
{
    // Empty when the variable is unset, which makes the test skip.
    return QString::fromLocal8Bit(qgetenv("TARVOLA_PASTA_SAIDA"));
}

bool Salvar(QWidget& tela, const char* nome)
{
    // Short wait so layout and painting settle before the capture.
    QTest::qWait(150);
    QDir().mkpath(Pasta());
    // grab renders the widget to a pixmap; a false result from save makes the caller's ASSERT fail
    // instead of silently writing nothing.
    return tela.grab().save(QDir(Pasta()).filePath(QString::fromLatin1(nome)));
}

std::string DetalheComTrechos()
{
    // Entry is set 26 hours before now, matching the "1d 02h" permanence text. The segments add up
    // to 12 + 36 + 25 + 30 = 103, the parking value, and 103 - 5 + 8.5 + 40 = 146.5 is the total.
    const TJson dados = {
        {"ticket",
            {{"id", 41}, {"numero", "000241"}, {"placa", "RIO2A19"}, {"modelo", "Onix"}, {"cor", "Branco"},
                {"status", "aberto"},
                {"entrada", QDateTime::currentDateTimeUtc().addSecs(-26 * 3600).toString(Qt::ISODate).toStdString()}}},
        {"calculo",
            {{"permanencia", {{"texto", "1d 02h"}}}, {"tarifa_aplicada", {{"nome_dia", "Segunda-feira"}}},
                {"trechos",
                    {{{"descricao", "Primeira hora"}, {"valor", 12.0}},
                        {{"descricao", "Horas seguintes (9 x R$ 4,00)"}, {"valor", 36.0}},
                        {{"descricao", "Pernoite"}, {"valor", 25.0}},
                        {{"descricao", "Diária do dia seguinte (limite)"}, {"valor", 30.0}}}},
                {"valor_estacionamento", 103.0}, {"desconto", 5.0}, {"valor_produtos", 8.5}, {"valor_servicos", 40.0},
                {"valor_total", 146.5}}},
    };
    return dados.dump();
}

TEST(ImagemSaida, TelaComTrechosListaEPagamento)
{
    if (Pasta().isEmpty())
        GTEST_SKIP() << "sem pasta de saída";
    TServidorFalso servidor;
    ApontarClientePara(servidor);
    TDialogosFalsos dialogos;
    Sessao().DefinirTokens("tk", "rf");
    Sessao().Perfil = "admin";
    // Detail reply used when the screen opens ticket 41.
    servidor.Roteirizar("GET", "/patio/41", {200, EnvelopeOk(DetalheComTrechos())});
    // Search reply with three open tickets so the candidate list has several rows.
    servidor.Roteirizar("GET", "/patio/buscar",
        {200, EnvelopeOk(R"([{"id": 41, "numero": "000241", "placa": "RIO2A19", "modelo": "Onix", "status": "aberto"},
                             {"id": 43, "numero": "000243", "placa": "RIO2B52", "modelo": "HB20", "status": "aberto"},
                             {"id": 47, "numero": "000247", "placa": "RIO5F71", "modelo": "Kwid", "status": "aberto"}])")});

    {
        TfrmSaida tela(41);
        tela.show();
        ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado(); }));
        // CPF typed so the capture shows the field filled in.
        Controle<QLineEdit>(tela, "edtCpf")->setText("529.982.247-25");
        ASSERT_TRUE(Salvar(tela, "saida_trechos.png"));
    }
    {
        TfrmSaida tela;
        tela.show();
        Controle<QLineEdit>(tela, "edtBusca")->setText("RIO");
        // Return triggers the search for "RIO", answered by the scripted list.
        QTest::keyClick(&tela, Qt::Key_Return);
        ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado(); }));
        ASSERT_TRUE(Salvar(tela, "saida_lista.png"));
    }
    {
        TfrmPagamento tela;
        // Total matches the detail's valor_total; three payment methods with only the first
        // flagged true.
        tela.Preparar(146.5,
            {{1, "Dinheiro", "dinheiro", true}, {2, "Cartão de crédito", "credito", false}, {3, "Pix", "pix", false}});
        tela.show();
        Controle<QComboBox>(tela, "cmbForma")->setCurrentIndex(1);
        Controle<QLineEdit>(tela, "edtValor")->setText("100,00");
        // Adds two payments, the second alone larger than the total, before the capture.
        Controle<QPushButton>(tela, "btnAdicionar")->click();
        Controle<QComboBox>(tela, "cmbForma")->setCurrentIndex(0);
        Controle<QLineEdit>(tela, "edtValor")->setText("1.050,00");
        Controle<QPushButton>(tela, "btnAdicionar")->click();
        ASSERT_TRUE(Salvar(tela, "pagamento.png"));
    }
    // Clears the tokens set above so they do not reach later tests.
    Sessao().Limpar();
}

} // namespace
