/*
 * Tests the screen that puts products and services on a parking ticket, along with the catalogue's
 * admin list and edit dialog. TelaDeItens scripts the catalogue and the items of ticket 9, opens
 * TfrmItensTicket and waits until both have loaded; Lancar clicks the add button and waits until
 * the screen is idle. The ticket tests check that bad input never leaves the screen, that a price
 * is sent only for items whose value varies, how the Idempotency-Key header repeats or changes
 * between adds, and that removing an item asks first. CadastroDeProduto drives TfrmProdutoCad
 * directly, and ListaDeProdutos checks the active toggle and that only an admin can open the
 * catalogue.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "DialogosFalsos.h"
#include "Rvx.Json.h"
#include "Rvx.Session.h"
#include "Rvx.Tabela.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "uAcoes.h"
#include "uItensTicket.h"
#include "uProdutoCad.h"
#include "uProdutos.h"

namespace {

// Água: fixed R$ 3,50, stock counted; Lavagem: a service whose price varies.
const char* const CatalogoJson = R"([
    {"id": 3, "descricao": "Água", "tipo": "V", "preco": 3.5, "estoque": 10, "controla_estoque": true, "ativo": true},
    {"id": 4, "descricao": "Lavagem", "tipo": "S", "preco": 20, "valor_variavel": true, "ativo": true}])";

// Items reply after one add: 2.5 units at 3.50 each give 8.75, which is the products total the
// screen must show.
const char* const ComUmaAgua = R"({"valor_produtos": 8.75, "valor_servicos": 0, "itens": [
    {"id": 11, "produto_id": 3, "tipo": "V", "descricao": "Água", "quantidade": 2.5, "valor_unitario": 3.5,
     "valor_total": 8.75}]})";

class TelaDeItens : public ::testing::Test {
protected:
    TServidorFalso Servidor;
    TDialogosFalsos Dialogos;
    // Held by pointer so each test can script its replies before the screen exists, and so
    // TearDown can destroy it before the session is cleared.
    std::unique_ptr<TfrmItensTicket> Tela;

    void SetUp() override
    {
        ApontarClientePara(Servidor);
        Sessao().Limpar();
        Sessao().DefinirTokens("tk", "rf");
        // A refused refresh makes any renewal attempt fail instead of quietly succeeding against
        // the fake.
        Servidor.Roteirizar("POST", "/auth/refresh", {401, EnvelopeErro("token", "Expirado")});
    }
    void TearDown() override
    {
        Tela.reset();
        Sessao().Limpar();
    }
    // Opens the screen over that catalogue and those items and waits for both.
    void Abrir(const char* catalogo = CatalogoJson, const char* itens = R"({"valor_produtos": 0, "valor_servicos": 0})")
    {
        Servidor.Roteirizar("GET", "/produtos", {200, EnvelopeOk(catalogo)});
        Servidor.Roteirizar("GET", "/patio/9/itens", {200, EnvelopeOk(itens)});
        // Ticket id 9 selects the /patio/9 routes; the number and plate only appear in the
        // subtitle as "Ticket 000123  -  ABC1D23".
        Tela = std::make_unique<TfrmItensTicket>(9, "000123", "ABC1D23");
        Tela->show();
        // The catalogue is already loaded when this wait ends, because the first test reads its
        // rows right after Abrir with no further wait.
        ASSERT_TRUE(
            EsperarAte([&] { return Servidor.Requisicoes("GET", "/patio/9/itens").size() == 1 && !Tela->Ocupado(); }));
    }
    QTableView* Catalogo() const { return Controle<QTableView>(*Tela, "dbgProdutos"); }
    QLineEdit* Campo(const char* nome) const { return Controle<QLineEdit>(*Tela, nome); }
    QString Rotulo(const char* nome) const { return Texto(*Tela, nome); }
    // Changing the current row is what makes the screen refill the value field and its hint for
    // the chosen item.
    void Selecionar(int linha) const { Catalogo()->setCurrentIndex(Catalogo()->model()->index(linha, 0)); }
    std::vector<TRequisicaoFalsa> Lancamentos() const { return Servidor.Requisicoes("POST", "/patio/9/itens"); }
    void Lancar()
    {
        Clicar(*Tela, "btnAdicionar");
        ASSERT_TRUE(EsperarAte([&] { return !Tela->Ocupado(); }));
    }
};

TEST_F(TelaDeItens, AbreComOCatalogoEOsTotaisEOValorSoSeMexeQuandoVaria)
{
    Abrir();
    EXPECT_EQ(Rotulo("lblSub"), "Ticket 000123  -  ABC1D23");
    // A positive height shows the subtitle label is laid out in the band rather than collapsed.
    EXPECT_GT(Controle<QLabel>(*Tela, "lblSub")->height(), 0) << "the ticket is named in the band, not hidden";
    EXPECT_EQ(Rotulo("lblMensagem"), "");
    EXPECT_EQ(Rotulo("lblTotais"), "Produtos R$ 0,00     Serviços R$ 0,00");
    const auto* cat = static_cast<const TTabelaMemoria*>(Catalogo()->model());
    ASSERT_EQ(cat->Linhas(), 2);
    EXPECT_EQ(cat->Valor(0, "Estoque").toString(), "10");
    // A service has no stock, so its cell is empty instead of 0; prices use the Brazilian format
    // with a comma.
    EXPECT_EQ(cat->Valor(1, "Estoque").toString(), "") << "a service has no stock";
    EXPECT_EQ(cat->Valor(1, "Preco").toString(), "R$ 20,00");

    // Row 0 is selected on opening; its fixed price fills the value field, which stays disabled.
    EXPECT_EQ(Campo("edtValor")->text(), "3,50");
    EXPECT_FALSE(Campo("edtValor")->isEnabled());
    EXPECT_EQ(Rotulo("lblValorDica"), "Preço do cadastro.");
    // The variable-price service enables the field, preloaded with its catalogue price 20,00.
    Selecionar(1);
    EXPECT_EQ(Campo("edtValor")->text(), "20,00");
    EXPECT_TRUE(Campo("edtValor")->isEnabled());
    EXPECT_EQ(Rotulo("lblValorDica"), "Valor variável: ajuste se precisar.");
}

TEST_F(TelaDeItens, CatalogoVazioAvisaOndeSeCadastra)
{
    Abrir("[]");
    EXPECT_EQ(Rotulo("lblMensagem"), "Nenhum produto ou serviço ativo. O administrador cadastra em Configurações.");
    // Adding with an empty catalogue still runs validation and asks for a choice instead of
    // sending anything.
    Lancar();
    EXPECT_EQ(Rotulo("lblMensagem"), "Escolha o produto ou serviço.");
    EXPECT_TRUE(Lancamentos().empty());
}

TEST_F(TelaDeItens, QuantidadeEValorInvalidosNaoSaemDaTela)
{
    Abrir();
    struct TCaso {
        int Linha;
        QString Quantidade, Valor;
        QString Mensagem;
        const char* Foco;
    };
    // The first three cases test the quantity on the fixed-price row; the last two test the value,
    // which can only be typed on the variable-price row 1.
    const std::vector<TCaso> casos{
        {0, "0", "", "Informe uma quantidade maior que zero.", "edtQtd"},
        {0, "abc", "", "Informe uma quantidade maior que zero.", "edtQtd"},
        {0, "-2", "", "Informe uma quantidade maior que zero.", "edtQtd"},
        {1, "1", "-5", "Informe um valor válido.", "edtValor"},
        {1, "1", "dez", "Informe um valor válido.", "edtValor"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Quantidade.toStdString() + " " + caso.Valor.toStdString());
        Selecionar(caso.Linha);
        Digitar(*Tela, "edtQtd", caso.Quantidade);
        // The value is typed only for variable-price cases, because the field is disabled on row
        // 0.
        if (!caso.Valor.isEmpty())
            Digitar(*Tela, "edtValor", caso.Valor);
        Lancar();
        EXPECT_EQ(Rotulo("lblMensagem"), caso.Mensagem);
        // Each refusal moves focus to the field that caused it.
        EXPECT_EQ(Tela->focusWidget() ? Tela->focusWidget()->objectName() : QString(), caso.Foco);
        // Typing clears the message, which also leaves each following case starting with an empty
        // message line.
        Digitar(*Tela, "edtQtd", "2");
        EXPECT_EQ(Rotulo("lblMensagem"), "") << "typing clears the message";
    }
    EXPECT_TRUE(Lancamentos().empty());
}

TEST_F(TelaDeItens, LancaComDecimaisSemOPrecoFixoERelerOCatalogoMantendoASelecao)
{
    Abrir();
    Servidor.Roteirizar("POST", "/patio/9/itens", {201, EnvelopeOk(ComUmaAgua)});
    // A comma decimal quantity is accepted and sent as 2.5.
    Digitar(*Tela, "edtQtd", "2,5");
    Digitar(*Tela, "edtValor", "0,01"); // disabled for a fixed price, and never sent
    Lancar();
    ASSERT_EQ(Lancamentos().size(), 1u);
    // The fixed-price body carries only the product and quantity; no valor_unitario is sent even
    // though 0,01 was typed.
    EXPECT_EQ(TJson::parse(Lancamentos()[0].Corpo), (TJson{{"produto_id", 3}, {"quantidade", 2.5}}));
    EXPECT_FALSE(Lancamentos()[0].Cabecalho("Idempotency-Key").empty());
    EXPECT_EQ(Rotulo("lblTotais"), "Produtos R$ 8,75     Serviços R$ 0,00");
    // After a successful add the quantity goes back to 1 for the next item.
    EXPECT_EQ(Campo("edtQtd")->text(), "1");
    const auto* itens = static_cast<const TTabelaMemoria*>(Controle<QTableView>(*Tela, "dbgItens")->model());
    ASSERT_EQ(itens->Linhas(), 1);
    EXPECT_EQ(itens->Valor(0, "Qtd").toString(), "2,5");
    EXPECT_EQ(itens->Valor(0, "Total").toString(), "R$ 8,75");

    // The catalogue is read again for its stock; the service picked meanwhile stays picked.
    Servidor.Roteirizar("POST", "/patio/9/itens", {201, EnvelopeOk(ComUmaAgua)});
    Selecionar(1);
    // A zero value is accepted for a variable-price item, unlike a zero quantity, and is sent as
    // valor_unitario 0.
    Digitar(*Tela, "edtValor", "0,00");
    QTest::keyClick(Catalogo(), Qt::Key_Return); // Enter puts it on the ticket
    // Three catalogue reads: one on opening and one after each of the two adds, so every add
    // refreshes the stock figures.
    ASSERT_TRUE(EsperarAte([&] { return Servidor.Requisicoes("GET", "/produtos").size() == 3 && !Tela->Ocupado(); }));
    ASSERT_EQ(Lancamentos().size(), 2u);
    EXPECT_EQ(
        TJson::parse(Lancamentos()[1].Corpo), (TJson{{"produto_id", 4}, {"quantidade", 1}, {"valor_unitario", 0}}));
    // Two different adds get two different keys, so the server does not take the second for a
    // repeat of the first.
    EXPECT_NE(Lancamentos()[1].Cabecalho("Idempotency-Key"), Lancamentos()[0].Cabecalho("Idempotency-Key"));
    EXPECT_EQ(Catalogo()->currentIndex().row(), 1);
}

TEST_F(TelaDeItens, SemRespostaOMesmoLancamentoRepeteAChave)
{
    Abrir();
    // Scripted replies for one route are served in order: the first request gets no reply at all,
    // and the second gets the 201.
    Servidor.Roteirizar("POST", "/patio/9/itens", {0, "", {}, true});
    Servidor.Roteirizar("POST", "/patio/9/itens", {201, EnvelopeOk(ComUmaAgua)});
    Lancar();
    // The second add is made only if the screen did not resend on its own; either way two requests
    // must exist and carry the same key.
    if (Lancamentos().size() == 1)
        Lancar(); // the operator tries the same add again
    ASSERT_EQ(Lancamentos().size(), 2u);
    EXPECT_EQ(Lancamentos()[1].Cabecalho("Idempotency-Key"), Lancamentos()[0].Cabecalho("Idempotency-Key"))
        << "the retry of a write without reply is the same write";
}

TEST_F(TelaDeItens, RemoverPerguntaEDevolveOsTotais)
{
    Abrir(CatalogoJson, ComUmaAgua);
    // The first question is declined, so no DELETE may be sent.
    Dialogos.Responder(false);
    Clicar(*Tela, "btnRemover");
    ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
    // The question names the item and, on a second line after a CR LF, says the stock is returned.
    EXPECT_EQ(Dialogos.Ultimo().Texto, "Remover \"Água\" do ticket?\r\nO estoque é devolvido.");
    EXPECT_TRUE(Servidor.Requisicoes("DELETE", "/patio/9/itens/11").empty());

    Servidor.Roteirizar(
        "DELETE", "/patio/9/itens/11", {200, EnvelopeOk(R"({"valor_produtos": 0, "valor_servicos": 0})")});
    Dialogos.Responder(true);
    Clicar(*Tela, "btnRemover");
    // Waiting for the message as well as the idle state ensures the DELETE reply has been applied
    // before the totals are read.
    ASSERT_TRUE(EsperarAte([&] { return !Tela->Ocupado() && Rotulo("lblMensagem") == "Item removido."; }));
    EXPECT_EQ(Servidor.Requisicoes("DELETE", "/patio/9/itens/11").size(), 1u);
    EXPECT_EQ(Rotulo("lblTotais"), "Produtos R$ 0,00     Serviços R$ 0,00");
    EXPECT_EQ(Servidor.Requisicoes("GET", "/produtos").size(), 1u) << "a removal does not reload the catalogue";

    Dialogos.Limpar();
    Clicar(*Tela, "btnRemover");
    // The removal emptied the items, so clicking remove again asks no question.
    EXPECT_TRUE(Dialogos.Pedidos().empty()) << "nothing left to remove";
}

TEST_F(TelaDeItens, SessaoExpiradaFechaComAbortar)
{
    // Only the catalogue route is scripted; its 401 with sessao_expirada is enough for the screen
    // to close itself with mrAbortar after showing MsgSessaoExpirada.
    Servidor.Roteirizar("GET", "/produtos", {401, EnvelopeErro("sessao_expirada", "Expirou")});
    Tela = std::make_unique<TfrmItensTicket>(9, "000123", "ABC1D23");
    Tela->show();
    ASSERT_TRUE(EsperarAte([&] { return !Tela->isVisible(); }));
    EXPECT_EQ(Tela->result(), mrAbortar);
    EXPECT_EQ(Dialogos.Ultimo().Texto, QString::fromUtf8(MsgSessaoExpirada));
}

// ------------------------------------------------------------------ catalogue administration

class CadastroDeProduto : public ::testing::Test {
protected:
    TDialogosFalsos Dialogos;
};

TEST_F(CadastroDeProduto, ServicoNaoGuardaEstoqueEOTipoNaoMudaDepois)
{
    // A new product starts with the "Novo item" title and an editable stock field.
    TfrmProdutoCad novo(true, TProduto{});
    EXPECT_EQ(Texto(novo, "lblNome"), "Novo item");
    EXPECT_TRUE(Controle<QLineEdit>(novo, "edtEstoque")->isEnabled());
    Digitar(novo, "edtDesc", "  Lavagem  ");
    Digitar(novo, "edtEstoque", "12");
    // Index 1 is the service kind "S": it disables stock control and the stock field, and the 12
    // already typed is dropped, leaving stock and minimum at 0.
    Controle<QComboBox>(novo, "cmbTipo")->setCurrentIndex(1);
    EXPECT_FALSE(Controle<QCheckBox>(novo, "chkControla")->isEnabled());
    EXPECT_FALSE(Controle<QLineEdit>(novo, "edtEstoque")->isEnabled());
    Clicar(novo, "btnOk");
    ASSERT_EQ(novo.result(), mrOk);
    // The description is trimmed before it is returned.
    EXPECT_EQ(novo.Resultado().Descricao, "Lavagem");
    EXPECT_EQ(novo.Resultado().Tipo, "S");
    EXPECT_FALSE(novo.Resultado().ControlaEstoque);
    EXPECT_EQ(novo.Resultado().Estoque, 0);
    EXPECT_EQ(novo.Resultado().EstoqueMin, 0);

    TProduto agua;
    agua.Id = 3;
    agua.Descricao = "Água";
    agua.Preco = 4.5;
    agua.Estoque = 12.5;
    agua.EstoqueMin = 3;
    agua.ControlaEstoque = true;
    agua.Ativo = true;
    TfrmProdutoCad edicao(false, agua);
    EXPECT_EQ(Texto(edicao, "lblNome"), "Editar item");
    EXPECT_EQ(Texto(edicao, "lblSub"), "Água");
    // The kind cannot be changed while editing an existing product.
    EXPECT_FALSE(Controle<QComboBox>(edicao, "cmbTipo")->isEnabled());
    EXPECT_EQ(Controle<QLineEdit>(edicao, "edtPreco")->text(), "4,50");
    // The price always shows two decimals (4,50) while the stock shows only those it has (12,5).
    EXPECT_EQ(Controle<QLineEdit>(edicao, "edtEstoque")->text(), "12,5");
    Clicar(edicao, "btnOk");
    ASSERT_EQ(edicao.result(), mrOk);
    EXPECT_EQ(edicao.Resultado().Id, 3);
    // Stock left untouched is reported as not informed, so a save does not overwrite a count made
    // elsewhere in the meantime.
    EXPECT_FALSE(edicao.EstoqueInformado()) << "a count nobody typed is not sent back";

    TfrmProdutoCad contado(false, agua);
    Digitar(contado, "edtEstoque", "20");
    Clicar(contado, "btnOk");
    EXPECT_TRUE(contado.EstoqueInformado());
    EXPECT_DOUBLE_EQ(contado.Resultado().Estoque, 20);

    TfrmProdutoCad semControle(false, agua);
    // Unticking stock control zeroes both stock and minimum even though the product had 12.5 and
    // 3.
    QTest::mouseClick(Controle<QCheckBox>(semControle, "chkControla"), Qt::LeftButton);
    Clicar(semControle, "btnOk");
    EXPECT_FALSE(semControle.Resultado().ControlaEstoque);
    EXPECT_EQ(semControle.Resultado().Estoque, 0);
    EXPECT_EQ(semControle.Resultado().EstoqueMin, 0);
}

TEST_F(CadastroDeProduto, ValidaNaOrdemEMostraNaLinhaVermelha)
{
    struct TCaso {
        QString Descricao, Preco, Estoque, Minimo;
        QString Mensagem; // empty when saved
        const char* Foco;
    };
    // Each case breaks one field, in the order description, price, stock, minimum; only that
    // field's message appears and focus goes to it. The last case is valid and must save.
    const std::vector<TCaso> casos{
        {" ", "4,50", "0", "0", "Informe a descrição.", "edtDesc"},
        {"Água", "", "0", "0", "Preço inválido. Use números, por exemplo 4,50.", "edtPreco"},
        {"Água", "-1", "0", "0", "Preço inválido. Use números, por exemplo 4,50.", "edtPreco"},
        {"Água", "abc", "0", "0", "Preço inválido. Use números, por exemplo 4,50.", "edtPreco"},
        {"Água", "4,50", "x", "0", "Estoque inválido.", "edtEstoque"},
        {"Água", "4,50", "1", "-", "Estoque mínimo inválido.", "edtMinimo"},
        {"Água", "4,50", "12,5", "2", "", nullptr},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Mensagem.toStdString());
        TfrmProdutoCad tela(true, TProduto{});
        tela.show();
        Digitar(tela, "edtDesc", caso.Descricao);
        Digitar(tela, "edtPreco", caso.Preco);
        Digitar(tela, "edtEstoque", caso.Estoque);
        Digitar(tela, "edtMinimo", caso.Minimo);
        Clicar(tela, "btnOk");
        // An empty expected message marks the valid case, whose dialog closes with mrOk and
        // returns the parsed numbers.
        if (caso.Mensagem.isEmpty()) {
            EXPECT_EQ(tela.result(), mrOk);
            EXPECT_DOUBLE_EQ(tela.Resultado().Estoque, 12.5);
            EXPECT_DOUBLE_EQ(tela.Resultado().Preco, 4.5);
            continue;
        }
        EXPECT_TRUE(tela.isVisible());
        EXPECT_EQ(Texto(tela, "lblMensagem"), caso.Mensagem);
        EXPECT_EQ(tela.focusWidget() ? tela.focusWidget()->objectName() : QString(), caso.Foco);
    }
}

class ListaDeProdutos : public ::testing::Test {
protected:
    TServidorFalso Servidor;
    TDialogosFalsos Dialogos;

    void SetUp() override
    {
        ApontarClientePara(Servidor);
        Sessao().Limpar();
        Sessao().DefinirTokens("tk", "rf");
        Sessao().Perfil = "admin";
        Servidor.Roteirizar("POST", "/auth/refresh", {401, EnvelopeErro("token", "Expirado")});
    }
    void TearDown() override { Sessao().Limpar(); }
};

TEST_F(ListaDeProdutos, DesativarNaoMandaOEstoqueEOBotaoViraReativar)
{
    Servidor.Roteirizar("GET", "/produtos", {200, EnvelopeOk(CatalogoJson)});
    // The second scripted reply answers the reload after the toggle, showing Água inactive with a
    // stock of 7.
    Servidor.Roteirizar("GET", "/produtos", {200, EnvelopeOk(R"([{"id": 3, "descricao": "Água", "preco": 3.5,
        "estoque": 7, "controla_estoque": true, "ativo": false}])")});
    Servidor.Roteirizar("PUT", "/produtos/3", {200, EnvelopeOk(R"({"id": 3})")});
    TfrmProdutos tela;
    tela.show();
    ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado() && Texto(tela, "lblMensagem") == "2 item(ns)"; }));
    EXPECT_EQ(Servidor.Requisicoes("GET", "/produtos").at(0).Consulta, "todos=1");
    EXPECT_EQ(Controle<QPushButton>(tela, "btnAtivar")->text(), "Desativar");

    Clicar(tela, "btnAtivar");
    ASSERT_TRUE(EsperarAte([&] { return Servidor.Requisicoes("GET", "/produtos").size() == 2 && !tela.Ocupado(); }));
    const TJson corpo = TJson::parse(Servidor.Requisicoes("PUT", "/produtos/3").at(0).Corpo);
    EXPECT_EQ(corpo["ativo"], false);
    // The toggle's PUT leaves stock out, so switching a product off cannot change its count; the 7
    // shown comes from the reload.
    EXPECT_FALSE(corpo.contains("estoque")) << corpo.dump();
    EXPECT_EQ(Controle<QPushButton>(tela, "btnAtivar")->text(), "Reativar");
    const auto* t = static_cast<const TTabelaMemoria*>(Controle<QTableView>(tela, "dbgProdutos")->model());
    EXPECT_EQ(t->Valor(0, "Situacao").toString(), "Inativo");
    EXPECT_EQ(t->Valor(0, "Estoque").toString(), "7");
}

TEST_F(ListaDeProdutos, SoOAdministradorAbreOCadastro)
{
    Servidor.Roteirizar("GET", "/produtos", {200, EnvelopeOk("[]")});
    QWidget janela;
    // The actions are built on a bare window with a no-op callback and a no-op reload handler,
    // enough to trigger them.
    TAcoes acoes({&janela, [] {}, [](TRecarga) {}});
    // Both the toolbar action and the menu item must apply the same admin check.
    for (const char* acao : {"actProdutos", "mniProdutos"}) {
        SCOPED_TRACE(acao);
        // An operator gets a single message dialog instead of the screen.
        Sessao().Perfil = "operador";
        Dialogos.Limpar();
        acoes.Acao(acao)->trigger();
        ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
        EXPECT_EQ(Dialogos.Ultimo().Texto, "Somente o administrador cadastra produtos e serviços.");

        Sessao().Perfil = "admin";
        bool abriu = false;
        // AoAbrir runs the lambda when the screen opens; rejecting it closes it, so trigger can
        // return.
        AoAbrir<TfrmProdutos>([&abriu](TfrmProdutos& tela) {
            abriu = true;
            tela.reject();
        });
        acoes.Acao(acao)->trigger();
        EXPECT_TRUE(abriu);
    }
}

} // namespace
