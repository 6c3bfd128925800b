/*
 * Tests the payment-method list screen and its edit dialog against a scripted fake server. Each
 * list test starts an admin session whose token refresh is refused, scripts the kinds and list
 * endpoints, opens the screen and waits through Listou until enough list requests have arrived and
 * the screen is no longer busy. The checks cover what the grid shows, the grey text of inactive
 * rows, the body sent when the toggle button is clicked and the defaults of a new method. The last
 * test drives TfrmFormaPagamentoCad alone through Preparar, with no server involved.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "DialogosFalsos.h"
#include "Rvx.Session.h"
#include "Rvx.Tabela.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "uCaixaGrade.h"
#include "uFormaPagamentoCad.h"
#include "uFormasPagamento.h"

namespace {

// An active cash method, and an inactive one whose kind the server does not list.
const std::string DuasFormas = R"([
  {"id": 1, "nome": "Dinheiro", "tipo": "DINHEIRO", "agrupa": true, "permite_troco": true, "ordem": 1, "ativo": true},
  {"id": 5, "nome": "Cheque", "tipo": "cheque", "agrupa": false, "permite_troco": false, "ordem": 7,
   "ativo": false}])";

// Both the list screen and the dialog report validation and server refusals in a label named
// lblMensagem, so one helper serves both.
QString Mensagem(const QObject& tela)
{
    return Controle<QLabel>(tela, "lblMensagem")->text();
}

class FormasPagamento : public ::testing::Test {
protected:
    TServidorFalso Servidor;
    TDialogosFalsos Dialogos;

    void SetUp() override
    {
        ApontarClientePara(Servidor);
        Sessao().Limpar();
        Sessao().DefinirTokens("tk", "rf");
        Sessao().Perfil = "admin";
        // A refused refresh makes any attempt to renew the session fail instead of quietly
        // succeeding against the fake.
        Servidor.Roteirizar("POST", "/auth/refresh", {401, EnvelopeErro("token", "Expirado")});
        // With no kinds from the server, the dialog can only offer the kinds the screen builds in;
        // the new-method test expects five of them.
        Servidor.Roteirizar("GET", "/formas-pagamento/tipos", {200, EnvelopeOk("[]")});
        Servidor.Roteirizar("GET", "/formas-pagamento", {200, EnvelopeOk(DuasFormas)});
    }
    void TearDown() override { Sessao().Limpar(); }

    size_t Listagens() const { return Servidor.Requisicoes("GET", "/formas-pagamento").size(); }
    bool Listou(const TfrmFormasPagamento& tela, size_t vezes) const
    {
        // The count rises as soon as the request is sent, before the reply has filled the table,
        // so the busy flag must also be clear before any cell is read.
        return EsperarAte([&] { return Listagens() >= vezes && !tela.Ocupado(); });
    }
    static const TTabelaMemoria& Tabela(const QObject& tela)
    {
        // The tests read cells by column name through the grid's TTabelaMemoria model rather than
        // through Qt's display roles.
        return *qobject_cast<const TTabelaMemoria*>(Controle<QTableView>(tela, "dbgFormas")->model());
    }
};

TEST_F(FormasPagamento, ListaComTiposEmbutidosInativasEmCinza)
{
    TfrmFormasPagamento tela;
    tela.show();
    ASSERT_TRUE(Listou(tela, 1));
    // The screen is expected to ask for every method with todas=1, so inactive ones such as Cheque
    // reach the list.
    EXPECT_EQ(Servidor.Requisicoes("GET", "/formas-pagamento").at(0).Consulta, "todas=1");
    EXPECT_EQ(Mensagem(tela), "2 forma(s) de pagamento");
    const TTabelaMemoria& t = Tabela(tela);
    ASSERT_EQ(t.Linhas(), 2);
    const auto linha = [&t](int i) {
        return QStringList{t.Valor(i, "Ordem").toString(), t.Valor(i, "Tipo").toString(),
            t.Valor(i, "Troco").toString(), t.Valor(i, "Situacao").toString()};
    };
    EXPECT_EQ(linha(0), (QStringList{"1", "Dinheiro", "Sim", "Ativa"}));
    // With no listed kinds, "cheque" is shown as stored, "DINHEIRO" is shown as the built-in label
    // "Dinheiro", and a method without change shows "-" rather than "Não".
    EXPECT_EQ(linha(1), (QStringList{"7", "cheque", "-", "Inativa"}));
    const auto* cores = dynamic_cast<const TDelegadoCores*>(Controle<QTableView>(tela, "dbgFormas")->itemDelegate());
    ASSERT_TRUE(cores);
    // An invalid QColor for the active row lets the view keep its normal text colour; only the
    // inactive row gets the grey.
    EXPECT_EQ(cores->CorDoTexto(0), QColor());
    EXPECT_EQ(cores->CorDoTexto(1), QColor(0x80, 0x80, 0x80));
}

TEST_F(FormasPagamento, DesativarMandaORegistroInteiroSemPerguntar)
{
    Servidor.Roteirizar("PUT", "/formas-pagamento/1",
        {409, EnvelopeErro("ultima_forma_ativa", "Esta é a única forma de pagamento ativa.")});
    TfrmFormasPagamento tela;
    tela.show();
    ASSERT_TRUE(Listou(tela, 1));
    EXPECT_EQ(Controle<QPushButton>(tela, "btnAtivar")->text(), "Desativar");
    Clicar(tela, "btnAtivar");
    ASSERT_TRUE(
        EsperarAte([&] { return !Servidor.Requisicoes("PUT", "/formas-pagamento/1").empty() && !tela.Ocupado(); }));
    // Deactivating asks nothing: no dialog request is recorded before the PUT goes out.
    EXPECT_TRUE(Dialogos.Pedidos().empty());
    // The whole record is sent with only ativo flipped, and the kind keeps the server's spelling
    // "DINHEIRO".
    EXPECT_EQ(Servidor.Requisicoes("PUT", "/formas-pagamento/1").at(0).Corpo,
        R"({"nome":"Dinheiro","tipo":"DINHEIRO","agrupa":true,"permite_troco":true,"ordem":1,"ativo":false})");
    EXPECT_EQ(Mensagem(tela), "Esta é a única forma de pagamento ativa.");
    // After the 409 refusal the list is not read again, so the count stays at the single opening
    // load.
    EXPECT_EQ(Listagens(), 1u);

    Servidor.Roteirizar("PUT", "/formas-pagamento/5", {200, EnvelopeOk(R"({"id": 5})")});
    auto* grade = Controle<QTableView>(tela, "dbgFormas");
    grade->setCurrentIndex(grade->model()->index(1, 0));
    EXPECT_EQ(Controle<QPushButton>(tela, "btnAtivar")->text(), "Reativar");
    Clicar(tela, "btnAtivar");
    ASSERT_TRUE(Listou(tela, 2));
    EXPECT_NE(
        Servidor.Requisicoes("PUT", "/formas-pagamento/5").at(0).Corpo.find(R"("ativo":true)"), std::string::npos);
    // After the reload triggered by the reactivation, the same row is selected again.
    EXPECT_EQ(grade->currentIndex().row(), 1) << "the reactivated method stays selected";
}

TEST_F(FormasPagamento, NovaComOrdemSeguinteETiposEmbutidos)
{
    Servidor.Roteirizar("POST", "/formas-pagamento", {201, EnvelopeOk(R"({"id": 9})")});
    TfrmFormasPagamento tela;
    tela.show();
    ASSERT_TRUE(Listou(tela, 1));
    AoAbrir<TfrmFormaPagamentoCad>([](TfrmFormaPagamentoCad& cad) {
        auto* tipo = Controle<QComboBox>(cad, "cmbTipo");
        ASSERT_EQ(tipo->count(), 5);
        EXPECT_EQ(tipo->currentText(), "Outros");
        // With two methods listed (orders 1 and 7), the proposed order is 3: one past the count of
        // methods, not past the highest order.
        EXPECT_EQ(Controle<QLineEdit>(cad, "edtOrdem")->text(), "3");
        Digitar(cad, "edtDesc", "Vale");
        // Index 1 of the built-in kinds is sent as "pix" in the body checked below.
        tipo->setCurrentIndex(1);
        Clicar(cad, "btnOk");
    });
    Clicar(tela, "btnNovo");
    ASSERT_TRUE(Listou(tela, 2));
    EXPECT_EQ(Servidor.Requisicoes("POST", "/formas-pagamento").at(0).Corpo,
        R"({"nome":"Vale","tipo":"pix","agrupa":true,"permite_troco":false,"ordem":3,"ativo":true})");
}

TEST_F(FormasPagamento, DialogoDinheiroComTrocoEOrdemValidada)
{
    TfrmFormaPagamentoCad cad;
    TFormaCad atual{4, "Caixinha", "outros", false, false, 4, true};
    // Edit mode (false) with an explicit three-entry kind list; "Caixinha" appears as the
    // subtitle.
    cad.Preparar(false, atual, {{"outros", "Outros"}, {"dinheiro", "Dinheiro"}, {"pix", "PIX"}});
    auto* tipo = Controle<QComboBox>(cad, "cmbTipo");
    auto* troco = Controle<QCheckBox>(cad, "chkTroco");
    EXPECT_EQ(Texto(cad, "lblSub"), "Caixinha");
    EXPECT_EQ(tipo->currentText(), "Outros");
    EXPECT_FALSE(troco->isChecked());

    // Choosing cash ticks the change box and explains why in the message line.
    tipo->setCurrentIndex(1);
    EXPECT_TRUE(troco->isChecked());
    EXPECT_EQ(Mensagem(cad), "Dinheiro sempre permite troco.");
    tipo->setCurrentIndex(2);
    EXPECT_TRUE(troco->isChecked()) << "leaving cash keeps the box as it was";
    EXPECT_EQ(Mensagem(cad), "");

    // Four characters at most: 10000 cannot even be typed.
    Digitar(cad, "edtOrdem", "10000");
    // The field holds at most four characters, so the fifth digit is dropped and 1000 remains.
    EXPECT_EQ(Controle<QLineEdit>(cad, "edtOrdem")->text(), "1000");
    // A negative number, letters, an empty field and exponent notation are all refused; the dialog
    // keeps result 0 and stays open.
    for (const char* ordem : {"-1", "abc", "", "1e3"}) {
        SCOPED_TRACE(ordem);
        Digitar(cad, "edtOrdem", ordem);
        Clicar(cad, "btnOk");
        EXPECT_EQ(Mensagem(cad), "A ordem deve ser um número de 0 a 9999.");
        EXPECT_EQ(cad.result(), 0);
    }
    // The order field still holds "1e3" here, yet the name message is the one shown, so the name
    // is checked before the order.
    Digitar(cad, "edtDesc", "  ");
    Clicar(cad, "btnOk");
    EXPECT_EQ(Mensagem(cad), "Informe o nome da forma de pagamento.");
    // The name is trimmed, and order 0 passes, so the lower bound of 0 is inclusive.
    Digitar(cad, "edtDesc", " Troco ");
    Digitar(cad, "edtOrdem", "0");
    Clicar(cad, "btnOk");
    EXPECT_EQ(cad.result(), mrOk);
    EXPECT_EQ(cad.Resultado().Nome, "Troco");
    // The kind is still the one picked at index 2, since nothing changed it afterwards.
    EXPECT_EQ(cad.Resultado().Tipo, "pix");
    EXPECT_EQ(cad.Resultado().Ordem, 0);
    EXPECT_EQ(cad.Resultado().Id, 4);
}

} // namespace
