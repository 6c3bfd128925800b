/*
 * Drives the payment dialog through its widgets and checks the summary text, the proposed amount,
 * the enabled and default buttons, and the payments it hands back. Each call to Abrir builds a
 * fresh TfrmPagamento, and Lancar, Clicar and Texto all reach their widgets through Tela, so Abrir
 * must come first. Lancar acts like an operator: it picks a form by combo index, types an amount
 * and presses Adicionar. The table-driven test opens a new dialog per case, so nothing carries
 * over between cases. The last test goes through the static Pedir, with keystrokes scripted
 * through AoAbrir before the call.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "DialogosFalsos.h"
#include "Telas.h"
#include "uPagamento.h"

namespace {

// Default forms for every test that passes none of its own. Going by the soDinheiro cases, an
// amount above the total is accepted only when the change fits within what was paid in index 0's
// form.
const std::vector<TFormaPagamento> Formas = {
    {1, "Dinheiro", "dinheiro", true},
    {2, "Cartão de débito", "debito", false},
};

// One line the operator adds. Forma is a combo index, so -1 selects nothing; the empty-list check
// in ValoresRecusadosFicamNoDialogo uses that.
struct TLancamento {
    int Forma; // index in Formas
    QString Valor;
};

class DialogoPagamento : public ::testing::Test {
protected:
    // Declared before Tela, so it is destroyed after the dialog.
    TDialogosFalsos Dialogos;
    // Replaced on each Abrir, which destroys the previous dialog; this lets a single test open
    // several dialogs in a loop.
    std::unique_ptr<TfrmPagamento> Tela;

    // Preparar gets the total and the forms before show. The first test expects the amount field
    // prefilled with the whole total and the first form selected.
    void Abrir(double total, const std::vector<TFormaPagamento>& formas = Formas)
    {
        Tela = std::make_unique<TfrmPagamento>();
        Tela->Preparar(total, formas);
        Tela->show();
    }
    // Sets the combo, then the text, then clicks Adicionar, so the add reads both values. An index
    // of -1 is passed through unchanged.
    void Lancar(const TLancamento& l)
    {
        Controle<QComboBox>(*Tela, "cmbForma")->setCurrentIndex(l.Forma);
        Controle<QLineEdit>(*Tela, "edtValor")->setText(l.Valor);
        QTest::mouseClick(Controle<QPushButton>(*Tela, "btnAdicionar"), Qt::LeftButton);
    }
    void Clicar(const char* botao) { QTest::mouseClick(Controle<QPushButton>(*Tela, botao), Qt::LeftButton); }
    // Tries a QLabel first and falls back to a QLineEdit of the same name, so one helper reads
    // lblResumo, lblMensagem and edtValor alike.
    QString Texto(const char* nome) const
    {
        if (auto* rotulo = Tela->findChild<QLabel*>(QString::fromLatin1(nome)))
            return rotulo->text();
        return Controle<QLineEdit>(*Tela, nome)->text();
    }
    // The summary has three lines: Total, Pago, then a FALTA, TROCO or completion line. Only the
    // last line differs between cases.
    QString UltimaLinhaResumo() const { return Texto("lblResumo").split(QLatin1Char('\n')).last(); }
};

TEST_F(DialogoPagamento, AbreComOTotalEAFaltaProposta)
{
    Abrir(30);
    EXPECT_EQ(Texto("lblSub"), "Total a receber: R$ 30,00");
    EXPECT_EQ(Controle<QComboBox>(*Tela, "cmbForma")->count(), 2);
    EXPECT_EQ(Controle<QComboBox>(*Tela, "cmbForma")->currentText(), "Dinheiro");
    // The proposal is the amount still owed, written with a decimal comma.
    EXPECT_EQ(Texto("edtValor"), "30,00");
    // The money column is right-aligned in 14 characters after labels of equal width.
    EXPECT_EQ(Texto("lblResumo"), "Total        R$ 30,00\nPago          R$ 0,00\nFALTA        R$ 30,00");
    // With nothing paid yet, Confirmar is off and there is nothing to remove, so Enter goes to
    // Adicionar.
    EXPECT_FALSE(Controle<QPushButton>(*Tela, "btnConfirmar")->isEnabled());
    EXPECT_FALSE(Controle<QPushButton>(*Tela, "btnRemover")->isEnabled());
    EXPECT_TRUE(Controle<QPushButton>(*Tela, "btnAdicionar")->isDefault());
}

TEST_F(DialogoPagamento, DivisaoDoPagamento)
{
    // Cobre means the payments reach the total, so Confirmar must be enabled and become the
    // default button.
    struct TCaso {
        const char* Nome;
        double Total;
        std::vector<TLancamento> Linhas;
        QString Situacao; // last line of the summary
        bool Cobre;
        QString Recusa; // empty: confirming closes with OK
    };
    // Shared refusal for the two cases whose change is larger than the cash paid.
    const QString soDinheiro = "O valor passou do total e só dinheiro pode gerar troco. Ajuste os valores.";
    // In "cartão mais dinheiro", 20 by card plus 20 in cash against 30 leaves 10 of change, which
    // the 20 in cash covers. In "excesso maior que o dinheiro", the change is 5 + 40 - 30 = 15,
    // more than the 5 in cash, so confirming is refused. "meio centavo a menos" types 29,996 and
    // is still expected to count as complete against 30.
    const std::vector<TCaso> casos = {
        {"exato", 30, {{1, "30,00"}}, "Pagamento completo", true, ""},
        {"troco do dinheiro", 30, {{0, "50,00"}}, "TROCO        R$ 20,00", true, ""},
        {"excesso sem troco", 30, {{1, "50,00"}}, "TROCO        R$ 20,00", true, soDinheiro},
        {"cartão mais dinheiro", 30, {{1, "20,00"}, {0, "20,00"}}, "TROCO        R$ 10,00", true, ""},
        {"meio centavo a menos", 30, {{1, "29,996"}}, "Pagamento completo", true, ""},
        {"parcial", 30, {{1, "10,00"}}, "FALTA        R$ 20,00", false, ""},
        {"excesso maior que o dinheiro", 30, {{0, "5,00"}, {1, "40,00"}}, "TROCO        R$ 15,00", true, soDinheiro},
    };
    // Every case opens its own dialog, so lines from the previous case never add up.
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        Abrir(caso.Total);
        for (const TLancamento& l : caso.Linhas)
            Lancar(l);
        EXPECT_EQ(UltimaLinhaResumo(), caso.Situacao);
        auto* confirmar = Controle<QPushButton>(*Tela, "btnConfirmar");
        // An ASSERT here ends the whole test, not just this case, because the clicks below depend
        // on the button state.
        ASSERT_EQ(confirmar->isEnabled(), caso.Cobre);
        EXPECT_EQ(confirmar->isDefault(), caso.Cobre);
        if (!caso.Cobre)
            continue;
        // Once the total is covered there is nothing left to propose, so the amount field is
        // empty.
        EXPECT_TRUE(Texto("edtValor").isEmpty());
        Clicar("btnConfirmar");
        // A refusal keeps the dialog open and shows the message; payments are not checked then.
        if (!caso.Recusa.isEmpty()) {
            EXPECT_EQ(Texto("lblMensagem"), caso.Recusa);
            EXPECT_TRUE(Tela->isVisible());
            continue;
        }
        EXPECT_EQ(Tela->result(), mrOk);
        ASSERT_EQ(Tela->Pagamentos().size(), caso.Linhas.size());
        for (size_t i = 0; i < caso.Linhas.size(); ++i) {
            // Maps each case's combo index back to its form, so Id and Nome are compared in the
            // order the lines were added.
            const TFormaPagamento& forma = Formas[static_cast<size_t>(caso.Linhas[i].Forma)];
            EXPECT_EQ(Tela->Pagamentos()[i].FormaId, forma.Id);
            EXPECT_EQ(Tela->Pagamentos()[i].Forma, forma.Nome);
        }
    }
}

TEST_F(DialogoPagamento, ValoresRecusadosFicamNoDialogo)
{
    // Empty, zero, text and negative amounts all get the same message and add no row.
    for (const QString valor : {"", "0", "0,00", "abc", "-5"}) {
        SCOPED_TRACE(valor.toStdString());
        Abrir(30);
        Lancar({0, valor});
        EXPECT_EQ(Texto("lblMensagem"), "Informe um valor maior que zero, por exemplo 10,00.");
        EXPECT_EQ(Tela->findChild<QTableView*>("dbgPag")->model()->rowCount(), 0);
        // The value "1" is itself valid, so this step checks only that any edit clears the
        // message.
        Controle<QLineEdit>(*Tela, "edtValor")->setText("1");
        EXPECT_TRUE(Texto("lblMensagem").isEmpty()) << "editing the amount clears the message";
    }
    // With no forms the combo is empty and index -1 selects nothing, so the form check is what
    // refuses.
    Abrir(30, {});
    Lancar({-1, "10,00"});
    EXPECT_EQ(Texto("lblMensagem"), "Escolha a forma de pagamento.");
}

TEST_F(DialogoPagamento, RemoverRecalculaEPropoeAFaltaDeNovo)
{
    Abrir(30);
    Lancar({1, "10,00"});
    Lancar({0, "25,00"});
    // 10 by card plus 25 in cash against 30 gives 5 of change. The shorter amount gets one more
    // space so the money column keeps its width.
    EXPECT_EQ(UltimaLinhaResumo(), "TROCO         R$ 5,00");
    auto* grade = Controle<QTableView>(*Tela, "dbgPag");
    // Column 1 holds the amount as a number under EditRole, not as formatted text.
    EXPECT_DOUBLE_EQ(grade->model()->index(1, 1).data(Qt::EditRole).toDouble(), 25.0);
    grade->selectRow(1);
    Clicar("btnRemover");
    EXPECT_EQ(UltimaLinhaResumo(), "FALTA        R$ 20,00");
    // Removing the 25 leaves 10 paid, so the missing 20 is proposed again.
    EXPECT_EQ(Texto("edtValor"), "20,00");
    EXPECT_FALSE(Controle<QPushButton>(*Tela, "btnConfirmar")->isEnabled());
    grade->selectRow(0);
    Clicar("btnRemover");
    // With the grid empty, Remover is disabled again.
    EXPECT_FALSE(Controle<QPushButton>(*Tela, "btnRemover")->isEnabled());
}

// Without touching the grid, "Remover selecionado" takes back the line just added, then the
// one that moved into its place.
TEST_F(DialogoPagamento, RemoverSemClicarNaGradeTiraAUltimaLancada)
{
    Abrir(30);
    Lancar({1, "10,00"});
    Lancar({0, "5,00"});
    Lancar({0, "25,00"});
    auto* grade = Controle<QTableView>(*Tela, "dbgPag");
    // Reads column 1 of every row as numbers, so the remaining lines are compared by amount.
    const auto valores = [grade] {
        QList<double> lista;
        for (int linha = 0; linha < grade->model()->rowCount(); ++linha)
            lista << grade->model()->index(linha, 1).data(Qt::EditRole).toDouble();
        return lista;
    };
    // With no row picked, the 25 (the last line added) is the one removed.
    Clicar("btnRemover");
    EXPECT_EQ(valores(), (QList<double>{10, 5}));
    // Selecting row 0 removes the 10; the next click, with no new selection, takes what is left.
    grade->selectRow(0);
    Clicar("btnRemover");
    EXPECT_EQ(valores(), (QList<double>{5}));
    Clicar("btnRemover");
    EXPECT_TRUE(valores().isEmpty());
    // With every line removed, the full 30 is missing again.
    EXPECT_EQ(UltimaLinhaResumo(), "FALTA        R$ 30,00");
}

TEST_F(DialogoPagamento, PedirComEnterAceitaAFaltaPropostaEVoltarNaoDevolveNada)
{
    // The script runs once Pedir shows the dialog. The first Return goes to the amount field and
    // the second to the dialog itself.
    AoAbrir<TfrmPagamento>([](TfrmPagamento& t) {
        QTest::keyClick(Controle<QLineEdit>(t, "edtValor"), Qt::Key_Return); // adds the proposal
        QTest::keyClick(&t, Qt::Key_Return); // confirms
    });
    std::vector<TPagamentoSaida> pagamentos;
    // Confirming makes Pedir return true and fill the vector with the single 12,50 line in the
    // form whose Id is 1.
    ASSERT_TRUE(TfrmPagamento::Pedir(12.5, Formas, pagamentos));
    ASSERT_EQ(pagamentos.size(), 1u);
    EXPECT_EQ(pagamentos[0].FormaId, 1);
    EXPECT_DOUBLE_EQ(pagamentos[0].Valor, 12.5);

    AoAbrir<TfrmPagamento>([](TfrmPagamento& t) {
        QTest::keyClick(Controle<QLineEdit>(t, "edtValor"), Qt::Key_Return);
        QTest::keyClick(&t, Qt::Key_Escape);
    });
    // Escape makes Pedir return false. It also empties the vector, which still held the payment
    // from the first call.
    EXPECT_FALSE(TfrmPagamento::Pedir(12.5, Formas, pagamentos));
    EXPECT_TRUE(pagamentos.empty());
}

} // namespace
