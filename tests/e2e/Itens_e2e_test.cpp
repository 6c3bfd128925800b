// Items on a ticket through the real screens against a real tarvola-servidor: the administrator
// registers a product with counted stock and a service whose price varies, a vehicle comes in,
// the exit screen's "Itens" puts two waters and a wash on the ticket (and takes a third water
// off again), the exit is paid with parking and items together, and the server has the total,
// the stock left and the exit receipt listing the items.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QUuid>
#include <algorithm>

#include "DialogosFalsos.h"
#include "Rvx.Impressao.h"
#include "Rvx.Session.h"
#include "Rvx.Svc.Patio.h"
#include "Rvx.Svc.Produtos.h"
#include "Rvx.Tabela.h"
#include "Rvx.Visualizacao.h"
#include "ServidorComAdmin.h"
#include "Telas.h"
#include "uItensTicket.h"
#include "uPagamento.h"
#include "uProdutoCad.h"
#include "uProdutos.h"
#include "uSaida.h"

namespace {

const QString Placa = QStringLiteral("ITE1N55");

// Fixture that switches preview mode on, so each receipt opens the preview screen, and removes any
// last-receipt file left from before.
class ItensContraServidorReal : public TContraServidorReal {
protected:
    void SetUp() override
    {
        TContraServidorReal::SetUp();
        DefinirModoVisualizar(true);
        QFile::remove(ArquivoDoUltimoComprovante());
    }
    // Preview mode is switched off again so it does not carry over into other tests.
    void TearDown() override { DefinirModoVisualizar(false); }

    // A new catalogue entry through the list screen and its dialog, as the administrator does it.
    void Cadastrar(TfrmProdutos& lista, const std::function<void(TfrmProdutoCad&)>& preencher)
    {
        // The message before the save is kept, so the wait below can tell the reload after this
        // entry from the text already shown.
        const QString antes = Texto(lista, "lblMensagem");
        AoAbrir<TfrmProdutoCad>([&](TfrmProdutoCad& cad) {
            preencher(cad);
            Clicar(cad, "btnOk");
        });
        Clicar(lista, "btnNovo");
        // The list reports its count in lblMensagem with the ending "item(ns)". A different text
        // with that ending means the list was reloaded with the new entry.
        ASSERT_TRUE(EsperarAte([&] {
            return !lista.Ocupado() && Texto(lista, "lblMensagem").endsWith("item(ns)")
                && Texto(lista, "lblMensagem") != antes;
        })) << Texto(lista, "lblMensagem").toStdString();
    }

    // Selects column 0 of the catalogue row whose Descricao matches. The grid's model is cast to
    // the TTabelaMemoria the screen fills.
    static void Escolher(QTableView* grade, const QString& descricao)
    {
        const auto* tabela = static_cast<const TTabelaMemoria*>(grade->model());
        grade->setCurrentIndex(tabela->index(tabela->Localizar(QStringLiteral("Descricao"), descricao), 0));
    }

    TDialogosFalsos Dialogos;
};

TEST_F(ItensContraServidorReal, ProdutoEServicoLancadosNaSaidaEntramNoTotalNoEstoqueENoComprovante)
{
    {
        TfrmProdutos lista;
        lista.show();
        ASSERT_TRUE(EsperarAte([&] { return !lista.Ocupado(); }));
        // ASSERT_NO_FATAL_FAILURE stops the test here when the wait inside Cadastrar fails.
        ASSERT_NO_FATAL_FAILURE(Cadastrar(lista, [](TfrmProdutoCad& cad) {
            // Água is a product at 3,50 with 10 in stock, so the stock left can be checked after
            // the sale.
            Digitar(cad, "edtDesc", QStringLiteral("Água"));
            Digitar(cad, "edtPreco", QStringLiteral("3,50"));
            Digitar(cad, "edtEstoque", QStringLiteral("10"));
        }));
        ASSERT_NO_FATAL_FAILURE(Cadastrar(lista, [](TfrmProdutoCad& cad) {
            Digitar(cad, "edtDesc", QStringLiteral("Lavagem"));
            // Lavagem is registered with the type at index 1 and a variable price, so its 20,00
            // list price can be overridden when it is put on the ticket.
            Controle<QComboBox>(cad, "cmbTipo")->setCurrentIndex(1);
            Controle<QCheckBox>(cad, "chkVariavel")->setChecked(true);
            Digitar(cad, "edtPreco", QStringLiteral("20,00"));
        }));
    }

    const TResultadoEntrada entrada = TPatioService::Entrar(
        Placa, QString(), QStringLiteral("Onix"), QStringLiteral("Prata"), QUuid::createUuid().toString(), false);
    ASSERT_TRUE(entrada.Ok) << entrada.Mensagem.toStdString();
    DeixarNoPatio();

    TfrmSaida saida(entrada.Id);
    saida.show();
    // The exit screen is opened with the ticket id and loads it in the background; pnlTicket shows
    // once the ticket is loaded.
    ASSERT_TRUE(EsperarAte([&] { return !saida.Ocupado() && !Controle<QWidget>(saida, "pnlTicket")->isHidden(); }));

    // "Itens": 2 waters at the catalogue price, a wash for R$ 15,00, one more water taken off again.
    QString totaisNaTela, removido;
    AoAbrir<TfrmItensTicket>([&](TfrmItensTicket& t) {
        // Every add or remove makes the dialog busy. pronto waits for it to become idle and
        // returns false on timeout.
        auto pronto = [&] { return EsperarAte([&] { return !t.Ocupado(); }); };
        auto* catalogo = Controle<QTableView>(t, "dbgProdutos");
        if (!pronto())
            return;
        // An empty valor keeps the catalogue price. lancar returns the result of the wait after
        // btnAdicionar.
        const auto lancar = [&](const QString& descricao, const QString& quantidade, const QString& valor) {
            Escolher(catalogo, descricao);
            Digitar(t, "edtQtd", quantidade);
            if (!valor.isEmpty())
                Digitar(t, "edtValor", valor);
            Clicar(t, "btnAdicionar");
            return pronto();
        };
        // The || chain stops at the first entry that does not finish. The checks after the dialog
        // then fail on empty texts.
        if (!lancar("Água", "2", "") || !lancar("Lavagem", "1", "15,00") || !lancar("Água", "1", ""))
            return;
        auto* itens = Controle<QTableView>(t, "dbgItens");
        // Row 2 is the third entry, the single extra water, so removing it leaves the two waters.
        itens->setCurrentIndex(itens->model()->index(2, 0));
        // The removal asks for confirmation; answering yes lets it go through.
        Dialogos.Responder(true);
        Clicar(t, "btnRemover");
        pronto();
        removido = Texto(t, "lblMensagem");
        totaisNaTela = Texto(t, "lblTotais");
        Clicar(t, "btnFechar");
    });
    Clicar(saida, "btnItens");
    EXPECT_EQ(removido, "Item removido.");
    // Products are 2 × 3,50 = 7,00, and services are 15,00 for the wash at the typed price.
    EXPECT_EQ(totaisNaTela, "Produtos R$ 7,00     Serviços R$ 15,00");
    // Back on the exit screen, the total adds parking: 7,50 + 7,00 + 15,00 = 29,50.
    ASSERT_TRUE(EsperarAte([&] { return !saida.Ocupado() && Texto(saida, "lblTotal") == "R$ 29,50"; }))
        << "a saída recarrega o ticket com os itens: " << Texto(saida, "lblTotal").toStdString();

    // Parking R$ 7,50 plus the items, paid with R$ 30,00 in cash.
    bool viuPrevia = false;
    // 30,00 in cash is paid against 29,50, and the exit receipt's preview is closed when it opens.
    AoAbrir<TfrmPagamento>([&](TfrmPagamento& p) {
        auto* formas = Controle<QComboBox>(p, "cmbForma");
        formas->setCurrentIndex(formas->findText(QStringLiteral("Dinheiro")));
        Digitar(p, "edtValor", QStringLiteral("30,00"));
        Clicar(p, "btnAdicionar");
        AoAbrir<TfrmVisualizacao>([&viuPrevia](TfrmVisualizacao& v) {
            viuPrevia = true;
            v.reject();
        });
        Clicar(p, "btnConfirmar");
    });
    // Yes to the print question, so the exit receipt goes to the preview that the payment handler
    // closes.
    Dialogos.Responder(true); // print the exit receipt
    // Key clicks reach only the active window, so the exit screen is activated before Return.
    saida.activateWindow();
    QTest::keyClick(&saida, Qt::Key_Return);
    ASSERT_TRUE(EsperarAte([&] { return saida.result() == mrOk; })) << ::testing::PrintToString(Dialogos.Pedidos());
    EXPECT_TRUE(viuPrevia);

    // Read back from the server.
    const TTicketDetalhe fechado = TPatioService::Detalhe(entrada.Id);
    ASSERT_TRUE(fechado.Ok) << fechado.Mensagem.toStdString();
    EXPECT_EQ(fechado.Situacao, SituacaoFinalizado);
    EXPECT_DOUBLE_EQ(fechado.Total, 29.50);
    EXPECT_DOUBLE_EQ(fechado.Produtos, 7.00);
    EXPECT_DOUBLE_EQ(fechado.Servicos, 15.00);

    const TResultadoProdutos catalogo = TProdutosService::Listar(true);
    ASSERT_TRUE(catalogo.Ok) << catalogo.Mensagem.toStdString();
    const auto agua = std::find_if(
        catalogo.Lista.begin(), catalogo.Lista.end(), [](const TProduto& p) { return p.Descricao == "Água"; });
    ASSERT_NE(agua, catalogo.Lista.end());
    // 10 in stock less the 2 sold is 8; the water added and then removed does not lower it.
    EXPECT_DOUBLE_EQ(agua->Estoque, 8) << "the water taken off came back";

    const TResultadoItens itens = TProdutosService::Itens(entrada.Id);
    ASSERT_TRUE(itens.Ok);
    // Two item lines remain: the two waters added together and the wash.
    ASSERT_EQ(itens.Itens.size(), 2u);

    const TResultadoImpressao recibo = TPatioService::Impressao(entrada.Id, QStringLiteral("saida"), true);
    ASSERT_TRUE(recibo.Ok) << recibo.Mensagem.toStdString();
    const QString linhas = QString::fromStdString(JsonTexto(recibo.Dados, "itens_texto"));
    EXPECT_TRUE(linhas.contains(QStringLiteral("2 x Água"))) << linhas.toStdString();
    EXPECT_TRUE(linhas.contains(QStringLiteral("1 x Lavagem"))) << linhas.toStdString();
    // Água appears once, as the single "2 x Água" line, and not once for each entry.
    EXPECT_EQ(linhas.count(QStringLiteral("Água")), 1) << linhas.toStdString();
    EXPECT_EQ(QString::fromStdString(JsonTexto(JsonFilho(recibo.Dados, "valores"), "total")), "R$ 29,50");
}

} // namespace
