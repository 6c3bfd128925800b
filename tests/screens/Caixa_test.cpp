/*
 * Exercises the drawer screen, its amount dialog, the closing-printout choice and the main
 * window's F4 against a fake server and fake message dialogs. Replies scripted for one route are
 * served in order, and the last one keeps answering. Each TelaDoCaixa test scripts its replies
 * first and then builds the screen. Showing the screen loads GET /caixa/atual, and that load
 * repeats after every action. The tests keep pace with these asynchronous requests by counting
 * served requests and waiting until Ocupado() turns false. Modal dialogs are driven by handlers
 * registered with AoAbrir before the click that opens them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QUuid>

#include "DialogosFalsos.h"
#include "Rvx.Session.h"
#include "Rvx.Tabela.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "uCaixa.h"
#include "uCaixaGrade.h"
#include "uCaixaHistorico.h"
#include "uCaixaValor.h"
#include "uEscolherCupom.h"
#include "uPrincipal.h"

namespace {

using namespace std::chrono_literals;

// Iso turns a local time into UTC ISO text. The screen shows it back as the given local hour, so
// 08:30 reads "01/05 às 08:30".
QString Iso(const QDate& dia, const QTime& hora)
{
    return QDateTime(dia, hora).toUTC().toString(Qt::ISODate);
}

// Mov builds one movement on 1 May 2024. Amounts carry six decimals from std::to_string, and
// descriptions are not escaped.
std::string Mov(int id, const char* tipo, const char* descricao, double valor, const QTime& hora)
{
    return "{\"id\": " + std::to_string(id) + ", \"tipo\": \"" + tipo + "\", \"descricao\": \"" + descricao
        + "\", \"valor\": " + std::to_string(valor) + ", \"criado_em\": \"" + Iso(QDate(2024, 5, 1), hora).toStdString()
        + "\"}";
}

// The open drawer 12 of the tests: opened by Ana at 08:30 with R$ 100,00.
std::string CaixaAberto(double saidas = 5)
{
    // Only saidas can change, so a test can drop the Saídas line. The other totals,
    // esperado_dinheiro 335.25 among them, stay fixed and are not derived from the movements.
    // Movement 4 has a kind the screen does not know, and movement 5 is a negative ticket entry.
    return R"({"id": 12, "status": "aberto", "aberto_por": "Ana", "aberto_em": ")"
        + Iso(QDate(2024, 5, 1), QTime(8, 30)).toStdString() + R"(", "valor_abertura": 100,
      "resumo": {"entradas": 250, "suprimentos": 20, "sangrias": 30.25, "saidas": )"
        + std::to_string(saidas) + R"(, "esperado_dinheiro": 335.25,
                 "por_forma": [{"forma": "Dinheiro", "total": 200}, {"forma": "Pix", "total": 50}]},
      "movimentos": [)"
        + Mov(1, "entrada", "Ticket 000241", 18, QTime(9, 5)) + "," + Mov(2, "sangria", "Banco", 30.25, QTime(10, 0))
        + "," + Mov(3, "suprimento", "Troco", 20, QTime(10, 30)) + ","
        + Mov(4, "estorno", "Devolução", 5, QTime(11, 45)) + ","
        + Mov(5, "entrada",
            "Ticket 000244 FGH7C33 Ajuste Dinheiro - valor corrigido pelo administrador a pedido do cliente", -4,
            QTime(12, 10))
        + "]}";
}

std::string Fechamento(double diferenca, const char* imprimir)
{
    // The counted amount is 335.25 + diferenca, so -2.5 gives 332.75. imprimir carries the print
    // policy the screen follows after the close.
    return R"({"id": 12, "status": "fechado", "valor_calculado": 335.25, "valor_informado": )"
        + std::to_string(335.25 + diferenca) + R"(, "diferenca": )" + std::to_string(diferenca) + R"(, "imprimir": ")"
        + imprimir + "\"}";
}

class TelaDoCaixa : public ::testing::Test {
protected:
    TServidorFalso Servidor;
    TDialogosFalsos Dialogos;

    void SetUp() override
    {
        ApontarClientePara(Servidor);
        Sessao().Limpar();
        Sessao().DefinirTokens("tk", "rf");
        Sessao().Perfil = "operador";
        // Refresh always answers 401, so a 401 on any other route cannot be cured by a new token
        // and ends the session.
        Servidor.Roteirizar("POST", "/auth/refresh", {401, EnvelopeErro("token", "Expirado")});
    }
    void TearDown() override { Sessao().Limpar(); }

    // A delay keeps the reply pending, so a test can act while the screen is still busy.
    void Atual(const std::string& dados, std::chrono::milliseconds atraso = {})
    {
        Servidor.Roteirizar("GET", "/caixa/atual", {200, EnvelopeOk(dados), atraso});
    }
    // Counts only the requests the fake server has received so far, which lets the waits use
    // totals.
    size_t Pedidos(const char* metodo, const std::string& caminho) const
    {
        return Servidor.Requisicoes(metodo, caminho).size();
    }
    // Shows the screen and waits for its first load.
    void Mostrar(TfrmCaixa& tela)
    {
        tela.show();
        QApplication::setActiveWindow(&tela); // its keys reach it
        ASSERT_TRUE(QTest::qWaitForWindowActive(&tela));
        // The screen is ready after its first load has been served and answered.
        ASSERT_TRUE(EsperarAte([&] { return Pedidos("GET", "/caixa/atual") >= 1 && !tela.Ocupado(); }));
    }
    // Waits until the drawer has been loaded `vezes` times in all and the screen is idle.
    bool Recarregou(const TfrmCaixa& tela, size_t vezes)
    {
        return EsperarAte([&] { return Pedidos("GET", "/caixa/atual") >= vezes && !tela.Ocupado(); });
    }
    static QString Texto(const QObject& tela, const char* nome) { return Controle<QLabel>(tela, nome)->text(); }
    static void Clicar(const QObject& tela, const char* botao)
    {
        QTest::mouseClick(Controle<QPushButton>(tela, botao), Qt::LeftButton);
    }
    // The next amount dialog is filled in and confirmed.
    static void InformarValor(const QString& valor, const QString& descricao)
    {
        // The handler has to be registered before the click, because the dialog runs modally and
        // the click returns only once it closes.
        AoAbrir<TfrmCaixaValor>([valor, descricao](TfrmCaixaValor& t) {
            Controle<QLineEdit>(t, "edtValor")->setText(valor);
            Controle<QLineEdit>(t, "edtDescricao")->setText(descricao);
            Clicar(t, "btnOk");
        });
    }
};

// ---- showing the drawer ----

TEST_F(TelaDoCaixa, SemCaixaAbertoMostraOPainelDeAbertura)
{
    // A data value of null means no drawer is open.
    Atual("null");
    TfrmCaixa tela;
    Mostrar(tela);
    EXPECT_TRUE(Controle<QWidget>(tela, "pnlFechado")->isVisible());
    EXPECT_FALSE(Controle<QWidget>(tela, "pnlAberto")->isVisible());
    EXPECT_EQ(Texto(tela, "lblFechado"), "Nenhum caixa aberto");
    EXPECT_EQ(Texto(tela, "lblStatus"), "Fechado");
    EXPECT_EQ(Controle<QLineEdit>(tela, "edtAbertura")->text(), "0,00");
    EXPECT_TRUE(Controle<QPushButton>(tela, "btnAbrir")->isDefault());
    EXPECT_EQ(tela.windowTitle(), "Tarvola");
}

TEST_F(TelaDoCaixa, CaixaAbertoMostraStatusResumoEMovimentosColoridos)
{
    Atual(CaixaAberto());
    TfrmCaixa tela;
    Mostrar(tela);
    EXPECT_FALSE(Controle<QWidget>(tela, "pnlFechado")->isVisible());
    EXPECT_TRUE(Controle<QWidget>(tela, "pnlAberto")->isVisible());
    EXPECT_EQ(Texto(tela, "lblStatus"), "Aberto por Ana desde 01/05 às 08:30");
    // The summary lines are padded so the amounts line up. Totals per payment form are indented
    // under Entradas.
    EXPECT_EQ(Texto(tela, "lblResumo"),
        QStringList({
                        "Abertura           R$ 100,00",
                        "Entradas           R$ 250,00",
                        "  Dinheiro         R$ 200,00",
                        "  Pix               R$ 50,00",
                        "Suprimentos         R$ 20,00",
                        "Sangrias            R$ 30,25",
                        "Saídas               R$ 5,00",
                        "",
                        "ESPERADO EM DINHEIRO",
                        "R$ 335,25",
                    })
            .join('\n'));

    auto* grade = Controle<QTableView>(tela, "dbgMov");
    // The casts prove that the model and the delegate are the concrete types whose row values and
    // colours are read below. A different type fails the ASSERT instead of crashing.
    const auto* tabela = qobject_cast<const TTabelaMemoria*>(grade->model());
    const auto* delegado = dynamic_cast<const TDelegadoCores*>(grade->itemDelegate());
    ASSERT_TRUE(tabela && delegado);
    struct TLinha {
        QString Hora, Tipo, Descricao, Valor;
        QColor Cor;
    };
    const std::vector<TLinha> esperadas = {
        {"09:05", "Entrada", "Ticket 000241", "R$ 18,00", QColor(CorEntrada)},
        {"10:00", "Sangria", "Banco", "R$ 30,25", QColor(CorSangria)},
        {"10:30", "Suprimento", "Troco", "R$ 20,00", QColor(CorSuprimento)},
        {"11:45", "Saída", "Devolução", "R$ 5,00", QColor()}, // an unknown kind is an outflow in the normal colour
        // Money given back on a ticket leaves the drawer: not a green "Entrada" of a negative amount.
        {"12:10", "Saída",
            "Ticket 000244 FGH7C33 Ajuste Dinheiro - valor corrigido pelo administrador a pedido do cliente", "R$ 4,00",
            QColor()},
    };
    ASSERT_EQ(tabela->Linhas(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tabela->Valor(i, "Hora").toString(), esperadas[i].Hora);
        EXPECT_EQ(tabela->Valor(i, "Tipo").toString(), esperadas[i].Tipo);
        EXPECT_EQ(tabela->Valor(i, "Descricao").toString(), esperadas[i].Descricao);
        EXPECT_EQ(tabela->Valor(i, "Valor").toString(), esperadas[i].Valor);
        EXPECT_EQ(delegado->CorDoTexto(i), esperadas[i].Cor);
    }
    // Natureza stays in the model but is hidden from the grid.
    EXPECT_TRUE(grade->isColumnHidden(tabela->IndiceCampo("Natureza")));
    EXPECT_EQ(grade->currentIndex().row(), 4) << "the last movement is made current";
    // Amounts line up on the right; the long description gets a row tall enough for two lines.
    const QRect celula = grade->visualRect(tabela->index(1, tabela->IndiceCampo("Valor")));
    // Row 1 is not the current row, so no selection colour covers its text. The loop keeps the x
    // of the rightmost pixel dark enough to be a glyph.
    const QImage imagem = grade->viewport()->grab(celula).toImage();
    int direita = -1;
    for (int x = 0; x < imagem.width(); ++x)
        for (int y = 0; y < imagem.height(); ++y)
            if (qGray(imagem.pixel(x, y)) < 160) // the glyphs of "R$ 30,25" (the row is not selected)
                direita = x;
    // The last glyph must fall within 12 px of the cell's right edge.
    EXPECT_GT(direita, imagem.width() - 12) << "the amount ends at the cell's right edge";
    // The short row 0 stays under two text lines, while row 4 with the long description grows to
    // at least two.
    const int linhaDeTexto = grade->fontMetrics().height();
    EXPECT_LT(grade->rowHeight(0), 2 * linhaDeTexto);
    EXPECT_GE(grade->rowHeight(4), 2 * linhaDeTexto);
}

TEST_F(TelaDoCaixa, SemOutrasSaidasOResumoNaoTemALinhaDeSaidas)
{
    Atual(CaixaAberto(0));
    TfrmCaixa tela;
    Mostrar(tela);
    // With saidas at 0 the summary leaves the line out instead of showing R$ 0,00.
    EXPECT_FALSE(Texto(tela, "lblResumo").contains("Saídas"));
}

TEST_F(TelaDoCaixa, FalhaMantemOCaixaMostradoESessaoExpiradaAborta)
{
    Atual(CaixaAberto());
    // Order of the loads: the first load succeeds, then a 500 with a message, then a 500 with an
    // empty message, then a 401.
    Servidor.Roteirizar("GET", "/caixa/atual", {500, EnvelopeErro("banco", "Banco indisponível.")});
    Servidor.Roteirizar("GET", "/caixa/atual", {500, EnvelopeErro("banco", "")});
    Servidor.Roteirizar("GET", "/caixa/atual", {401, EnvelopeErro("token", "Expirado")});
    TfrmCaixa tela;
    Mostrar(tela);
    // An empty error message falls back to the generic text. After either failure the drawer shown
    // before stays on screen, and no dialog is raised.
    for (const QString& mensagem :
        {QString("Banco indisponível."), QString("Não foi possível concluir a operação do caixa.")}) {
        Clicar(tela, "btnAtualizar");
        ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado() && !Texto(tela, "lblMensagem").isEmpty(); }));
        EXPECT_EQ(Texto(tela, "lblMensagem"), mensagem);
        EXPECT_TRUE(Controle<QWidget>(tela, "pnlAberto")->isVisible());
        EXPECT_EQ(Texto(tela, "lblStatus"), "Aberto por Ana desde 01/05 às 08:30");
    }
    EXPECT_TRUE(Dialogos.Pedidos().empty());

    // The 401 cannot be refreshed, so the screen closes with mrAbortar after exactly one warning.
    Clicar(tela, "btnAtualizar");
    ASSERT_TRUE(EsperarAte([&] { return !tela.isVisible(); }));
    EXPECT_EQ(tela.result(), mrAbortar);
    ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
    EXPECT_EQ(Dialogos.Ultimo().Tipo, taAviso);
    EXPECT_EQ(Dialogos.Ultimo().Texto, "Sua sessão expirou. Entre novamente.");
}

TEST_F(TelaDoCaixa, UmPedidoPorVezEnquantoOcupada)
{
    Atual(CaixaAberto());
    // The second load is held for 300 ms, so the checks below run while the screen is busy.
    Atual(CaixaAberto(), 300ms);
    TfrmCaixa tela;
    Mostrar(tela);
    Clicar(tela, "btnAtualizar");
    // While busy, every drawer action is disabled. History and closing the screen stay available.
    for (const char* nome :
        {"btnAbrir", "edtAbertura", "btnSangria", "btnSuprimento", "btnFecharCaixa", "btnAtualizar"})
        EXPECT_FALSE(Controle<QWidget>(tela, nome)->isEnabled()) << nome;
    for (const char* nome : {"btnHistorico", "btnFechar"})
        EXPECT_TRUE(Controle<QWidget>(tela, nome)->isEnabled()) << nome;
    // QAbstractButton::click() does nothing on a disabled button, so this second click must not
    // add a request.
    tela.findChild<QPushButton*>("btnAtualizar")->click(); // a second click while the first runs
    ASSERT_TRUE(Recarregou(tela, 2));
    // The extra 100 ms gives a stray third load time to show up in the count below.
    QTest::qWait(100);
    EXPECT_EQ(Pedidos("GET", "/caixa/atual"), 2u);
    EXPECT_TRUE(Controle<QWidget>(tela, "btnSangria")->isEnabled());
}

// ---- opening ----

// F4 and the amount typed at once: the "0,00" shown is replaced, not appended to; once the drawer
// is closed again the field offers "0,00" for the next shift, not the last float.
TEST_F(TelaDoCaixa, AberturaDigitadaSubstituiOZeroEVoltaAZeroDepoisDoFechamento)
{
    // Loads in order: closed, open after the opening, closed after the closing.
    Atual("null");
    Atual(CaixaAberto());
    Atual("null");
    Servidor.Roteirizar("POST", "/caixa/abrir", {200, EnvelopeOk(CaixaAberto())});
    Servidor.Roteirizar("POST", "/caixa/12/fechar", {200, EnvelopeOk(Fechamento(0, "nunca"))});
    Servidor.Roteirizar("GET", "/caixa/12/impressao", {503, EnvelopeErro("impressao", "Sem dados.")});
    TfrmCaixa tela;
    Mostrar(tela);
    auto* abertura = Controle<QLineEdit>(tela, "edtAbertura");
    // Focus lands on the opening field. The typed 150 must replace the "0,00" shown, so the body
    // carries 150.0.
    ASSERT_EQ(QApplication::focusWidget(), abertura);
    QTest::keyClicks(abertura, "150");
    QTest::keyClick(abertura, Qt::Key_Return);
    ASSERT_TRUE(Recarregou(tela, 2));
    const auto aberturas = Servidor.Requisicoes("POST", "/caixa/abrir");
    ASSERT_EQ(aberturas.size(), 1u);
    EXPECT_EQ(aberturas[0].Corpo, R"({"valor_abertura":150.0})");
    EXPECT_TRUE(Controle<QPushButton>(tela, "btnFecharCaixa")->isEnabled());

    // The counted 335,25 equals the expected cash, so the close reports no difference.
    InformarValor("335,25", "");
    Clicar(tela, "btnFecharCaixa");
    ASSERT_TRUE(Recarregou(tela, 3));
    ASSERT_TRUE(Controle<QWidget>(tela, "pnlFechado")->isVisible());
    EXPECT_EQ(abertura->text(), "0,00");
    EXPECT_FALSE(Controle<QPushButton>(tela, "btnFecharCaixa")->isEnabled());
    QApplication::setActiveWindow(&tela); // as the window manager does once the dialogs closed
    ASSERT_TRUE(abertura->hasFocus());
    QTest::keyClicks(abertura, "80");
    // The field is back to "0,00" and typing replaces it, so the text is "80".
    EXPECT_EQ(abertura->text(), "80");
}

TEST_F(TelaDoCaixa, AberturaAceitaZeroERecusaValorInvalidoSemPedido)
{
    Atual("null");
    Atual(CaixaAberto());
    Servidor.Roteirizar("POST", "/caixa/abrir", {200, EnvelopeOk(CaixaAberto())});
    TfrmCaixa tela;
    Mostrar(tela);
    // A negative amount, a non-number and an empty field are each refused on screen without any
    // request.
    for (const char* invalido : {"-5,00", "abc", ""}) {
        SCOPED_TRACE(invalido);
        Controle<QLineEdit>(tela, "edtAbertura")->setText(invalido);
        Clicar(tela, "btnAbrir");
        EXPECT_EQ(
            Texto(tela, "lblMensagem"), "Informe um valor válido para a abertura, por exemplo 100,00. Pode ser zero.");
    }
    EXPECT_EQ(Pedidos("POST", "/caixa/abrir"), 0u);

    Controle<QLineEdit>(tela, "edtAbertura")->setText("0,00");
    Clicar(tela, "btnAbrir");
    ASSERT_TRUE(Recarregou(tela, 2));
    const auto pedidos = Servidor.Requisicoes("POST", "/caixa/abrir");
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].Corpo, R"({"valor_abertura":0.0})");
    // Each opening carries an Idempotency-Key header that must parse as a UUID.
    EXPECT_FALSE(QUuid::fromString(QString::fromStdString(pedidos[0].Cabecalho("Idempotency-Key"))).isNull());
    EXPECT_TRUE(Controle<QWidget>(tela, "pnlAberto")->isVisible());
    EXPECT_TRUE(Texto(tela, "lblMensagem").isEmpty());
}

// ---- withdrawal, supply and closing ----

// Each action answers its button and its key, both shown on the button.
TEST_F(TelaDoCaixa, CadaAcaoPedeOValorComOsSeusTextosPeloBotaoOuPelaTecla)
{
    struct TCaso {
        const char* Botao;
        QString Legenda;
        Qt::Key Tecla;
        QString Titulo, Sub, RotuloValor, RotuloDescricao, TextoBotao;
    };
    const std::vector<TCaso> casos = {
        {"btnSangria", "Sangria (F6)", Qt::Key_F6, "Sangria", "Retirada de dinheiro do caixa. Fica registrada.",
            "Valor (em dinheiro)", "Motivo (obrigatório)", "Confirmar sangria"},
        {"btnSuprimento", "Suprimento (F7)", Qt::Key_F7, "Suprimento",
            "Dinheiro colocado no caixa (por exemplo, troco).", "Valor (em dinheiro)", "Descrição (opcional)",
            "Confirmar suprimento"},
        {"btnFecharCaixa", "Fechar caixa (F8)", Qt::Key_F8, "Fechar caixa",
            "Conte o dinheiro da gaveta e informe o valor. A diferença fica registrada.", "Dinheiro contado",
            "Observação (opcional)", "Fechar o caixa"},
    };
    Atual(CaixaAberto());
    TfrmCaixa tela;
    Mostrar(tela);
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Botao);
        EXPECT_EQ(Controle<QPushButton>(tela, caso.Botao)->text(), caso.Legenda);
        const std::vector<QString> esperados{
            caso.Titulo, caso.Sub, caso.RotuloValor, caso.RotuloDescricao, caso.TextoBotao};
        // Each action is tried by its button and by its key. Every time the handler reads the
        // dialog's texts and cancels it.
        for (const bool pelaTecla : {false, true}) {
            std::vector<QString> lidos;
            AoAbrir<TfrmCaixaValor>([&lidos](TfrmCaixaValor& t) {
                for (const char* nome : {"lblNome", "lblSub", "lblValor", "lblDescricao"})
                    lidos.push_back(Controle<QLabel>(t, nome)->text());
                lidos.push_back(Controle<QPushButton>(t, "btnOk")->text());
                t.reject();
            });
            if (pelaTecla) {
                // Offscreen, nothing gives the activation back to the screen once a dialog closed.
                QApplication::setActiveWindow(&tela);
                QTest::keyClick(&tela, caso.Tecla);
            } else
                Clicar(tela, caso.Botao);
            EXPECT_TRUE(EsperarAte([&] { return !lidos.empty(); })) << (pelaTecla ? "tecla" : "botão");
            EXPECT_EQ(lidos, esperados);
        }
    }
    // Only the first load reached the server: six cancelled dialogs sent nothing.
    EXPECT_EQ(Servidor.Requisicoes().size(), 1u) << "a cancelled dialog sends nothing";
}

TEST_F(TelaDoCaixa, SemCaixaAbertoAsAcoesDoCaixaFicamDesabilitadas)
{
    Atual("null");
    TfrmCaixa tela;
    Mostrar(tela);
    bool abriu = false;
    // The handler stays registered, so it would catch a dialog opened by any of the keys below.
    AoAbrir<TfrmCaixaValor>(
        [&abriu](TfrmCaixaValor& t) {
            abriu = true;
            t.reject();
        },
        500);
    // With no drawer open, the actions are disabled and their keys open nothing.
    for (const char* botao : {"btnSangria", "btnSuprimento", "btnFecharCaixa"})
        EXPECT_FALSE(Controle<QPushButton>(tela, botao)->isEnabled()) << botao;
    for (const Qt::Key tecla : {Qt::Key_F6, Qt::Key_F7, Qt::Key_F8})
        QTest::keyClick(&tela, tecla);
    // The wait is longer than the 500 passed to the handler, so a late dialog would have set
    // abriu.
    QTest::qWait(600);
    EXPECT_FALSE(abriu);
    EXPECT_TRUE(Controle<QPushButton>(tela, "btnAtualizar")->isEnabled());
    EXPECT_TRUE(Controle<QPushButton>(tela, "btnHistorico")->isEnabled());
}

TEST_F(TelaDoCaixa, SuprimentoSemDescricaoEhAceitoERecarrega)
{
    Atual(CaixaAberto());
    Servidor.Roteirizar("POST", "/caixa/12/suprimento", {200, EnvelopeOk(CaixaAberto())});
    TfrmCaixa tela;
    Mostrar(tela);
    // A description of spaces only is trimmed and sent as an empty string.
    InformarValor("50", "   ");
    Clicar(tela, "btnSuprimento");
    ASSERT_TRUE(Recarregou(tela, 2));
    const auto pedidos = Servidor.Requisicoes("POST", "/caixa/12/suprimento");
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].Corpo, R"({"valor":50.0,"descricao":""})");
}

TEST_F(TelaDoCaixa, SangriaRepetidaAposRespostaPerdidaLevaAMesmaChave)
{
    Atual(CaixaAberto());
    // The last field makes the reply get lost, so the screen gets no answer for that attempt.
    const TRespostaFalsa perdida{200, "", {}, true};
    Servidor.Roteirizar("POST", "/caixa/12/sangria", perdida); // 1: 50, no reply
    Servidor.Roteirizar("POST", "/caixa/12/sangria", perdida); // 2: 60, no reply
    Servidor.Roteirizar("POST", "/caixa/12/sangria", {200, EnvelopeOk(CaixaAberto())}); // 3 and 4
    TfrmCaixa tela;
    Mostrar(tela);

    struct TTentativa {
        QString Valor;
        size_t Recargas; // loads of the drawer once the attempt has ended
    };
    // After a lost reply the drawer is not reloaded, so the count stays at the first load, 1. The
    // two answered attempts bring it to 2 and then 3.
    const std::vector<TTentativa> tentativas = {{"50,00", 1}, {"60,00", 1}, {"60,00", 2}, {"60,00", 3}};
    for (const TTentativa& t : tentativas) {
        InformarValor(t.Valor, " Banco ");
        Clicar(tela, "btnSangria");
        ASSERT_TRUE(EsperarAte([&] { return Pedidos("GET", "/caixa/atual") == t.Recargas && !tela.Ocupado(); }));
        // The short pause lets the screen finish settling before the next dialog is scripted.
        QTest::qWait(50);
    }
    const auto pedidos = Servidor.Requisicoes("POST", "/caixa/12/sangria");
    ASSERT_EQ(pedidos.size(), 4u);
    std::vector<std::string> chaves;
    for (const auto& p : pedidos)
        chaves.push_back(p.Cabecalho("Idempotency-Key"));
    EXPECT_EQ(pedidos[0].Corpo, R"({"valor":50.0,"descricao":"Banco"})");
    // A changed amount gets a new key. The same amount retried after a lost reply reuses the key.
    // Once answered, the key is used up.
    EXPECT_NE(chaves[1], chaves[0]) << "another amount is another withdrawal";
    EXPECT_EQ(chaves[2], chaves[1]) << "the same withdrawal retried after no reply";
    EXPECT_NE(chaves[3], chaves[2]) << "an answered withdrawal never lends its key";
    // 36 characters is a UUID written with hyphens.
    EXPECT_EQ(chaves[3].size(), 36u);
}

TEST_F(TelaDoCaixa, FechamentoResumeADiferenca)
{
    struct TCaso {
        double Diferenca;
        TTipoAlerta Tipo;
        QString Final;
    };
    // 0.004 rounds to zero cents and counts as no difference. Any other difference raises a
    // warning that names SOBRA or FALTA.
    const std::vector<TCaso> casos = {
        {0.004, taInfo, "Sem diferença."},
        {2.5, taAviso, "SOBRA de R$ 2,50"},
        {-2.5, taAviso, "FALTA de R$ 2,50"},
    };
    // The printout always fails, so every case ends with two dialogs: the closing summary and the
    // print warning.
    Servidor.Roteirizar("GET", "/caixa/12/impressao", {503, EnvelopeErro("impressao", "Sem dados.")});
    // Each case loads the open drawer, closes it and reloads an empty one.
    for (const TCaso& caso : casos) {
        Atual(CaixaAberto());
        Atual("null");
        Servidor.Roteirizar("POST", "/caixa/12/fechar", {200, EnvelopeOk(Fechamento(caso.Diferenca, "resumido"))});
    }
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Diferenca);
        Dialogos.Limpar();
        TfrmCaixa tela;
        // Earlier cases' loads are counted first, so the wait is relative to this screen.
        const size_t antes = Pedidos("GET", "/caixa/atual");
        Mostrar(tela);
        // The amount typed is always 337,75. The Contado shown comes from the server's reply
        // (335.25 + diferenca), not from the typed amount.
        InformarValor("337,75", " conferido ");
        Clicar(tela, "btnFecharCaixa");
        ASSERT_TRUE(Recarregou(tela, antes + 2));
        ASSERT_TRUE(EsperarAte([&] { return Dialogos.Pedidos().size() == 2; }));
        EXPECT_EQ(Dialogos.Pedidos()[0].Tipo, caso.Tipo);
        EXPECT_EQ(Dialogos.Pedidos()[0].Texto,
            "Caixa fechado.\r\n\r\nEsperado: R$ 335,25\r\nContado:  "
                + QString("R$ %1").arg(QString::number(335.25 + caso.Diferenca, 'f', 2).replace('.', ',')) + "\r\n"
                + caso.Final);
        EXPECT_TRUE(Controle<QWidget>(tela, "pnlFechado")->isVisible()) << "reloaded after closing";
    }
    const auto pedido = Servidor.Requisicoes("POST", "/caixa/12/fechar").back();
    // Only the last request is checked. The observation " conferido " is sent trimmed.
    EXPECT_EQ(pedido.Corpo, R"({"valor_informado":337.75,"observacao":"conferido"})");
    EXPECT_EQ(pedido.Cabecalho("Idempotency-Key").size(), 36u);
}

// While the drawer is closing on the server the screen stays, so that the counted difference is
// always shown; a mere reload can still be left.
TEST_F(TelaDoCaixa, FechamentoEmCursoNaoDeixaSairDaTela)
{
    Atual(CaixaAberto());
    // Both the reload after the close and the close itself are held for 400 ms, which keeps the
    // screen busy long enough to try to leave.
    Atual(CaixaAberto(), std::chrono::milliseconds(400));
    Servidor.Roteirizar(
        "POST", "/caixa/12/fechar", {200, EnvelopeOk(Fechamento(0, "nunca")), std::chrono::milliseconds(400)});
    TfrmCaixa tela;
    Mostrar(tela);
    InformarValor("335,25", "");
    Clicar(tela, "btnFecharCaixa");
    ASSERT_TRUE(EsperarAte([&] { return tela.Ocupado(); }));
    // Escape, the close button and close() are all ignored while the close is in progress.
    QTest::keyClick(&tela, Qt::Key_Escape);
    Clicar(tela, "btnFechar");
    tela.close();
    EXPECT_TRUE(tela.isVisible());
    ASSERT_TRUE(EsperarAte([&] { return !Dialogos.Pedidos().empty(); }));
    EXPECT_TRUE(Dialogos.Pedidos()[0].Texto.endsWith("Sem diferença.")) << Dialogos.Pedidos()[0].Texto.toStdString();

    // The reload after the close makes the screen busy again, but Escape now hides it.
    ASSERT_TRUE(EsperarAte([&] { return tela.Ocupado(); })) << "the reload after closing";
    QTest::keyClick(&tela, Qt::Key_Escape);
    EXPECT_FALSE(tela.isVisible());
}

TEST_F(TelaDoCaixa, ComprovanteDoFechamentoSegueAPoliticaEAvisaAFalha)
{
    enum TEscolha { Nenhuma, Resumido, Detalhado, Cancelar };
    struct TCaso {
        const char* Politica;
        TEscolha Escolha;
        bool Imprime;
        std::string Consulta;
    };
    // "detalhado" and "resumido" print without asking. "perguntar", with any case and surrounding
    // spaces, asks through TfrmEscolherCupom. Cancelling that choice prints nothing, and a
    // detailed print adds detalhado=1 to the query.
    const std::vector<TCaso> casos = {
        {"detalhado", Nenhuma, true, "detalhado=1"},
        {"resumido", Nenhuma, true, ""},
        {" Perguntar ", Detalhado, true, "detalhado=1"},
        {"perguntar", Resumido, true, ""},
        {"perguntar", Cancelar, false, ""},
    };
    // The print request fails, so each printing case ends with the printer warning as its second
    // dialog.
    Servidor.Roteirizar("GET", "/caixa/12/impressao", {503, EnvelopeErro("impressora", "Impressora desligada.")});
    for (const TCaso& caso : casos) {
        Atual(CaixaAberto());
        Atual("null");
        Servidor.Roteirizar("POST", "/caixa/12/fechar", {200, EnvelopeOk(Fechamento(0, caso.Politica))});
    }
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(std::string(caso.Politica) + " " + std::to_string(caso.Escolha));
        Dialogos.Limpar();
        const size_t impressoes = Pedidos("GET", "/caixa/12/impressao");
        const size_t cargas = Pedidos("GET", "/caixa/atual");
        TfrmCaixa tela;
        Mostrar(tela);
        bool perguntou = false;
        if (caso.Escolha != Nenhuma)
            AoAbrir<TfrmEscolherCupom>([&perguntou, &caso](TfrmEscolherCupom& t) {
                perguntou = true;
                const char* botao = caso.Escolha == Resumido ? "btnResumido"
                    : caso.Escolha == Detalhado              ? "btnDetalhado"
                                                             : "btnCancelar";
                Clicar(t, botao);
            });
        InformarValor("335,25", "");
        Clicar(tela, "btnFecharCaixa");
        ASSERT_TRUE(Recarregou(tela, cargas + 2));
        EXPECT_EQ(perguntou, caso.Escolha != Nenhuma);
        // A cancelled choice leaves only the closing summary and no print request.
        if (!caso.Imprime) {
            QTest::qWait(200);
            EXPECT_EQ(Pedidos("GET", "/caixa/12/impressao"), impressoes);
            EXPECT_EQ(Dialogos.Pedidos().size(), 1u);
            continue;
        }
        ASSERT_TRUE(EsperarAte([&] { return Dialogos.Pedidos().size() == 2; }));
        EXPECT_EQ(Servidor.Requisicoes("GET", "/caixa/12/impressao").back().Consulta, caso.Consulta);
        EXPECT_EQ(Dialogos.Ultimo().Tipo, taAviso);
        EXPECT_EQ(Dialogos.Ultimo().Texto,
            "O caixa foi fechado, mas o comprovante não imprimiu:\r\n"
            "Impressora desligada.\r\n\r\nUse \"Reimprimir fechamento\" nesta tela para imprimir de novo.");
    }
}

// The operator, who cannot open Histórico, prints the closing just made again from the screen,
// as it was printed (detailed here), marked as a reprint.
TEST_F(TelaDoCaixa, QuemFechouReimprimeOFechamentoPelaTela)
{
    // The reprint uses the policy of the close just made ("detalhado") and adds reimpressao=1.
    Servidor.Roteirizar("GET", "/caixa/12/impressao", {503, EnvelopeErro("impressora", "Impressora desligada.")});
    Atual(CaixaAberto());
    Atual("null");
    Servidor.Roteirizar("POST", "/caixa/12/fechar", {200, EnvelopeOk(Fechamento(0, "detalhado"))});
    TfrmCaixa tela;
    Mostrar(tela);
    // The reprint button appears only after this screen has closed a drawer.
    EXPECT_FALSE(Controle<QPushButton>(tela, "btnReimprimirFechamento")->isVisible()) << "nothing closed here yet";
    InformarValor("335,25", "");
    Clicar(tela, "btnFecharCaixa");
    ASSERT_TRUE(Recarregou(tela, 2));
    ASSERT_TRUE(EsperarAte([&] { return Dialogos.Pedidos().size() == 2; }));
    ASSERT_TRUE(Controle<QPushButton>(tela, "btnReimprimirFechamento")->isVisible());

    Clicar(tela, "btnReimprimirFechamento");
    ASSERT_TRUE(EsperarAte([&] { return Dialogos.Pedidos().size() == 3; }));
    EXPECT_EQ(Servidor.Requisicoes("GET", "/caixa/12/impressao").back().Consulta, "reimpressao=1&detalhado=1");
    EXPECT_EQ(Dialogos.Ultimo().Texto, "O comprovante do fechamento não imprimiu:\r\nImpressora desligada.");
}

// ---- the amount dialog ----

TEST(DialogoDeValor, ConfereValorEDescricaoAntesDeFechar)
{
    // This request requires an amount above zero and a description.
    TPedidoValor pedido;
    pedido.Titulo = "Sangria";
    pedido.ValorMaiorQueZero = true;
    pedido.DescricaoObrigatoria = true;
    pedido.MsgDescricao = "Informe o motivo da sangria.";
    struct TCaso {
        QString Valor, Descricao, Mensagem, Foco;
    };
    // Each bad input leaves the dialog open, with its message and the focus on the field to fix.
    const std::vector<TCaso> casos = {
        {"", "Banco", "Informe um valor válido, por exemplo 50,00.", "edtValor"},
        {"dez", "Banco", "Informe um valor válido, por exemplo 50,00.", "edtValor"},
        {"0,00", "Banco", "Informe um valor maior que zero.", "edtValor"},
        {"10", "   ", "Informe o motivo da sangria.", "edtDescricao"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Valor.toStdString() + "|" + caso.Descricao.toStdString());
        TfrmCaixaValor tela;
        tela.Preparar(pedido);
        tela.show();
        QApplication::setActiveWindow(&tela);
        Controle<QLineEdit>(tela, "edtValor")->setText(caso.Valor);
        Controle<QLineEdit>(tela, "edtDescricao")->setText(caso.Descricao);
        QTest::mouseClick(Controle<QPushButton>(tela, "btnOk"), Qt::LeftButton);
        EXPECT_TRUE(tela.isVisible());
        EXPECT_EQ(Controle<QLabel>(tela, "lblMensagem")->text(), caso.Mensagem);
        EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), caso.Foco);
        // Any edit clears the message.
        Controle<QLineEdit>(tela, "edtDescricao")->setText("x"); // any change clears the message
        EXPECT_TRUE(Controle<QLabel>(tela, "lblMensagem")->text().isEmpty());
    }

    TfrmCaixaValor tela;
    tela.Preparar(pedido);
    tela.show();
    // A currency sign and a thousands dot are accepted, so "R$ 1.250,50" reads as 1250.5. The
    // description is trimmed and capped at 160 characters.
    Controle<QLineEdit>(tela, "edtValor")->setText("R$ 1.250,50");
    Controle<QLineEdit>(tela, "edtDescricao")->setText("  Depósito no banco  ");
    QTest::mouseClick(Controle<QPushButton>(tela, "btnOk"), Qt::LeftButton);
    EXPECT_EQ(tela.result(), mrOk);
    EXPECT_DOUBLE_EQ(tela.Valor(), 1250.5);
    EXPECT_EQ(tela.Descricao(), "Depósito no banco");
    EXPECT_EQ(Controle<QLineEdit>(tela, "edtDescricao")->maxLength(), 160);
}

TEST(DialogoDeValor, FechamentoAceitaZeroEPedirSoConfirmaComOk)
{
    // The defaults allow a zero amount and an optional description.
    TPedidoValor fechamento; // counted cash may be zero; the observation is optional
    AoAbrir<TfrmCaixaValor>([](TfrmCaixaValor& t) {
        Controle<QLineEdit>(t, "edtValor")->setText("0");
        QTest::mouseClick(Controle<QPushButton>(t, "btnOk"), Qt::LeftButton);
    });
    double valor = -1;
    QString descricao = "antes";
    // On OK, Pedir returns true and overwrites both outputs, and the untouched description comes
    // back empty.
    EXPECT_TRUE(TfrmCaixaValor::Pedir(fechamento, valor, descricao));
    EXPECT_DOUBLE_EQ(valor, 0);
    EXPECT_TRUE(descricao.isEmpty());

    AoAbrir<TfrmCaixaValor>([](TfrmCaixaValor& t) {
        Controle<QLineEdit>(t, "edtValor")->setText("10");
        QTest::keyClick(&t, Qt::Key_Escape);
    });
    valor = -1;
    // Escape makes Pedir return false and leaves valor as it was.
    EXPECT_FALSE(TfrmCaixaValor::Pedir(fechamento, valor, descricao));
    EXPECT_DOUBLE_EQ(valor, -1);
}

// ---- the closing printout choice ----

TEST(EscolhaDoCupom, CadaBotaoDaSuaResposta)
{
    struct TCaso {
        const char* Botao; // nullptr: the window is closed another way
        bool Escolheu, Detalhado;
    };
    const std::vector<TCaso> casos = {
        {"btnResumido", true, false},
        {"btnDetalhado", true, true},
        {"btnCancelar", false, false},
        {nullptr, false, false},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Botao ? caso.Botao : "fechar");
        AoAbrir<TfrmEscolherCupom>([&caso](TfrmEscolherCupom& t) {
            EXPECT_EQ(t.windowTitle(), "Tarvola - Imprimir fechamento");
            EXPECT_EQ(Controle<QLabel>(t, "lblTitulo")->text(), "Como imprimir o fechamento?");
            EXPECT_TRUE(Controle<QPushButton>(t, "btnResumido")->isDefault());
            if (caso.Botao)
                QTest::mouseClick(Controle<QPushButton>(t, caso.Botao), Qt::LeftButton);
            else
                t.close();
        });
        // detalhado starts as the opposite of the expected value. Each case therefore proves
        // Escolher writes it, false even when nothing is chosen.
        bool detalhado = !caso.Detalhado;
        EXPECT_EQ(TfrmEscolherCupom::Escolher(detalhado), caso.Escolheu);
        EXPECT_EQ(detalhado, caso.Detalhado);
    }
}

// ---- history gate and the abort passed up ----

TEST_F(TelaDoCaixa, HistoricoSoParaOAdministradorEOAbortoSobe)
{
    Atual(CaixaAberto());
    // The first history list comes back empty. The second gets a 401 that cannot be refreshed.
    Servidor.Roteirizar("GET", "/caixa", {200, EnvelopeOk("[]")});
    Servidor.Roteirizar("GET", "/caixa", {401, EnvelopeErro("token", "Expirado")});
    TfrmCaixa tela;
    Mostrar(tela);
    Clicar(tela, "btnHistorico");
    // The operator profile gets an info notice and no request is made.
    ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
    EXPECT_EQ(Dialogos.Ultimo().Tipo, taInfo);
    EXPECT_EQ(Dialogos.Ultimo().Texto, "Somente o administrador vê o histórico de caixas.");
    EXPECT_EQ(Pedidos("GET", "/caixa"), 0u);

    Sessao().Perfil = "admin";
    // Its list must reach the server first: the second history's request could overtake it and
    // take the empty list, leaving the 401 to the screen already gone.
    AoAbrir<TfrmCaixaHistorico>([this](TfrmCaixaHistorico& h) {
        EXPECT_TRUE(EsperarAte([this] { return Pedidos("GET", "/caixa") == 1; }));
        h.reject();
    });
    Clicar(tela, "btnHistorico");
    EXPECT_TRUE(tela.isVisible()) << "a history closed normally leaves the drawer open";

    // The 401 aborts the history. The drawer screen passes the abort up, closing with mrAbortar
    // before the click returns.
    Clicar(tela, "btnHistorico");
    EXPECT_EQ(Pedidos("GET", "/caixa"), 2u);
    EXPECT_FALSE(tela.isVisible());
    EXPECT_EQ(tela.result(), mrAbortar);
}

// ---- the main window's F4 ----

TEST_F(TelaDoCaixa, F4AbreOCaixaERepassaOAborto)
{
    // These routes answer the main window's first load and the logout sent when it closes on an
    // abort.
    Servidor.Roteirizar("GET", "/patio", {200, EnvelopeOk("[]")});
    Servidor.Roteirizar("POST", "/auth/logout", {200, EnvelopeOk()});
    Atual("null");
    TfrmPrincipal janela;
    janela.show();
    // The main window first loads the drawer state for its panel.
    ASSERT_TRUE(EsperarAte([&] { return Pedidos("GET", "/caixa/atual") >= 1 && !janela.Carregando(); }));
    QAction* caixa = Controle<QAction>(janela, "actCaixa");
    EXPECT_EQ(caixa->shortcut(), QKeySequence(Qt::Key_F4));

    const size_t antes = Pedidos("GET", "/caixa/atual");
    bool abriu = false;
    AoAbrir<TfrmCaixa>([&abriu](TfrmCaixa& t) {
        abriu = true;
        t.reject();
    });
    caixa->trigger();
    EXPECT_TRUE(abriu);
    EXPECT_TRUE(Dialogos.Pedidos().empty()) << "no 'not available' notice any more";
    // After the drawer screen closes, the main window loads the drawer again.
    EXPECT_TRUE(EsperarAte([&] { return Pedidos("GET", "/caixa/atual") >= antes + 1; }))
        << "the cash panel is refreshed afterwards";

    // An aborted drawer screen makes the main window close.
    AoAbrir<TfrmCaixa>([](TfrmCaixa& t) { t.done(mrAbortar); });
    caixa->trigger();
    EXPECT_FALSE(janela.isVisible());
}

// The status bar follows the drawer while the drawer screen is still open over it.
TEST_F(TelaDoCaixa, RodapeMudaAssimQueATelaDoCaixaAbreEFechaOCaixa)
{
    Servidor.Roteirizar("GET", "/patio", {200, EnvelopeOk("[]")});
    Servidor.Roteirizar("POST", "/auth/logout", {200, EnvelopeOk()});
    Servidor.Roteirizar("POST", "/caixa/abrir", {200, EnvelopeOk(CaixaAberto())});
    Servidor.Roteirizar("POST", "/caixa/12/fechar", {200, EnvelopeOk(Fechamento(0, "nunca"))});
    Servidor.Roteirizar("GET", "/caixa/12/impressao", {503, EnvelopeErro("impressao", "Sem dados.")});
    Atual("null"); // the main window's first look
    Atual("null"); // the drawer screen's
    Atual(CaixaAberto()); // after opening
    Atual("null"); // after closing, and from then on
    TfrmPrincipal janela;
    janela.show();
    QApplication::setActiveWindow(&janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    // stbRodape3 shows the drawer state in the status bar.
    QLabel* rodape = Controle<QLabel>(janela, "stbRodape3");
    ASSERT_TRUE(EsperarAte([&] { return rodape->text() == "Caixa: FECHADO"; }));

    QString aposAbrir, aposFechar;
    // The handler runs inside the modal drawer screen. It opens a drawer with 150, reads the
    // footer while the screen is still up, closes the drawer and reads it again.
    AoAbrir<TfrmCaixa>([&](TfrmCaixa& t) {
        // The load count includes the main window's, so 2 means the main window's load plus the
        // screen's first one.
        if (Recarregou(t, 2) && Controle<QWidget>(t, "pnlFechado")->isVisible()) {
            Digitar(t, "edtAbertura", "150");
            Clicar(t, "btnAbrir");
            if (Recarregou(t, 3) && Controle<QWidget>(t, "pnlAberto")->isVisible())
                aposAbrir = rodape->text();
            InformarValor("335,25", "");
            Clicar(t, "btnFecharCaixa");
            if (Recarregou(t, 4) && Controle<QWidget>(t, "pnlFechado")->isVisible())
                aposFechar = rodape->text();
        }
        t.reject();
    });
    QTest::keyClick(&janela, Qt::Key_F4);
    // aposFechar is filled only when the whole sequence ran, so an empty value fails here.
    ASSERT_TRUE(EsperarAte([&] { return !aposFechar.isEmpty(); }));
    EXPECT_EQ(aposAbrir, "Caixa: aberto");
    EXPECT_EQ(aposFechar, "Caixa: FECHADO");
}

} // namespace
