// The closed-ticket list and the value correction against a real tarvola-servidor: a ticket
// closed in cash is corrected upwards from the list by the administrator, the difference paid
// by Pix; the server then holds the new total, the cash payment as it was plus the Pix one, and
// the open drawer counts both.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QUuid>
#include <algorithm>

#include "DialogosFalsos.h"
#include "Rvx.Format.h"
#include "Rvx.Svc.Caixa.h"
#include "Rvx.Svc.Patio.h"
#include "ServidorComAdmin.h"
#include "Telas.h"
#include "uAjusteValor.h"
#include "uTicketFechado.h"
#include "uTicketsFechados.h"

namespace {

// Adds fake dialogs to the real-server fixture; the test answers the confirmation question through
// them and counts what they were asked.
class FechadosContraServidorReal : public TContraServidorReal {
protected:
    TDialogosFalsos Dialogos;
};

// Asks the server for the payment forms and returns the id of the one whose Tipo equals the given
// text. It returns 0 when no form matches, and records a test failure when the list call itself
// fails.
int32_t FormaDoTipo(const char* tipo)
{
    const TResultadoFormas formas = TPatioService::FormasPagamento();
    EXPECT_TRUE(formas.Ok);
    const auto forma = std::find_if(
        formas.Formas.begin(), formas.Formas.end(), [&](const TFormaPagamento& f) { return f.Tipo == tipo; });
    return forma == formas.Formas.end() ? 0 : forma->Id;
}

// Looks up the total the drawer reports for one payment form by name. A form with no entry counts
// as 0, so a missing Pix line shows up as a mismatch against the expected value.
double TotalDaForma(const TCaixaInfo& caixa, const QString& forma)
{
    for (const TCaixaForma& f : caixa.PorForma)
        if (f.Forma == forma)
            return f.Total;
    return 0;
}

TEST_F(FechadosContraServidorReal, ValorCorrigidoNaListaComPixNaDiferenca)
{
    // The drawer is opened first with a 50,00 float, so the payments below land in it and can be
    // counted at the end.
    const TResultadoCaixa aberto = TCaixaService::Abrir(50.0, QUuid::createUuid().toString());
    ASSERT_TRUE(aberto.Ok) << aberto.Mensagem.toStdString();
    const TResultadoEntrada e
        = TPatioService::Entrar("FEC1A23", "", "Gol", "Azul", QUuid::createUuid().toString(), false);
    ASSERT_TRUE(e.Ok) << e.Mensagem.toStdString();
    DeixarNoPatio();
    // 10,00 in cash is handed over for a ticket charged PrecoMeiaHora. The next assertion pins
    // that charge, and the server keeps the cash payment at the charged amount, as checked further
    // down.
    const TResultadoSaida s = TPatioService::Fechar(
        e.Id, {{FormaDoTipo("dinheiro"), "Dinheiro", 10.0}}, "", QUuid::createUuid().toString());
    ASSERT_TRUE(s.Ok) << s.Mensagem.toStdString();
    ASSERT_DOUBLE_EQ(s.Total, PrecoMeiaHora);

    TfrmTicketsFechados tela;
    tela.show();
    auto* lv = Controle<QTreeWidget>(tela, "lv");
    // The list loads in the background, and the wait needs exactly one row. Column 6 holds the
    // payment forms and column 7 the total, as the later checks read them.
    ASSERT_TRUE(EsperarAte([&] { return lv->topLevelItemCount() == 1; }));
    lv->setCurrentItem(lv->topLevelItem(0));
    EXPECT_EQ(lv->topLevelItem(0)->text(6), "Dinheiro");

    // One yes/no confirmation is expected on the way; answering yes lets the correction go
    // through.
    Dialogos.Responder(true); // "Alterar o valor do ticket ...?"
    // The handlers are nested in the order the screens open: first the actions chooser, then the
    // value dialog it opens from btnValor.
    AoAbrir<TfrmTicketFechado>([](TfrmTicketFechado& escolha) {
        AoAbrir<TfrmAjusteValor>([](TfrmAjusteValor& ajuste) {
            ASSERT_TRUE(EsperarAte([&] { return !ajuste.Ocupado(); }));
            Digitar(ajuste, "edtValor", "10,00");
            // The reason is picked by its position in the list.
            Controle<QComboBox>(ajuste, "cmbMotivo")->setCurrentIndex(2);
            auto* formas = Controle<QComboBox>(ajuste, "cmbForma");
            formas->setCurrentIndex(formas->findText("Pix"));
            Clicar(ajuste, "btnSalvar");
        });
        Clicar(escolha, "btnValor");
    });
    Clicar(tela, "btnAcoes");
    // Waiting for the new formatted total in column 7 shows that the list was reloaded after the
    // save, not that it still shows the old row.
    ASSERT_TRUE(EsperarAte([&] {
        return lv->topLevelItemCount() == 1 && lv->topLevelItem(0)->text(7) == FormatarMoeda(10.0);
    })) << lv->topLevelItem(0)->text(7).toStdString();
    EXPECT_EQ(Dialogos.Pedidos().size(), 1u);
    EXPECT_EQ(lv->topLevelItem(0)->text(6), "Dinheiro, Pix");

    const TTicketDetalhe detalhe = TPatioService::Detalhe(e.Id);
    ASSERT_TRUE(detalhe.Ok);
    EXPECT_DOUBLE_EQ(detalhe.Total, 10.0);
    const TResultadoPagamentos pagamentos = TPatioService::PagamentosTicket(e.Id);
    ASSERT_TRUE(pagamentos.Ok);
    ASSERT_EQ(pagamentos.Pagamentos.size(), 2u);
    EXPECT_EQ(pagamentos.Pagamentos[0].Forma, "Dinheiro");
    EXPECT_DOUBLE_EQ(pagamentos.Pagamentos[0].Valor, PrecoMeiaHora) << "the cash received stays as it was";
    EXPECT_EQ(pagamentos.Pagamentos[1].Forma, "Pix");
    // With the total raised to 10,00, only the difference of 10,00 − PrecoMeiaHora goes to Pix,
    // and it is tied to the drawer opened above.
    EXPECT_DOUBLE_EQ(pagamentos.Pagamentos[1].Valor, 10.0 - PrecoMeiaHora);
    EXPECT_EQ(pagamentos.Pagamentos[1].CaixaId, aberto.Caixa.Id);

    const TResultadoCaixa caixa = TCaixaService::Atual();
    ASSERT_TRUE(caixa.Ok);
    // Entradas counts both forms: PrecoMeiaHora plus the Pix difference is 10,00. The expected
    // cash is the 50,00 float plus only the cash part.
    EXPECT_DOUBLE_EQ(caixa.Caixa.Entradas, 10.0);
    EXPECT_DOUBLE_EQ(TotalDaForma(caixa.Caixa, "Dinheiro"), PrecoMeiaHora);
    EXPECT_DOUBLE_EQ(TotalDaForma(caixa.Caixa, "Pix"), 10.0 - PrecoMeiaHora);
    EXPECT_DOUBLE_EQ(caixa.Caixa.EsperadoDinheiro, 50.0 + PrecoMeiaHora);
}

} // namespace
