// The closed-ticket list and its chooser against the fake server: the period and its limit, the
// latest of several loads, the payment column, and a correction started from a row.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "DialogosFalsos.h"
#include "Rvx.Format.h"
#include "Rvx.Json.h"
#include "Rvx.Session.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "uTicketFechado.h"
#include "uTicketsFechados.h"
#include "uTrocaForma.h"

namespace {

using namespace std::chrono_literals;

// Fixed today handed to every screen in this file, so the periods sent in the queries below are
// the same on any day.
const QDate Hoje(2024, 5, 20);

// Builds one closed ticket as the list route returns it; every ticket enters at 08:00 and leaves
// at 10:05 UTC, so each stay lasts 125 minutes. Courtesy and monthly default to false.
TJson Fechado(int id, const char* numero, const char* placa, double total, const char* formas, bool cortesia = false,
    bool mensalista = false)
{
    return {{"id", id}, {"numero", numero}, {"placa", placa}, {"modelo", "Onix"}, {"cor", "Prata"},
        {"is_cortesia", cortesia}, {"is_mensalista", mensalista}, {"entrada", "2024-05-20T08:00:00Z"},
        {"saida", "2024-05-20T10:05:00Z"}, {"valor_total", total}, {"formas", formas}};
}

// Wraps the tickets as a JSON array in the success envelope; an empty list gives an empty array.
std::string Lista(std::initializer_list<TJson> tickets)
{
    return EnvelopeOk(TJson(tickets).dump());
}

// The fake server serves a route's answers in order and keeps the last one: each test scripts its
// loads' answers before the loads.
class TicketsFechados : public ::testing::Test {
protected:
    TServidorFalso Servidor;
    TDialogosFalsos Dialogos;
    // Created by Abrir only, so tests that never call it leave it null, and TearDown's reset is
    // then a no-op.
    std::unique_ptr<TfrmTicketsFechados> Tela;

    void SetUp() override
    {
        ApontarClientePara(Servidor);
        Sessao().Limpar();
        Sessao().DefinirTokens("tk", "rf");
        Sessao().Perfil = "admin";
        Servidor.Roteirizar("POST", "/auth/refresh", {401, EnvelopeErro("token", "Expirado")});
    }
    // The screen is destroyed before the session is cleared.
    void TearDown() override
    {
        Tela.reset();
        Sessao().Limpar();
    }

    // Opens the screen and waits for its first load. The ASSERT inside this void helper only
    // leaves the helper on failure, so a test calling Abrir goes on even if the first load never
    // finished.
    void Abrir()
    {
        Tela = std::make_unique<TfrmTicketsFechados>(nullptr, [] { return Hoje; });
        Tela->show();
        ASSERT_TRUE(Carregou(1));
    }
    // Every list request the server has received so far, oldest first; tests read the query of the
    // last one through back().
    std::vector<TRequisicaoFalsa> Cargas() const { return Servidor.Requisicoes("GET", "/patio/fechados"); }
    // That many loads were asked and the screen shows the last answer.
    bool Carregou(size_t vezes) const
    {
        // Both conditions are needed: the request count alone turns true before the answer is
        // shown, and the cursor alone is already normal before the first request goes out.
        return EsperarAte([&] { return Cargas().size() >= vezes && Tela->cursor().shape() != Qt::WaitCursor; });
    }
    QTreeWidget* Lv() const { return Controle<QTreeWidget>(*Tela, "lv"); }
    // Reads one column's text from every top-level row, top to bottom, so whole columns can be
    // compared in one check.
    QStringList Coluna(int coluna) const
    {
        QStringList textos;
        for (int i = 0; i < Lv()->topLevelItemCount(); ++i)
            textos << Lv()->topLevelItem(i)->text(coluna);
        return textos;
    }
    bool Habilitado(const char* botao) const { return Controle<QPushButton>(*Tela, botao)->isEnabled(); }
};

TEST_F(TicketsFechados, ColunasResumoEPagamento)
{
    // Three answers for three loads in order: four tickets at opening, one after the first search,
    // none after the second.
    Servidor.Roteirizar("GET", "/patio/fechados",
        {200,
            Lista({Fechado(1, "10", "AAA1A11", 12.5, "Dinheiro, Pix"), Fechado(2, "11", "BBB2B22", 0, "Pix", true),
                Fechado(3, "12", "CCC3C33", 0, "", false, true), Fechado(4, "13", "DDD4D44", 7.5, "")})});
    Servidor.Roteirizar("GET", "/patio/fechados", {200, Lista({Fechado(1, "10", "AAA1A11", 3, "Pix")})});
    Servidor.Roteirizar("GET", "/patio/fechados", {200, Lista({})});
    Abrir();
    // On opening, both ends of the period are today.
    EXPECT_EQ(Cargas().at(0).Consulta, "de=2024-05-20&ate=2024-05-20");
    EXPECT_EQ(Coluna(0), QStringList({"10", "11", "12", "13"}));
    // Column 6 is the payment column: a courtesy shows "Cortesia" even though "Pix" was sent, a
    // monthly ticket with no methods shows "Mensalista", and a plain ticket with no methods shows
    // "-".
    EXPECT_EQ(Coluna(6), QStringList({"Dinheiro, Pix", "Cortesia", "Mensalista", "-"}))
        << "a courtesy wins over the methods sent";
    const QTreeWidgetItem* linha = Lv()->topLevelItem(0);
    EXPECT_EQ(linha->text(2), "Onix Prata");
    EXPECT_EQ(linha->text(7), "R$ 12,50");
    // The stay from 08:00 to 10:05 is 125 minutes, passed to FormatarDuracao so the format lives
    // in one place.
    EXPECT_EQ(linha->text(5), FormatarDuracao(125));
    // The total adds every row: 12.50 + 0 + 0 + 7.50 = 20.00. The word is "tickets" in the plural
    // here and "ticket" for one row below.
    EXPECT_EQ(Texto(*Tela, "lblResumo"), "4 tickets  ·  R$ 20,00");
    EXPECT_TRUE(Texto(*Tela, "lblMsg").startsWith("Atualizado às "));
    EXPECT_FALSE(Habilitado("btnReimprimir")) << "nothing selected yet";

    Lv()->setCurrentItem(Lv()->topLevelItem(1));
    // Selecting the courtesy row enables both reprint and actions.
    EXPECT_TRUE(Habilitado("btnReimprimir"));
    EXPECT_TRUE(Habilitado("btnAcoes"));

    Clicar(*Tela, "btnBuscar");
    ASSERT_TRUE(Carregou(2));
    EXPECT_EQ(Texto(*Tela, "lblResumo"), "1 ticket  ·  R$ 3,00");
    // After the reload to a single row nothing is selected any more, so the actions are disabled
    // again.
    EXPECT_FALSE(Habilitado("btnAcoes"));

    Clicar(*Tela, "btnBuscar");
    ASSERT_TRUE(Carregou(3));
    EXPECT_EQ(Texto(*Tela, "lblResumo"), "0 tickets  ·  R$ 0,00");
    EXPECT_FALSE(Habilitado("btnReimprimir"));
    EXPECT_FALSE(Habilitado("btnAcoes"));
}

// The row chosen for a reprint or a correction stays readable: every cell wears the selection.
TEST_F(TicketsFechados, LinhaEscolhidaPintadaEmTodasAsCelulas)
{
    Servidor.Roteirizar("GET", "/patio/fechados",
        {200, Lista({Fechado(1, "10", "AAA1A11", 12.5, "Dinheiro"), Fechado(2, "11", "BBB2B22", 8, "Pix")})});
    Abrir();
    Lv()->setCurrentItem(Lv()->topLevelItem(1));
    // The window may be inactive offscreen: either group's colour is the selection's (give or take
    // the style's shading).
    const auto perto = [](const QColor& a, const QColor& b) {
        // Sum of the three channel differences; 24 allows, for example, a difference of 8 on each
        // channel from the style's shading.
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 24;
    };
    const QColor ativa = Lv()->palette().color(QPalette::Active, QPalette::Highlight);
    const QColor inativa = Lv()->palette().color(QPalette::Inactive, QPalette::Highlight);
    // One grab of the viewport after the selection; each column is sampled from this same image.
    const QImage imagem = Lv()->viewport()->grab().toImage();
    for (int coluna = 0; coluna < Lv()->columnCount(); ++coluna) {
        // The cell is the selected row's rectangle cut to the column's horizontal span; the height
        // of 10000 only makes sure the row's full height is kept.
        const QRect celula = Lv()->visualItemRect(Lv()->topLevelItem(1))
                                 .intersected(QRect(Lv()->header()->sectionViewportPosition(coluna), 0,
                                     Lv()->header()->sectionSize(coluna), 10000));
        if (celula.width() < 6)
            continue; // scrolled out of view
        // Beside the text, inside the cell's borders.
        const QColor pintada = imagem.pixelColor(celula.left() + 3, celula.top() + 2);
        EXPECT_TRUE(perto(pintada, ativa) || perto(pintada, inativa))
            << "column " << coluna << ": " << pintada.name().toStdString();
    }
}

TEST_F(TicketsFechados, PeriodoDeAteTresMesesEBotoesRapidos)
{
    Servidor.Roteirizar("GET", "/patio/fechados", {200, Lista({})});
    Abrir();
    auto* de = Controle<QDateEdit>(*Tela, "dtpDe");
    auto* ate = Controle<QDateEdit>(*Tela, "dtpAte");

    // 92 days back is still accepted and reloads at once; 93 days back is refused with an
    // information dialog instead.
    de->setDate(Hoje.addDays(-92));
    ASSERT_TRUE(Carregou(2));
    EXPECT_EQ(Cargas().back().Consulta, "de=2024-02-18&ate=2024-05-20");
    de->setDate(Hoje.addDays(-93));
    ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
    EXPECT_EQ(Dialogos.Ultimo().Texto, "Escolha um período de até 3 meses.");
    EXPECT_EQ(Dialogos.Ultimo().Tipo, taInfo);

    // Moving Até before De drags De to the same day, so the reload asks for a single day; moving
    // De after Até below does the same the other way.
    ate->setDate(Hoje.addDays(-100)); // before De: De follows
    ASSERT_TRUE(Carregou(3));
    EXPECT_EQ(de->date(), Hoje.addDays(-100));
    EXPECT_EQ(Cargas().back().Consulta, "de=2024-02-10&ate=2024-02-10");
    de->setDate(Hoje.addDays(-99)); // after Até: Até follows
    ASSERT_TRUE(Carregou(4));
    EXPECT_EQ(Cargas().back().Consulta, "de=2024-02-11&ate=2024-02-11");

    const std::vector<std::pair<const char*, std::string>> rapidos{
        {"btnOntem", "de=2024-05-19&ate=2024-05-19"},
        {"btnSeteDias", "de=2024-05-14&ate=2024-05-20"},
        {"btnHoje", "de=2024-05-20&ate=2024-05-20"},
    };
    for (const auto& [botao, consulta] : rapidos) {
        SCOPED_TRACE(botao);
        const size_t antes = Cargas().size();
        Clicar(*Tela, botao);
        ASSERT_TRUE(Carregou(antes + 1));
        // Each quick button sets both dates, yet only one load may go out, so exactly one new
        // request is expected, not two.
        EXPECT_EQ(Cargas().size(), antes + 1) << "one load for both dates";
        EXPECT_EQ(Cargas().back().Consulta, consulta);
    }
}

TEST_F(TicketsFechados, SoAUltimaDeDuasCargasRapidasAparece)
{
    Servidor.Roteirizar("GET", "/patio/fechados", {200, Lista({})});
    // The second load's answer is held back 600 ms.
    Servidor.Roteirizar("GET", "/patio/fechados", {200, Lista({Fechado(1, "ONTEM", "AAA1A11", 5, "Pix")}), 600ms});
    Servidor.Roteirizar("GET", "/patio/fechados", {200, Lista({Fechado(2, "HOJE", "BBB2B22", 7, "Pix")})});
    Abrir();
    Clicar(*Tela, "btnOntem");
    // The wait for the second request ensures the delayed answer belongs to the Ontem load before
    // Hoje starts a third.
    ASSERT_TRUE(EsperarAte([&] { return Cargas().size() == 2; })) << "the slow answer goes to the older load";
    Clicar(*Tela, "btnHoje");
    ASSERT_TRUE(Carregou(3));
    EXPECT_EQ(Coluna(0), QStringList({"HOJE"}));
    // 900 ms is longer than the 600 ms delay, so the older answer has certainly arrived by now.
    QTest::qWait(900); // the slow, older answer arrives now and is dropped
    EXPECT_EQ(Coluna(0), QStringList({"HOJE"}));
    EXPECT_EQ(Texto(*Tela, "lblResumo"), "1 ticket  ·  R$ 7,00");
}

TEST_F(TicketsFechados, FalhaMantemALinhasESessaoExpiradaAborta)
{
    Servidor.Roteirizar("GET", "/patio/fechados", {200, Lista({Fechado(1, "10", "AAA1A11", 5, "Pix")})});
    // Second load fails with 500 and third with 401; the first answer fills the list.
    Servidor.Roteirizar("GET", "/patio/fechados", {500, EnvelopeErro("x", "Banco fora do ar.")});
    Servidor.Roteirizar("GET", "/patio/fechados", {401, EnvelopeErro("token", "Expirado")});
    Abrir();
    Clicar(*Tela, "btnBuscar");
    ASSERT_TRUE(Carregou(2));
    // On a server error the previous rows stay and the server's message appears both in the label
    // and in a warning dialog.
    EXPECT_EQ(Coluna(0), QStringList({"10"}));
    EXPECT_EQ(Texto(*Tela, "lblMsg"), "Banco fora do ar.");
    ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
    EXPECT_EQ(Dialogos.Ultimo().Tipo, taAviso);

    Clicar(*Tela, "btnBuscar");
    // An expired session closes the screen with mrAbortar; the dialog count stays at one because
    // the screen adds no message of its own.
    ASSERT_TRUE(EsperarAte([&] { return !Tela->isVisible(); }));
    EXPECT_EQ(Tela->result(), mrAbortar);
    EXPECT_EQ(Dialogos.Pedidos().size(), 1u) << "no message of its own";
}

TEST(EscolhaDoTicketFechado, SoOAdministradorEscolhe)
{
    // Built directly with the last argument false: the operator sees the warning and all three
    // change buttons disabled.
    TfrmTicketFechado operador(nullptr, "42", "ABC1D23", false);
    EXPECT_EQ(Texto(operador, "lblTitulo"), "Ticket 42 já fechado");
    EXPECT_EQ(Texto(operador, "lblSub"), "ABC1D23 - o que você quer fazer?");
    EXPECT_EQ(Texto(operador, "lblAviso"), "Somente o administrador altera ticket fechado.");
    for (const char* botao : {"btnDocumento", "btnValor", "btnForma"})
        EXPECT_FALSE(Controle<QPushButton>(operador, botao)->isEnabled()) << botao;

    const std::vector<std::pair<const char*, TAcaoFechado>> casos{
        {"btnDocumento", afDocumento}, {"btnValor", afValor}, {"btnForma", afForma}, {"btnFechar", afNada}};
    for (const auto& [botao, acao] : casos) {
        SCOPED_TRACE(botao);
        // The init-capture copies the button name because a structured binding cannot be captured
        // by name before C++20. With true passed to Escolher, the subtitle drops the plate and the
        // warning label is not created at all.
        AoAbrir<TfrmTicketFechado>([botao = botao](TfrmTicketFechado& t) {
            EXPECT_EQ(Texto(t, "lblSub"), "O que você quer fazer?");
            EXPECT_EQ(t.findChild<QLabel*>("lblAviso"), nullptr);
            Clicar(t, botao);
        });
        // Each button maps to its action; closing without choosing gives afNada.
        EXPECT_EQ(TfrmTicketFechado::Escolher("42", "", true), acao);
    }
}

// The list reloads after the method changed and the selection may land elsewhere; the reprint
// asked for afterwards is the corrected ticket's.
TEST_F(TicketsFechados, TrocaDeFormaRecarregaEReimprimeOTicketCorrigido)
{
    Servidor.Roteirizar("GET", "/patio/fechados",
        {200, Lista({Fechado(7, "10", "AAA1A11", 5, "Dinheiro"), Fechado(8, "11", "BBB2B22", 9, "Dinheiro")})});
    Servidor.Roteirizar(
        "GET", "/formas-pagamento", {200, EnvelopeOk(R"([{"id": 1, "nome": "Dinheiro"}, {"id": 2, "nome": "Pix"}])")});
    Servidor.Roteirizar("GET", "/patio/8/pagamentos",
        {200, EnvelopeOk(R"([{"id": 30, "forma_pagamento_id": 1, "forma": "Dinheiro", "valor": 9}])")});
    Servidor.Roteirizar("PUT", "/patio/8/pagamentos/30/forma", {200, EnvelopeOk("[]")});
    Servidor.Roteirizar("GET", "/patio/8/impressao", {404, EnvelopeErro("nao_encontrado", "Sem dados.")});
    // The reload after the change returns the rows swapped, so ticket 8 moves to the top and
    // ticket 7 takes the second row.
    Servidor.Roteirizar("GET", "/patio/fechados",
        {200, Lista({Fechado(8, "11", "BBB2B22", 9, "Pix"), Fechado(7, "10", "AAA1A11", 5, "Dinheiro")})});
    Abrir();
    Lv()->setCurrentItem(Lv()->topLevelItem(1));

    // Queued answers are used in order: yes to confirming the change, then yes to reprinting.
    Dialogos.Responder(true); // confirm the change
    Dialogos.Responder(true); // reprint
    // When the reprint question shows, the list has reloaded; selecting row 1 now points at ticket
    // 7, so the checks below prove the reprint goes to ticket 8 and not to whatever is selected.
    Dialogos.AoMostrar([&](const TDialogoPedido& d) {
        if (d.Titulo == "Reimprimir") {
            ASSERT_TRUE(Carregou(2));
            Lv()->setCurrentItem(Lv()->topLevelItem(1)); // another ticket now sits there
        }
    });
    // The inner handler is registered from inside the outer one, so it waits for the method-change
    // dialog that the chooser's btnForma opens.
    AoAbrir<TfrmTicketFechado>([](TfrmTicketFechado& escolha) {
        AoAbrir<TfrmTrocaForma>([](TfrmTrocaForma& troca) {
            // The change dialog loads methods and payments first; saving before that would have
            // nothing to change.
            ASSERT_TRUE(EsperarAte([&] { return !troca.Ocupado(); }));
            Clicar(troca, "btnSalvar");
        });
        Clicar(escolha, "btnForma");
    });
    Clicar(*Tela, "btnAcoes");
    // Three dialogs: confirming the change, offering the reprint, and the warning that printing
    // failed.
    ASSERT_TRUE(EsperarAte([&] { return Dialogos.Pedidos().size() >= 3; }));
    EXPECT_EQ(Dialogos.Pedidos().at(1).Texto, "Forma de pagamento trocada. Reimprimir o comprovante agora?");
    EXPECT_EQ(Servidor.Requisicoes("GET", "/patio/7/impressao").size(), 0u);
    ASSERT_EQ(Servidor.Requisicoes("GET", "/patio/8/impressao").size(), 1u);
    EXPECT_NE(
        Servidor.Requisicoes("GET", "/patio/8/impressao").at(0).Consulta.find("reimpressao=1"), std::string::npos);
    // The scripted 404 makes printing fail, and the message starts with the fixed lead-in followed
    // by a line break.
    EXPECT_TRUE(Dialogos.Ultimo().Texto.startsWith("Não foi possível imprimir o comprovante:\r\n"));
    EXPECT_EQ(Coluna(6), QStringList({"Pix", "Dinheiro"}));
}

} // namespace
