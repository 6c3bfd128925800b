// Draws the open drawer and the drawer history over realistic data into PNGs, to check
// their look by eye. Writes only when TARVOLA_PASTA_CAIXA names a folder (scripts/ver-imagens.sh caixa).
#include <gtest/gtest.h>

#include <QDir>
#include <QTableView>
#include <QTest>

#include "DialogosFalsos.h"
#include "Rvx.Session.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "uCaixa.h"
#include "uCaixaHistorico.h"

namespace {

// Quando builds a local time on a day of May 2025 and turns it into a UTC ISO 8601 string. A
// screen that shows local time then shows the hour given here, for example 07:00 for Quando(12, 7,
// 0), in any time zone.
std::string Quando(int dia, int hora, int minuto)
{
    return QDateTime(QDate(2025, 5, dia), QTime(hora, minuto)).toUTC().toString(Qt::ISODate).toStdString();
}

// Mov builds one movement object on 12 May. std::to_string writes six decimals, so 32.9 becomes
// 32.900000, which is still a JSON number. The description is pasted in without escaping, so it
// must hold no quote or backslash.
std::string Mov(const char* tipo, const char* descricao, double valor, int hora, int minuto)
{
    return std::string("{\"tipo\": \"") + tipo + "\", \"descricao\": \"" + descricao
        + "\", \"valor\": " + std::to_string(valor) + ", \"criado_em\": \"" + Quando(12, hora, minuto) + "\"}";
}

// Movimentos holds eight movements of all four kinds. It ends with a negative ticket entry whose
// long description shows the outflow colour and the two-line row in the image.
const std::string Movimentos = "[" + Mov("suprimento", "Troco inicial extra", 50, 7, 5) + ","
    + Mov("entrada", "Ticket 004519 ABC1D23", 18, 8, 12) + "," + Mov("entrada", "Ticket 004520 QWE4R56", 24, 9, 40)
    + "," + Mov("entrada", "Ticket 004521 BRA2E19", 59, 11, 3) + "," + Mov("sangria", "Depósito no banco", 500, 14, 30)
    + "," + Mov("saida", "Compra de bobinas", 32.9, 15, 10) + "," + Mov("entrada", "Ticket 004522 RIO2A19", 12, 16, 45)
    + ","
    + Mov("entrada", "Ticket 004519 ABC1D23 Ajuste Dinheiro - valor corrigido pelo administrador a pedido do cliente",
        -4, 17, 20)
    + "]";

// The resumo figures are given as they stand and are not worked out from the movements, so the
// image shows exactly these totals.
const std::string CaixaAberto = R"({"id": 318, "status": "aberto", "aberto_por": "Marina", "aberto_em": ")"
    + Quando(12, 7, 0) + R"(", "valor_abertura": 100,
  "resumo": {"entradas": 4165.5, "suprimentos": 50, "sangrias": 500, "saidas": 32.9, "esperado_dinheiro": 857.1,
             "por_forma": [{"forma": "Dinheiro", "total": 1240}, {"forma": "Pix", "total": 2310.5},
                           {"forma": "Cartão débito", "total": 615}]},
  "movimentos": )"
    + Movimentos + "}";

// Caixa builds one history item. An open drawer carries only its opening fields. A closed one adds
// its closing at 19:05 and diferenca = informado - calculado, so 902.4 - 912.4 gives -10.000000.
std::string Caixa(int id, const char* por, int dia, bool fechado, double calculado, double informado)
{
    std::string c = "{\"id\": " + std::to_string(id) + ", \"status\": \"" + (fechado ? "fechado" : "aberto")
        + "\", \"aberto_por\": \"" + por + "\", \"aberto_em\": \"" + Quando(dia, 7, 0) + "\"";
    if (fechado)
        c += ", \"fechado_por\": \"" + std::string(por) + "\", \"fechado_em\": \"" + Quando(dia, 19, 5)
            + "\", \"valor_calculado\": " + std::to_string(calculado) + ", \"valor_informado\": "
            + std::to_string(informado) + ", \"diferenca\": " + std::to_string(informado - calculado);
    return c + "}";
}

class ImagensDoCaixa : public ::testing::Test {
protected:
    TServidorFalso Servidor;
    TDialogosFalsos Dialogos;
    QString Pasta;

    void SetUp() override
    {
        // Without the variable the test is skipped, so ordinary runs write no files.
        const QByteArray pasta = qgetenv("TARVOLA_PASTA_CAIXA");
        if (pasta.isEmpty())
            GTEST_SKIP() << "sem pasta de saída";
        Pasta = QString::fromLocal8Bit(pasta);
        QDir().mkpath(Pasta);
        // The fake server, the tokens and the admin profile are set before any screen is built,
        // because a screen's first load starts when it is shown.
        ApontarClientePara(Servidor);
        Sessao().DefinirTokens("tk", "rf");
        Sessao().Perfil = "admin";
    }
    // Clearing the session keeps one test's tokens and profile out of the next.
    void TearDown() override { Sessao().Limpar(); }

    void Gravar(QWidget& tela, const char* nome)
    {
        // The 200 ms wait lets pending paint events run before the grab. A failed save fails the
        // test instead of leaving a stale image.
        QTest::qWait(200);
        ASSERT_TRUE(tela.grab().save(QDir(Pasta).filePath(QString::fromLatin1(nome))));
    }
};

TEST_F(ImagensDoCaixa, CaixaAbertoDeUmTurno)
{
    Servidor.Roteirizar("GET", "/caixa/atual", {200, EnvelopeOk(CaixaAberto)});
    TfrmCaixa tela;
    tela.show();
    // The screen counts as drawn once at least one request was served and it is no longer busy.
    ASSERT_TRUE(EsperarAte([&] { return !Servidor.Requisicoes().empty() && !tela.Ocupado(); }));
    Gravar(tela, "caixa.png");
}

TEST_F(ImagensDoCaixa, HistoricoDoMes)
{
    // The list holds open drawer 318, drawer 317 short by 10, drawer 316 even and drawer 315 over
    // by 1.50.
    const std::string lista = "[" + Caixa(318, "Marina", 12, false, 0, 0) + ","
        + Caixa(317, "Paulo", 11, true, 912.4, 902.4) + "," + Caixa(316, "Marina", 10, true, 640, 640) + ","
        + Caixa(315, "Paulo", 9, true, 1204.75, 1206.25) + "]";
    Servidor.Roteirizar("GET", "/caixa", {200, EnvelopeOk(lista)});
    Servidor.Roteirizar("GET", "/caixa/318", {200, EnvelopeOk(CaixaAberto)});
    // A fixed "today" of 12 May 2025 keeps the month shown in line with the dated data, whatever
    // the real date.
    TfrmCaixaHistorico tela(nullptr, [] { return QDate(2025, 5, 12); });
    tela.show();
    // The wait covers the fetch of drawer 318's detail and the filling of its movement grid, so
    // the image includes the selected drawer's movements.
    ASSERT_TRUE(EsperarAte([&] {
        return !Servidor.Requisicoes("GET", "/caixa/318").empty() && !tela.Ocupado()
            && tela.findChild<QTableView*>("dbgMov")->model()->rowCount() > 0;
    }));
    Gravar(tela, "historico.png");
}

} // namespace
