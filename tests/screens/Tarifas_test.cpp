/*
 * Tests the weekly tariff screen TfrmConfigTarifas, the day picker TfrmEscolherDias and the
 * duration parser InterpretarDuracao. The fixture scripts GET /tarifas with six days, Saturday
 * left out, opens the screen as admin and waits until it is idle with its day panel enabled. Tabs
 * are days 0 to 6 from Sunday, a tab with unsaved edits is titled with " *", and each test checks
 * the PUT /tarifas/<day>, simulation and copy requests the fake server recorded.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <nlohmann/json.hpp>

#include "DialogosFalsos.h"
#include "Rvx.Session.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "uTarifas.h"
#include "uTarifasDias.h"

namespace {

// Every weekday but Saturday, each one hour band at R$ 10,00; the server left Saturday out.
std::string SemanaSemSabado()
{
    std::string lista = "[";
    // Days 0 to 5, Sunday to Friday; day 6 never appears in the list.
    for (int dia = 0; dia < 6; ++dia)
        lista += (dia ? "," : "") + std::string(R"({"dia_semana": )") + std::to_string(dia)
            + R"(, "valor_1h": 10, "hora_1_ativa": true, "funciona_24h": true, "hora_fim_noturno": "06:00"})";
    return lista + "]";
}

class Tarifas : public ::testing::Test {
protected:
    TServidorFalso Servidor;
    TDialogosFalsos Dialogos;
    // Created in SetUp and deleted in TearDown.
    TfrmConfigTarifas* Tela = nullptr;

    void SetUp() override
    {
        ApontarClientePara(Servidor);
        Sessao().Limpar();
        Sessao().DefinirTokens("tk", "rf");
        Sessao().Perfil = "admin";
        Servidor.Roteirizar("POST", "/auth/refresh", {401, EnvelopeErro("token", "Expirado")});
        Servidor.Roteirizar("GET", "/tarifas", {200, EnvelopeOk(SemanaSemSabado())});
        Tela = new TfrmConfigTarifas;
        Tela->show();
        // Being idle is not enough: the day panel must also be enabled before a test edits it.
        ASSERT_TRUE(EsperarAte([&] { return !Tela->Ocupado() && Controle<QWidget>(*Tela, "scrDia")->isEnabled(); }));
    }
    void TearDown() override
    {
        delete Tela;
        Sessao().Limpar();
    }

    // Bands are numbered from 1: chkH<n> turns band n on, edtV<n> holds its value and lblAc<n>
    // shows the running total up to that band.
    QCheckBox* Hora(int n) const { return Controle<QCheckBox>(*Tela, ("chkH" + std::to_string(n)).c_str()); }
    QString Total(int n) const { return Texto(*Tela, ("lblAc" + std::to_string(n)).c_str()); }
    void Valor(int n, const QString& texto) { Digitar(*Tela, ("edtV" + std::to_string(n)).c_str(), texto); }
    QTabBar* Abas() const { return Controle<QTabBar>(*Tela, "tabDias"); }
    QString Mensagem() const { return Texto(*Tela, "lblMensagem"); }
};

TEST_F(Tarifas, AbreNoDiaDeHojeEFaixasEmCascataComTotais)
{
    // Qt numbers days 1 (Monday) to 7 (Sunday), and % 7 maps Sunday to tab 0 while Monday stays 1.
    EXPECT_EQ(Abas()->currentIndex(), QDate::currentDate().dayOfWeek() % 7);
    Abas()->setCurrentIndex(1);
    // The first band is always on and cannot be turned off.
    EXPECT_FALSE(Hora(1)->isEnabled());
    // Turning on band 5 turns on bands 1 to 4 as well; turning off band 3 below turns off 3 to 6.
    QTest::mouseClick(Hora(5), Qt::LeftButton);
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(Hora(n)->isChecked()) << n;
    EXPECT_FALSE(Hora(6)->isChecked());
    QTest::mouseClick(Hora(3), Qt::LeftButton);
    EXPECT_TRUE(Hora(1)->isChecked());
    EXPECT_TRUE(Hora(2)->isChecked());
    for (int n = 3; n <= 6; ++n)
        EXPECT_FALSE(Hora(n)->isChecked()) << n;
    EXPECT_EQ(Abas()->tabText(1), "Seg *");

    Valor(1, "10,00");
    Valor(2, "5");
    Valor(3, "abc");
    Valor(6, "99");
    // Bands 1 and 2 are on: 10 and then 10 + 5 = 15. Bands 3 to 6 are off and their totals come in
    // parentheses.
    const QStringList esperados = {"R$ 10,00", "R$ 15,00", "(R$ 20,00)", "(R$ 25,00)", "(R$ 30,00)", "(R$ 35,00)"};
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(Total(n), esperados[n - 1]) << n;

    // The unread band counts as nothing in the totals but blocks the save, named.
    QTest::mouseClick(Hora(3), Qt::LeftButton);
    // With band 3 on, the unreadable "abc" adds nothing, so its total stays R$ 15,00.
    EXPECT_EQ(Total(3), "R$ 15,00");
    Clicar(*Tela, "btnSalvar");
    EXPECT_EQ(Mensagem(), "Valor inválido em \"3ª hora\". Use números, por exemplo 10,00.");
    EXPECT_TRUE(Servidor.Requisicoes("PUT", "/tarifas/1").empty());
    Abas()->setCurrentIndex(2);
    // The switch to tab 2 is refused while Monday holds an unreadable value.
    EXPECT_EQ(Abas()->currentIndex(), 1) << "the tab stays while its day does not read";
}

TEST_F(Tarifas, FalhaNaQuartaMantemOsDoisDiasMarcados)
{
    Servidor.Roteirizar("PUT", "/tarifas/1", {200, EnvelopeOk("{}")});
    // Two replies on one route, used in order: Wednesday is refused on the first save and accepted
    // on the second.
    Servidor.Roteirizar("PUT", "/tarifas/3", {422, EnvelopeErro("dados_invalidos", "Valor recusado.")});
    Servidor.Roteirizar("PUT", "/tarifas/3", {200, EnvelopeOk("{}")}); // for the second save
    Abas()->setCurrentIndex(1);
    Valor(1, "12,00");
    Abas()->setCurrentIndex(3);
    Valor(1, "13,00");
    Clicar(*Tela, "btnSalvar");
    ASSERT_TRUE(EsperarAte([&] { return !Tela->Ocupado() && !Mensagem().isEmpty(); }));
    EXPECT_EQ(Mensagem(), "Qua: Valor recusado.");
    EXPECT_EQ(Abas()->tabText(1), "Seg *");
    EXPECT_EQ(Abas()->tabText(3), "Qua *");
    // "12,00" is sent as the number 12.
    EXPECT_NE(Servidor.Requisicoes("PUT", "/tarifas/1").at(0).Corpo.find(R"("valor_1h":12)"), std::string::npos);

    Clicar(*Tela, "btnSalvar");
    ASSERT_TRUE(EsperarAte([&] { return !Tela->Ocupado() && Mensagem() == "Tarifas salvas."; }))
        << Mensagem().toStdString();
    // A failed save keeps Monday marked, so the second save sends it again along with Wednesday.
    EXPECT_EQ(Servidor.Requisicoes("PUT", "/tarifas/1").size(), 2u) << "Monday is sent again";
    EXPECT_EQ(Abas()->tabText(1), "Seg");
    EXPECT_EQ(Abas()->tabText(3), "Qua");
}

// Saturday was not in the reply: it is edited and saved as Saturday, never over Sunday.
TEST_F(Tarifas, DiaAusenteDaRespostaSalvaComoEleMesmo)
{
    Servidor.Roteirizar("PUT", "/tarifas/6", {200, EnvelopeOk("{}")});
    // Tab 6 is Saturday even though the server never listed it, so the edit must go to /tarifas/6.
    Abas()->setCurrentIndex(6);
    Valor(1, "8");
    Clicar(*Tela, "btnSalvar");
    ASSERT_TRUE(EsperarAte([&] { return !Tela->Ocupado() && Mensagem() == "Tarifas salvas."; }));
    EXPECT_EQ(Servidor.Requisicoes("PUT", "/tarifas/6").size(), 1u);
    EXPECT_TRUE(Servidor.Requisicoes("PUT", "/tarifas/0").empty());
}

TEST_F(Tarifas, SimulacaoRecusadaComODiaAlteradoELidaDoServidor)
{
    Servidor.Roteirizar("POST", "/tarifas/simular",
        {200, EnvelopeOk(R"({"valor": 12.5, "permanencia": "2h 13min", "entrada": "Seg 14:00", "saida": "Seg 16:13",
            "trechos": [{"descricao": "1ª hora", "valor": 10}]})")});
    Abas()->setCurrentIndex(1);
    Digitar(*Tela, "edtSim", "2 h 13");
    Digitar(*Tela, "edtSimHora", "14:00");
    Valor(2, "2,50");
    Clicar(*Tela, "btnSimular");
    EXPECT_EQ(Mensagem(), "Salve as alterações antes de simular: a simulação usa os valores salvos no servidor.");
    // Monday stays edited, but Tuesday has no edits, so simulating from its tab is allowed.
    Abas()->setCurrentIndex(2);
    Digitar(*Tela, "edtSim", "duas");
    Clicar(*Tela, "btnSimular");
    EXPECT_EQ(Mensagem(), "Informe o tempo, por exemplo 2h13, 45 ou 1h30.");
    Digitar(*Tela, "edtSim", "2h13");
    Clicar(*Tela, "btnSimular");
    ASSERT_TRUE(EsperarAte([&] { return !Tela->Ocupado() && !Texto(*Tela, "lblSim").isEmpty(); }));
    EXPECT_EQ(Texto(*Tela, "lblSim"), "2h 13min = R$ 12,50");
    const auto corpo = nlohmann::json::parse(Servidor.Requisicoes("POST", "/tarifas/simular").at(0).Corpo);
    EXPECT_EQ(corpo["dia_semana"], 2);
    // "2h13" is sent as 2 × 60 + 13 = 133 minutes for day 2.
    EXPECT_EQ(corpo["minutos"], 133);
}

TEST_F(Tarifas, CopiaSubstituiAsEdicoesDoDestinoEFecharPergunta)
{
    Servidor.Roteirizar("POST", "/tarifas/0/copiar", {200, EnvelopeOk("[]")});
    Abas()->setCurrentIndex(1);
    Valor(1, "77");
    Abas()->setCurrentIndex(0);
    // OK with no day marked is refused; the click then marks the first row, which is Monday, as
    // the copy body confirms.
    AoAbrir<TfrmEscolherDias>([](TfrmEscolherDias& dias) {
        Clicar(dias, "btnOk");
        EXPECT_EQ(Texto(dias, "lblMensagem"), "Marque ao menos um dia.");
        auto* grade = Controle<QTableView>(dias, "dbgDias");
        QTest::mouseClick(
            grade->viewport(), Qt::LeftButton, {}, grade->visualRect(grade->model()->index(0, 1)).center());
        Clicar(dias, "btnOk");
    });
    Clicar(*Tela, "btnCopiar");
    ASSERT_TRUE(EsperarAte([&] { return !Tela->Ocupado() && !Mensagem().isEmpty(); }));
    EXPECT_EQ(Mensagem(), "Tarifa copiada para os dias escolhidos.");
    EXPECT_EQ(Servidor.Requisicoes("POST", "/tarifas/0/copiar").at(0).Corpo, R"({"para":[1]})");
    EXPECT_EQ(Abas()->tabText(1), "Seg");
    Abas()->setCurrentIndex(1);
    // The copy replaces Monday's unsaved 77 with Sunday's 10,00 and clears the tab's mark.
    EXPECT_EQ(Controle<QLineEdit>(*Tela, "edtV1")->text(), "10,00");

    Valor(1, "11");
    // Answering no to the exit question keeps the screen open with its edits; answering yes below
    // closes it.
    Dialogos.Responder(false);
    Tela->reject();
    EXPECT_TRUE(Tela->isVisible());
    EXPECT_EQ(Dialogos.Ultimo().Texto,
        "Há alterações de tarifa que não foram salvas.\r\nSair mesmo assim e perder essas alterações?");
    Dialogos.Responder(true);
    Tela->reject();
    EXPECT_FALSE(Tela->isVisible());
}

// Keyboard only: the grid has the focus, Space marks or unmarks the day of the current row.
TEST(EscolherDias, EspacoMarcaODiaDaLinhaAtual)
{
    TfrmEscolherDias dias(nullptr, 0);
    dias.show();
    QApplication::setActiveWindow(&dias);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dias));
    auto* grade = Controle<QTableView>(dias, "dbgDias");
    // Rows start at Monday; Space toggles the current row, so the third row, toggled twice, ends
    // unmarked and leaves {1, 2}.
    grade->setFocus();
    QTest::keyClick(grade, Qt::Key_Space); // Segunda
    QTest::keyClick(grade, Qt::Key_Down);
    QTest::keyClick(grade, Qt::Key_Space); // Terça
    QTest::keyClick(grade, Qt::Key_Down);
    QTest::keyClick(grade, Qt::Key_Space); // Quarta, then unmarked again
    QTest::keyClick(grade, Qt::Key_Space);
    EXPECT_EQ(dias.Marcados(), (std::vector<int>{1, 2}));
    QTest::keyClick(grade, Qt::Key_Return);
    EXPECT_EQ(dias.result(), mrOk) << "Enter copies to the marked days";
}

TEST(InterpretarDuracao, TextosQueOOperadorDigita)
{
    // Hours come before "h" or ":" and minutes after, with optional "min" or "m" and spaces, so
    // "1:30" is 60 + 30 = 90. Empty text, a bare "h", junk after the digits and negative numbers
    // give no value.
    const std::pair<const char*, std::optional<int>> casos[]
        = {{"2h13", 133}, {"45", 45}, {"1h30", 90}, {"1:30", 90}, {"2h", 120}, {"45min", 45}, {"2h13m", 133},
            {"2 h 13", 133}, {"", std::nullopt}, {"h", std::nullopt}, {"2h1x", std::nullopt}, {"-5", std::nullopt}};
    for (const auto& [texto, minutos] : casos)
        EXPECT_EQ(InterpretarDuracao(QString::fromUtf8(texto)), minutos) << texto;
}

} // namespace
