/*
 * Tests the exit screen TfrmSaida against a scripted fake server and fake dialogs: searching a
 * ticket by plate or number, loading its detail, checking the customer document, paying and
 * closing. SetUp points the client at TServidorFalso, gives the session tokens and scripts the
 * refresh route to answer 401, so a 401 on any other route ends the session instead of renewing
 * it. Resumo, Lista, Detalhe and Fechamento build the JSON bodies the server answers with, and
 * Ticket scripts a ticket's detail. Abrir creates the screen and, given an id, waits until it is
 * idle. Replies queued on one route are used in order, one per request, so a test can script all
 * its cases before driving the screen, and assertions read widgets by object name and the requests
 * the fake server recorded.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

#include "DialogosFalsos.h"
#include "Rvx.Format.h"
#include "Rvx.Json.h"
#include "Rvx.Session.h"
#include "Rvx.Tabela.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "uAjusteValor.h"
#include "uItensTicket.h"
#include "uPagamento.h"
#include "uPrincipal.h"
#include "uSaida.h"

namespace {

using namespace std::chrono_literals;

// Builds one search-result summary with a fixed model and color; the parts are pasted into the
// text as they are, so the arguments must hold no quotes or backslashes.
std::string Resumo(int id, const char* numero, const char* placa, const char* status)
{
    return "{\"id\": " + std::to_string(id) + ", \"numero\": \"" + numero + "\", \"placa\": \"" + placa
        + "\", \"modelo\": \"Onix\", \"cor\": \"Branco\", \"status\": \"" + status + "\"}";
}

std::string Lista(const std::vector<std::string>& itens)
{
    std::string texto = "[";
    // The text is "[" until the first item is added, so its size is 1 and no comma goes before
    // that item; {"a","b"} gives "[a,b]".
    for (const std::string& item : itens)
        texto += (texto.size() > 1 ? "," : "") + item;
    return texto + "]";
}

// Defaults describe open ticket 7 owing R$ 30,00 in a single band; tests change single fields with
// designated initializers, such as {.Total = 0}.
struct TDetalhe {
    int Id = 7;
    std::string Status = "aberto";
    double Total = 30;
    std::vector<std::pair<std::string, double>> Trechos = {{"Primeira hora", 30}};
    bool Mensalista = false;
    bool Cortesia = false;
};

// Serializes a TDetalhe into the ticket-plus-calculo body the screen reads. Number, plate, model,
// entry time, stay text and day name are fixed, so label assertions can compare against constants.
// Discount and extras are zero, so valor_total always equals valor_estacionamento.
std::string Detalhe(const TDetalhe& d)
{
    TJson trechos = TJson::array();
    for (const auto& [descricao, valor] : d.Trechos)
        trechos.push_back({{"descricao", descricao}, {"valor", valor}});
    const TJson dados = {
        {"ticket",
            {{"id", d.Id}, {"numero", "000123"}, {"placa", "ABC1D23"}, {"modelo", "Onix"}, {"cor", "Branco"},
                {"status", d.Status}, {"is_mensalista", d.Mensalista}, {"is_cortesia", d.Cortesia},
                {"entrada", "2024-03-05T14:20:00Z"}}},
        {"calculo",
            {{"permanencia", {{"texto", "2h 10min"}}}, {"tarifa_aplicada", {{"nome_dia", "Terça"}}},
                {"trechos", trechos}, {"valor_estacionamento", d.Total}, {"desconto", 0}, {"valor_produtos", 0},
                {"valor_servicos", 0}, {"valor_total", d.Total}}},
    };
    return dados.dump();
}

// Body of a successful close: the total, the change and the imprimir mode, which in these tests is
// "nunca" (summary only) or "perguntar" (the summary asks whether to print).
std::string Fechamento(double total, double troco, const char* imprimir)
{
    const TJson dados = {{"ticket", {{"id", 7}, {"numero", "000123"}}}, {"calculo", {{"valor_total", total}}},
        {"troco", troco}, {"imprimir", imprimir}};
    return dados.dump();
}

// Index 0 is cash and allows change, index 1 is Pix and does not; PagarCom picks by combo index,
// so this order matters to the tests.
const char* FormasJson = R"([{"id": 1, "nome": "Dinheiro", "tipo": "dinheiro", "permite_troco": true},
                             {"id": 2, "nome": "Pix", "tipo": "pix", "permite_troco": false}])";

// Opening text of every post-close dialog for ticket 000123 at R$ 30,00; the CRLF separators must
// match the dialog text exactly.
const QString ResumoPadrao = "Saída registrada.\r\n\r\nTicket 000123\r\nTotal: R$ 30,00";

class TelaDeSaida : public ::testing::Test {
protected:
    TServidorFalso Servidor;
    TDialogosFalsos Dialogos;
    std::unique_ptr<TfrmSaida> Tela;

    void SetUp() override
    {
        ApontarClientePara(Servidor);
        Sessao().Limpar();
        Sessao().DefinirTokens("tk", "rf");
        Sessao().Perfil = "operador";
        // Renewal always fails, so a 401 on any other route becomes an expired session (see
        // SessaoExpiradaAbortaEmCadaEtapa).
        Servidor.Roteirizar("POST", "/auth/refresh", {401, EnvelopeErro("token", "Expirado")});
    }
    void TearDown() override
    {
        Tela.reset();
        Sessao().Limpar();
    }

    // Scripts one detail reply on /patio/<id>; the body's id is set separately through d.Id, so
    // callers using another route id must pass it in both places.
    void Ticket(const TDetalhe& d, int id = 7)
    {
        Servidor.Roteirizar("GET", "/patio/" + std::to_string(id), {200, EnvelopeOk(Detalhe(d))});
    }
    // Opens the screen; with an id, waits until that ticket is shown.
    void Abrir(int id = 0)
    {
        Tela = std::make_unique<TfrmSaida>(id);
        Tela->show();
        // Only a screen opened with an id loads a ticket on its own; with 0 it waits for a search
        // and there is nothing to wait for.
        if (id > 0) {
            ASSERT_TRUE(Concluiu());
        }
    }
    bool Concluiu() const
    {
        // False when EsperarAte gives up before the screen stops reporting itself busy.
        return EsperarAte([&] { return !Tela->Ocupado(); });
    }
    // The ticket panel shows only while a ticket is loaded; that is also when the confirm button
    // closes instead of searching.
    bool Carregado() const { return !Controle<QWidget>(*Tela, "pnlTicket")->isHidden(); }
    QString Texto(const char* nome) const { return Controle<QLabel>(*Tela, nome)->text(); }
    QPushButton* Botao(const char* nome) const { return Controle<QPushButton>(*Tela, nome); }
    void Buscar(const QString& termo)
    {
        Controle<QLineEdit>(*Tela, "edtBusca")->setText(termo);
        Enter();
    }
    void Enter()
    {
        // Return is the screen's confirm key: it searches while no ticket is loaded and starts the
        // close once one is, so each Enter may issue requests that are waited for here.
        QTest::keyClick(Tela.get(), Qt::Key_Return);
        ASSERT_TRUE(Concluiu());
    }
    // Close requests are recorded for ticket 7 only, which is the default ticket of every closing
    // test.
    std::vector<TRequisicaoFalsa> Fechamentos() const { return Servidor.Requisicoes("POST", "/patio/7/fechar"); }
    TJson CorpoFechamento(size_t i = 0) const { return TJson::parse(Fechamentos().at(i).Corpo); }
    // Pays through the payment dialog as the operator would.
    static void PagarCom(int forma, const QString& valor)
    {
        // Registers a handler for the next payment dialog to open, so it must be called before the
        // Enter that opens it; the handler picks the method by combo index, types the amount, adds
        // it and confirms.
        AoAbrir<TfrmPagamento>([forma, valor](TfrmPagamento& t) {
            Controle<QComboBox>(t, "cmbForma")->setCurrentIndex(forma);
            Controle<QLineEdit>(t, "edtValor")->setText(valor);
            QTest::mouseClick(Controle<QPushButton>(t, "btnAdicionar"), Qt::LeftButton);
            QTest::mouseClick(Controle<QPushButton>(t, "btnConfirmar"), Qt::LeftButton);
        });
    }
};

// ------------------------------------------------------------------ search

TEST_F(TelaDeSaida, AvisosDaBusca)
{
    // Each case pairs a typed term with the server's reply to it and the message the screen must
    // show.
    struct TCaso {
        const char* Nome;
        QString Termo;
        TRespostaFalsa Resposta;
        QString Mensagem;
    };
    // Lower case "abc" is shown as "ABC", a term with spaces around it is trimmed, and a list
    // holding only finished or cancelled tickets counts as nothing found.
    const std::vector<TCaso> casos = {
        {"só fechados", "abc",
            {200,
                EnvelopeOk(Lista(
                    {Resumo(3, "000100", "ABC1D23", "finalizado"), Resumo(4, "000101", "ABC1D23", "cancelado")}))},
            "Nenhum veículo no pátio com \"ABC\"."},
        {"nada", "  XYZ9 ", {200, EnvelopeOk("[]")}, "Nenhum veículo no pátio com \"XYZ9\"."},
        {"falha", "ABC", {500, EnvelopeErro("interno", "Falha no servidor.")}, "Falha no servidor."},
    };
    // All three replies are queued on the same route before the screen opens and are used one per
    // search, in case order.
    for (const TCaso& caso : casos)
        Servidor.Roteirizar("GET", "/patio/buscar", caso.Resposta);
    Abrir();
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        Buscar(caso.Termo);
        EXPECT_EQ(Texto("lblMensagem"), caso.Mensagem);
        EXPECT_FALSE(Carregado());
        EXPECT_EQ(Botao("btnConfirmar")->text(), "Buscar");
    }
    // A blank term is refused before any request, which is why the request count below equals the
    // number of cases.
    Buscar("   ");
    EXPECT_EQ(Texto("lblMensagem"), "Digite a placa ou o número do ticket.");
    EXPECT_EQ(Servidor.Requisicoes("GET", "/patio/buscar").size(), casos.size());
    // The first case typed "abc"; the query carries it upper-cased.
    EXPECT_EQ(Servidor.Requisicoes("GET", "/patio/buscar").at(0).Consulta, "q=ABC") << "typed in upper case";
}

TEST_F(TelaDeSaida, BuscaCarregaDiretoOAbertoQueCombina)
{
    struct TCaso {
        const char* Nome;
        QString Termo;
        std::vector<std::string> Itens;
        int Esperado;
    };
    // A ticket loads at once when it is the only open match or when its plate or number equals the
    // term; numbers are compared ignoring leading zeros on either side, so "004521" picks number
    // "4521" (id 6) over plate FGH4521 (id 9), and "4521" picks "004521" (id 10).
    const std::vector<TCaso> casos = {
        {"um aberto entre fechados", "ABC",
            {Resumo(3, "000100", "ABC1D23", "finalizado"), Resumo(7, "000123", "ABC1D23", "aberto"),
                Resumo(4, "000101", "ABC1D24", "cancelado")},
            7},
        {"placa igual entre vários", "abc1d24",
            {Resumo(5, "000120", "ABC1D23", "aberto"), Resumo(8, "000124", "ABC1D24", "aberto")}, 8},
        {"número igual entre vários", "000120",
            {Resumo(8, "000124", "ABC1D24", "aberto"), Resumo(5, "000120", "ABC1D23", "aberto")}, 5},
        {"número com zeros à esquerda", "004521",
            {Resumo(9, "4600", "FGH4521", "aberto"), Resumo(6, "4521", "ABC1D23", "aberto")}, 6},
        {"número sem os zeros que o servidor escreve", "4521",
            {Resumo(9, "004600", "FGH4521", "aberto"), Resumo(10, "004521", "ABC1D23", "aberto")}, 10},
    };
    // Each case gets its own detail route by id, while the search replies are queued on one route
    // in case order.
    for (const TCaso& caso : casos) {
        Ticket({.Id = caso.Esperado}, caso.Esperado);
        Servidor.Roteirizar("GET", "/patio/buscar", {200, EnvelopeOk(Lista(caso.Itens))});
    }
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // A new screen per case; assigning Tela destroys the previous one.
        Abrir();
        Buscar(caso.Termo);
        ASSERT_TRUE(Concluiu());
        EXPECT_TRUE(Carregado());
        // Exactly one detail request for the expected id shows the screen went straight to that
        // ticket.
        EXPECT_EQ(Servidor.Requisicoes("GET", "/patio/" + std::to_string(caso.Esperado)).size(), 1u);
        EXPECT_EQ(Botao("btnConfirmar")->text(), "Receber e confirmar saída");
    }
}

// A USB scanner types the receipt's barcode, leading zeros and all, then Enter, into whatever
// has the focus; a plate holding the same digits comes along in the search.
TEST_F(TelaDeSaida, NumeroLidoPeloLeitorAbreOTicketDeUmaVez)
{
    // Plate FGH4521 also holds the scanned digits, while number "4521" equals "004521" once zeros
    // are dropped, so only ticket 7 may load.
    Servidor.Roteirizar("GET", "/patio/buscar",
        {200, EnvelopeOk(Lista({Resumo(9, "4600", "FGH4521", "aberto"), Resumo(7, "4521", "ABC1D23", "aberto")}))});
    Ticket({});
    Abrir();
    // The window must really be active for focusWidget to report where the scanner's keystrokes
    // land; the search field has to hold the focus as soon as the screen opens.
    QApplication::setActiveWindow(Tela.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Tela.get()));
    QWidget* foco = QApplication::focusWidget();
    ASSERT_EQ(foco, Controle<QLineEdit>(*Tela, "edtBusca"));
    // Keystrokes, not setText, so the field sees the input the way a scanner sends it.
    QTest::keyClicks(foco, "004521");
    QTest::keyClick(foco, Qt::Key_Return);
    ASSERT_TRUE(EsperarAte([&] { return Carregado() && !Tela->Ocupado(); }));
    // The term goes to the server unchanged, leading zeros included.
    EXPECT_EQ(Servidor.Requisicoes("GET", "/patio/buscar").at(0).Consulta, "q=004521");
    EXPECT_EQ(Servidor.Requisicoes("GET", "/patio/7").size(), 1u);
    EXPECT_TRUE(Servidor.Requisicoes("GET", "/patio/9").empty());
    EXPECT_TRUE(Controle<QTableView>(*Tela, "dbgOpcoes")->isHidden());
}

TEST_F(TelaDeSaida, VariosAbertosVaoParaAListaSemOsFechados)
{
    // Two open tickets and one finished: the finished one is dropped, leaving two rows for the
    // operator to pick from.
    Servidor.Roteirizar("GET", "/patio/buscar",
        {200,
            EnvelopeOk(Lista({Resumo(5, "000120", "ABC1D23", "aberto"), Resumo(3, "000100", "ABC1D20", "finalizado"),
                Resumo(7, "000123", "ABC1D25", "aberto")}))});
    Ticket({});
    Abrir();
    Buscar("ABC");
    auto* grade = Controle<QTableView>(*Tela, "dbgOpcoes");
    ASSERT_FALSE(grade->isHidden());
    ASSERT_EQ(grade->model()->rowCount(), 2);
    // Row 1 is the second open ticket, id 7, so column 1 shows its plate.
    EXPECT_EQ(grade->model()->index(1, 1).data().toString(), "ABC1D25");
    EXPECT_EQ(grade->model()->headerData(0, Qt::Horizontal).toString(), "Ticket");
    EXPECT_TRUE(grade->isColumnHidden(3));
    EXPECT_EQ(Texto("lblMensagem"), "Mais de um veículo: escolha na lista e tecle Enter.");

    // Picking row 1 and pressing Enter in the grid loads ticket 7 and never ticket 5.
    grade->selectRow(1);
    QTest::keyClick(grade, Qt::Key_Return);
    ASSERT_TRUE(Concluiu());
    EXPECT_TRUE(Carregado());
    EXPECT_TRUE(grade->isHidden());
    EXPECT_EQ(Servidor.Requisicoes("GET", "/patio/7").size(), 1u);
    EXPECT_TRUE(Servidor.Requisicoes("GET", "/patio/5").empty());

    // Editing the search text after a ticket was loaded goes back to searching.
    Controle<QLineEdit>(*Tela, "edtBusca")->setText("ABC1");
    // Changing the text unloads the ticket and the confirm button goes back to searching.
    EXPECT_FALSE(Carregado());
    EXPECT_EQ(Botao("btnConfirmar")->text(), "Buscar");
}

TEST_F(TelaDeSaida, AvisosDaCarga)
{
    struct TCaso {
        const char* Nome;
        TRespostaFalsa Resposta;
        QString Mensagem;
    };
    // Any status other than "aberto" and "cancelado", such as "estornado", is reported as
    // finished; on a failed request the server's message is shown as it is.
    const std::vector<TCaso> casos = {
        {"cancelado", {200, EnvelopeOk(Detalhe({.Status = "cancelado"}))}, "Este ticket foi cancelado."},
        {"finalizado", {200, EnvelopeOk(Detalhe({.Status = "finalizado"}))}, "Este ticket já foi finalizado."},
        {"outro", {200, EnvelopeOk(Detalhe({.Status = "estornado"}))}, "Este ticket já foi finalizado."},
        {"falha", {404, EnvelopeErro("nao_encontrado", "Ticket não encontrado.")}, "Ticket não encontrado."},
    };
    // Four replies queued on one route, each used by one Abrir(7) below.
    for (const TCaso& caso : casos)
        Servidor.Roteirizar("GET", "/patio/7", caso.Resposta);
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        Abrir(7);
        EXPECT_EQ(Texto("lblMensagem"), caso.Mensagem);
        EXPECT_FALSE(Carregado());
    }
}

// ------------------------------------------------------------------ the ticket shown

TEST_F(TelaDeSaida, TicketComUmTrechoMostraATarifaDoDia)
{
    // Even for a monthly customer the total comes from the server's figure, 12.5 shown as "R$
    // 12,50", next to the notice that parking is not charged.
    Ticket({.Total = 12.5, .Mensalista = true});
    Abrir(7);
    ASSERT_TRUE(Carregado());
    EXPECT_EQ(Texto("lblTicket"), "TICKET 000123   -   ABC1D23");
    EXPECT_EQ(Texto("lblVeiculo"), "Onix  Branco");
    // The expected entry is formatted with the same parser, so the test holds in any local time
    // zone.
    const QString entrada = LerDataHoraIso("2024-03-05T14:20:00Z").toString("dd/MM 'às' hh:mm");
    EXPECT_EQ(Texto("lblEntrada"), "Entrada: " + entrada + "     Permanência: 2h 10min");
    // With a single band the label names the day's tariff, has no tooltip, and a click on it opens
    // no dialog.
    EXPECT_EQ(Texto("lblTarifa"), "Tarifa de Terça");
    EXPECT_TRUE(Controle<QLabel>(*Tela, "lblTarifa")->toolTip().isEmpty());
    EXPECT_EQ(Texto("lblTipo"), "MENSALISTA: estacionamento não é cobrado");
    EXPECT_EQ(Texto("lblTotal"), "R$ 12,50");
    EXPECT_EQ(Texto("lblEstac"), "R$ 12,50");
    EXPECT_EQ(Texto("lblDesc"), "R$ 0,00");
    EXPECT_TRUE(Botao("btnValor")->isHidden()) << "operators do not see the value correction";
    QTest::mouseClick(Controle<QLabel>(*Tela, "lblTarifa"), Qt::LeftButton);
    EXPECT_TRUE(Dialogos.Pedidos().empty());
}

TEST_F(TelaDeSaida, VariosTrechosAbremODetalhe)
{
    // Only the admin profile sees btnValor, which this test checks below.
    Sessao().Perfil = "admin";
    Ticket({.Trechos = {{"Primeira hora", 10}, {"Horas seguintes (2)", 16}, {"Pernoite", 4}}, .Cortesia = true});
    Abrir(7);
    auto* tarifa = Controle<QLabel>(*Tela, "lblTarifa");
    EXPECT_EQ(tarifa->text(), "3 trechos de cobrança - clique para ver o detalhe");
    EXPECT_TRUE(tarifa->font().underline());
    // The tooltip and the dialog text are the bands formatted by TPatioService::LinhaTrecho,
    // joined with "\n" in server order.
    const QString linhas = TPatioService::LinhaTrecho("Primeira hora", 10) + "\n"
        + TPatioService::LinhaTrecho("Horas seguintes (2)", 16) + "\n" + TPatioService::LinhaTrecho("Pernoite", 4);
    EXPECT_EQ(tarifa->toolTip(), linhas);
    // The courtesy flag gets its own wording in the same label the monthly notice uses.
    EXPECT_EQ(Texto("lblTipo"), "CORTESIA: estacionamento não é cobrado");
    EXPECT_FALSE(Botao("btnValor")->isHidden());

    QTest::mouseClick(tarifa, Qt::LeftButton);
    ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
    EXPECT_EQ(Dialogos.Ultimo().Tipo, taInfo);
    EXPECT_EQ(Dialogos.Ultimo().Titulo, "Como a permanência foi cobrada");
    EXPECT_EQ(Dialogos.Ultimo().Texto, linhas);
}

TEST_F(TelaDeSaida, ItensRecarregamOTicket)
{
    Ticket({});
    Abrir(7);
    // Routes the items dialog reads when it opens; it needs the product list as well as this
    // ticket's items.
    Servidor.Roteirizar("GET", "/produtos", {200, EnvelopeOk("[]")});
    Servidor.Roteirizar("GET", "/patio/7/itens", {200, EnvelopeOk(R"({"itens": []})")});
    // Registered before the click; it checks the dialog's header, waits for its load and closes
    // it.
    AoAbrir<TfrmItensTicket>([](TfrmItensTicket& itens) {
        EXPECT_EQ(Controle<QLabel>(itens, "lblSub")->text(), "Ticket 000123  -  ABC1D23");
        EXPECT_TRUE(EsperarAte([&] { return !itens.Ocupado(); }));
        Clicar(itens, "btnFechar");
    });
    Botao("btnItens")->click();
    EXPECT_EQ(Servidor.Requisicoes("GET", "/patio/7/itens").size(), 1u) << "the items of this ticket";
    ASSERT_TRUE(Concluiu());
    // Closing the items dialog loads the ticket again, so the detail route is read twice in all.
    EXPECT_EQ(Servidor.Requisicoes("GET", "/patio/7").size(), 2u) << "the ticket is loaded again after the items";
    EXPECT_TRUE(Carregado());
    EXPECT_TRUE(Dialogos.Pedidos().empty());
}

// The value dialog opens for the open ticket with its total; a changed value is loaded again.
TEST_F(TelaDeSaida, AlterarValorSoDoAdministradorERecarregaOTicket)
{
    Ticket({});
    Abrir(7);
    Botao("btnValor")->click(); // hidden from operators; a programmatic click still refuses
    // The refusal shows as a dialog even though the operator never sees the button.
    EXPECT_EQ(Dialogos.Ultimo().Texto, "Somente o administrador altera o valor.");

    // The profile is read when the button is clicked, so changing it after opening is enough.
    Sessao().Perfil = "admin";
    TDetalhe corrigido;
    corrigido.Total = 25;
    // The PUT answers with the corrected detail whose total is 25.
    Servidor.Roteirizar("PUT", "/patio/7/valor", {200, EnvelopeOk(Detalhe(corrigido))});
    // From here on, every question a dialog asks is answered yes.
    Dialogos.Responder(true);
    QString band, atual;
    bool formaVisivel = true;
    // The labels are read inside the handler because the dialog no longer exists once it returns.
    AoAbrir<TfrmAjusteValor>([&](TfrmAjusteValor& d) {
        band = Controle<QLabel>(d, "lblSub")->text();
        atual = Controle<QLabel>(d, "lblAtual")->text();
        formaVisivel = !Controle<QWidget>(d, "cmbForma")->isHidden();
        Controle<QLineEdit>(d, "edtValor")->setText("25");
        // Reason index 1 is sent as "acordo", as the body check below shows.
        Controle<QComboBox>(d, "cmbMotivo")->setCurrentIndex(1);
        QTest::mouseClick(Controle<QPushButton>(d, "btnSalvar"), Qt::LeftButton);
    });
    // Counting the loads beforehand lets the wait below detect the reload that follows the change.
    const size_t cargasAntes = Servidor.Requisicoes("GET", "/patio/7").size();
    Botao("btnValor")->click();
    ASSERT_TRUE(EsperarAte([&] { return Servidor.Requisicoes("GET", "/patio/7").size() > cargasAntes; }));
    ASSERT_TRUE(Concluiu());
    EXPECT_EQ(band, "Ticket aberto: a saida ja sai com o valor novo");
    EXPECT_EQ(atual, "Valor atual: R$ 30,00");
    EXPECT_FALSE(formaVisivel);
    const TJson corpo = TJson::parse(Servidor.Requisicoes("PUT", "/patio/7/valor").at(0).Corpo);
    EXPECT_EQ(corpo["valor"], 25.0);
    EXPECT_EQ(corpo["motivo"], "acordo");
    EXPECT_FALSE(corpo.contains("forma_pagamento_id")) << "an open ticket's difference has no method";
}

// ------------------------------------------------------------------ document

TEST_F(TelaDeSaida, DocumentoInvalidoImpedeASaida)
{
    struct TCaso {
        QString Digitado;
        QString Mensagem;
    };
    // "529.982.247-24" and "11.222.333/0001-80" differ from the valid numbers used later only in
    // the last digit, "111.111.111-11" repeats one digit, and ten digits fit neither length.
    const std::vector<TCaso> casos = {
        {"529.982.247-24", "CPF inválido: confira os números ou deixe em branco."},
        {"111.111.111-11", "CPF inválido: confira os números ou deixe em branco."},
        {"11.222.333/0001-80", "CNPJ inválido: confira os números ou deixe em branco."},
        {"5299822472", "Informe o CPF (11 dígitos) ou o CNPJ (14 dígitos) completo, ou deixe em branco."},
    };
    Ticket({});
    Abrir(7);
    auto* cpf = Controle<QLineEdit>(*Tela, "edtCpf");
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Digitado.toStdString());
        cpf->setText(caso.Digitado);
        // An invalid document stops Enter before payment methods are fetched or a close is sent,
        // which the last two checks confirm.
        Enter();
        EXPECT_EQ(Texto("lblMensagem"), caso.Mensagem);
        // The whole text stays selected so the operator can type over it.
        EXPECT_EQ(cpf->selectedText(), cpf->text());
    }
    EXPECT_TRUE(Servidor.Requisicoes("GET", "/formas-pagamento").empty());
    EXPECT_TRUE(Fechamentos().empty());
}

TEST_F(TelaDeSaida, DocumentoGanhaPontuacaoAoSairDoCampo)
{
    Ticket({});
    Abrir(7);
    auto* cpf = Controle<QLineEdit>(*Tela, "edtCpf");
    // 11 digits get the CPF mask, 14 the CNPJ mask, and anything else keeps only its digits, so
    // "12a3" becomes "123".
    for (const auto& [digitado, formatado] : std::vector<std::pair<QString, QString>>{
             {"52998224725", "529.982.247-25"}, {"11222333000181", "11.222.333/0001-81"}, {"12a3", "123"}}) {
        // Moving the focus into the field and then to the button triggers the formatting that
        // happens on leaving it.
        cpf->setFocus();
        cpf->setText(digitado);
        Botao("btnConfirmar")->setFocus();
        EXPECT_EQ(cpf->text(), formatado);
    }
}

// ------------------------------------------------------------------ closing

TEST_F(TelaDeSaida, TotalZeroFechaSemPagamentoEComOsDigitosDoDocumento)
{
    // With a total of zero, Enter closes straight away: no payment methods are fetched and the
    // close sends an empty payment list.
    Ticket({.Total = 0, .Mensalista = true});
    Servidor.Roteirizar("POST", "/patio/7/fechar", {200, EnvelopeOk(Fechamento(0, 0, "nunca"))});
    Abrir(7);
    Controle<QLineEdit>(*Tela, "edtCpf")->setText("529.982.247-25");
    Enter();
    EXPECT_EQ(Tela->result(), mrOk);
    EXPECT_TRUE(Servidor.Requisicoes("GET", "/formas-pagamento").empty()) << "no payment dialog";
    const TJson corpo = CorpoFechamento();
    EXPECT_EQ(corpo["pagamentos"], TJson::array());
    // The document goes out as digits only: "529.982.247-25" becomes "52998224725".
    EXPECT_EQ(corpo["cpf"], "52998224725");
    EXPECT_TRUE(Dialogos.Pedidos().empty()) << "\"nunca\" without change says nothing";
}

TEST_F(TelaDeSaida, PagamentoComTrocoSemImpressaoMostraOResumo)
{
    Ticket({});
    Servidor.Roteirizar("GET", "/formas-pagamento", {200, EnvelopeOk(FormasJson)});
    // " NUNCA " is treated like "nunca" despite the case and spaces, so there is no print
    // question, only the summary with the change.
    Servidor.Roteirizar("POST", "/patio/7/fechar", {200, EnvelopeOk(Fechamento(30, 20, " NUNCA "))});
    Abrir(7);
    // R$ 50,00 in cash on a R$ 30,00 total; the server reports the R$ 20,00 change that the
    // summary must show.
    PagarCom(0, "50,00");
    Enter();
    ASSERT_TRUE(EsperarAte([&] { return !Tela->isVisible(); }));
    EXPECT_EQ(Tela->result(), mrOk);

    const TJson corpo = CorpoFechamento();
    EXPECT_FALSE(corpo.contains("cpf")) << "a blank document is not sent";
    ASSERT_EQ(corpo["pagamentos"].size(), 1u);
    EXPECT_EQ(corpo["pagamentos"][0]["forma_pagamento_id"], 1);
    EXPECT_DOUBLE_EQ(corpo["pagamentos"][0]["valor"].get<double>(), 50.0);
    const std::string chave = Fechamentos().at(0).Cabecalho("Idempotency-Key");
    // The key must have the lower-case hexadecimal 8-4-4-4-12 shape of a UUID.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(QString::fromStdString(chave))
                    .hasMatch())
        << chave;

    ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
    EXPECT_EQ(Dialogos.Ultimo().Tipo, taInfo);
    EXPECT_EQ(Dialogos.Ultimo().Texto, ResumoPadrao + "\r\n\r\nTROCO: R$ 20,00");
}

TEST_F(TelaDeSaida, ValoresVaoAoServidorEmCentavos)
{
    Ticket({});
    Servidor.Roteirizar("GET", "/formas-pagamento", {200, EnvelopeOk(FormasJson)});
    Servidor.Roteirizar("POST", "/patio/7/fechar", {200, EnvelopeOk(Fechamento(30, 0, "nunca"))});
    Abrir(7);
    PagarCom(1, "29,996"); // counts as complete: half a centavo short
    Enter();
    ASSERT_TRUE(EsperarAte([&] { return !Tela->isVisible(); }));
    // Amounts are rounded to whole centavos: 29,996 is 2999.6 centavos, rounded to 3000, so the
    // payment is sent as 30.0.
    EXPECT_EQ(CorpoFechamento()["pagamentos"][0]["valor"].get<double>(), 30.0);
}

TEST_F(TelaDeSaida, FalhasAntesDoPagamento)
{
    struct TCaso {
        const char* Nome;
        TRespostaFalsa Resposta;
        QString Mensagem;
    };
    // An empty method list is reported locally, a failed request with the server's message; in
    // both the ticket stays loaded and no close is sent.
    const std::vector<TCaso> casos = {
        {"sem formas", {200, EnvelopeOk("[]")}, "Nenhuma forma de pagamento ativa. Cadastre uma nas configurações."},
        {"falha", {500, EnvelopeErro("interno", "Banco indisponível.")}, "Banco indisponível."},
    };
    // Two replies queued on one route, one per Enter below, in case order.
    for (const TCaso& caso : casos)
        Servidor.Roteirizar("GET", "/formas-pagamento", caso.Resposta);
    Ticket({});
    Abrir(7);
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        Enter();
        EXPECT_EQ(Texto("lblMensagem"), caso.Mensagem);
        EXPECT_TRUE(Carregado());
    }
    EXPECT_TRUE(Fechamentos().empty());
}

TEST_F(TelaDeSaida, SemRespostaGuardaAChaveParaRepetir)
{
    Ticket({.Total = 0});
    // The first close attempt gets no answer, the second succeeds.
    Servidor.Roteirizar("POST", "/patio/7/fechar", {0, "", 0ms, true});
    Servidor.Roteirizar("POST", "/patio/7/fechar", {200, EnvelopeOk(Fechamento(0, 0, "nunca"))});
    Abrir(7);
    Enter();
    ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
    EXPECT_EQ(Dialogos.Ultimo().Tipo, taAviso);
    EXPECT_EQ(Dialogos.Ultimo().Titulo, "A saída não foi registrada");
    EXPECT_EQ(Texto("lblMensagem"), Dialogos.Ultimo().Texto);
    EXPECT_TRUE(Tela->isVisible());
    // Without a reply the outcome is unknown, so the screen keeps the ticket as it is and stays
    // open for a retry.
    EXPECT_EQ(Servidor.Requisicoes("GET", "/patio/7").size(), 1u) << "no reply: the ticket is not reloaded";

    Enter();
    EXPECT_EQ(Tela->result(), mrOk);
    const auto pedidos = Fechamentos();
    ASSERT_GE(pedidos.size(), 2u);
    // Every retry carries the key of the first attempt, so the server can recognise a repeat of a
    // close it may already have done.
    for (const TRequisicaoFalsa& p : pedidos)
        EXPECT_EQ(p.Cabecalho("Idempotency-Key"), pedidos.front().Cabecalho("Idempotency-Key"));
}

TEST_F(TelaDeSaida, RecusaRespondidaDescartaAChaveERecarrega)
{
    Ticket({.Total = 0});
    Servidor.Roteirizar("POST", "/patio/7/fechar", {409, EnvelopeErro("caixa", "Abra o caixa antes da saída.")});
    Abrir(7);
    Enter();
    ASSERT_TRUE(Concluiu());
    EXPECT_EQ(Dialogos.Ultimo().Texto, "Abra o caixa antes da saída.");
    EXPECT_EQ(Dialogos.Ultimo().Titulo, "A saída não foi registrada");
    // An answered refusal reloads the ticket, so a charge that changed meanwhile is shown before
    // the retry.
    EXPECT_EQ(Servidor.Requisicoes("GET", "/patio/7").size(), 2u) << "reloaded to show a changed charge";
    EXPECT_TRUE(Carregado());

    Enter();
    const auto pedidos = Fechamentos();
    ASSERT_EQ(pedidos.size(), 2u);
    // After an answered refusal the next attempt is a new close and gets a new key.
    EXPECT_NE(pedidos[0].Cabecalho("Idempotency-Key"), pedidos[1].Cabecalho("Idempotency-Key"));
}

TEST_F(TelaDeSaida, NaoSaiDaTelaEnquantoASaidaEstaSendoRegistrada)
{
    Ticket({.Total = 0});
    // The close reply is held for 400 ms, long enough to try leaving while it is pending.
    Servidor.Roteirizar("POST", "/patio/7/fechar", {200, EnvelopeOk(Fechamento(0, 0, "nunca")), 400ms});
    Abrir(7);
    // No wait here, so the close is still in flight for the checks below.
    QTest::keyClick(Tela.get(), Qt::Key_Return);
    ASSERT_TRUE(Tela->Ocupado());
    EXPECT_EQ(Botao("btnConfirmar")->text(), "Aguarde...");
    QTest::keyClick(Tela.get(), Qt::Key_Escape);
    Botao("btnCancelar")->click();
    Tela->close();
    // Escape, Cancel and close() all leave the screen open while the close is pending.
    EXPECT_TRUE(Tela->isVisible());
    ASSERT_TRUE(EsperarAte([&] { return !Tela->isVisible(); }));
    EXPECT_EQ(Tela->result(), mrOk) << "the registered exit is reported";
}

TEST_F(TelaDeSaida, ComprovanteNaoImpressoAvisaEFechaComOk)
{
    // Total 0 skips the payment dialog, but the summary uses the close reply's total, so it still
    // reads R$ 30,00 as ResumoPadrao expects.
    Ticket({.Total = 0});
    Servidor.Roteirizar("POST", "/patio/7/fechar", {200, EnvelopeOk(Fechamento(30, 0, "perguntar"))});
    Servidor.Roteirizar("GET", "/patio/7/impressao", {500, EnvelopeErro("interno", "Sem dados do comprovante.")});
    Abrir(7);
    // Answers yes to the print question, so the screen goes on to fetch the receipt data, which
    // fails.
    Dialogos.Responder(true);
    Enter();
    ASSERT_TRUE(EsperarAte([&] { return !Tela->isVisible(); }));
    EXPECT_EQ(Tela->result(), mrOk);
    ASSERT_EQ(Dialogos.Pedidos().size(), 2u);
    EXPECT_EQ(Dialogos.Pedidos()[0].Texto, ResumoPadrao + "\r\n\r\nImprimir o comprovante?");
    EXPECT_EQ(Dialogos.Ultimo().Tipo, taAviso);
    EXPECT_EQ(Dialogos.Ultimo().Texto,
        ResumoPadrao
            + "\r\n\r\nO comprovante não foi impresso:\r\nSem dados do comprovante."
              "\r\n\r\nPara imprimir depois, use Reimprimir (Ctrl+P) na tela principal.");
    // The receipt data is requested for the exit receipt.
    EXPECT_EQ(Servidor.Requisicoes("GET", "/patio/7/impressao").at(0).Consulta, "tipo=saida");
}

TEST_F(TelaDeSaida, SessaoExpiradaAbortaEmCadaEtapa)
{
    // The stages of an exit in request order; each case makes one of them answer 401 while the
    // stages before it succeed.
    enum TEtapa { Busca, Carga, Formas, Fechamento };
    struct TCaso {
        const char* Nome;
        TEtapa Etapa;
        std::string Metodo, Caminho;
    };
    const std::vector<TCaso> casos = {
        {"busca", Busca, "GET", "/patio/buscar"},
        {"carga", Carga, "GET", "/patio/7"},
        {"formas", Formas, "GET", "/formas-pagamento"},
        {"fechamento", Fechamento, "POST", "/patio/7/fechar"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // A fresh server per case, so replies queued for one case cannot be used by the next.
        TServidorFalso servidor; // every stage scripted afresh
        ApontarClientePara(servidor);
        Dialogos.Limpar();
        // Tokens are set again for every case, and the dialog log is cleared so the check below
        // sees only this case's message.
        Sessao().DefinirTokens("tk", "rf");
        // The expired answer comes first on its route; the stages before it succeed.
        servidor.Roteirizar(caso.Metodo, caso.Caminho, {401, EnvelopeErro("token", "Expirado")});
        servidor.Roteirizar("POST", "/auth/refresh", {401, EnvelopeErro("token", "Expirado")});
        servidor.Roteirizar("GET", "/patio/7", {200, EnvelopeOk(Detalhe({}))});
        servidor.Roteirizar("GET", "/formas-pagamento", {200, EnvelopeOk(FormasJson)});
        // Only the closing stage reaches the payment dialog; R$ 30,00 in Pix covers the default
        // total.
        if (caso.Etapa == Fechamento)
            PagarCom(1, "30,00");
        // The search stage opens with no ticket and types a search; the load stage needs no
        // handler because opening with id 7 reads the ticket at once; the later stages wait for
        // the load and press Enter.
        if (caso.Etapa == Busca)
            AoAbrir<TfrmSaida>([](TfrmSaida& t) {
                Controle<QLineEdit>(t, "edtBusca")->setText("ABC");
                QTest::keyClick(&t, Qt::Key_Return);
            });
        else if (caso.Etapa != Carga)
            AoAbrir<TfrmSaida>([](TfrmSaida& t) {
                EsperarAte([&] { return !t.Ocupado(); });
                QTest::keyClick(&t, Qt::Key_Return);
            });
        // The static Abrir runs the screen and returns its result, which must be the abort result
        // whatever stage expired.
        EXPECT_EQ(TfrmSaida::Abrir(caso.Etapa == Busca ? 0 : 7), mrAbortar);
        ASSERT_FALSE(Dialogos.Pedidos().empty());
        EXPECT_EQ(Dialogos.Ultimo().Texto, "Sua sessão expirou. Entre novamente.");
    }
}

// ------------------------------------------------------------------ opened from the main window

TEST_F(TelaDeSaida, DuploCliqueNaJanelaAbreOTicketEOAbortoFechaAJanela)
{
    // Routes the main window reads on opening: the yard list with ticket 7 and no open cash
    // register; logout is scripted for when it shuts down.
    Servidor.Roteirizar("GET", "/patio", {200, EnvelopeOk(Lista({Resumo(7, "000123", "ABC1D23", "aberto")}))});
    Servidor.Roteirizar("GET", "/caixa/atual", {200, EnvelopeOk("null")});
    Servidor.Roteirizar("POST", "/auth/logout", {200, EnvelopeOk()});
    Ticket({});
    // Queued after the successful detail: the first opening loads the ticket, the second gets an
    // expired session.
    Servidor.Roteirizar("GET", "/patio/7", {401, EnvelopeErro("token", "Expirado")});
    TfrmPrincipal janela;
    janela.show();
    ASSERT_TRUE(EsperarAte([&] { return janela.Patio().Linhas() == 1 && !janela.Carregando(); }));

    QString mostrado;
    AoAbrir<TfrmSaida>([&](TfrmSaida& t) {
        EsperarAte([&] { return !t.Ocupado(); });
        mostrado = Controle<QLabel>(t, "lblTicket")->text();
        // Rejecting is the operator giving up on the exit.
        t.reject();
    });
    janela.AbrirLinha(0);
    EXPECT_EQ(mostrado, "TICKET 000123   -   ABC1D23");
    EXPECT_FALSE(janela.Encerrando()) << "giving up changes nothing";

    // The second opening meets the expired session; the abort reaches the main window, which
    // starts shutting down.
    janela.AbrirLinha(0);
    EXPECT_TRUE(janela.Encerrando());
}

} // namespace
