// A monthly customer through the real screens against a real tarvola-servidor: the administrator
// creates the customer with two plates, receives a fee in cash, one of its cars enters at F2 with
// the monthly-customer notice and leaves at F3 with nothing to pay; the server has the ticket
// marked as the customer's and the fee in the drawer.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <algorithm>

#include "DialogosFalsos.h"
#include "Rvx.Impressao.h"
#include "Rvx.Session.h"
#include "Rvx.Svc.Caixa.h"
#include "Rvx.Svc.Mensalistas.h"
#include "Rvx.Svc.Patio.h"
#include "Rvx.Tabela.h"
#include "Rvx.Visualizacao.h"
#include "ServidorComAdmin.h"
#include "Telas.h"
#include "uEntrada.h"
#include "uMensalidade.h"
#include "uMensalistaCad.h"
#include "uMensalistas.h"
#include "uPrincipal.h"
#include "uSaida.h"
#include "uVeiculosMensalista.h"

namespace {

const QString Nome = QStringLiteral("Cliente Mensal");
const QString PlacaUm = QStringLiteral("MEN1S11");
const QString PlacaDois = QStringLiteral("MEN2S22");

// Fixture with preview mode on, fake dialogs and the main window for the F2/F3 part. TearDown
// closes that window with Encerrar before turning preview off.
class MensalistaContraServidorReal : public TContraServidorReal {
protected:
    void SetUp() override
    {
        TContraServidorReal::SetUp();
        DefinirModoVisualizar(true);
    }
    void TearDown() override
    {
        if (Janela)
            Janela->Encerrar();
        Janela.reset();
        DefinirModoVisualizar(false);
    }

    // Shortcuts reach only the active window, and after a dialog closes none may be active, so the
    // main window is activated and waited for before the key.
    void Tecla(Qt::Key tecla)
    {
        Janela->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Janela.get()));
        QTest::keyClick(Janela.get(), tecla);
    }

    // One plate typed into the vehicles dialog and added.
    static bool Adicionar(TfrmVeiculosMensalista& t, const QString& placa, int linhas)
    {
        auto* edtPlaca = Controle<QLineEdit>(t, "edtPlaca");
        QTest::keyClicks(edtPlaca, placa);
        Digitar(t, "edtModelo", QStringLiteral("Onix"));
        Digitar(t, "edtCor", QStringLiteral("Prata"));
        Clicar(t, "btnAdicionar");
        auto* grade = Controle<QTableView>(t, "dbgVeiculos");
        return EsperarAte([&] { return grade->model()->rowCount() == linhas && !t.Ocupado(); });
    }

    TDialogosFalsos Dialogos;
    std::unique_ptr<TfrmPrincipal> Janela;
};

TEST_F(MensalistaContraServidorReal, CadastroComDuasPlacasMensalidadeEmDinheiroEntradaESaidaSemCobranca)
{
    // The drawer is opened with 50, so the cash fee can be counted in it later.
    const TResultadoCaixa caixa = TCaixaService::Abrir(50, QStringLiteral("abre-mensalista"));
    ASSERT_TRUE(caixa.Ok) << caixa.Mensagem.toStdString();

    // The list: a new customer, then its two plates in the dialog that opens at once.
    {
        TfrmMensalistas lista;
        lista.show();
        // The list has finished loading once its message ends in "(s)".
        ASSERT_TRUE(EsperarAte([&] { return !lista.Ocupado() && Texto(lista, "lblMensagem").endsWith("(s)"); }));
        // Saving the new customer opens the vehicles dialog at once, so both handlers are set up
        // before btnNovo is clicked.
        AoAbrir<TfrmMensalistaCad>([](TfrmMensalistaCad& t) {
            Digitar(t, "edtNome", Nome);
            Digitar(t, "edtValor", QStringLiteral("200,00"));
            Clicar(t, "btnOk");
        });
        bool placasOk = false;
        AoAbrir<TfrmVeiculosMensalista>([&](TfrmVeiculosMensalista& t) {
            // Each step runs only if the one before it finished, so placasOk is true only with
            // both plates in the grid.
            placasOk
                = EsperarAte([&] { return !t.Ocupado(); }) && Adicionar(t, PlacaUm, 1) && Adicionar(t, PlacaDois, 2);
            Clicar(t, "btnFechar");
        });
        Clicar(lista, "btnNovo");
        // The list reloads after the dialogs close; one row means the customer was created exactly
        // once.
        ASSERT_TRUE(EsperarAte([&] { return placasOk && lista.Tabela().Linhas() == 1 && !lista.Ocupado(); }));
        // The Placas column joins the plates in the order they were added, separated by ", ".
        EXPECT_EQ(lista.Tabela().Valor(0, "Placas").toString(), PlacaUm + ", " + PlacaDois);

        // The fee of next month in cash.
        bool recebeu = false;
        AoAbrir<TfrmMensalidade>([&](TfrmMensalidade& t) {
            // The handler waits for btnReceber to become enabled before filling anything. On
            // timeout it leaves, and recebeu stays false.
            if (!EsperarAte([&] { return Controle<QPushButton>(t, "btnReceber")->isEnabled(); }))
                return;
            auto* formas = Controle<QComboBox>(t, "cmbForma");
            formas->setCurrentIndex(formas->findText(QStringLiteral("Dinheiro")));
            // The competence is the current date plus one month, typed as MM/yyyy.
            Digitar(t, "edtComp", QDate::currentDate().addMonths(1).toString(QStringLiteral("MM/yyyy")));
            Clicar(t, "btnReceber");
            recebeu = EsperarAte([&] { return t.result() == mrOk; });
        });
        Clicar(lista, "btnReceber");
        ASSERT_TRUE(EsperarAte([&] { return recebeu && !lista.Ocupado(); }))
            << Texto(lista, "lblMensagem").toStdString();
        // Receiving the fee shows exactly one message, which starts with "Mensalidade recebida.".
        ASSERT_EQ(Dialogos.Pedidos().size(), 1u) << ::testing::PrintToString(Dialogos.Pedidos());
        EXPECT_TRUE(Dialogos.Ultimo().Texto.startsWith("Mensalidade recebida."))
            << Dialogos.Ultimo().Texto.toStdString();
        lista.accept();
    }
    // The recorded requests are cleared, so the counts after F3 see only that part's messages.
    Dialogos.Limpar();

    Janela = std::make_unique<TfrmPrincipal>();
    Janela->show();
    ASSERT_TRUE(EsperarAte([&] { return !Janela->Carregando(); }));

    // F2: the look-up tells the attendant this car is a monthly customer's.
    QString aviso;
    AoAbrir<TfrmEntrada>([&](TfrmEntrada& t) {
        QTest::keyClicks(Controle<QLineEdit>(t, "edtPlaca"), PlacaUm);
        QTest::keyClick(&t, Qt::Key_Return);
        if (!EsperarAte([&] { return !t.Ocupado() && !Controle<QWidget>(t, "pnlAviso")->isHidden(); }))
            return;
        aviso = Texto(t, "lblAviso");
        // The entry receipt's preview is closed as soon as it opens.
        AoAbrir<TfrmVisualizacao>([](TfrmVisualizacao& v) { v.reject(); });
        QTest::keyClick(&t, Qt::Key_Return);
    });
    ASSERT_NO_FATAL_FAILURE(Tecla(Qt::Key_F2));
    // The notice names the customer and says that parking is not charged while the contract is
    // current.
    EXPECT_EQ(aviso, "MENSALISTA: " + Nome + ". Contrato em dia, não cobra estacionamento.");

    const TResultadoPatio busca = TPatioService::Buscar(PlacaUm);
    ASSERT_TRUE(busca.Ok) << busca.Mensagem.toStdString();
    ASSERT_EQ(busca.Itens.size(), 1u);
    const TTicketResumo ticket = busca.Itens.front();
    // The server marks the new ticket as the monthly customer's.
    EXPECT_TRUE(ticket.Mensalista);
    DeixarNoPatio();

    // F3: nothing to pay, no payment dialog; the receipt question is declined.
    QString total;
    // The only question expected is whether to print the exit receipt, and false declines it. No
    // payment-dialog handler is set up, since nothing is owed.
    Dialogos.Responder(false);
    AoAbrir<TfrmSaida>([&](TfrmSaida& t) {
        Digitar(t, "edtBusca", PlacaUm);
        QTest::keyClick(&t, Qt::Key_Return);
        if (!EsperarAte([&] { return !t.Ocupado() && !Controle<QWidget>(t, "pnlTicket")->isHidden(); }))
            return;
        total = Texto(t, "lblTotal");
        QTest::keyClick(&t, Qt::Key_Return);
    });
    ASSERT_NO_FATAL_FAILURE(Tecla(Qt::Key_F3));
    EXPECT_EQ(total, "R$ 0,00");
    ASSERT_EQ(Dialogos.Pedidos().size(), 1u) << ::testing::PrintToString(Dialogos.Pedidos());
    // That one message is the exit summary, with a zero total.
    EXPECT_TRUE(Dialogos.Ultimo().Texto.contains("Total: R$ 0,00")) << Dialogos.Ultimo().Texto.toStdString();

    // Read back through the API: the ticket closed free as the customer's, the fee in the drawer.
    const TTicketDetalhe fechado = TPatioService::Detalhe(ticket.Id);
    ASSERT_TRUE(fechado.Ok) << fechado.Mensagem.toStdString();
    EXPECT_EQ(fechado.Situacao, SituacaoFinalizado);
    EXPECT_TRUE(fechado.Mensalista);
    EXPECT_DOUBLE_EQ(fechado.Total, 0);
    const TResultadoCaixa atual = TCaixaService::Atual();
    ASSERT_TRUE(atual.Ok) << atual.Mensagem.toStdString();
    // The drawer's entries are just the 200 fee. The expected cash is the 50 float plus 200, so
    // 250; the free exit adds nothing.
    EXPECT_DOUBLE_EQ(atual.Caixa.Entradas, 200);
    EXPECT_DOUBLE_EQ(atual.Caixa.EsperadoDinheiro, 250);
    // The fee shows up as a movement whose description names the customer, with value 200.
    EXPECT_TRUE(std::any_of(atual.Caixa.Movimentos.begin(), atual.Caixa.Movimentos.end(),
        [](const TCaixaMov& m) { return m.Descricao.contains(Nome) && m.Valor == 200; }));
    const TResultadoMensalistas lista = TMensalistasService::Listar(Nome);
    ASSERT_TRUE(lista.Ok);
    ASSERT_EQ(lista.Lista.size(), 1u);
    const TResultadoMensalista detalhe = TMensalistasService::Detalhe(lista.Lista[0].Id);
    // The customer has exactly one fee payment, made in cash.
    ASSERT_EQ(detalhe.Mensalista.Pagamentos.size(), 1u);
    EXPECT_EQ(detalhe.Mensalista.Pagamentos[0].Forma, "Dinheiro");
}

} // namespace
