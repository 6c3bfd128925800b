// The monthly-customer screens headless against the scripted server: the list, the record, the
// vehicles and the fee dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <map>
#include <tuple>
#include <nlohmann/json.hpp>

#include "DialogosFalsos.h"
#include "Rvx.Http.h"
#include "Rvx.Session.h"
#include "Rvx.Tabela.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "uCaixaGrade.h"
#include "uMensalidade.h"
#include "uMensalistaCad.h"
#include "uMensalistas.h"
#include "uVeiculosMensalista.h"

namespace {

using nlohmann::json;

// Payment methods that GET /formas-pagamento returns in every test. The fee dialog's combo starts
// on "Dinheiro", and index 1 is "Pix", whose id 2 is what the fee tests expect in
// forma_pagamento_id.
const char* const Formas
    = R"([{"id": 1, "nome": "Dinheiro", "tipo": "dinheiro", "permite_troco": true}, {"id": 2, "nome": "Pix", "tipo": "pix"}])";

// Fixture shared by every screen test here. It holds a scripted server and a recorder of message
// boxes, and it starts each test with a fresh admin session.
class TelasDeMensalistas : public ::testing::Test {
protected:
    // Every test queues answers on it by method and path, and afterwards reads back the requests
    // it recorded, with query, headers and body.
    TServidorFalso Servidor;
    // Stands in for message boxes and confirmations. Tests queue the answer with Responder before
    // the click that asks, then read Pedidos and Ultimo.
    TDialogosFalsos Dialogos;

    // The client is pointed at the scripted server before the session gets its tokens, so each
    // request made during the test is answered from the script.
    void SetUp() override
    {
        ApontarClientePara(Servidor);
        Sessao().Limpar();
        Sessao().DefinirTokens("tk", "rf");
        Sessao().Perfil = "admin";
        // Any token refresh is answered 401 "Expirado", so a refresh never hands out new tokens in
        // these tests.
        Servidor.Roteirizar("POST", "/auth/refresh", {401, EnvelopeErro("token", "Expirado")});
        // The fee dialog fills cmbForma from this answer.
        Servidor.Roteirizar("GET", "/formas-pagamento", {200, EnvelopeOk(Formas)});
    }
    // The session is shared state, so its tokens and profile are cleared here too, keeping them
    // from leaking into the next test.
    void TearDown() override { Sessao().Limpar(); }

    // Counts the recorded requests for one method and path. Tests use it to prove that a lookup or
    // a reload happened exactly so many times.
    size_t Pedidos(const char* metodo, const std::string& caminho) const
    {
        return Servidor.Requisicoes(metodo, caminho).size();
    }
    // Shows the dialog, makes it the active window and fails the test if it never becomes active.
    // The focus checks made through Foco rely on the window being active.
    static void Mostrar(QWidget& tela)
    {
        tela.show();
        QApplication::setActiveWindow(&tela);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&tela));
    }
    // Object name of the widget with focus, or an empty string when there is none. Tests compare
    // it with field names such as "edtNome".
    static QString Foco(const QWidget& tela)
    {
        return tela.focusWidget() ? tela.focusWidget()->objectName() : QString();
    }
};

// ---- the record dialog ----

TEST_F(TelasDeMensalistas, CadastroNovoValidaNaOrdemEGuardaOQueFoiDigitado)
{
    // One scenario per entry. Campos overrides fields of an otherwise valid new record named Ana,
    // and Varios sets the several-vehicles box. Foco names the field that must get focus on an
    // error, and Dia, Limite and ValidoAte are the saved values.
    struct TCaso {
        const char* Nome;
        std::map<const char*, QString> Campos; // changes over a valid new record named Ana
        bool Varios;
        QString Mensagem; // empty: saved
        const char* Foco;
        int Dia, Limite;
        QString ValidoAte;
    };
    // The six error cases come first. The last four must save, for example "dia 28 e limite 99"
    // keeps day 28 and limit 99. In that case the untouched default validity 28/02/2026 comes back
    // in ISO form as "2026-02-28".
    const std::vector<TCaso> casos{
        {"nome em branco", {{"edtNome", "   "}}, true, "Informe o nome.", "edtNome", 0, 0, {}},
        {"mensalidade vazia", {{"edtValor", ""}}, true, "Mensalidade inválida. Use números, por exemplo 250,00.",
            "edtValor", 0, 0, {}},
        {"dia 0", {{"edtDia", "0"}}, true, "O dia de vencimento deve ficar entre 1 e 28.", "edtDia", 0, 0, {}},
        {"dia 29", {{"edtDia", "29"}}, true, "O dia de vencimento deve ficar entre 1 e 28.", "edtDia", 0, 0, {}},
        {"data que não existe", {{"edtValidade", "30/02/2026"}}, true, "Data de validade inválida. Use dd/mm/aaaa.",
            "edtValidade", 0, 0, {}},
        {"limite 1 com vários carros", {{"edtLimite", "1"}}, true,
            "Para só 1 carro, desmarque \"pode ter mais de um carro\". Use 2 ou mais, ou 0 para sem limite.",
            "edtLimite", 0, 0, {}},
        {"dia 28 e limite 99", {{"edtDia", "28"}, {"edtLimite", "99"}}, true, {}, "", 28, 99, "2026-02-28"},
        {"limite vazio é sem limite", {{"edtLimite", ""}}, true, {}, "", 10, 0, "2026-02-28"},
        {"sem validade", {{"edtValidade", " "}}, true, {}, "", 10, 0, ""},
        {"um carro só ignora o limite", {{"edtLimite", "1"}}, false, {}, "", 10, 0, "2026-02-28"},
    };
    // A new dialog per case, so typing from one case cannot carry into the next.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // The second argument supplies today as 10/02/2026. That makes the defaults fixed: due day
        // 10 and validity on the last day of the month, 28/02/2026.
        TfrmMensalistaCad tela(nullptr, [] { return QDate(2026, 2, 10); });
        tela.Preparar(true, TMensalista());
        Mostrar(tela);
        EXPECT_EQ(Controle<QLineEdit>(tela, "edtValidade")->text(), "28/02/2026") << "último dia do mês";
        EXPECT_EQ(Controle<QLineEdit>(tela, "edtValor")->text(), "0,00");
        EXPECT_EQ(Controle<QLineEdit>(tela, "edtDia")->text(), "10");
        EXPECT_TRUE(Controle<QCheckBox>(tela, "chkAtivo")->isChecked());
        EXPECT_FALSE(Controle<QCheckBox>(tela, "chkAtivo")->isEnabled()) << "um novo mensalista nasce ativo";
        Digitar(tela, "edtNome", QStringLiteral("Ana"));
        // The box is set before the overrides are typed, because edtLimite is enabled only when
        // several vehicles are allowed.
        Controle<QCheckBox>(tela, "chkVarios")->setChecked(caso.Varios);
        EXPECT_EQ(Controle<QLineEdit>(tela, "edtLimite")->isEnabled(), caso.Varios);
        // A std::map keyed by const char* orders by pointer value, not by the order written. The
        // one case with two overrides touches independent fields, so the order does not matter
        // there.
        for (const auto& [campo, texto] : caso.Campos)
            Digitar(tela, campo, texto);
        Clicar(tela, "btnOk");
        EXPECT_EQ(Texto(tela, "lblMensagem"), caso.Mensagem);
        // On a validation error the dialog stays open with result 0, and focus moves to the
        // offending field.
        if (!caso.Mensagem.isEmpty()) {
            EXPECT_EQ(tela.result(), 0);
            EXPECT_EQ(Foco(tela), caso.Foco);
            continue;
        }
        // Saved cases: a blank limit becomes 0, a blank validity becomes "", and a limit of 1 with
        // the box cleared is stored as 0.
        EXPECT_EQ(tela.result(), mrOk);
        const TMensalista& r = tela.Resultado();
        EXPECT_EQ(r.Nome, "Ana");
        EXPECT_EQ(r.DiaVencimento, caso.Dia);
        EXPECT_EQ(r.LimiteVeiculos, caso.Limite);
        EXPECT_EQ(r.VariosVeiculos, caso.Varios);
        EXPECT_EQ(r.ValidoAte, caso.ValidoAte);
        EXPECT_TRUE(r.Ativo);
    }
    // Built without a clock and never shown, only to test the limit field's input filter. Typing
    // "x100" into the empty field leaves "10", so letters are dropped and at most two digits are
    // kept.
    TfrmMensalistaCad tela;
    tela.Preparar(true, TMensalista());
    Digitar(tela, "edtLimite", QString());
    QTest::keyClicks(Controle<QLineEdit>(tela, "edtLimite"), QStringLiteral("x100"));
    EXPECT_EQ(Controle<QLineEdit>(tela, "edtLimite")->text(), "10") << "dois algarismos no máximo, só algarismos";
}

TEST_F(TelasDeMensalistas, CadastroExistenteMostraORegistroEPodeDesativar)
{
    // An existing record, id 8, with one vehicle and a single-vehicle contract, opened for
    // editing.
    TMensalista m;
    m.Id = 8;
    m.Nome = QStringLiteral("Bruno Lima");
    m.Valor = 1234.5;
    m.DiaVencimento = 5;
    m.ValidoAte = QStringLiteral("2025-03-31");
    m.Ativo = true;
    m.VariosVeiculos = false;
    m.Veiculos = {{7, QStringLiteral("ABC1D23"), QStringLiteral("Onix"), QStringLiteral("Prata")}};
    TfrmMensalistaCad tela;
    // false selects edit mode, so the title reads "Editar mensalista" and the subtitle shows the
    // name.
    tela.Preparar(false, m);
    Mostrar(tela);
    EXPECT_EQ(Texto(tela, "lblTitulo"), "Editar mensalista");
    EXPECT_EQ(Texto(tela, "lblSub"), "Bruno Lima");
    // 1234.5 is shown with a decimal comma and two places. The ISO date 2025-03-31 is shown as
    // 31/03/2025.
    EXPECT_EQ(Controle<QLineEdit>(tela, "edtValor")->text(), "1234,50");
    EXPECT_EQ(Controle<QLineEdit>(tela, "edtDia")->text(), "5");
    EXPECT_EQ(Controle<QLineEdit>(tela, "edtValidade")->text(), "31/03/2025");
    // VariosVeiculos is false, so the limit field stays disabled.
    EXPECT_FALSE(Controle<QLineEdit>(tela, "edtLimite")->isEnabled());
    EXPECT_EQ(Foco(tela), "edtNome");
    // Unlike on a new record, chkAtivo can be cleared here. The save must then still succeed with
    // an empty validity.
    Controle<QCheckBox>(tela, "chkAtivo")->setChecked(false);
    Digitar(tela, "edtValidade", QString());
    Clicar(tela, "btnOk");
    ASSERT_EQ(tela.result(), mrOk) << Texto(tela, "lblMensagem").toStdString();
    EXPECT_FALSE(tela.Resultado().Ativo);
    EXPECT_EQ(tela.Resultado().ValidoAte, "") << "apagar a data é contrato sem fim";
    // Id and vehicle list come back unchanged, since this dialog does not edit vehicles.
    EXPECT_EQ(tela.Resultado().Id, 8);
    EXPECT_EQ(tela.Resultado().Veiculos.size(), 1u);
}

// ---- the fee dialog ----

TMensalista ComSeisRecibos()
{
    // Customer 3 with a fee of 250 and six receipts, newest first. The months run from 10 down to
    // 5 of 2026 and each amount is 250 plus the month, so 10/2026 is 260,00. Odd months are paid
    // by Pix and even months in Dinheiro.
    TMensalista m;
    m.Id = 3;
    m.Nome = QStringLiteral("Ana");
    m.Valor = 250;
    m.ValidoAte = QStringLiteral("2026-11-10");
    m.Ativo = true;
    for (int mes = 10; mes >= 5; --mes)
        m.Pagamentos.push_back({QStringLiteral("2026-%1").arg(mes, 2, 10, QLatin1Char('0')), 250.0 + mes, {},
            mes % 2 ? QStringLiteral("Pix") : QStringLiteral("Dinheiro")});
    return m;
}

// Fixture for the fee dialog. Every test uses customer 3 and that customer's payment path.
class DialogoDeMensalidade : public TelasDeMensalistas {
protected:
    // Waits until btnReceber is enabled, which is how these tests tell the dialog is ready to take
    // a payment.
    void Abrir(TfrmMensalidade& tela)
    {
        tela.Preparar(ComSeisRecibos());
        Mostrar(tela);
        ASSERT_TRUE(EsperarAte([&] { return Controle<QPushButton>(tela, "btnReceber")->isEnabled(); }));
    }
    static void Preencher(TfrmMensalidade& tela, const QString& competencia, const QString& valor)
    {
        Digitar(tela, "edtComp", competencia);
        Digitar(tela, "edtValor", valor);
    }
    // Every fee POST the dialog sent, in order, with headers and body.
    std::vector<TRequisicaoFalsa> Recibos() const { return Servidor.Requisicoes("POST", "/mensalistas/3/pagamentos"); }
};

TEST_F(DialogoDeMensalidade, MostraQuatroRecibosEValidaCompetenciaEValor)
{
    // With today set to 05/10/2026, the suggested competence is 10/2026.
    TfrmMensalidade tela(nullptr, [] { return QDate(2026, 10, 5); });
    Abrir(tela);
    // Whose fee this is, under the title.
    EXPECT_EQ(Texto(tela, "lblSub"), "Ana");
    EXPECT_GT(Controle<QLabel>(tela, "lblSub")->height(), 0);
    // Only the four newest receipts are listed, 10/2026 down to 07/2026. Each shows month, amount
    // and method, followed by the validity 2026-11-10 written as 10/11/2026.
    EXPECT_EQ(Texto(tela, "lblHistorico"),
        "Últimas recebidas:\n10/2026  R$ 260,00  (Dinheiro)\n09/2026  R$ 259,00  (Pix)\n"
        "08/2026  R$ 258,00  (Dinheiro)\n07/2026  R$ 257,00  (Pix)\n\nVálido até 10/11/2026");
    EXPECT_EQ(Controle<QLineEdit>(tela, "edtComp")->text(), "10/2026");
    EXPECT_EQ(Controle<QLineEdit>(tela, "edtValor")->text(), "250,00");
    EXPECT_EQ(Controle<QComboBox>(tela, "cmbForma")->currentText(), "Dinheiro");
    EXPECT_EQ(Texto(tela, "lblMensagem"), "");

    const QString msgCompetencia = QStringLiteral("Informe a competência no formato mm/aaaa, por exemplo 10/2026.");
    const QString msgValor = QStringLiteral("Informe o valor recebido, por exemplo 250,00.");
    // Each entry holds competence, amount, expected message and the field that must get focus.
    // Month 13, a dash separator and a one-digit month fail on the competence, while 01/2027 with
    // "0,00" or "abc" fails on the amount.
    const std::vector<std::tuple<QString, QString, QString, const char*>> casos{
        {"13/2026", "250,00", msgCompetencia, "edtComp"},
        {"10-2026", "250,00", msgCompetencia, "edtComp"},
        {"1/2026", "250,00", msgCompetencia, "edtComp"},
        {"01/2027", "0,00", msgValor, "edtValor"},
        {"01/2027", "abc", msgValor, "edtValor"},
    };
    for (const auto& [competencia, valor, mensagem, foco] : casos) {
        SCOPED_TRACE(competencia.toStdString() + " " + valor.toStdString());
        Preencher(tela, competencia, valor);
        Clicar(tela, "btnReceber");
        EXPECT_EQ(Texto(tela, "lblMensagem"), mensagem);
        EXPECT_EQ(Foco(tela), foco);
    }
    // No rejected entry reaches the server.
    EXPECT_TRUE(Recibos().empty());
}

TEST_F(DialogoDeMensalidade, SemRespostaRepeteComAMesmaChaveEConfirmaORecebimento)
{
    // The queued answers are used in order. The first one has its last flag set, and the test
    // expects MsgSemConexao for it. The second succeeds with the new validity 2027-02-10.
    Servidor.Roteirizar("POST", "/mensalistas/3/pagamentos", {200, "", {}, true});
    Servidor.Roteirizar("POST", "/mensalistas/3/pagamentos",
        {200, EnvelopeOk(R"({"id": 3, "nome": "Ana", "valido_ate": "2027-02-10"})")});
    TfrmMensalidade tela;
    Abrir(tela);
    Preencher(tela, QStringLiteral("01/2027"), QStringLiteral("250,00"));
    // Index 1 is Pix, which is id 2 in Formas, as the body check below confirms.
    Controle<QComboBox>(tela, "cmbForma")->setCurrentIndex(1);
    Clicar(tela, "btnReceber");
    // Waits until the one request is recorded and the dialog is idle. On failure, the count, the
    // busy state and the message show where it stopped.
    ASSERT_TRUE(EsperarAte([&] { return Recibos().size() == 1 && !tela.Ocupado(); }))
        << Recibos().size() << " " << tela.Ocupado() << " " << Texto(tela, "lblMensagem").toStdString();
    EXPECT_EQ(Texto(tela, "lblMensagem").toStdString(), MsgSemConexao);
    // After a send with no answer the dialog stays open, so the same click can be tried again.
    EXPECT_TRUE(tela.isVisible());

    Clicar(tela, "btnReceber");
    ASSERT_TRUE(EsperarAte([&] { return tela.result() == mrOk; })) << Texto(tela, "lblMensagem").toStdString();
    const auto recibos = Recibos();
    ASSERT_EQ(recibos.size(), 2u);
    // The retry must carry the same idempotency key as the first try. In the body, the competence
    // 01/2027 is sent as "2027-01".
    EXPECT_FALSE(recibos[0].Cabecalho("Idempotency-Key").empty());
    EXPECT_EQ(recibos[1].Cabecalho("Idempotency-Key"), recibos[0].Cabecalho("Idempotency-Key"))
        << "a mesma mensalidade, repetida depois de ficar sem resposta";
    EXPECT_EQ(
        json::parse(recibos[1].Corpo), (json{{"competencia", "2027-01"}, {"valor", 250.0}, {"forma_pagamento_id", 2}}));
    // The only dialog is the success notice. The lost connection was reported in lblMensagem, not
    // in a box.
    ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
    EXPECT_EQ(Dialogos.Ultimo().Tipo, taInfo);
    EXPECT_EQ(
        Dialogos.Ultimo().Texto, "Mensalidade recebida.\r\n\r\nAna\r\nCompetência 01/2027\r\nVálido até 10/02/2027");
}

// A 409 "competencia_recebida" turns into a question. Declining it leaves the dialog open and
// sends nothing more until the next click.
TEST_F(DialogoDeMensalidade, CompetenciaJaRecebidaSoRepeteSeOUsuarioConfirmar)
{
    // Answers in order: refused twice, then taken.
    Servidor.Roteirizar("POST", "/mensalistas/3/pagamentos",
        {409, EnvelopeErro("competencia_recebida", "A mensalidade de 10/2026 já foi recebida.")});
    Servidor.Roteirizar(
        "POST", "/mensalistas/3/pagamentos", {409, EnvelopeErro("competencia_recebida", "Já recebida.")});
    Servidor.Roteirizar(
        "POST", "/mensalistas/3/pagamentos", {200, EnvelopeOk(R"({"id": 3, "valido_ate": "2026-11-10"})")});
    TfrmMensalidade tela(nullptr, [] { return QDate(2026, 10, 5); });
    Abrir(tela);
    // The answer is queued before the click that asks: the first question is declined.
    Dialogos.Responder(false);
    Clicar(tela, "btnReceber");
    ASSERT_TRUE(EsperarAte([&] { return Recibos().size() == 1 && !tela.Ocupado(); }));
    EXPECT_EQ(Texto(tela, "lblMensagem"), "A mensalidade de 10/2026 já foi recebida.");
    ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
    EXPECT_EQ(
        Dialogos.Ultimo().Texto, "A mensalidade de 10/2026 já foi recebida.\r\n\r\nReceber de novo esta competência?");

    // The second click gets the second 409. This time the question is accepted, which triggers a
    // third POST.
    Dialogos.Responder(true);
    Clicar(tela, "btnReceber");
    ASSERT_TRUE(EsperarAte([&] { return tela.result() == mrOk; }));
    const auto recibos = Recibos();
    // Three posts: the declined first, the refused plain second, and the confirmed repeat that
    // carries repetir_competencia.
    ASSERT_EQ(recibos.size(), 3u);
    EXPECT_FALSE(json::parse(recibos[1].Corpo).contains("repetir_competencia"));
    EXPECT_EQ(json::parse(recibos[2].Corpo)["repetir_competencia"], true);
    // Unlike the retry after a lost answer, a repeat the user confirmed gets a new key.
    EXPECT_NE(recibos[2].Cabecalho("Idempotency-Key"), recibos[1].Cabecalho("Idempotency-Key"))
        << "um recebimento repetido de propósito é outro recebimento";
}

// ---- the vehicles dialog ----

TEST_F(TelasDeMensalistas, VeiculosConsultaAPlacaUmaVezGuardaOQueFoiDigitadoEAvisaDoOutroMensalista)
{
    // Loading customer 3 gives one vehicle, id 7 with plate OLD1A11, so the grid starts with one
    // row.
    Servidor.Roteirizar("GET", "/mensalistas/3",
        {200,
            EnvelopeOk(
                R"({"id": 3, "nome": "Ana", "veiculos": [{"id": 7, "placa": "OLD1A11", "modelo": "Gol", "cor": "Preto"}]})")});
    // The lookup says the plate belongs to another customer, Bia. The screen only warns, and
    // adding still goes ahead.
    Servidor.Roteirizar("GET", "/placas/ABC1D23",
        {200, EnvelopeOk(R"({"placa": "ABC1D23", "modelo": "Onix", "cor": "Prata", "mensalista": {"nome": "Bia"}})")});
    Servidor.Roteirizar("POST", "/mensalistas/3/veiculos",
        {200, EnvelopeOk(R"({"id": 3, "veiculos": [{"id": 7, "placa": "OLD1A11"}, {"id": 8, "placa": "ABC1D23"}]})")});
    TfrmVeiculosMensalista tela;
    tela.Preparar(3, QStringLiteral("Ana"));
    Mostrar(tela);
    auto* grade = Controle<QTableView>(tela, "dbgVeiculos");
    // Waits for the load to fill the grid and for the screen to go idle before anything is typed.
    ASSERT_TRUE(EsperarAte([&] { return grade->model()->rowCount() == 1 && !tela.Ocupado(); }));
    EXPECT_EQ(Texto(tela, "lblSub"), "Ana");
    EXPECT_EQ(Texto(tela, "lblMensagem"), "");

    // The model is typed before the lookup and must survive it. Only the empty color field takes
    // the looked-up "Prata".
    Digitar(tela, "edtModelo", QStringLiteral("Fusca"));
    auto* placa = Controle<QLineEdit>(tela, "edtPlaca");
    placa->setFocus();
    // Letters typed in lower case show as capitals in the plate field.
    QTest::keyClicks(placa, QStringLiteral("abc1d23"));
    EXPECT_EQ(placa->text(), "ABC1D23");
    // Return starts the lookup of a full plate, and when it finishes focus moves to btnAdicionar.
    QTest::keyClick(placa, Qt::Key_Return);
    ASSERT_TRUE(EsperarAte([&] { return Foco(tela) == "btnAdicionar"; })) << Foco(tela).toStdString();
    EXPECT_EQ(Texto(tela, "lblMensagem"), "Atenção: esta placa já é do mensalista Bia.");
    EXPECT_EQ(Controle<QLineEdit>(tela, "edtModelo")->text(), "Fusca") << "o modelo digitado fica";
    EXPECT_EQ(Controle<QLineEdit>(tela, "edtCor")->text(), "Prata");
    // Return on the same plate again only moves focus. The request count below stays at 1.
    placa->setFocus();
    QTest::keyClick(placa, Qt::Key_Return);
    EXPECT_EQ(Foco(tela), "btnAdicionar");
    EXPECT_EQ(Pedidos("GET", "/placas/ABC1D23"), 1u) << "a mesma placa não é consultada duas vezes";

    Clicar(tela, "btnAdicionar");
    ASSERT_TRUE(EsperarAte([&] { return grade->model()->rowCount() == 2 && !tela.Ocupado(); }));
    EXPECT_EQ(Texto(tela, "lblMensagem"), "Placa adicionada.");
    // The body carries the typed model with the looked-up color. After a successful add all three
    // fields are emptied.
    EXPECT_EQ(json::parse(Servidor.Requisicoes("POST", "/mensalistas/3/veiculos").at(0).Corpo),
        (json{{"placa", "ABC1D23"}, {"modelo", "Fusca"}, {"cor", "Prata"}}));
    for (const char* campo : {"edtPlaca", "edtModelo", "edtCor"})
        EXPECT_EQ(Controle<QLineEdit>(tela, campo)->text(), "") << campo;

    // A short plate goes without a look-up; the grid's first row is removed after the question.
    QTest::keyClicks(placa, QStringLiteral("AB123"));
    // "AB123" has five characters: Return just moves on to edtModelo and sends no request.
    QTest::keyClick(placa, Qt::Key_Return);
    EXPECT_EQ(Foco(tela), "edtModelo");
    EXPECT_EQ(Servidor.Requisicoes("GET", "/placas/AB123").size(), 0u);

    // The removal acts on the first grid row, vehicle 7. The answer comes back with an empty
    // vehicle list.
    Servidor.Roteirizar("DELETE", "/mensalistas/3/veiculos/7", {200, EnvelopeOk(R"({"id": 3, "veiculos": []})")});
    // The confirmation question is answered yes before the click.
    Dialogos.Responder(true);
    Clicar(tela, "btnRemover");
    ASSERT_TRUE(EsperarAte([&] { return grade->model()->rowCount() == 0 && !tela.Ocupado(); }));
    EXPECT_EQ(Dialogos.Ultimo().Texto, "Remover a placa OLD1A11 deste mensalista?");
    EXPECT_EQ(Texto(tela, "lblMensagem"), "Placa removida.");
}

// ---- the list ----

const char* const Lista = R"([
  {"id": 1, "nome": "Ana", "placas": "ABC1D23", "valor_mensalidade": 250, "valido_ate": "2025-03-31", "situacao": "vencido"},
  {"id": 2, "nome": "Bia", "valor_mensalidade": 300, "situacao": "vencendo"},
  {"id": 3, "nome": "Caio", "valor_mensalidade": 120.5, "situacao": "inativo"},
  {"id": 4, "nome": "Davi", "valor_mensalidade": 99, "situacao": "Vencido"}
])";

// Fixture for the list screen. A load is counted by its GET /mensalistas request.
class ListaDeMensalistas : public TelasDeMensalistas {
protected:
    // cargas is how many list requests must have been made. Opening waits for the first load.
    void Abrir(TfrmMensalistas& tela, size_t cargas = 1)
    {
        Mostrar(tela);
        ASSERT_TRUE(Carregou(tela, cargas));
    }
    bool Carregou(const TfrmMensalistas& tela, size_t cargas) const
    {
        // Needs both the request count and the idle state, so a load that was sent but not yet
        // shown does not count as done.
        return EsperarAte([&] { return Pedidos("GET", "/mensalistas") >= cargas && !tela.Ocupado(); });
    }
};

TEST_F(ListaDeMensalistas, SituacaoComCoresContagemEAdministradorParaCadastrar)
{
    // An operator may view the list and receive fees. The record, edit and vehicle buttons only
    // warn.
    Sessao().Perfil = "operador";
    // Two answers queued: the first load and the reload after the search.
    Servidor.Roteirizar("GET", "/mensalistas", {200, EnvelopeOk(Lista)});
    Servidor.Roteirizar(
        "GET", "/mensalistas", {200, EnvelopeOk(R"([{"id": 9, "nome": "Zé"}, {"id": 3, "nome": "Caio"}])")});
    TfrmMensalistas tela;
    Abrir(tela);
    EXPECT_EQ(Texto(tela, "lblMensagem"), "4 mensalista(s)");
    const TTabelaMemoria& t = tela.Tabela();
    auto* grade = Controle<QTableView>(tela, "dbgMens");
    const auto* delegado = dynamic_cast<const TDelegadoCores*>(grade->itemDelegate());
    ASSERT_TRUE(delegado);
    const QColor cinza = tela.palette().color(QPalette::Disabled, QPalette::Text);
    const std::vector<std::pair<QString, QColor>> esperadas{
        {"Vencido", QColor("#C42A2A")}, {"Vencendo", QColor("#8C5000")}, {"Inativo", cinza}, {"Em dia", QColor()}};
    ASSERT_EQ(t.Linhas(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.Valor(i, "Situacao").toString(), esperadas[i].first);
        EXPECT_EQ(delegado->CorDoTexto(i), esperadas[i].second);
    }
    // ISO dates become dd/mm/aaaa and amounts become "R$ 250,00". A missing valido_ate gives an
    // empty cell.
    EXPECT_EQ(t.Valor(0, "Validade").toString(), "31/03/2025");
    EXPECT_EQ(t.Valor(0, "Mensalidade").toString(), "R$ 250,00");
    EXPECT_EQ(t.Valor(1, "Validade").toString(), "");

    for (const char* botao : {"btnNovo", "btnEditar", "btnVeiculos"})
        Clicar(tela, botao);
    // Each of the three buttons raises the same warning, and none opens a dialog.
    ASSERT_EQ(Dialogos.Pedidos().size(), 3u);
    for (const auto& pedido : Dialogos.Pedidos())
        EXPECT_EQ(pedido.Texto, "Somente o administrador cadastra e edita mensalistas.");

    // The selected customer stays selected after a search typed in lower case is sent in capitals.
    grade->setCurrentIndex(t.index(2, 0));
    auto* busca = Controle<QLineEdit>(tela, "edtBusca");
    QTest::keyClicks(busca, QStringLiteral("abc 12"));
    QTest::keyClick(busca, Qt::Key_Return);
    ASSERT_TRUE(Carregou(tela, 2));
    // The search is sent in capitals, with the space percent-encoded.
    EXPECT_EQ(Servidor.Requisicoes("GET", "/mensalistas").at(1).Consulta, "q=ABC%2012");
    EXPECT_EQ(grade->currentIndex().row(), 1);
    EXPECT_EQ(Texto(tela, "lblMensagem"), "2 mensalista(s)");

    // Any user receives a fee, with the customer read afresh.
    Servidor.Roteirizar(
        "GET", "/mensalistas/3", {200, EnvelopeOk(R"({"id": 3, "nome": "Caio", "valor_mensalidade": 120.5})")});
    QString subtitulo;
    // Runs when the fee dialog opens: it keeps the subtitle and cancels.
    AoAbrir<TfrmMensalidade>([&](TfrmMensalidade& t) {
        subtitulo = Texto(t, "lblSub");
        t.reject();
    });
    Clicar(tela, "btnReceber");
    ASSERT_TRUE(EsperarAte([&] { return !subtitulo.isEmpty(); }));
    EXPECT_EQ(subtitulo, "Caio");
    // The count stays at 2, so cancelling the fee does not reload the list.
    EXPECT_EQ(Pedidos("GET", "/mensalistas"), 2u) << "cancelado: a lista não recarrega";
}

TEST_F(ListaDeMensalistas, NovoMensalistaSalvoAbreOsVeiculosDeleNaHora)
{
    // An empty list, then the created id 12, then that customer's detail for the vehicles dialog.
    Servidor.Roteirizar("GET", "/mensalistas", {200, EnvelopeOk("[]")});
    Servidor.Roteirizar("POST", "/mensalistas", {201, EnvelopeOk(R"({"id": 12, "nome": "Eva"})")});
    Servidor.Roteirizar("GET", "/mensalistas/12", {200, EnvelopeOk(R"({"id": 12, "nome": "Eva", "veiculos": []})")});
    TfrmMensalistas tela;
    Abrir(tela);
    // The name is typed with surrounding spaces, and the posted name is "Eva", so it is trimmed.
    AoAbrir<TfrmMensalistaCad>([](TfrmMensalistaCad& t) {
        Digitar(t, "edtNome", QStringLiteral("  Eva  "));
        Digitar(t, "edtValor", QStringLiteral("180,00"));
        Clicar(t, "btnOk");
    });
    QString veiculosDe;
    // The vehicles dialog opens as soon as the save succeeds, for the new id 12.
    AoAbrir<TfrmVeiculosMensalista>([&](TfrmVeiculosMensalista& t) {
        EsperarAte([&] { return !tela.Ocupado(); });
        veiculosDe = Texto(t, "lblSub");
        t.reject();
    });
    Clicar(tela, "btnNovo");
    ASSERT_TRUE(EsperarAte([&] { return !veiculosDe.isEmpty(); }));
    EXPECT_EQ(veiculosDe, "Eva");
    // Three loads in all: the first one, one after the save and one after the vehicles dialog
    // closes.
    ASSERT_TRUE(Carregou(tela, 3)) << "recarrega depois de salvar e depois das placas";
    const json corpo = json::parse(Servidor.Requisicoes("POST", "/mensalistas").at(0).Corpo);
    EXPECT_EQ(corpo["nome"], "Eva");
    EXPECT_EQ(corpo["valor_mensalidade"], 180.0);
    // A new record's body leaves out "ativo".
    EXPECT_FALSE(corpo.contains("ativo")) << "o servidor decide o padrão de um novo";
}

} // namespace
