/*
 * Exercises the main yard window against a scripted fake server and recorded message boxes. It
 * covers loading and reloading the yard, selection, search, row colours and actions, admin-only
 * entries, closing, lost connection and version checks. Each JanelaPrincipal test gets a signed-in
 * session in SetUp, scripts the replies it needs with Patio or Servidor.Roteirizar, and only then
 * calls Abrir, which builds the window and waits for its first yard load. A route scripted more
 * than once answers with each reply in turn, as the tests expecting a good load followed by a
 * failure rely on. TearDown stops the window with Encerrar before destroying it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <set>

#include "DialogosFalsos.h"
#include "Rvx.Config.h"
#include "Rvx.Http.h"
#include "Rvx.Session.h"
#include "Rvx.Tela.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "uConfigEstacao.h"
#include "uDocumentoCupom.h"
#include "uPrincipal.h"
#include "uPrincipalPatio.h"
#include "uRelatorios.h"
#include "uSemConexao.h"
#include "uTicketFechado.h"

namespace {

// Converts to UTC before formatting, so the window has to turn the text back into local time, as
// the Entrada cell check expects.
QString Iso(const QDateTime& quando)
{
    return quando.toUTC().toString(Qt::ISODate);
}

// One ticket of a yard reply.
std::string Ticket(int id, const char* numero, const char* status, const QString& entrada = {}, bool mensalista = false,
    bool lavagem = false)
{
    // The plate is "P" followed by the id. Entrada is left out entirely when empty, which the
    // first load test expects to show as "-" for the stay.
    return "{\"id\": " + std::to_string(id) + ", \"numero\": \"" + numero + "\", \"placa\": \"P" + std::to_string(id)
        + "\", \"modelo\": \"Gol\", \"cor\": \"Prata\", \"status\": \"" + status + "\", \"is_mensalista\": "
        + (mensalista ? "true" : "false") + (lavagem ? ", \"tipo_ticket\": \"servico\"" : "")
        + (entrada.isEmpty() ? "" : ", \"entrada\": \"" + entrada.toStdString() + "\"") + "}";
}

// Builds a JSON array. Each ticket except the first gets a leading comma; the first is detected
// because the text is still only "[".
std::string Lista(const std::vector<std::string>& tickets)
{
    std::string texto = "[";
    for (const std::string& t : tickets)
        texto += (texto.size() > 1 ? "," : "") + t;
    return texto + "]";
}

class JanelaPrincipal : public ::testing::Test {
protected:
    // Declared before Janela, so the fake server is destroyed after the window.
    TServidorFalso Servidor;
    TDialogosFalsos Dialogos;
    // Empty until Abrir, or until a test builds its own window; TearDown checks it before calling
    // Encerrar.
    std::unique_ptr<TfrmPrincipal> Janela;

    void SetUp() override
    {
        // Points the HTTP client at this fake server before any window exists, so every request in
        // the test lands here.
        ApontarClientePara(Servidor);
        Sessao().Limpar();
        Sessao().DefinirTokens("tk", "rf");
        Sessao().UsuarioNome = "Ana";
        Sessao().Perfil = "operador";
        Sessao().EmpresaNome = "Estacionamento Centro";
        Sessao().EstacaoApelido = "Caixa 1";
        // Token refresh is scripted to fail and logout to succeed. The cash register answers null,
        // which the first load test expects to show as "Caixa: FECHADO".
        Servidor.Roteirizar("POST", "/auth/refresh", {401, EnvelopeErro("token", "Expirado")});
        Servidor.Roteirizar("POST", "/auth/logout", {200, EnvelopeOk()});
        Servidor.Roteirizar("GET", "/caixa/atual", {200, EnvelopeOk("null")});
    }
    void TearDown() override
    {
        if (Janela)
            Janela->Encerrar();
        Janela.reset();
        Sessao().Limpar();
    }

    // atraso delays the reply, letting a test catch the window while a load is still running.
    void Patio(const std::string& dados, std::chrono::milliseconds atraso = {})
    {
        Servidor.Roteirizar("GET", "/patio", {200, EnvelopeOk(dados), atraso});
    }

    // Shows the window and waits for its first load.
    void Abrir()
    {
        Janela = std::make_unique<TfrmPrincipal>();
        Janela->show();
        // An ASSERT inside this void helper returns only from Abrir; the calling test keeps
        // running after a failed wait.
        ASSERT_TRUE(EsperarAte([&] { return Pedidos("/patio") >= 1 && !Janela->Carregando(); }));
    }

    // Counts the GET requests made so far to one path. Tests compare it with an exact total to
    // tell a new load from an old one.
    size_t Pedidos(const std::string& caminho) const { return Servidor.Requisicoes("GET", caminho).size(); }
    // Number of sign-outs sent, used to check that leaving the window ends the server session.
    size_t Saidas() const { return Servidor.Requisicoes("POST", "/auth/logout").size(); }
    QString Painel(int i) const
    {
        // Panels 0 to 4 show, in order, the user, the station, the occupancy, the cash register
        // and the server state.
        return Controle<QLabel>(*Janela, QStringLiteral("stbRodape%1").arg(i).toLatin1().constData())->text();
    }
    QTableView* Grade() const { return Controle<QTableView>(*Janela, "dbgPatio"); }
    QLineEdit* Busca() const { return Controle<QLineEdit>(*Janela, "edtBusca"); }
    // Reads from the window's in-memory table, not from the view, and formats the value by the
    // field's type.
    QString Celula(int linha, const char* campo) const
    {
        const TTabelaMemoria& t = Janela->Patio();
        return TTabelaMemoria::Formatar(t.Campo(t.IndiceCampo(campo)).Tipo, t.Valor(linha, campo));
    }
    QString Selecionado() const
    {
        const int linha = Grade()->currentIndex().row();
        return linha < 0 ? QString() : Celula(linha, CampoPatio::Ticket);
    }
    // The Situacao column is hidden for the yard and shown for search results.
    bool SituacaoVisivel() const { return !Grade()->isColumnHidden(Janela->Patio().IndiceCampo(CampoPatio::Situacao)); }
    void Acionar(const char* nome) { Controle<QAction>(*Janela, nome)->trigger(); }
    void Digitar(const QString& texto)
    {
        // Focuses the box, types, then presses Return, which is what starts a search.
        Busca()->setFocus();
        QTest::keyClicks(Busca(), texto);
        QTest::keyClick(Busca(), Qt::Key_Return);
    }
};

// ------------------------------------------------------------------ the rows themselves

TEST(LinhasDoPatio, PermanenciaTipoEResumo)
{
    // A fixed clock makes the stay texts independent of when the test runs.
    const QDateTime agora(QDate(2024, 5, 1), QTime(12, 0));
    struct TCaso {
        const char* Nome;
        TTicketResumo Ticket;
        QString Permanencia, Tipo;
    };
    // A negative minutosAtras leaves Entrada unset, which the "sem entrada" case needs.
    auto ticket = [&](const char* situacao, qint64 minutosAtras, bool mensalista = false, bool lavagem = false) {
        TTicketResumo t;
        t.Situacao = situacao;
        if (minutosAtras >= 0)
            t.Entrada = agora.addSecs(-minutosAtras * 60);
        t.Mensalista = mensalista;
        t.SoServico = lavagem;
        return t;
    };
    // 90 minutes shows as "1h 30min", and 1500 minutes (25 hours) as "1d 01h". A finalised ticket
    // shows "-" as its stay, and so does a status written "ABERTO" in capitals. When both flags
    // are set, Lavagem wins over Mensalista.
    const std::vector<TCaso> casos = {
        {"90 minutos", ticket("aberto", 90), "1h 30min", "Avulso"},
        {"1500 minutos", ticket("aberto", 1500, true), "1d 01h", "Mensalista"},
        {"sem entrada", ticket("aberto", -1), "-", "Avulso"},
        {"fechado", ticket("finalizado", 30, true, true), "-", "Lavagem"},
        {"situacao em maiusculas", ticket("ABERTO", 30), "-", "Avulso"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        EXPECT_EQ(TextoPermanencia(caso.Ticket, agora), caso.Permanencia);
        EXPECT_EQ(TipoDoTicket(caso.Ticket), caso.Tipo);
    }
    TTicketResumo meioMinuto = ticket("aberto", 0);
    meioMinuto.Entrada = agora.addSecs(-150); // 2.5 min: halves go to the even neighbour
    EXPECT_EQ(TextoPermanencia(meioMinuto, agora), "2 min");

    // Without a term the summary counts the yard, in singular or plural. With a term it counts
    // results, even zero.
    EXPECT_EQ(ResumoDoPatio(0, ""), "Pátio vazio");
    EXPECT_EQ(ResumoDoPatio(1, ""), "1 veículo no pátio");
    EXPECT_EQ(ResumoDoPatio(7, ""), "7 veículos no pátio");
    EXPECT_EQ(ResumoDoPatio(2, "AB"), "2 resultado(s) para \"AB\"");
    EXPECT_EQ(ResumoDoPatio(0, "9"), "0 resultado(s) para \"9\"");
}

// ------------------------------------------------------------------ loading

TEST_F(JanelaPrincipal, PrimeiraCargaPreencheGradeResumoERodape)
{
    const QDateTime agora = QDateTime::currentDateTime();
    // Ticket 1 entered 90 minutes ago. Ticket 2 has no entry time and the mensalista flag. Ticket
    // 3 entered now with the lavagem flag.
    Patio(Lista({Ticket(1, "A1", "aberto", Iso(agora.addSecs(-90 * 60))), Ticket(2, "A2", "aberto", {}, true),
        Ticket(3, "A3", "aberto", Iso(agora), false, true)}));
    Abrir();

    EXPECT_EQ(Janela->windowTitle(), "Estacionamento Centro - Tarvola");
    EXPECT_EQ(Controle<QLabel>(*Janela, "lblTitulo")->text(), "Estacionamento Centro");
    EXPECT_EQ(Controle<QLabel>(*Janela, "lblSub")->text(), "Pátio atual");
    EXPECT_EQ(Painel(0), "Usuário: Ana (operador)");
    EXPECT_EQ(Painel(1), "Estação: Caixa 1");

    ASSERT_EQ(Janela->Patio().Linhas(), 3);
    EXPECT_EQ(Celula(0, CampoPatio::Placa), "P1");
    // The UTC ISO text comes back as local time in dd/MM/yyyy HH:mm.
    EXPECT_EQ(Celula(0, CampoPatio::Entrada), agora.addSecs(-90 * 60).toString("dd/MM/yyyy HH:mm"));
    EXPECT_EQ(Celula(0, CampoPatio::Permanencia), "1h 30min");
    EXPECT_EQ(Celula(1, CampoPatio::Permanencia), "-");
    EXPECT_EQ(Celula(1, CampoPatio::Tipo), "Mensalista");
    EXPECT_EQ(Celula(2, CampoPatio::Tipo), "Lavagem");
    EXPECT_FALSE(SituacaoVisivel());
    EXPECT_EQ(Selecionado(), "A1") << "nothing remembered: the first row";

    EXPECT_EQ(Controle<QLabel>(*Janela, "lblResumo")->text(), "3 veículos no pátio");
    EXPECT_TRUE(Controle<QLabel>(*Janela, "lblAtualizado")->text().startsWith("Atualizado às "));
    EXPECT_EQ(Painel(2), "Ocupadas: 3");
    // Only the prefix is checked, because the text in parentheses varies.
    EXPECT_TRUE(Painel(4).startsWith("Servidor: online (")) << Painel(4).toStdString();
    // The cash panel is filled by its own request after the yard load, so it needs a separate
    // wait.
    ASSERT_TRUE(EsperarAte([&] { return Painel(3) == "Caixa: FECHADO"; }));
}

// At the size the window opens with, no action hides behind the tool bar's overflow chevron
// (Configurações, APK Celular and Sair are the first to go), and the band shows "Pátio atual".
TEST_F(JanelaPrincipal, TodasAsAcoesVisiveisNaLarguraDeAbertura)
{
    Patio("[]");
    Abrir();
    // 1040 by 600 is the opening size that the visibility checks below depend on.
    ASSERT_EQ(Janela->size(), QSize(1040, 600));
    auto* barra = Controle<QToolBar>(*Janela, "tlbAcoes");
    // Waits for the tool bar's first layout, before which its width is zero.
    ASSERT_TRUE(EsperarAte([&] { return barra->width() > 0; }));
    for (QAction* acao : barra->actions()) {
        if (acao->isSeparator())
            continue;
        const QWidget* botao = barra->widgetForAction(acao);
        ASSERT_NE(botao, nullptr) << acao->text().toStdString();
        EXPECT_TRUE(botao->isVisible()) << acao->text().toStdString();
    }
    // Qt's overflow button carries this object name; if it is hidden, no action was pushed into
    // it.
    for (const QWidget* extensao : barra->findChildren<QWidget*>("qt_toolbar_ext_button"))
        EXPECT_FALSE(extensao->isVisible());
    EXPECT_TRUE(Controle<QLabel>(*Janela, "lblSub")->isVisible());
    EXPECT_EQ(Texto(*Janela, "lblSub"), "Pátio atual");
}

// A workstation renamed in "Esta estação" goes by its new name in the status bar at once.
TEST_F(JanelaPrincipal, EstacaoRenomeadaMudaORodape)
{
    Sessao().Perfil = "admin";
    Patio("[]");
    Servidor.Roteirizar("GET", "/estacao", {200, EnvelopeOk(R"({"apelido": "Caixa 1", "papel": "80"})")});
    Servidor.Roteirizar("PUT", "/estacao", {200, EnvelopeOk()});
    Abrir();
    // Runs when the station screen opens. It waits for the scripted GET /estacao to fill the
    // field, then renames the station and saves through the scripted PUT.
    AoAbrir<TfrmConfigEstacao>([](TfrmConfigEstacao& tela) {
        ASSERT_TRUE(EsperarAte([&] { return Controle<QLineEdit>(tela, "edtApelido")->text() == "Caixa 1"; }));
        Controle<QLineEdit>(tela, "edtApelido")->setText("Guichê da saída");
        Clicar(tela, "btnSalvar");
    });
    Acionar("mniEstacao");
    // Checked right after the action returns, with no wait.
    EXPECT_EQ(Painel(1), "Estação: Guichê da saída");
}

TEST_F(JanelaPrincipal, RelogioNaoSobrepoeCargas)
{
    Patio(Lista({Ticket(1, "A1", "aberto")}));
    Abrir();
    // Every later /patio reply takes 600 ms, which keeps the next load in flight.
    Patio(Lista({Ticket(1, "A1", "aberto")}), std::chrono::milliseconds(600));
    auto* relogio = Controle<QTimer>(*Janela, "tmrPatio");
    // The yard refreshes every 20 seconds while the timer is active.
    EXPECT_EQ(relogio->interval(), 20000);
    EXPECT_TRUE(relogio->isActive());

    // Fires the timer by hand instead of waiting 20 seconds; this tick starts the delayed load.
    QMetaObject::invokeMethod(relogio, "timeout");
    ASSERT_TRUE(Janela->Carregando());
    // Three more ticks during the load must not start requests.
    for (int i = 0; i < 3; ++i)
        QMetaObject::invokeMethod(relogio, "timeout");
    // A direct Carregar during the same load is dropped as well, as the final count of two shows.
    Janela->Carregar();
    ASSERT_TRUE(EsperarAte([&] { return !Janela->Carregando(); }));
    // Gives any request that slipped through time to reach the server before counting.
    QTest::qWait(100);
    EXPECT_EQ(Pedidos("/patio"), 2u) << "the first load and one tick; the rest were dropped";
}

TEST_F(JanelaPrincipal, SelecaoSegueOTicketLembradoOuONovo)
{
    Patio(Lista({Ticket(1, "A1", "aberto"), Ticket(2, "B2", "aberto"), Ticket(3, "A123", "aberto")}));
    Abrir();
    Grade()->selectRow(1);
    ASSERT_EQ(Selecionado(), "B2");

    // Server order changes; the selected ticket is found again by number.
    Patio(Lista({Ticket(3, "A123", "aberto"), Ticket(1, "A1", "aberto"), Ticket(2, "B2", "aberto")}));
    Janela->Carregar();
    ASSERT_TRUE(EsperarAte([&] { return Pedidos("/patio") == 2 && !Janela->Carregando(); }));
    EXPECT_EQ(Selecionado(), "B2");

    // CarregarSelecionando picks the given ticket after the load, ahead of the row selected
    // before.
    Janela->CarregarSelecionando("A123");
    ASSERT_TRUE(EsperarAte([&] { return Pedidos("/patio") == 3 && !Janela->Carregando(); }));
    EXPECT_EQ(Selecionado(), "A123") << "the new ticket wins over the selected row";

    Janela->CarregarSelecionando("A12");
    ASSERT_TRUE(EsperarAte([&] { return Pedidos("/patio") == 4 && !Janela->Carregando(); }));
    EXPECT_EQ(Selecionado(), "A123") << "exact match only; absent means the first row";
}

TEST_F(JanelaPrincipal, FalhaComumMostraAMensagemEGuardaAGrade)
{
    // The first load gets the list and the second gets the 500 with its message.
    Patio(Lista({Ticket(1, "A1", "aberto")}));
    Servidor.Roteirizar("GET", "/patio", {500, EnvelopeErro("interno", "Banco ocupado.")});
    Abrir();
    Janela->Carregar();
    ASSERT_TRUE(EsperarAte([&] { return Pedidos("/patio") == 2 && !Janela->Carregando(); }));
    // The server's message replaces the update time, in the error colour, while the rows from the
    // last good load stay.
    EXPECT_EQ(Controle<QLabel>(*Janela, "lblAtualizado")->text(), "Banco ocupado.");
    EXPECT_TRUE(Controle<QLabel>(*Janela, "lblAtualizado")->styleSheet().contains("#C42A2A"));
    EXPECT_EQ(Painel(4), "Servidor: erro");
    EXPECT_EQ(Janela->Patio().Linhas(), 1);
    EXPECT_TRUE(Controle<QTimer>(*Janela, "tmrPatio")->isActive());
    EXPECT_TRUE(Dialogos.Pedidos().empty());
}

TEST_F(JanelaPrincipal, SessaoExpiradaAvisaEFechaSemPerguntar)
{
    Servidor.Roteirizar("GET", "/patio", {401, EnvelopeErro("token", "Expirado")});
    // While the warning waits for someone, no further load may start (each would add a warning).
    bool recarregaDuranteOAviso = true;
    // Records whether the refresh timer was still running at the moment the warning was shown.
    Dialogos.AoMostrar(
        [&](const TDialogoPedido&) { recarregaDuranteOAviso = Controle<QTimer>(*Janela, "tmrPatio")->isActive(); });
    Abrir();
    // The window hides itself without the close confirmation, so the warning is the only dialog
    // recorded.
    ASSERT_TRUE(EsperarAte([&] { return !Janela->isVisible(); }));
    EXPECT_FALSE(recarregaDuranteOAviso);
    ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
    EXPECT_EQ(Dialogos.Ultimo().Tipo, taAviso);
    EXPECT_EQ(Dialogos.Ultimo().Texto, "Sua sessão expirou. Entre novamente.");
    EXPECT_TRUE(Janela->Encerrando());
    EXPECT_FALSE(Controle<QTimer>(*Janela, "tmrPatio")->isActive());
    EXPECT_FALSE(Controle<QTimer>(*Janela, "tmrVersao")->isActive());
    EXPECT_EQ(Saidas(), 1u) << "the session is signed out on the way out";
}

TEST_F(JanelaPrincipal, SemConexaoAbreATelaEDepoisRecarregaOuFecha)
{
    struct TCaso {
        const char* Nome;
        int Resultado;
        bool Aberta;
    };
    // mrOk from the no-connection screen means reconnect and reload; mrCancelar means give up and
    // close.
    for (const TCaso& caso : {TCaso{"voltou", mrOk, true}, TCaso{"desistiu", mrCancelar, false}}) {
        SCOPED_TRACE(caso.Nome);
        // Each case has its own server, so the first case's replies cannot feed the second; the
        // fixture's Servidor gets no requests here.
        TServidorFalso servidor;
        ApontarClientePara(servidor);
        // The first load finds no server and the second gets one ticket; the checks below read
        // that first reply as a lost connection.
        servidor.Roteirizar("GET", "/patio", {200, "", {}, true});
        servidor.Roteirizar("GET", "/patio", {200, EnvelopeOk(Lista({Ticket(1, "A1", "aberto")}))});
        servidor.Roteirizar("GET", "/caixa/atual", {200, EnvelopeOk("null")});
        QString motivo, painel;
        bool relogioParado = false;
        // Captures the screen's message, the server panel and the timer state at the moment the
        // screen opens, then closes it with the case's result.
        AoAbrir<TfrmSemConexao>([&](TfrmSemConexao& tela) {
            motivo = Controle<QLabel>(tela, "lblMensagem")->text();
            painel = Painel(4);
            relogioParado = !Controle<QTimer>(*Janela, "tmrPatio")->isActive();
            tela.done(caso.Resultado);
        });
        Janela = std::make_unique<TfrmPrincipal>();
        Janela->show();
        if (caso.Aberta) {
            ASSERT_TRUE(EsperarAte([&] { return Janela->Patio().Linhas() == 1; }));
            EXPECT_TRUE(Controle<QTimer>(*Janela, "tmrPatio")->isActive());
            // Two requests: the one that failed and the reload after reconnecting.
            EXPECT_EQ(servidor.Requisicoes("GET", "/patio").size(), 2u);
        } else {
            ASSERT_TRUE(EsperarAte([&] { return !Janela->isVisible(); }));
            EXPECT_TRUE(Dialogos.Pedidos().empty()) << "closing after a refused reconnection asks nothing";
        }
        EXPECT_EQ(motivo, QString::fromUtf8(MsgSemConexao));
        EXPECT_EQ(painel, "Servidor: sem conexão");
        EXPECT_TRUE(relogioParado);
        // Each case stops and destroys its own window, since TearDown runs only once, after the
        // loop.
        Janela->Encerrar();
        Janela.reset();
    }
}

// A load that finds no server while other screens are open closes them, innermost first, as an
// expired session would, and shows the no-connection screen at once; once the server is back the
// window goes on with the yard loaded again.
TEST_F(JanelaPrincipal, SemConexaoSobreOutrasTelasFechaAsTelasEMostraNaHora)
{
    // Replies in turn: the first load, the failed load started from inside the nested dialog, then
    // the reload with two tickets.
    Patio(Lista({Ticket(1, "A1", "aberto")}));
    Servidor.Roteirizar("GET", "/patio", {200, "", {}, true});
    Patio(Lista({Ticket(1, "A1", "aberto"), Ticket(2, "A2", "aberto")}));
    Abrir();
    ASSERT_TRUE(EsperarAte([&] { return Painel(4).startsWith("Servidor: online"); })) << "the drawer panel's load";
    // Two plain dialogs owned by the window, the second inside the first.
    QDialog outra(Janela.get());
    QDialog dentro(&outra);
    bool telasFechadas = false;
    QString painel;
    AoAbrir<TfrmSemConexao>([&](TfrmSemConexao& tela) {
        telasFechadas = !outra.isVisible() && !dentro.isVisible();
        painel = Painel(4);
        tela.done(mrOk); // its retry found the server
    });
    int resultadoDentro = -1;
    // Nested event loops: outra's exec runs the timer that opens dentro, and dentro's loop starts
    // the load. The load therefore begins with both dialogs modal.
    QTimer::singleShot(0, &outra, [&] {
        QTimer::singleShot(0, &dentro, [&] { Janela->Carregar(); });
        resultadoDentro = dentro.exec();
    });
    // Both exec calls return mrCancelar, the result the window closes them with.
    EXPECT_EQ(outra.exec(), mrCancelar);
    EXPECT_EQ(resultadoDentro, mrCancelar);
    EXPECT_TRUE(telasFechadas) << "the no-connection screen opened over the other screens";
    EXPECT_EQ(painel, "Servidor: sem conexão");
    ASSERT_TRUE(EsperarAte([&] { return Janela->Patio().Linhas() == 2; })) << "the yard is loaded again";
    EXPECT_TRUE(Janela->isVisible());
    EXPECT_TRUE(Controle<QTimer>(*Janela, "tmrPatio")->isActive());
    EXPECT_TRUE(Dialogos.Pedidos().empty());
}

namespace {
// A screen whose write is on its way to the server: its outcome, and the key a retry needs, must stay.
class TTelaGravando : public TTela {
public:
    explicit TTelaGravando(QWidget* dono)
        : TTela(dono)
    {
        // This screen is one that the no-connection handling must leave open.
        ProtegerFechamento(true);
    }
};
} // namespace

TEST_F(JanelaPrincipal, SemConexaoNaoFechaATelaQueEsperaUmaGravacao)
{
    Patio(Lista({Ticket(1, "A1", "aberto")}));
    // The second yard reply is the one that finds no server.
    Servidor.Roteirizar("GET", "/patio", {200, "", {}, true});
    Abrir();
    ASSERT_TRUE(EsperarAte([&] { return Painel(4).startsWith("Servidor: online"); })) << "the drawer panel's load";
    bool semConexao = false;
    AoAbrir<TfrmSemConexao>([&](TfrmSemConexao& tela) {
        semConexao = true;
        tela.done(mrOk);
    });
    // A protected screen, run modally over the window.
    TTelaGravando gravando(Janela.get());
    bool ficou = false;
    // Inside the modal loop: start the load, wait until the panel reports no connection, note
    // whether the screen is still up, then close it here.
    QTimer::singleShot(0, &gravando, [&] {
        Janela->Carregar();
        ficou = EsperarAte([&] { return Painel(4) == "Servidor: sem conexão"; }) && gravando.isVisible();
        gravando.done(mrOk);
    });
    EXPECT_EQ(gravando.exec(), mrOk);
    EXPECT_TRUE(ficou) << "the screen saving stays open";
    // semConexao stays false because TfrmSemConexao never opened while the protected screen was
    // up.
    EXPECT_FALSE(semConexao) << "the next load tries again";
    EXPECT_TRUE(Controle<QTimer>(*Janela, "tmrPatio")->isActive());
}

// ------------------------------------------------------------------ search box

TEST_F(JanelaPrincipal, BuscaRecusaUmaLetraEEnviaODemais)
{
    Patio("[]");
    Servidor.Roteirizar("GET", "/patio/buscar", {200, EnvelopeOk("[]")});
    Abrir();
    struct TCaso {
        const char* Digitado;
        bool Recusada;
        std::string Consulta;
    };
    // A single letter is refused without a request. Longer input is trimmed and upper-cased, so "
    // 1 " becomes q=1 and "ab" becomes q=AB; a single digit passes as a ticket number.
    const std::vector<TCaso> casos
        = {{"a", true, ""}, {" 1 ", false, "q=1"}, {"ab", false, "q=AB"}, {"abc1d23", false, "q=ABC1D23"}};
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Digitado);
        // Clears the recorded dialogs so each case sees only its own.
        Dialogos.Limpar();
        Busca()->clear(); // leaving a search reloads the yard; wait for it
        ASSERT_TRUE(EsperarAte([&] { return !Janela->Carregando(); }));
        const size_t antes = Pedidos("/patio/buscar");
        Digitar(caso.Digitado);
        if (caso.Recusada) {
            // Gives a wrongly sent request time to arrive before checking that none did.
            QTest::qWait(100);
            EXPECT_EQ(Pedidos("/patio/buscar"), antes);
            ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
            EXPECT_EQ(Dialogos.Ultimo().Tipo, taInfo);
            EXPECT_EQ(Dialogos.Ultimo().Texto, "Digite o número do ticket ou ao menos 2 caracteres da placa.");
        } else {
            ASSERT_TRUE(EsperarAte([&] { return Pedidos("/patio/buscar") == antes + 1 && !Janela->Carregando(); }));
            EXPECT_EQ(Servidor.Requisicoes("GET", "/patio/buscar").back().Consulta, caso.Consulta);
            EXPECT_TRUE(Dialogos.Pedidos().empty());
        }
    }
}

TEST_F(JanelaPrincipal, LimparABuscaVoltaAoPatioEEscondeSituacao)
{
    Patio(Lista({Ticket(1, "A1", "aberto"), Ticket(2, "A2", "aberto")}));
    // The search returns a finalised ticket and a cancelled one, so the Situacao column is
    // meaningful.
    Servidor.Roteirizar("GET", "/patio/buscar",
        {200, EnvelopeOk(Lista({Ticket(9, "Z9", "finalizado"), Ticket(8, "Z8", "cancelado")}))});
    Abrir();
    Digitar("z9");
    ASSERT_TRUE(EsperarAte([&] { return Pedidos("/patio/buscar") == 1 && !Janela->Carregando(); }));
    EXPECT_TRUE(SituacaoVisivel());
    EXPECT_EQ(Controle<QLabel>(*Janela, "lblResumo")->text(), "2 resultado(s) para \"Z9\"");
    EXPECT_EQ(Painel(2), "Ocupadas: 2") << "a search leaves the occupancy alone";

    // The first Backspace still leaves a character in the box, so the yard is not reloaded. The
    // second empties the box and reloads.
    QTest::keyClick(Busca(), Qt::Key_Backspace);
    QTest::qWait(50);
    EXPECT_EQ(Pedidos("/patio"), 1u) << "the box is not empty yet";
    QTest::keyClick(Busca(), Qt::Key_Backspace);
    ASSERT_TRUE(EsperarAte([&] { return Pedidos("/patio") == 2 && !Janela->Carregando(); }));
    EXPECT_FALSE(SituacaoVisivel());
    EXPECT_EQ(Controle<QLabel>(*Janela, "lblResumo")->text(), "2 veículos no pátio");

    // Esc in the box clears it without closing the window.
    Busca()->setText("AB");
    // Escape in the box must clear it without closing the window or asking to close it.
    QTest::keyClick(Busca(), Qt::Key_Escape);
    EXPECT_TRUE(Busca()->text().isEmpty());
    EXPECT_TRUE(Janela->isVisible());
    EXPECT_TRUE(Dialogos.Pedidos().empty());
}

// ------------------------------------------------------------------ rows, sorting, actions

TEST_F(JanelaPrincipal, CoresEReimpressaoConformeASituacao)
{
    Patio("[]");
    // Search results put a cancelled, an open mensalista, an open lavagem and a finalised ticket
    // in rows 0 to 3.
    Servidor.Roteirizar("GET", "/patio/buscar",
        {200,
            EnvelopeOk(Lista({Ticket(1, "C1", "cancelado", {}, true), Ticket(2, "M2", "aberto", {}, true),
                Ticket(3, "L3", "aberto", {}, false, true), Ticket(4, "F4", "finalizado")}))});
    Abrir();
    Digitar("c1");
    ASSERT_TRUE(EsperarAte([&] { return Janela->Patio().Linhas() == 4; }));

    // Colours are compared against the grid's own palette, so the greyed expectations follow
    // whatever theme is active.
    const QPalette paleta = Grade()->palette();
    const TCoresLinha cancelado = CoresDaLinha(Janela->Patio(), 0, paleta);
    EXPECT_EQ(cancelado.Texto, paleta.color(QPalette::Disabled, QPalette::Text)) << "grey wins over Mensalista";
    EXPECT_EQ(cancelado.Fundo, paleta.color(QPalette::Base));
    EXPECT_EQ(CoresDaLinha(Janela->Patio(), 1, paleta).Texto, QColor("#1A5AB0"));
    EXPECT_EQ(CoresDaLinha(Janela->Patio(), 1, paleta).Fundo, QColor("#F2F4F7"));
    EXPECT_EQ(CoresDaLinha(Janela->Patio(), 2, paleta).Texto, QColor("#0C7A0C"));
    // Finalised rows get the same greyed text as cancelled ones.
    EXPECT_EQ(CoresDaLinha(Janela->Patio(), 3, paleta).Texto, paleta.color(QPalette::Disabled, QPalette::Text));

    Grade()->selectRow(0);
    Dialogos.Limpar();
    QTest::keyClick(Janela.get(), Qt::Key_P, Qt::ControlModifier);
    Acionar("mniReimprimirTicket");
    ASSERT_EQ(Dialogos.Pedidos().size(), 2u) << "shortcut and pop-up menu both refuse";
    for (const TDialogoPedido& d : Dialogos.Pedidos())
        EXPECT_EQ(d.Texto, "Este ticket foi cancelado: não há comprovante para imprimir.");

    Dialogos.Limpar();
    Janela->AbrirLinha(0);
    EXPECT_TRUE(Dialogos.Pedidos().empty()) << "double-click on a cancelled ticket does nothing";
    // LancarItens refuses with its own message because the ticket is no longer open.
    Janela->LancarItens();
    ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
    EXPECT_EQ(Dialogos.Ultimo().Texto, "Este ticket já foi encerrado: não dá para lançar itens nele.");
}

// A closed ticket found by a search opens the chooser with its number and plate; what the
// administrator picks there runs that correction.
TEST_F(JanelaPrincipal, FechadoDaBuscaAbreAEscolhaEACorrecaoEscolhida)
{
    Sessao().Perfil = "admin";
    Patio("[]");
    Servidor.Roteirizar("GET", "/patio/buscar", {200, EnvelopeOk(Lista({Ticket(4, "F4", "finalizado")}))});
    Servidor.Roteirizar("GET", "/patio/4", {200, EnvelopeOk(R"({"ticket": {"id": 4, "cpf_cliente": ""}})")});
    Abrir();
    Digitar("f4");
    ASSERT_TRUE(EsperarAte([&] { return Janela->Patio().Linhas() == 1; }));
    Grade()->selectRow(0);
    QString titulo, subtitulo, documento;
    // The chooser's hook registers the TfrmDocumentoCupom hook before clicking btnDocumento. That
    // screen is then cancelled.
    AoAbrir<TfrmTicketFechado>([&](TfrmTicketFechado& escolha) {
        titulo = Texto(escolha, "lblTitulo");
        subtitulo = Texto(escolha, "lblSub");
        AoAbrir<TfrmDocumentoCupom>([&](TfrmDocumentoCupom& cupom) {
            documento = Texto(cupom, "lblSub");
            cupom.reject();
        });
        Clicar(escolha, "btnDocumento");
    });
    // AbrirLinha returns only after both modal screens have closed, so the captured texts are
    // ready.
    Janela->AbrirLinha(0);
    EXPECT_EQ(titulo, "Ticket F4 já fechado");
    EXPECT_EQ(subtitulo, "P4 - o que você quer fazer?");
    EXPECT_EQ(documento, "Ticket F4");
    EXPECT_TRUE(Dialogos.Pedidos().empty()) << "a cancelled correction asks nothing";
}

TEST_F(JanelaPrincipal, OrdenacaoPropriaPorPermanenciaEPorTicket)
{
    const QDateTime agora = QDateTime::currentDateTime();
    // Ids 20, 3 and 100 entered 60, 1 and 120 minutes ago, and are numbered B, C and A.
    Patio(Lista({Ticket(20, "B", "aberto", Iso(agora.addSecs(-3600))),
        Ticket(3, "C", "aberto", Iso(agora.addSecs(-60))), Ticket(100, "A", "aberto", Iso(agora.addSecs(-7200)))}));
    Abrir();
    const TTabelaMemoria& t = Janela->Patio();
    const int permanencia = t.IndiceCampo(CampoPatio::Permanencia);
    auto ordem = [&] { return Celula(0, "Ticket") + Celula(1, "Ticket") + Celula(2, "Ticket"); };

    // The first click sorts by ascending stay and the second reverses it. The arrow in the title
    // shows the direction.
    Janela->ClicarTitulo(permanencia);
    EXPECT_EQ(ordem(), "CBA") << "ascending stay: the most recent entry first";
    EXPECT_EQ(t.TituloExibido(permanencia), "Permanência ▲");
    Janela->ClicarTitulo(permanencia);
    EXPECT_EQ(ordem(), "ABC");
    EXPECT_EQ(t.TituloExibido(permanencia), "Permanência ▼");

    const int ticket = t.IndiceCampo(CampoPatio::Ticket);
    Janela->ClicarTitulo(ticket);
    EXPECT_EQ(ordem(), "CBA") << "ticket numbers follow the ids 3, 20, 100";
    EXPECT_EQ(t.TituloExibido(ticket), "Ticket ▲");
    // Clicking another column removes the arrow from the previous one.
    EXPECT_EQ(t.TituloExibido(permanencia), "Permanência");

    // The sort stays in force on the next load.
    Patio(Lista({Ticket(100, "A", "aberto"), Ticket(20, "B", "aberto"), Ticket(3, "C", "aberto")}));
    // The new reply comes in A, B, C order without entry times, and the ticket sort still puts C
    // first.
    Janela->Carregar();
    ASSERT_TRUE(EsperarAte([&] { return Pedidos("/patio") == 2 && !Janela->Carregando(); }));
    EXPECT_EQ(ordem(), "CBA");
}

TEST_F(JanelaPrincipal, PortasDoAdministrador)
{
    Patio("[]");
    Abrir();
    struct TCaso {
        const char* Acao;
        const char* Recusa;
        const char* Tela = nullptr; // the screen an administrator gets, when it is built
    };
    const std::vector<TCaso> casos = {
        {"mniTarifas", "Somente o administrador altera as tarifas.", "TfrmConfigTarifas"},
        {"mniEmpresa", "Somente o administrador altera os dados da empresa.", "TfrmConfigEmpresa"},
        {"mniImpressao", "Somente o administrador altera a impressão do comprovante.", "TfrmConfigImpressao"},
        {"mniProdutos", "Somente o administrador cadastra produtos e serviços.", "TfrmProdutos"},
        {"actProdutos", "Somente o administrador cadastra produtos e serviços.", "TfrmProdutos"},
        {"mniFormasPagamento", "Somente o administrador altera as formas de pagamento.", "TfrmFormasPagamento"},
        {"mniEmail", "Somente o administrador altera a contabilidade e o e-mail.", "TfrmConfigEmail"},
        {"mniUsuarios", "Somente o administrador gerencia os usuários.", "TfrmUsuarios"},
        {"mniBanco", "Somente o administrador configura o banco.", "TfrmConfigBanco"},
    };
    // Runs the table as operator and then as admin. The operator gets each entry's refusal; the
    // admin gets the named screen, or MsgIndisponivel when a case names none.
    for (const bool admin : {false, true}) {
        Sessao().Perfil = admin ? "admin" : "operador";
        for (const TCaso& caso : casos) {
            SCOPED_TRACE(std::string(caso.Acao) + (admin ? " admin" : " operador"));
            Dialogos.Limpar();
            if (admin && caso.Tela) {
                QString aberta;
                // metaObject is virtual, so className gives the class of the screen that actually
                // opened.
                AoAbrir<TTela>([&aberta](TTela& tela) {
                    aberta = QString::fromLatin1(tela.metaObject()->className());
                    tela.done(mrCancelar);
                });
                Acionar(caso.Acao);
                EXPECT_EQ(aberta, caso.Tela);
                EXPECT_TRUE(Dialogos.Pedidos().empty());
                continue;
            }
            Acionar(caso.Acao);
            ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
            EXPECT_EQ(Dialogos.Ultimo().Tipo, taInfo);
            EXPECT_EQ(
                Dialogos.Ultimo().Texto, admin ? QString::fromUtf8(MsgIndisponivel) : QString::fromUtf8(caso.Recusa));
        }
    }

    // A screen that exists: refused to the operator, opened for the administrator.
    Sessao().Perfil = "operador";
    // The reports entry is checked for both profiles separately.
    Dialogos.Limpar();
    Acionar("actRelatorios");
    ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
    EXPECT_EQ(Dialogos.Ultimo().Texto, "Somente o administrador vê os relatórios.");
    Sessao().Perfil = "admin";
    Dialogos.Limpar();
    bool abriu = false;
    // Rejecting the reports screen must leave the main window open.
    AoAbrir<TfrmRelatorios>([&abriu](TfrmRelatorios& tela) {
        abriu = true;
        tela.reject();
    });
    Acionar("actRelatorios");
    EXPECT_TRUE(abriu);
    EXPECT_TRUE(Janela->isVisible());
}

TEST_F(JanelaPrincipal, AcoesComSeusAtalhosELegendas)
{
    Patio("[]");
    Abrir();
    struct TCaso {
        const char* Acao;
        const char* Botao;
        const char* Legenda;
        QKeySequence Atalho;
    };
    // Ctrl+P is built from the modifier and the key. Entries with {} must have no shortcut at all.
    const std::vector<TCaso> casos = {
        {"actEntrada", "btnEntrada", "Entrada (F2)", Qt::Key_F2},
        {"actLavagem", "btnLavagem", "Lavagem (F7)", Qt::Key_F7},
        {"actSaida", "btnSaida", "Saída (F3)", Qt::Key_F3},
        {"actCaixa", "btnCaixa", "Caixa (F4)", Qt::Key_F4},
        {"actReimprimir", "btnReimprimir", "Reimprimir (Ctrl+P)", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"actItens", "btnItens", "Itens (F5)", Qt::Key_F5},
        {"actMensalistas", "btnMensalistas", "Mensalistas", {}},
        {"actProdutos", "btnProdutos", "Produtos", {}},
        {"actRelatorios", "btnRelatorios", "Relatórios", {}},
        {"actConfig", "btnConfig", "Configurações", {}},
        {"actCelular", "btnCelular", "APK Celular", {}},
        {"actSair", "btnSair", "Sair", {}},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Acao);
        QAction* acao = Controle<QAction>(*Janela, caso.Acao);
        EXPECT_EQ(acao->text(), QString::fromUtf8(caso.Legenda));
        EXPECT_EQ(acao->shortcut(), caso.Atalho);
        // Looked up only to require that the button exists; the widget itself is not inspected.
        Controle<QWidget>(*Janela, caso.Botao);
    }
    // Empty grid: the row operations explain themselves.
    Janela->LancarItens();
    // Two refusals are expected in call order, so the indexes below match LancarItens and then
    // Reimprimir.
    Janela->Reimprimir();
    EXPECT_EQ(Dialogos.Pedidos().at(0).Texto, "Selecione um carro na lista para lançar itens.");
    EXPECT_EQ(Dialogos.Pedidos().at(1).Texto, "Selecione um ticket na lista para reimprimir.");
    EXPECT_FALSE(Controle<QAction>(*Janela, "mniValor")->isVisible()) << "operators see no value correction";
    // Cancelling stays in the menu: an operator asked to cancel learns who can.
    Controle<QAction>(*Janela, "mniCancelarTicket")->trigger();
    // The entry is triggered directly, even though operators may not cancel.
    EXPECT_EQ(Dialogos.Ultimo().Texto, "Somente o administrador cancela tickets.");
}

TEST_F(JanelaPrincipal, FecharPerguntaESaiDaSessao)
{
    Patio("[]");
    Abrir();
    // Answers no to the close confirmation: the window stays and no logout is sent.
    Dialogos.Responder(false);
    Janela->close();
    EXPECT_TRUE(Janela->isVisible());
    EXPECT_EQ(Dialogos.Ultimo().Texto, "Deseja fechar o programa?");
    EXPECT_EQ(Saidas(), 0u);

    Dialogos.Responder(true);
    // Escape on the window goes through the same confirmation. Answered yes, the window hides,
    // logs out once and stops the timer.
    QTest::keyClick(Janela.get(), Qt::Key_Escape);
    EXPECT_FALSE(Janela->isVisible());
    EXPECT_EQ(Dialogos.Pedidos().size(), 2u);
    EXPECT_EQ(Saidas(), 1u);
    EXPECT_FALSE(Controle<QTimer>(*Janela, "tmrPatio")->isActive());
}

TEST_F(JanelaPrincipal, VerificacaoDeVersaoUmaPorVezEComFaixa)
{
    Patio("[]");
    // The first ping answers after 200 ms, so a check requested meanwhile is refused. The next
    // ping finds no server.
    Servidor.Roteirizar(
        "GET", "/ping", {200, EnvelopeOk(R"({"banco": "ok", "schema": "ok"})"), std::chrono::milliseconds(200)});
    Servidor.Roteirizar("GET", "/ping", {200, "", {}, true});
    Abrir();
    // false starts an automatic check, which raises no dialogs; the menu entry then requests a
    // manual one while it is still running.
    Janela->ConsultarVersao(false);
    Acionar("mniAtualizacao");
    ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
    EXPECT_EQ(Dialogos.Ultimo().Texto, "Já estou verificando. Aguarde um instante.");
    // Two seconds covers the delayed reply, and only that first check reached the server.
    QTest::qWait(2000); // the first check ends meanwhile
    EXPECT_EQ(Pedidos("/ping"), 1u);
    EXPECT_FALSE(Controle<QWidget>(*Janela, "pnlAtualizacao")->isVisible());

    // The second manual check meets the unreachable ping. It warns with the no-connection text
    // after a CRLF.
    Acionar("mniAtualizacao");
    ASSERT_TRUE(EsperarAte([&] { return Dialogos.Pedidos().size() == 2; }));
    EXPECT_EQ(Dialogos.Ultimo().Tipo, taAviso);
    EXPECT_EQ(Dialogos.Ultimo().Texto,
        QStringLiteral("Sem conexão com o servidor agora. Tente de novo em instantes.\r\n")
            + QString::fromUtf8(MsgSemConexao));
}

TEST_F(JanelaPrincipal, VersaoNovaMostraAFaixaQueFicaVisivel)
{
    Patio("[]");
    Servidor.Roteirizar("GET", "/ping", {200, EnvelopeOk(R"({"banco": "ok", "schema": "ok"})")});
    // The first version reply announces a mandatory update to 1.6.0. The second, used by the
    // manual check, says none is available.
    Servidor.Roteirizar("GET", "/versao", {200, EnvelopeOk(R"({"atualizacao_disponivel": true,
      "atualizacao_obrigatoria": true, "versao_atual": "1.6.0"})")});
    Servidor.Roteirizar("GET", "/versao", {200, EnvelopeOk(R"({"atualizacao_disponivel": false})")});
    // A company key is set for the version checks and cleared at the end, so later tests run
    // without it.
    DefinirChaveEmpresa("chave");
    Abrir();
    Janela->ConsultarVersao(false);
    auto* faixa = Controle<QWidget>(*Janela, "pnlAtualizacao");
    ASSERT_TRUE(EsperarAte([&] { return faixa->isVisible(); }));
    EXPECT_EQ(Controle<QLabel>(*Janela, "lblAtualizacao")->text(),
        "Atualização obrigatória: versão 1.6.0. Termine o atendimento e clique em \"Atualizar agora\".");
    EXPECT_EQ(faixa->palette().color(QPalette::Window), QColor("#FFC8C8"));
    EXPECT_TRUE(Dialogos.Pedidos().empty()) << "an automatic check asks nothing";

    Acionar("mniAtualizacao");
    ASSERT_TRUE(EsperarAte([&] { return !Dialogos.Pedidos().empty(); }));
    EXPECT_EQ(Dialogos.Ultimo().Tipo, taSucesso);
    EXPECT_EQ(Dialogos.Ultimo().Texto, "Você já está na versão mais nova (1.5.4).");
    EXPECT_EQ(Dialogos.Ultimo().Titulo, "Programa atualizado");
    // The banner from the automatic check stays up even after a manual check finds nothing new.
    EXPECT_TRUE(faixa->isVisible());
    DefinirChaveEmpresa("");
}

// A download that fails leaves the program on this build with both refreshes running again.
TEST_F(JanelaPrincipal, AtualizarAgoraQueFalhaContinuaNaVersaoAtual)
{
    Patio("[]");
    Servidor.Roteirizar("GET", "/ping", {200, EnvelopeOk(R"({"banco": "ok", "schema": "ok"})")});
    // This time the update is optional, and the download answers 404.
    Servidor.Roteirizar("GET", "/versao", {200, EnvelopeOk(R"({"atualizacao_disponivel": true,
      "atualizacao_obrigatoria": false, "versao_atual": "1.6.0", "sha256": "00"})")});
    Servidor.Roteirizar("GET", "/app/download", {404, EnvelopeErro("nao_encontrado", "Sem arquivo")});
    DefinirChaveEmpresa("chave");
    Abrir();
    Janela->ConsultarVersao(false);
    auto* faixa = Controle<QWidget>(*Janela, "pnlAtualizacao");
    ASSERT_TRUE(EsperarAte([&] { return faixa->isVisible(); }));
    EXPECT_EQ(faixa->palette().color(QPalette::Window), QColor("#FFE699"));

    // Answers yes to the download prompt, so the download is attempted and fails.
    Dialogos.Responder(true);
    Clicar(*Janela, "btnAtualizarAgora");
    // Expects at least the prompt and the warning; the first and last recorded dialogs are the
    // ones checked.
    ASSERT_GE(Dialogos.Pedidos().size(), 2u);
    EXPECT_EQ(
        Dialogos.Pedidos().front().Texto, "O programa vai baixar a versão 1.6.0, fechar e abrir de novo. Continuar?");
    EXPECT_EQ(Dialogos.Ultimo().Tipo, taAviso);
    EXPECT_TRUE(Dialogos.Ultimo().Texto.endsWith("\r\nO programa continua na versão atual."))
        << Dialogos.Ultimo().Texto.toStdString();
    EXPECT_EQ(Servidor.Requisicoes("GET", "/app/download").size(), 1u);
    // After the failed download both timers run again and the window stays open.
    EXPECT_TRUE(Controle<QTimer>(*Janela, "tmrPatio")->isActive());
    EXPECT_TRUE(Controle<QTimer>(*Janela, "tmrVersao")->isActive());
    EXPECT_TRUE(Janela->isVisible());
    DefinirChaveEmpresa("");
}

} // namespace
