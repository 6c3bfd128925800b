/*
 * Tests TfrmCaixaHistorico, the cash-drawer history screen, against a scripted fake server. On
 * show it requests GET /caixa for a date range computed from an injected "today", then fills
 * dbgCaixas with formatted values and per-row text colors. Choosing a row loads that drawer's
 * movements from /caixa/{id} into dbgMov. Reprinting asks TfrmEscolherCupom for a copy type,
 * fetches /caixa/{id}/impressao and sends the pages to a swapped-in printer. Scripted responses
 * for one route are consumed in order, and the fake dialogs record every warning shown.
 */
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "../printing/AmostrasComprovante.h"
#include "DialogosFalsos.h"
#include "Rvx.Impressora.h"
#include "Rvx.Session.h"
#include "Rvx.Tabela.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "uCaixaGrade.h"
#include "uCaixaHistorico.h"
#include "uEscolherCupom.h"

namespace {

using namespace std::chrono_literals;

// Builds a local-time moment on a day of May 2024 and sends it as UTC ISO text. The screen shows
// it back in local time, so the table reads "dd/05/2024 hh:00".
std::string Iso(int dia, int hora)
{
    return QDateTime(QDate(2024, 5, dia), QTime(hora, 0)).toUTC().toString(Qt::ISODate).toStdString();
}

// Drawer 3 still open; drawer 2 closed R$ 10,00 over; drawer 1 closed without difference.
const std::string TresCaixas = R"([
  {"id": 3, "status": "aberto", "aberto_por": "Carla", "aberto_em": ")"
    + Iso(20, 7) + R"("},
  {"id": 2, "status": "fechado", "aberto_por": "Bia", "aberto_em": ")"
    + Iso(19, 7) + R"(",
   "fechado_por": "Bia", "fechado_em": ")"
    + Iso(19, 19) + R"(",
   "valor_calculado": 300, "valor_informado": 310, "diferenca": 10},
  {"id": 1, "status": "fechado", "aberto_por": "Ana", "aberto_em": ")"
    + Iso(18, 7) + R"(",
   "fechado_por": "Ana", "fechado_em": ")"
    + Iso(18, 19) + R"(",
   "valor_calculado": 200, "valor_informado": 200, "diferenca": 0}])";

std::string Detalhe(int id, const std::string& movimentos)
{
    return "{\"id\": " + std::to_string(id) + ", \"movimentos\": [" + movimentos + "]}";
}

// Each movement's descricao repeats its tipo. Every movement is dated the 18th at 10:00.
std::string Mov(const char* tipo, double valor)
{
    return std::string("{\"tipo\": \"") + tipo + "\", \"descricao\": \"" + tipo
        + "\", \"valor\": " + std::to_string(valor) + ", \"criado_em\": \"" + Iso(18, 10) + "\"}";
}

// Stands in for the system printers. The default printer is named "Termica". Each print call
// counts one job and returns an empty string, which the screen treats as success.
class ImpressorasFalsas final : public IImpressoras {
public:
    QString Padrao() const override { return QStringLiteral("Termica"); }
    double MargemEsquerdaMm(const QString&) const override { return 0; }
    std::vector<QPageSize> Papeis(const QString&) const override { return {}; }
    QString Imprimir(const std::vector<TPaginaPronta>&, const QString&) override
    {
        ++Trabalhos;
        return {};
    }
    int Trabalhos = 0;
};

class HistoricoDeCaixas : public ::testing::Test {
protected:
    TServidorFalso Servidor;
    TDialogosFalsos Dialogos;

    void SetUp() override
    {
        ApontarClientePara(Servidor);
        Sessao().Limpar();
        Sessao().DefinirTokens("tk", "rf");
        Sessao().Perfil = "admin";
        // Refreshing the token always fails. A 401 on any other call therefore cannot be
        // recovered, and the screen aborts.
        Servidor.Roteirizar("POST", "/auth/refresh", {401, EnvelopeErro("token", "Expirado")});
    }
    void TearDown() override { Sessao().Limpar(); }

    // Fixes the screen's idea of today so the month ranges are predictable.
    static TfrmCaixaHistorico::THoje Dia(int ano, int mes, int dia)
    {
        return [=] { return QDate(ano, mes, dia); };
    }
    // Counts only list requests on "/caixa"; detail and print paths are counted separately.
    size_t Buscas() const { return Servidor.Requisicoes("GET", "/caixa").size(); }
    std::string UltimaConsulta() const { return Servidor.Requisicoes("GET", "/caixa").back().Consulta; }
    // Waits until enough list requests were made and the screen is no longer busy, so the reply
    // has already been applied.
    bool Buscou(const TfrmCaixaHistorico& tela, size_t vezes) const
    {
        return EsperarAte([&] { return Buscas() >= vezes && !tela.Ocupado(); });
    }
    static QString Mensagem(const QObject& tela) { return Controle<QLabel>(tela, "lblMensagem")->text(); }
    static const TTabelaMemoria& Tabela(const QObject& tela, const char* grade)
    {
        return *qobject_cast<const TTabelaMemoria*>(Controle<QTableView>(tela, grade)->model());
    }
    static void Clicar(const QObject& tela, const char* botao)
    {
        QTest::mouseClick(Controle<QPushButton>(tela, botao), Qt::LeftButton);
    }
};

TEST_F(HistoricoDeCaixas, PrimeiraBuscaDoMesComColunasECores)
{
    Servidor.Roteirizar("GET", "/caixa", {200, EnvelopeOk(TresCaixas)});
    TfrmCaixaHistorico tela(nullptr, Dia(2024, 5, 20));
    tela.show();
    ASSERT_TRUE(Buscou(tela, 1));
    // The first search runs from the first day of the current month through today.
    EXPECT_EQ(UltimaConsulta(), "data_inicio=2024-05-01&data_fim=2024-05-20");
    EXPECT_EQ(Mensagem(tela), "3 caixa(s).");
    EXPECT_TRUE(Controle<QPushButton>(tela, "btnImprimir")->isEnabled());

    const TTabelaMemoria& t = Tabela(tela, "dbgCaixas");
    const auto* cores = dynamic_cast<const TDelegadoCores*>(Controle<QTableView>(tela, "dbgCaixas")->itemDelegate());
    ASSERT_TRUE(cores);
    const QStringList campos = {
        "Numero", "Abertura", "AbertoPor", "Fechamento", "FechadoPor", "Esperado", "Contado", "Diferenca", "Situacao"};
    struct TLinha {
        QStringList Valores;
        QColor Cor;
    };
    // The open drawer shows dashes for unset values and navy text. The drawer closed with a
    // difference uses CorSangria. The one closed without difference has no color (an invalid
    // QColor).
    const std::vector<TLinha> esperadas = {
        {{"3", "20/05/2024 07:00", "Carla", "-", "-", "-", "-", "-", "Aberto"}, QColor(0, 0, 0x80)},
        {{"2", "19/05/2024 07:00", "Bia", "19/05/2024 19:00", "Bia", "R$ 300,00", "R$ 310,00", "R$ 10,00", "Fechado"},
            QColor(CorSangria)},
        {{"1", "18/05/2024 07:00", "Ana", "18/05/2024 19:00", "Ana", "R$ 200,00", "R$ 200,00", "R$ 0,00", "Fechado"},
            QColor()},
    };
    ASSERT_EQ(t.Linhas(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QStringList valores;
        for (const QString& campo : campos)
            valores << t.Valor(i, campo).toString();
        EXPECT_EQ(valores, esperadas[i].Valores);
        EXPECT_EQ(cores->CorDoTexto(i), esperadas[i].Cor);
    }
    // The Id column is loaded but hidden, and the first row is current after loading.
    EXPECT_TRUE(Controle<QTableView>(tela, "dbgCaixas")->isColumnHidden(t.IndiceCampo("Id")));
    EXPECT_EQ(Controle<QTableView>(tela, "dbgCaixas")->currentIndex().row(), 0);
}

TEST_F(HistoricoDeCaixas, BotoesDePeriodo)
{
    struct TCaso {
        QDate Hoje;
        const char* Botao;
        QDate De, Ate;
    };
    // Covers the current month; last month across a year boundary (January → December); and last
    // month from March 31 into leap-year February, ending on the 29th.
    const std::vector<TCaso> casos = {
        {{2024, 5, 20}, "btnMes", {2024, 5, 1}, {2024, 5, 20}},
        {{2025, 1, 15}, "btnMesPassado", {2024, 12, 1}, {2024, 12, 31}},
        {{2024, 3, 31}, "btnMesPassado", {2024, 2, 1}, {2024, 2, 29}},
    };
    Servidor.Roteirizar("GET", "/caixa", {200, EnvelopeOk("[]")});
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Botao + caso.Hoje.toString(Qt::ISODate).toStdString());
        TfrmCaixaHistorico tela(nullptr, [&caso] { return caso.Hoje; });
        // All cases share one fake server, so the expected count starts from the requests already
        // made.
        const size_t primeira = Buscas() + 1;
        tela.show();
        ASSERT_TRUE(Buscou(tela, primeira));
        const size_t antes = Buscas();
        // dtpDe is first moved to an unrelated date, proving the button overwrites both dates.
        Controle<QDateEdit>(tela, "dtpDe")->setDate({2020, 1, 1});
        Clicar(tela, caso.Botao);
        ASSERT_TRUE(Buscou(tela, antes + 1));
        EXPECT_EQ(Controle<QDateEdit>(tela, "dtpDe")->date(), caso.De);
        EXPECT_EQ(Controle<QDateEdit>(tela, "dtpAte")->date(), caso.Ate);
        EXPECT_EQ(UltimaConsulta(),
            "data_inicio=" + caso.De.toString(Qt::ISODate).toStdString()
                + "&data_fim=" + caso.Ate.toString(Qt::ISODate).toStdString());
    }
}

TEST_F(HistoricoDeCaixas, PeriodoInvertidoEhRecusadoSemPedidoEF5Busca)
{
    Servidor.Roteirizar("GET", "/caixa", {200, EnvelopeOk("[]")});
    TfrmCaixaHistorico tela(nullptr, Dia(2024, 5, 20));
    tela.show();
    ASSERT_TRUE(Buscou(tela, 1));
    EXPECT_EQ(Mensagem(tela), "Nenhum caixa aberto neste período.");
    EXPECT_FALSE(Controle<QPushButton>(tela, "btnImprimir")->isEnabled());

    // A start after the end is refused on the screen: no request is sent, and one warning is
    // shown.
    Controle<QDateEdit>(tela, "dtpDe")->setDate({2024, 5, 21});
    Clicar(tela, "btnBuscar");
    EXPECT_EQ(Buscas(), 1u);
    ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
    EXPECT_EQ(Dialogos.Ultimo().Tipo, taAviso);
    EXPECT_EQ(Dialogos.Ultimo().Texto, "A data inicial não pode ser depois da final.");

    Controle<QDateEdit>(tela, "dtpDe")->setDate({2024, 5, 20});
    // F5 is a window shortcut, so the screen must be the active window for the key to reach it.
    QApplication::setActiveWindow(&tela);
    QTest::keyClick(Controle<QTableView>(tela, "dbgCaixas"), Qt::Key_F5);
    ASSERT_TRUE(Buscou(tela, 2));
    // F5 searches with the dates as they stand: the 20th through the 20th.
    EXPECT_EQ(UltimaConsulta(), "data_inicio=2024-05-20&data_fim=2024-05-20");
}

TEST_F(HistoricoDeCaixas, FalhaMantemAListaESessaoExpiradaAborta)
{
    // Three replies for the same route, consumed in order: success, server error, expired token.
    Servidor.Roteirizar("GET", "/caixa", {200, EnvelopeOk(TresCaixas)});
    Servidor.Roteirizar("GET", "/caixa", {500, EnvelopeErro("banco", "")});
    Servidor.Roteirizar("GET", "/caixa", {401, EnvelopeErro("token", "Expirado")});
    TfrmCaixaHistorico tela(nullptr, Dia(2024, 5, 20));
    tela.show();
    ASSERT_TRUE(Buscou(tela, 1));
    Clicar(tela, "btnBuscar");
    // While loading, the message reads "Carregando..." and every search and print button is
    // disabled.
    EXPECT_EQ(Mensagem(tela), "Carregando...");
    for (const char* nome : {"btnBuscar", "btnMes", "btnMesPassado", "btnImprimir"})
        EXPECT_FALSE(Controle<QWidget>(tela, nome)->isEnabled()) << nome;
    ASSERT_TRUE(Buscou(tela, 2));
    EXPECT_EQ(Mensagem(tela), "Não foi possível carregar o histórico de caixas.");
    // A failed search keeps the three rows from the previous success.
    EXPECT_EQ(Tabela(tela, "dbgCaixas").Linhas(), 3);
    EXPECT_TRUE(Controle<QPushButton>(tela, "btnBuscar")->isEnabled());

    Clicar(tela, "btnBuscar");
    // After the 401, the failed token refresh closes the screen with mrAbortar and a session
    // message.
    ASSERT_TRUE(EsperarAte([&] { return !tela.isVisible(); }));
    EXPECT_EQ(tela.result(), mrAbortar);
    EXPECT_EQ(Dialogos.Ultimo().Texto, "Sua sessão expirou. Entre novamente.");
}

TEST_F(HistoricoDeCaixas, SoOsMovimentosDaUltimaLinhaEscolhida)
{
    Servidor.Roteirizar("GET", "/caixa", {200, EnvelopeOk(TresCaixas)});
    // Delays make the replies for drawers 3 and 2 arrive after drawer 1's. Drawer 3 is row 0,
    // current after load, and rows 1 and 2 are chosen next. The late, stale replies must not
    // replace drawer 1's movements.
    Servidor.Roteirizar("GET", "/caixa/3", {200, EnvelopeOk(Detalhe(3, Mov("entrada", 1))), 400ms});
    Servidor.Roteirizar("GET", "/caixa/2", {200, EnvelopeOk(Detalhe(2, Mov("entrada", 2))), 250ms});
    Servidor.Roteirizar("GET", "/caixa/1",
        {200,
            EnvelopeOk(Detalhe(1,
                Mov("sangria", 50) + "," + Mov("suprimento", 50) + "," + Mov("saida", 7) + "," + Mov("estorno", 3) + ","
                    + Mov("entrada", 20)))});
    TfrmCaixaHistorico tela(nullptr, Dia(2024, 5, 20));
    tela.show();
    ASSERT_TRUE(Buscou(tela, 1));
    auto* grade = Controle<QTableView>(tela, "dbgCaixas");
    grade->selectRow(1);
    grade->selectRow(2);
    ASSERT_TRUE(EsperarAte([&] {
        return Servidor.Requisicoes("GET", "/caixa/3").size() == 1
            && Servidor.Requisicoes("GET", "/caixa/2").size() == 1;
    }));
    // 600 ms outlasts the longest delay of 400 ms.
    QTest::qWait(600); // the slower answers for the rows left behind have arrived by now

    const TTabelaMemoria& mov = Tabela(tela, "dbgMov");
    // Types are shown by label. An "estorno" is labelled Saída and stays positive, while sangria
    // and saida are negated.
    const std::vector<std::pair<QString, QString>> esperados = {
        {"Sangria", "R$ -50,00"},
        {"Suprimento", "R$ 50,00"},
        {"Saída", "R$ -7,00"},
        {"Saída", "R$ 3,00"}, // only "sangria" and "saida" are listed negative
        {"Entrada", "R$ 20,00"},
    };
    ASSERT_EQ(mov.Linhas(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(mov.Valor(i, "Tipo").toString(), esperados[i].first) << i;
        EXPECT_EQ(mov.Valor(i, "Valor").toString(), esperados[i].second) << i;
    }
    EXPECT_EQ(Servidor.Requisicoes("GET", "/caixa/1").size(), 1u);
}

TEST_F(HistoricoDeCaixas, ReimpressaoComEscolhaFalhaESucesso)
{
    ImpressorasFalsas impressoras;
    // Routes printing to the fake printers for the scope of this test.
    TTrocaImpressoras troca(impressoras);
    Servidor.Roteirizar("GET", "/caixa", {200, EnvelopeOk(TresCaixas)});
    // The first print request fails with the message "Falhou."; the second returns a closing
    // sample.
    Servidor.Roteirizar("GET", "/caixa/3/impressao", {500, EnvelopeErro("x", "Falhou.")});
    Servidor.Roteirizar("GET", "/caixa/3/impressao", {200, EnvelopeOk(Amostras::Fechamento().dump())});
    TfrmCaixaHistorico tela(nullptr, Dia(2024, 5, 20));
    tela.show();
    ASSERT_TRUE(Buscou(tela, 1));

    // Cancelled choice: nothing printed, the message line as it was.
    AoAbrir<TfrmEscolherCupom>([](TfrmEscolherCupom& t) { t.reject(); });
    Clicar(tela, "btnImprimir");
    QTest::qWait(100);
    // Cancelling the choice sends no print request at all.
    EXPECT_TRUE(Servidor.Requisicoes("GET", "/caixa/3/impressao").empty());
    EXPECT_EQ(Mensagem(tela), "3 caixa(s).");

    // Ctrl+P, detailed copy, failing.
    AoAbrir<TfrmEscolherCupom>([](TfrmEscolherCupom& t) { Clicar(t, "btnDetalhado"); });
    QApplication::setActiveWindow(&tela);
    QTest::keyClick(Controle<QTableView>(tela, "dbgCaixas"), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(Mensagem(tela), "Imprimindo o fechamento do caixa 3...");
    ASSERT_TRUE(EsperarAte([&] { return !Dialogos.Pedidos().empty(); }));
    // The detailed copy adds detalhado=1 to the reprint query.
    EXPECT_EQ(Servidor.Requisicoes("GET", "/caixa/3/impressao").back().Consulta, "reimpressao=1&detalhado=1");
    EXPECT_EQ(Dialogos.Ultimo().Tipo, taAviso);
    EXPECT_EQ(Dialogos.Ultimo().Texto, "Não foi possível imprimir:\r\nFalhou.");
    // After a failed print, the message line is cleared and the failure is shown as a warning.
    EXPECT_TRUE(Mensagem(tela).isEmpty());

    // Double click, summary copy, printed.
    AoAbrir<TfrmEscolherCupom>([](TfrmEscolherCupom& t) { Clicar(t, "btnResumido"); });
    auto* grade = Controle<QTableView>(tela, "dbgCaixas");
    const QRect celula = grade->visualRect(grade->model()->index(0, 0));
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, celula.center()); // a double click follows a press
    QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
    ASSERT_TRUE(EsperarAte([&] { return Mensagem(tela) == "Fechamento do caixa 3 impresso."; }));
    // The summary copy sends only reimpressao=1.
    EXPECT_EQ(Servidor.Requisicoes("GET", "/caixa/3/impressao").back().Consulta, "reimpressao=1");
    EXPECT_EQ(impressoras.Trabalhos, 1);
    // Only the earlier failure raised a dialog; the successful print reports on the message line.
    EXPECT_EQ(Dialogos.Pedidos().size(), 1u);
}

} // namespace
