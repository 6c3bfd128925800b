// The reports screen against a real tarvola-servidor: a shift with a few entries and exits paid
// in cash, "Faturamento" generated for today and saved as a PDF whose text (read back with
// pdftotext) holds the same total the drawer shows through the API; then the items and monthly
// customers reports on the same screen.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>

#include "DialogosFalsos.h"
#include "Rvx.Format.h"
#include "Rvx.RelImpressao.h"
#include "Rvx.Svc.Caixa.h"
#include "Rvx.Svc.Mensalistas.h"
#include "Rvx.Svc.Patio.h"
#include "Rvx.Svc.Produtos.h"
#include "ServidorComAdmin.h"
#include "Telas.h"
#include "uRelatorios.h"

namespace {

// Each test gets its own fake dialogs. Each test ends by asserting that no dialog was requested.
class RelatoriosContraServidorReal : public TContraServidorReal {
protected:
    TDialogosFalsos Dialogos;
};

// Takes the first method of type "dinheiro", whether or not it allows change. It returns a
// default-constructed method, after a non-fatal failure, when none is found.
TFormaPagamento Dinheiro()
{
    const TResultadoFormas formas = TPatioService::FormasPagamento();
    for (const TFormaPagamento& forma : formas.Formas)
        if (forma.Tipo == "dinheiro")
            return forma;
    ADD_FAILURE() << "sem forma de pagamento em dinheiro";
    return {};
}

// Runs pdftotext in layout mode with "-" as the output, so the text comes back on standard output.
// An empty string means the program failed to start, ran past 30 s, or exited non-zero.
QString TextoDoPdf(const QString& caminho)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), caminho, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

TEST_F(RelatoriosContraServidorReal, FaturamentoDeHojeEmPdfBateComOCaixa)
{
    const TResultadoCaixa aberto = TCaixaService::Abrir(50.0, QUuid::createUuid().toString());
    ASSERT_TRUE(aberto.Ok) << aberto.Mensagem.toStdString();
    const TResultadoFormas formas = TPatioService::FormasPagamento();
    ASSERT_TRUE(formas.Ok);
    const auto dinheiro = std::find_if(
        formas.Formas.begin(), formas.Formas.end(), [](const TFormaPagamento& f) { return f.Tipo == "dinheiro"; });
    ASSERT_NE(dinheiro, formas.Formas.end());
    std::vector<int32_t> aSair;
    // Three vehicles enter, but only the first two are closed.
    for (const char* placa : {"REL1A11", "REL2B22", "REL3C33"}) {
        const TResultadoEntrada e
            = TPatioService::Entrar(placa, "", "Onix", "Prata", QUuid::createUuid().toString(), false);
        ASSERT_TRUE(e.Ok) << e.Mensagem.toStdString();
        if (aSair.size() < 2) // the last one stays in the yard: an entry without an exit
            aSair.push_back(e.Id);
    }
    // One wait after all three entries gives every one of them a stay of more than a second.
    DeixarNoPatio();
    for (const int32_t id : aSair) {
        const TResultadoSaida s
            = TPatioService::Fechar(id, {{dinheiro->Id, dinheiro->Nome, 20.0}}, "", QUuid::createUuid().toString());
        ASSERT_TRUE(s.Ok) << s.Mensagem.toStdString();
    }
    const TResultadoCaixa caixa = TCaixaService::Atual();
    ASSERT_TRUE(caixa.Ok && caixa.Caixa.Existe);
    const QString totalDoCaixa = FormatarMoeda(caixa.Caixa.Entradas);
    // Two exits at the half-hour price give 2 × 7.50 = 15.00 in the drawer. That formatted string
    // is what both the on-screen summary and the PDF must contain.
    ASSERT_EQ(totalDoCaixa, FormatarMoeda(2 * PrecoMeiaHora));

    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("faturamento.pdf"));
    TSaidasRelatorio saidasDoRelatorio = TSaidasRelatorio::Padrao();
    // The PDF destination is replaced by the temporary path, so saving asks for no file name.
    saidasDoRelatorio.ArquivoPdf = [arquivo](QWidget*) { return arquivo; };
    // Today's date comes from QDate::currentDate, handed to the screen as its clock.
    TfrmRelatorios tela(nullptr, &QDate::currentDate, saidasDoRelatorio);
    tela.show();
    // Waits for the report the screen generates when first shown, before pressing anything.
    ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado() && Texto(tela, "lblMensagem") != "Gerando..."; }));
    ASSERT_EQ(Controle<QComboBox>(tela, "cbxTipo")->currentData().toString(), "faturamento");
    Clicar(tela, "btnHoje");
    ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado() && Texto(tela, "lblMensagem") == "1 linha(s)."; }))
        << Texto(tela, "lblMensagem").toStdString();
    // The summary separates the label from the value with two spaces.
    EXPECT_TRUE(Controle<QPlainTextEdit>(tela, "memResumo")->toPlainText().contains("Faturamento:  " + totalDoCaixa));

    Clicar(tela, "btnPdf");
    // The file is expected to exist right after the click, with no waiting.
    ASSERT_TRUE(QFile::exists(arquivo)) << Texto(tela, "lblMensagem").toStdString();
    const QString texto = TextoDoPdf(arquivo);
    ASSERT_FALSE(texto.isEmpty()) << "pdftotext (poppler-utils) não leu o arquivo";
    EXPECT_TRUE(texto.contains(QStringLiteral("Faturamento")));
    EXPECT_TRUE(texto.contains(totalDoCaixa)) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    // The report must fit on a single page.
    EXPECT_TRUE(texto.contains(QStringLiteral("Página 1 de 1")));
    EXPECT_TRUE(Dialogos.Pedidos().empty());
}

TEST_F(RelatoriosContraServidorReal, ProdutosEMensalistasNaTela)
{
    TProduto agua;
    agua.Descricao = QStringLiteral("Água mineral");
    agua.Preco = 4.0;
    agua.Estoque = 10;
    agua.ControlaEstoque = true;
    agua.Ativo = true;
    const TResultadoProduto produto = TProdutosService::Salvar(agua, true);
    ASSERT_TRUE(produto.Ok) << produto.Mensagem.toStdString();
    const TResultadoEntrada e
        = TPatioService::Entrar("RPM1A11", "", "Onix", "Prata", QUuid::createUuid().toString(), false);
    ASSERT_TRUE(e.Ok) << e.Mensagem.toStdString();
    const TResultadoItens itens
        = TProdutosService::AdicionarItem(e.Id, produto.Produto.Id, 2, -1, QUuid::createUuid().toString());
    ASSERT_TRUE(itens.Ok) << itens.Mensagem.toStdString();
    DeixarNoPatio();
    const TFormaPagamento dinheiro = Dinheiro();
    const TResultadoSaida s
        = TPatioService::Fechar(e.Id, {{dinheiro.Id, dinheiro.Nome, 20.0}}, "", QUuid::createUuid().toString());
    ASSERT_TRUE(s.Ok) << s.Mensagem.toStdString();

    TMensalista contrato;
    contrato.Nome = QStringLiteral("Transportes Lima");
    contrato.Valor = 150.0;
    const TResultadoMensalista criado = TMensalistasService::Salvar(contrato);
    ASSERT_TRUE(criado.Ok) << criado.Mensagem.toStdString();
    // The payment is for the current month, written as "yyyy-MM", in cash.
    const TResultadoMensalista pago = TMensalistasService::Receber(criado.Mensalista.Id,
        QDate::currentDate().toString(QStringLiteral("yyyy-MM")), 150.0, dinheiro.Id, QUuid::createUuid().toString());
    ASSERT_TRUE(pago.Ok) << pago.Mensagem.toStdString();

    // Uses the screen's default outputs, since this test saves no file.
    TfrmRelatorios tela(nullptr, &QDate::currentDate);
    tela.show();
    ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado() && Texto(tela, "lblMensagem") != "Gerando..."; }));
    // Combo index, the key the combo must hold at that index, the expected first cell, and a line
    // the summary must contain.
    struct TCaso {
        int Indice;
        QString Chave, Celula, Resumo;
    };
    const std::vector<TCaso> casos{
        {2, QStringLiteral("produtos"), QStringLiteral("Água mineral"), QStringLiteral("Total vendido:  R$ 8,00")},
        {3, QStringLiteral("mensalistas"), QStringLiteral("Transportes Lima"),
            QStringLiteral("Total recebido:  R$ 150,00")},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Chave.toStdString());
        auto* tipo = Controle<QComboBox>(tela, "cbxTipo");
        // Changing the index alone is what regenerates the report; the test then waits for exactly
        // one row.
        tipo->setCurrentIndex(caso.Indice);
        ASSERT_EQ(tipo->currentData().toString(), caso.Chave);
        ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado() && Texto(tela, "lblMensagem") == "1 linha(s)."; }))
            << Texto(tela, "lblMensagem").toStdString();
        EXPECT_EQ(Controle<QTableView>(tela, "dbgRel")->model()->index(0, 0).data().toString(), caso.Celula);
        EXPECT_TRUE(Controle<QPlainTextEdit>(tela, "memResumo")->toPlainText().contains(caso.Resumo))
            << Controle<QPlainTextEdit>(tela, "memResumo")->toPlainText().toStdString();
        // The subtitle must match the hint of the type at the same index, so the combo's order has
        // to follow TRelatoriosService::Tipos().
        EXPECT_EQ(Texto(tela, "lblSub"), TRelatoriosService::Tipos().at(static_cast<size_t>(caso.Indice)).Dica);
    }
    EXPECT_TRUE(Dialogos.Pedidos().empty());
}

} // namespace
