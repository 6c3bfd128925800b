/*
 * Tests the reports screen against a scripted fake server. Each test queues JSON replies for
 * /relatorios/<kind>, opens the screen with a fixed "today" and fake print, PDF and issuer
 * outputs, then checks the grid, summary, chart, period shortcuts, validation, printing and
 * session expiry. SetUp points the client at the fake server and seeds the session. Saidas records
 * each preview into Previas and TextosDaPrevia and hands back ArquivoPdf as the chosen file. The
 * screen generates once as soon as it is shown, so the helpers wait for a request count and an
 * idle screen before any assertion runs.
 */
#include <gtest/gtest.h>

#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <cmath>

#include "DialogosFalsos.h"
#include "Rvx.RelImpressao.h"
#include "Rvx.Session.h"
#include "Rvx.Tabela.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "uRelatorios.h"

namespace {

// Reply with typed columns, summary and a bar chart; the tests expect tickets 1234 shown as
// "1.234" and total 1500.5 as "R$ 1.500,50".
const std::string Faturamento = R"({
  "titulo": "Faturamento", "periodo": {"de": "2025-05-01", "ate": "2025-05-20"},
  "colunas": [{"chave": "dia", "titulo": "Data", "tipo": "data"}, {"chave": "tickets", "titulo": "Tickets", "tipo": "numero"},
              {"chave": "total", "titulo": "Total", "tipo": "moeda"}],
  "linhas": [{"dia": "2025-05-02", "tickets": 1234, "total": 1500.5}, {"dia": "2025-05-03", "tickets": 2, "total": 20}],
  "resumo": [{"rotulo": "Faturamento", "valor": "R$ 1.520,50"}, {"rotulo": "Tickets fechados", "valor": "1.236"}],
  "grafico": {"titulo": "Faturamento por dia", "tipo": "barras", "rotulos": ["02/05", "03/05"], "valores": [1500.5, 20]}
})";

// Reply with no rows and no "grafico" key, used to check the empty-period message and the hidden
// chart.
const std::string CaixaVazio = R"({
  "titulo": "Caixa", "periodo": {"de": "2025-05-01", "ate": "2025-05-20"},
  "colunas": [{"chave": "numero", "titulo": "Nº"}], "linhas": [], "resumo": []
})";

class TelaRelatorios : public ::testing::Test {
protected:
    // Holds the scripted replies and records every request; Pedidos and UltimaConsulta read from
    // it.
    TServidorFalso Servidor;
    // Captures dialogs instead of showing them, so tests can assert on their type and text.
    TDialogosFalsos Dialogos;
    // Counts preview calls; tests compare it before and after Ctrl+P to prove nothing was printed.
    int Previas = 0;
    QStringList TextosDaPrevia;
    // Path returned by the fake save dialog; set per test before pressing the PDF button.
    QString ArquivoPdf;

    void SetUp() override
    {
        // The client must point at the fake server before the screen is built, or its first
        // request would miss the scripted routes.
        ApontarClientePara(Servidor);
        Sessao().Limpar();
        Sessao().DefinirTokens("tk", "rf");
        Sessao().Perfil = "admin";
        // Refresh always fails, so an expired token cannot be renewed;
        // SessaoExpiradaFechaComAbortar relies on this to reach the abort path.
        Servidor.Roteirizar("POST", "/auth/refresh", {401, EnvelopeErro("token", "Expirado")});
    }
    // Clears the tokens so session state does not carry over into the next test.
    void TearDown() override { Sessao().Limpar(); }

    TSaidasRelatorio Saidas()
    {
        // Joins each text block's lines with spaces so whole phrases such as the emission stamp
        // can be matched with contains; at(0) requires the printed report to have at least one
        // page.
        return {[this](TRelatorio& impresso, QWidget*) {
                    ++Previas;
                    TextosDaPrevia.clear();
                    for (const TTextoPronto& texto : impresso.Paginas().at(0).Textos)
                        TextosDaPrevia << texto.Linhas.join(QLatin1Char(' '));
                },
            [this](QWidget*) { return ArquivoPdf; },
            [] {
                // Fixed issuer and time keep the printed stamp deterministic: "Emitido em
                // 20/05/2025 18:05 por Ana".
                return TEmissao{"Central", "Ana", QDateTime(QDate(2025, 5, 20), QTime(18, 5))};
            }};
    }

    // The screen generates on show, so Abrir waits for that first request; EXPECT is used because
    // ASSERT cannot return from a value-returning function.
    std::unique_ptr<TfrmRelatorios> Abrir(QDate hoje = {2025, 5, 20})
    {
        auto tela = std::make_unique<TfrmRelatorios>(
            nullptr, [hoje] { return hoje; }, Saidas());
        tela->show();
        EXPECT_TRUE(Gerou(*tela, 1));
        return tela;
    }

    size_t Pedidos(const std::string& tipo = "faturamento") const
    {
        return Servidor.Requisicoes("GET", "/relatorios/" + tipo).size();
    }
    std::string UltimaConsulta(const std::string& tipo = "faturamento") const
    {
        // back() needs at least one recorded request of this kind.
        return Servidor.Requisicoes("GET", "/relatorios/" + tipo).back().Consulta;
    }
    bool Gerou(const TfrmRelatorios& tela, size_t vezes, const std::string& tipo = "faturamento") const
    {
        // Uses >= so requests from earlier steps count, and also waits for the screen to leave its
        // busy state so results are on screen.
        return EsperarAte([&] { return Pedidos(tipo) >= vezes && !tela.Ocupado(); });
    }
    static QString Mensagem(const QObject& tela) { return Controle<QLabel>(tela, "lblMensagem")->text(); }
    static void CtrlP(QWidget& tela)
    {
        // The shortcut only fires in the active window, so it is activated before the key press.
        QApplication::setActiveWindow(&tela);
        QTest::keyClick(Controle<QTableView>(tela, "dbgRel"), Qt::Key_P, Qt::ControlModifier);
    }
};

TEST_F(TelaRelatorios, GeraAoAbrirComOMesEMostraGradeResumoEGrafico)
{
    Servidor.Roteirizar("GET", "/relatorios/faturamento", {200, EnvelopeOk(Faturamento)});
    auto tela = Abrir();
    // Default period is the first of the month through today: today 2025-05-20 gives
    // de=2025-05-01.
    EXPECT_EQ(UltimaConsulta(), "de=2025-05-01&ate=2025-05-20");
    EXPECT_EQ(Texto(*tela, "lblSub"), "O que foi cobrado nos tickets fechados, dia a dia");
    EXPECT_EQ(Mensagem(*tela), "2 linha(s).");

    auto* grade = Controle<QTableView>(*tela, "dbgRel");
    const auto* tabela = qobject_cast<const TTabelaMemoria*>(grade->model());
    ASSERT_TRUE(tabela);
    ASSERT_EQ(tabela->Campos().size(), 3);
    // Fields are named by position (C0, C1, C2), not by the JSON keys.
    EXPECT_EQ(tabela->Campo(1).Nome, "C1");
    EXPECT_EQ(tabela->TituloExibido(2), "Total");
    EXPECT_EQ(tabela->Campo(2).Largura, 12);
    ASSERT_EQ(tabela->Linhas(), 2);
    // ISO dates from the server are shown in day/month/year form.
    EXPECT_EQ(tabela->Valor(0, "C0").toString(), "02/05/2025");
    EXPECT_EQ(tabela->Valor(0, "C1").toString(), "1.234");
    EXPECT_EQ(tabela->Valor(0, "C2").toString(), "R$ 1.500,50");
    EXPECT_EQ(grade->currentIndex().row(), 0);
    EXPECT_EQ(Controle<QPlainTextEdit>(*tela, "memResumo")->toPlainText(),
        "Faturamento:  R$ 1.520,50\nTickets fechados:  1.236");
    EXPECT_TRUE(Controle<QPushButton>(*tela, "btnImprimir")->isEnabled());

    auto* grafico = Controle<QChartView>(*tela, "chtGrafico");
    EXPECT_TRUE(grafico->isVisible());
    EXPECT_EQ(grafico->chart()->title(), "Faturamento por dia");
    // The value axis is marked at round steps (1, 2 or 5 times a power of ten) from zero up past the peak.
    const auto eixos = grafico->chart()->axes(Qt::Vertical);
    ASSERT_EQ(eixos.size(), 1);
    const auto* eixo = qobject_cast<const QValueAxis*>(eixos.front());
    ASSERT_TRUE(eixo);
    EXPECT_EQ(eixo->min(), 0);
    EXPECT_GE(eixo->max(), 1500.5);
    // Example: a 0 to 2000 axis with 5 ticks gives passo 500, floor(log10 500) = 2, so mantissa
    // 500/100 = 5, which passes.
    const double passo = (eixo->max() - eixo->min()) / (eixo->tickCount() - 1);
    const double mantissa = passo / std::pow(10, std::floor(std::log10(passo)));
    EXPECT_TRUE(mantissa == 1 || mantissa == 2 || mantissa == 5) << passo;

    // Another kind: its subtitle, its own request, and no chart when it brings none.
    Servidor.Roteirizar("GET", "/relatorios/caixa", {200, EnvelopeOk(CaixaVazio)});
    // The wait on the caixa path shows that index 4 is expected to select that kind.
    Controle<QComboBox>(*tela, "cbxTipo")->setCurrentIndex(4);
    // Count 1 because each kind is counted on its own path.
    ASSERT_TRUE(Gerou(*tela, 1, "caixa"));
    EXPECT_EQ(Texto(*tela, "lblSub"), "Aberturas, fechamentos e diferenças de conferência");
    EXPECT_EQ(Mensagem(*tela), "Nenhum movimento no período.");
    EXPECT_FALSE(grafico->isVisible());
    EXPECT_EQ(qobject_cast<const TTabelaMemoria*>(grade->model())->Linhas(), 0);
}

// A report wider than the window keeps every column whole and scrolls sideways.
TEST_F(TelaRelatorios, RelatorioLargoRolaEmVezDeCortarColunas)
{
    const std::string caixas = R"({
      "titulo": "Caixa", "periodo": {"de": "2025-05-01", "ate": "2025-05-20"},
      "colunas": [{"chave": "numero", "titulo": "Nº"}, {"chave": "estacao", "titulo": "Estação"},
                  {"chave": "aberto_em", "titulo": "Aberto em"}, {"chave": "aberto_por", "titulo": "Aberto por"},
                  {"chave": "fechado_em", "titulo": "Fechado em"}, {"chave": "fechado_por", "titulo": "Fechado por"},
                  {"chave": "abertura", "titulo": "Fundo", "tipo": "moeda"},
                  {"chave": "esperado", "titulo": "Esperado", "tipo": "moeda"},
                  {"chave": "contado", "titulo": "Contado", "tipo": "moeda"},
                  {"chave": "diferenca", "titulo": "Diferença", "tipo": "moeda"}],
      "linhas": [{"numero": "12", "estacao": "Guichê da entrada principal", "aberto_em": "15/05/2025 08:00",
                  "aberto_por": "Marina Souza Albuquerque", "fechado_em": "15/05/2025 18:30",
                  "fechado_por": "Marina Souza Albuquerque", "abertura": 150, "esperado": 1834.5, "contado": 1830,
                  "diferenca": -4.5}],
      "resumo": []
    })";
    Servidor.Roteirizar("GET", "/relatorios/faturamento", {200, EnvelopeOk(caixas)});
    auto tela = Abrir();
    auto* grade = Controle<QTableView>(*tela, "dbgRel");
    const auto* tabela = qobject_cast<const TTabelaMemoria*>(grade->model());
    ASSERT_TRUE(tabela);
    ASSERT_EQ(tabela->Campos().size(), 10);
    // Each column must be at least as wide as its first-row text, so no cell is shown cut.
    for (int coluna = 0; coluna < 10; ++coluna) {
        const QString texto = tabela->data(tabela->index(0, coluna)).toString();
        EXPECT_GE(grade->columnWidth(coluna), grade->fontMetrics().horizontalAdvance(texto))
            << texto.toStdString() << " is cut";
    }
    EXPECT_GT(grade->horizontalScrollBar()->maximum(), 0) << "the columns that do not fit are reached by scrolling";
}

TEST_F(TelaRelatorios, AtalhosDePeriodo)
{
    struct TCaso {
        QDate Hoje;
        const char* Botao;
        const char* Consulta;
    };
    // Edge cases: yesterday from 1 May falls back into April; the week of Saturday 3 May starts on
    // Sunday 27 April; last month from January crosses the year; from 31 March 2024 it ends on
    // leap day 29 February.
    const TCaso casos[] = {
        {{2025, 5, 20}, "btnHoje", "de=2025-05-20&ate=2025-05-20"},
        {{2025, 5, 1}, "btnOntem", "de=2025-04-30&ate=2025-04-30"},
        {{2025, 5, 3}, "btnSemana", "de=2025-04-27&ate=2025-05-03"},
        {{2025, 5, 20}, "btnMes", "de=2025-05-01&ate=2025-05-20"},
        {{2025, 1, 15}, "btnMesPassado", "de=2024-12-01&ate=2024-12-31"},
        {{2024, 3, 31}, "btnMesPassado", "de=2024-02-01&ate=2024-02-29"},
    };
    // One reply serves every case because only the query string is checked.
    Servidor.Roteirizar("GET", "/relatorios/faturamento", {200, EnvelopeOk(CaixaVazio)});
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Botao + caso.Hoje.toString(Qt::ISODate).toStdString());
        // The server keeps requests across iterations, so counts are relative to antes.
        const size_t antes = Pedidos();
        auto tela = std::make_unique<TfrmRelatorios>(
            nullptr, [&caso] { return caso.Hoje; }, Saidas());
        tela->show();
        ASSERT_TRUE(Gerou(*tela, antes + 1));
        Clicar(*tela, caso.Botao);
        // antes + 1 was the automatic generation on show; antes + 2 is the one the button
        // triggers.
        ASSERT_TRUE(Gerou(*tela, antes + 2));
        EXPECT_EQ(UltimaConsulta(), caso.Consulta);
    }
}

TEST_F(TelaRelatorios, PeriodoInvertidoEhRecusadoSemPedido)
{
    Servidor.Roteirizar("GET", "/relatorios/faturamento", {200, EnvelopeOk(Faturamento)});
    auto tela = Abrir();
    Controle<QDateEdit>(*tela, "dtpDe")->setDate({2025, 5, 2});
    Controle<QDateEdit>(*tela, "dtpAte")->setDate({2025, 5, 1});
    Clicar(*tela, "btnGerar");
    // Still 1: the inverted period is refused before any request is sent.
    EXPECT_EQ(Pedidos(), 1u);
    ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
    EXPECT_EQ(Dialogos.Ultimo().Tipo, taAviso);
    EXPECT_EQ(Dialogos.Ultimo().Texto, "A data inicial não pode ser depois da final.");
}

TEST_F(TelaRelatorios, CtrlPNuncaImprimeORelatorioDeAntesDeUmaFalha)
{
    Servidor.Roteirizar("GET", "/relatorios/faturamento", {200, EnvelopeOk(Faturamento)});
    // Replies are queued in order: the test expects the 200 on opening and the 500 on the F5
    // refresh.
    Servidor.Roteirizar("GET", "/relatorios/faturamento", {500, EnvelopeErro("banco", "Banco indisponível.")});
    auto tela = Abrir();
    CtrlP(*tela);
    ASSERT_EQ(Previas, 1);
    EXPECT_TRUE(TextosDaPrevia.contains("Faturamento"));
    EXPECT_TRUE(TextosDaPrevia.contains("Emitido em 20/05/2025 18:05 por Ana"));

    QApplication::setActiveWindow(tela.get());
    // F5 on the grid regenerates the report, which this time fails.
    QTest::keyClick(Controle<QTableView>(*tela, "dbgRel"), Qt::Key_F5);
    ASSERT_TRUE(Gerou(*tela, 2));
    EXPECT_EQ(Mensagem(*tela), "Banco indisponível.");
    EXPECT_EQ(qobject_cast<const TTabelaMemoria*>(Controle<QTableView>(*tela, "dbgRel")->model())->Linhas(), 2)
        << "a falha deixa a tabela anterior na tela";
    // Both outputs are disabled after a failure even though the old rows stay visible.
    EXPECT_FALSE(Controle<QPushButton>(*tela, "btnImprimir")->isEnabled());
    EXPECT_FALSE(Controle<QPushButton>(*tela, "btnPdf")->isEnabled());
    CtrlP(*tela);
    EXPECT_EQ(Previas, 1) << "nada impresso depois da falha";
    // Ctrl+P after the failure neither previews nor raises a dialog.
    EXPECT_TRUE(Dialogos.Pedidos().empty());
}

TEST_F(TelaRelatorios, SalvarPdfGravaAsMesmasPaginas)
{
    Servidor.Roteirizar("GET", "/relatorios/faturamento", {200, EnvelopeOk(Faturamento)});
    auto tela = Abrir();
    QTemporaryDir pasta;
    // Given without extension; the screen appends ".pdf", as the next lines check.
    ArquivoPdf = pasta.filePath("faturamento");
    Clicar(*tela, "btnPdf");
    QFile pdf(ArquivoPdf + ".pdf");
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << "a extensão é acrescentada";
    // Every PDF file starts with the "%PDF-" header.
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF-"));
    EXPECT_EQ(Mensagem(*tela), "Relatório salvo em " + ArquivoPdf + ".pdf.");
}

TEST_F(TelaRelatorios, SessaoExpiradaFechaComAbortar)
{
    Servidor.Roteirizar("GET", "/relatorios/faturamento", {401, EnvelopeErro("token", "Expirado")});
    // Built on the stack because the screen closes itself and the test only inspects its result.
    TfrmRelatorios tela(
        nullptr, [] { return QDate(2025, 5, 20); }, Saidas());
    tela.show();
    // Report 401 plus refresh 401 makes the screen close with mrAbortar after warning about the
    // expired session.
    ASSERT_TRUE(EsperarAte([&] { return !tela.isVisible(); }));
    EXPECT_EQ(tela.result(), mrAbortar);
    EXPECT_EQ(Dialogos.Ultimo().Texto, "Sua sessão expirou. Entre novamente.");
}

} // namespace
