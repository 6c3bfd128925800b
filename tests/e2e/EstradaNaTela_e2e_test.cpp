// The road of one vehicle through the real screens against a real tarvola-servidor: the
// administrator signs in, F2 registers a new plate, F3 takes it out paid in cash with change,
// both receipts are composed in preview mode, and the server has the ticket closed with the
// payment recorded.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <algorithm>

#include "DialogosFalsos.h"
#include "Rvx.Impressao.h"
#include "Rvx.Relatorio.h"
#include "Rvx.Session.h"
#include "Rvx.Svc.Patio.h"
#include "Rvx.Tabela.h"
#include "Rvx.Visualizacao.h"
#include "ServidorComAdmin.h"
#include "Telas.h"
#include "uEntrada.h"
#include "uLogin.h"
#include "uPagamento.h"
#include "uPrincipal.h"
#include "uPrincipalPatio.h"
#include "uSaida.h"

namespace {

const QString Placa = QStringLiteral("EST1R23");

class EstradaNaTelaContraServidorReal : public TContraServidorReal {
protected:
    void SetUp() override
    {
        TContraServidorReal::SetUp();
        DefinirModoVisualizar(true);
        QFile::remove(ArquivoDoUltimoComprovante());
    }
    void TearDown() override
    {
        if (Janela)
            Janela->Encerrar();
        Janela.reset();
        DefinirModoVisualizar(false);
        // The suite signs out at the end; a failed sign-in here must not leave it signed out early.
        if (!Sessao().Logado())
            EntrarComoAdmin(*Servidor);
    }

    // The next preview is looked at and closed, as the operator would.
    static void FecharPrevia(bool& viu)
    {
        AoAbrir<TfrmVisualizacao>([&viu](TfrmVisualizacao& t) {
            viu = true;
            t.reject();
        });
    }

    // A function key on the main window; a screen it opens that the flow forgets to answer is
    // named and closed by the test programs' shared modal watch.
    void Tecla(Qt::Key tecla)
    {
        // Shortcuts reach only the active window, and a closed screen may leave none active.
        Janela->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Janela.get()));
        QTest::keyClick(Janela.get(), tecla);
    }

    QString TicketSelecionado() const
    {
        const int linha = Controle<QTableView>(*Janela, "dbgPatio")->currentIndex().row();
        return linha < 0 ? QString() : Janela->Patio().Valor(linha, QString::fromLatin1(CampoPatio::Ticket)).toString();
    }
    bool NoPatio(const QString& numero) const
    {
        const TTabelaMemoria& patio = Janela->Patio();
        for (int linha = 0; linha < patio.Linhas(); ++linha)
            if (patio.Valor(linha, QString::fromLatin1(CampoPatio::Ticket)).toString() == numero)
                return true;
        return false;
    }

    TDialogosFalsos Dialogos;
    std::unique_ptr<TfrmPrincipal> Janela;
};

// The receipt the preview was made from, proved to compose.
TComprovante ComprovanteDaPrevia(const char* tipo)
{
    const TJson dados = LerUltimoComprovante();
    EXPECT_TRUE(dados.is_object()) << "nenhum comprovante de " << tipo << " gravado em "
                                   << ArquivoDoUltimoComprovante().toStdString();
    const TComprovante comprovante(dados.is_object() ? dados : TJson::object());
    TRelatorio relatorio;
    EXPECT_EQ(comprovante.Preparar(relatorio), QString()) << tipo;
    EXPECT_EQ(comprovante.Tipo(), tipo);
    return comprovante;
}

TEST_F(EstradaNaTelaContraServidorReal, EntradaESaidaPagaEmDinheiroComTroco)
{
    // Sign-in through the screen, with the password the administrator already chose.
    TAuthService::Sair();
    ASSERT_FALSE(Sessao().Logado());
    {
        TfrmLogin login;
        login.show();
        Digitar(login, "edtUsuario", QString::fromStdString(Servidor->Login()));
        Digitar(login, "edtSenha", SenhaDoAdmin);
        Clicar(login, "btnEntrar");
        ASSERT_TRUE(EsperarAte([&] { return login.result() == mrOk; })) << Texto(login, "lblMensagem").toStdString();
    }
    ASSERT_TRUE(Sessao().Logado());
    EXPECT_FALSE(Sessao().DeveTrocarSenha);

    Janela = std::make_unique<TfrmPrincipal>();
    Janela->show();
    ASSERT_TRUE(EsperarAte([&] { return !Janela->Carregando(); }));

    // F2: a plate the server has never seen, looked up and then registered.
    bool viuPreviaEntrada = false;
    QString avisoDaConsulta;
    AoAbrir<TfrmEntrada>([&](TfrmEntrada& t) {
        QTest::keyClicks(Controle<QLineEdit>(t, "edtPlaca"), Placa);
        QTest::keyClick(&t, Qt::Key_Return);
        if (!EsperarAte([&] { return !t.Ocupado() && !Controle<QWidget>(t, "pnlAviso")->isHidden(); }))
            return;
        avisoDaConsulta = Texto(t, "lblAviso");
        Controle<QComboBox>(t, "cmbModelo")->setEditText(QStringLiteral("Onix"));
        Controle<QComboBox>(t, "cmbCor")->setEditText(QStringLiteral("Prata"));
        FecharPrevia(viuPreviaEntrada);
        QTest::keyClick(&t, Qt::Key_Return);
    });
    ASSERT_NO_FATAL_FAILURE(Tecla(Qt::Key_F2));
    ASSERT_FALSE(avisoDaConsulta.isEmpty()) << "a consulta da placa não terminou";
    EXPECT_TRUE(viuPreviaEntrada) << "a política da empresa imprime a entrada sempre";
    EXPECT_TRUE(Dialogos.Pedidos().empty()) << ::testing::PrintToString(Dialogos.Pedidos());

    const TResultadoPatio busca = TPatioService::Buscar(Placa);
    ASSERT_TRUE(busca.Ok) << busca.Mensagem.toStdString();
    ASSERT_EQ(busca.Itens.size(), 1u);
    const TTicketResumo ticket = busca.Itens.front();
    EXPECT_EQ(ticket.Situacao, SituacaoAberto);
    EXPECT_EQ(ticket.Modelo, "ONIX") << "modelo e cor são digitados em maiúsculas";
    EXPECT_EQ(ticket.Cor, "PRATA");
    ASSERT_TRUE(EsperarAte([&] { return TicketSelecionado() == ticket.Numero; }))
        << "selecionado: " << TicketSelecionado().toStdString() << ", novo: " << ticket.Numero.toStdString();

    {
        const TComprovante entrada = ComprovanteDaPrevia("entrada");
        EXPECT_EQ(entrada.Valor("TICKET_NUMERO"), ticket.Numero);
        EXPECT_EQ(entrada.Valor("TICKET_PLACA"), Placa);
        EXPECT_EQ(entrada.Valor("TICKET_MODELO"), "ONIX");
    }
    QFile::remove(ArquivoDoUltimoComprovante());

    DeixarNoPatio();

    // F3: found by plate, R$ 7,50 paid with R$ 20,00 in cash; the exit policy asks about the receipt.
    bool viuPreviaSaida = false;
    QString totalNaTela, resumoDoPagamento;
    Dialogos.Responder(true);
    AoAbrir<TfrmSaida>([&](TfrmSaida& t) {
        Digitar(t, "edtBusca", Placa);
        QTest::keyClick(&t, Qt::Key_Return);
        if (!EsperarAte([&] { return !t.Ocupado() && !Controle<QWidget>(t, "pnlTicket")->isHidden(); }))
            return;
        totalNaTela = Texto(t, "lblTotal");
        AoAbrir<TfrmPagamento>([&](TfrmPagamento& p) {
            auto* formas = Controle<QComboBox>(p, "cmbForma");
            formas->setCurrentIndex(formas->findText(QStringLiteral("Dinheiro")));
            Digitar(p, "edtValor", QStringLiteral("20,00"));
            Clicar(p, "btnAdicionar");
            resumoDoPagamento = Texto(p, "lblResumo");
            FecharPrevia(viuPreviaSaida);
            Clicar(p, "btnConfirmar");
        });
        QTest::keyClick(&t, Qt::Key_Return);
    });
    ASSERT_NO_FATAL_FAILURE(Tecla(Qt::Key_F3));
    EXPECT_EQ(totalNaTela, "R$ 7,50");
    EXPECT_EQ(resumoDoPagamento.split(QLatin1Char('\n')).last().simplified(), "TROCO R$ 12,50")
        << resumoDoPagamento.toStdString();
    ASSERT_EQ(Dialogos.Pedidos().size(), 1u) << ::testing::PrintToString(Dialogos.Pedidos());
    EXPECT_EQ(Dialogos.Ultimo().Tipo, taPergunta);
    EXPECT_EQ(Dialogos.Ultimo().Texto,
        "Saída registrada.\r\n\r\nTicket " + ticket.Numero
            + "\r\nTotal: R$ 7,50\r\n\r\nTROCO: R$ 12,50\r\n\r\nImprimir o comprovante?");
    EXPECT_TRUE(viuPreviaSaida);
    {
        const TComprovante saida = ComprovanteDaPrevia("saida");
        EXPECT_EQ(saida.Valor("TICKET_NUMERO"), ticket.Numero);
        EXPECT_EQ(saida.Valor("VALORES_TOTAL"), "R$ 7,50");
        EXPECT_EQ(saida.Valor("LINHA_TROCO"), "TROCO: R$ 12,50");
        EXPECT_TRUE(saida.Valor("PAGAMENTOS_TEXTO").contains("Dinheiro"));
        EXPECT_TRUE(saida.Valor("PAGAMENTOS_TEXTO").contains("R$ 20,00"))
            << saida.Valor("PAGAMENTOS_TEXTO").toStdString();
    }
    EXPECT_TRUE(EsperarAte([&] { return !Janela->Carregando() && !NoPatio(ticket.Numero); }))
        << "o ticket fechado continua na lista do pátio";

    // On the server: closed, charged R$ 7,50, paid in cash net of the change.
    EXPECT_EQ(TPatioService::Detalhe(ticket.Id).Situacao, SituacaoFinalizado);
    // From yesterday: a test that ran across midnight finds its ticket too.
    const TResultadoFechados fechados = TPatioService::Fechados(QDate::currentDate().addDays(-1), QDate::currentDate());
    ASSERT_TRUE(fechados.Ok) << fechados.Mensagem.toStdString();
    const auto fechado = std::find_if(
        fechados.Itens.begin(), fechados.Itens.end(), [&](const TTicketFechado& t) { return t.Id == ticket.Id; });
    ASSERT_NE(fechado, fechados.Itens.end());
    EXPECT_DOUBLE_EQ(fechado->Total, PrecoMeiaHora);
    EXPECT_TRUE(fechado->Formas.contains("Dinheiro")) << fechado->Formas.toStdString();
    const TResultadoPagamentos pagos = TPatioService::PagamentosTicket(ticket.Id);
    ASSERT_TRUE(pagos.Ok) << pagos.Mensagem.toStdString();
    ASSERT_EQ(pagos.Pagamentos.size(), 1u);
    EXPECT_EQ(pagos.Pagamentos[0].Forma, "Dinheiro");
    EXPECT_DOUBLE_EQ(pagos.Pagamentos[0].Valor, PrecoMeiaHora);
}

} // namespace
