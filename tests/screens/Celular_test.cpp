// The phones screen against the scripted server: the key in groups, the waiting count, the
// buttons each phone allows, and the silent refresh that an action overtook.
#include <gtest/gtest.h>

#include <QTabWidget>
#include <QTreeWidget>

#include "DialogosFalsos.h"
#include "Rvx.Session.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "uCelular.h"

namespace {

using namespace std::chrono_literals;

// Builds one phone's JSON object with a fixed request time. Model and status are pasted in
// unescaped, so they must not contain quotes.
std::string Celular(int id, const char* modelo, const char* status)
{
    return "{\"id\": " + std::to_string(id) + ", \"modelo\": \"" + modelo + "\", \"status\": \"" + status
        + "\", \"pedido_em\": \"2024-05-01T12:00:00Z\"}";
}

// Wraps a key, a QR text ending in that key, an empty download address marked available, and the
// comma-joined phones into an ok envelope.
std::string Painel(const std::string& chave, const std::string& lista)
{
    return EnvelopeOk(R"({"chave": ")" + chave + R"(", "qr": "tarvola-celular://ativar?chave=)" + chave
        + R"(", "download_url": "", "download_disponivel": true, "dispositivos": [)" + lista + "]}");
}

class TelaDosCelulares : public ::testing::Test {
protected:
    TServidorFalso Servidor;
    TDialogosFalsos Dialogos;

    // Logs in as admin. POST /auth/refresh is scripted to answer 401, so a token refresh fails
    // with a known reply instead of reaching an unscripted route.
    void SetUp() override
    {
        ApontarClientePara(Servidor);
        Sessao().Limpar();
        Sessao().DefinirTokens("tk", "rf");
        Sessao().Perfil = "admin";
        Servidor.Roteirizar("POST", "/auth/refresh", {401, EnvelopeErro("token", "Expirado")});
    }
    void TearDown() override { Sessao().Limpar(); }

    // Shown and loaded, on the phones tab.
    void Abrir(TfrmCelular& tela)
    {
        // Waits for exactly one GET /celular, the load done on show. It then switches to the
        // phones tab, which later tests need for a silent refresh to send a request.
        tela.show();
        ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado() && Pedidos() == 1; }));
        Controle<QTabWidget>(tela, "pcAbas")->setCurrentWidget(Controle<QWidget>(tela, "tsCelulares"));
    }
    // Counts the GET /celular requests received so far, from every screen built in the test.
    size_t Pedidos() const { return Servidor.Requisicoes("GET", "/celular").size(); }
    static QString Linha(const TfrmCelular& tela, int linha, int coluna)
    {
        return Controle<QTreeWidget>(tela, "lvCel")->topLevelItem(linha)->text(coluna);
    }
    static bool Habilitado(const TfrmCelular& tela, const char* botao)
    {
        return Controle<QPushButton>(tela, botao)->isEnabled();
    }
};

TEST(ChaveDoCelular, EmGruposDeQuatro)
{
    // A 10-character key splits 4-4-2 as "ABCD-EFGH-IJ". Lengths that are a multiple of four get
    // no trailing dash, and an empty key stays empty.
    const std::vector<std::pair<QString, QString>> casos{
        {"ABCDEFGHIJ", "ABCD-EFGH-IJ"}, {"ABCD", "ABCD"}, {"ABCDE", "ABCD-E"}, {"ABCDEFGH", "ABCD-EFGH"}, {"", ""}};
    for (const auto& [chave, agrupada] : casos)
        EXPECT_EQ(ChaveEmGrupos(chave), agrupada) << chave.toStdString();
}

TEST_F(TelaDosCelulares, PainelComOsQueAguardamEOsBotoesDeCadaUm)
{
    // Two of the four phones are "pendente", which gives the tab text "2 aguardando" checked
    // below.
    Servidor.Roteirizar("GET", "/celular",
        {200,
            Painel("ABCDEFGHIJ",
                Celular(1, "Moto G", "pendente") + "," + Celular(2, "Galaxy", "aprovado") + ","
                    + Celular(3, "iPhone", "sumido") + "," + Celular(4, "Redmi", "pendente"))});
    TfrmCelular tela;
    Abrir(tela);
    EXPECT_EQ(Texto(tela, "lblChave"), "ABCD-EFGH-IJ");
    EXPECT_TRUE(Habilitado(tela, "btnNovaChave"));
    auto* abas = Controle<QTabWidget>(tela, "pcAbas");
    EXPECT_EQ(abas->tabText(abas->indexOf(Controle<QWidget>(tela, "tsCelulares"))), "Celulares (2 aguardando)");
    EXPECT_EQ(Linha(tela, 2, 1), "Bloqueado") << "an unknown status is a blocked phone";

    struct TCaso {
        int Linha;
        bool Aceitar, Recusar, Bloquear;
    };
    auto* lista = Controle<QTreeWidget>(tela, "lvCel");
    EXPECT_EQ(lista->selectedItems().value(0), lista->topLevelItem(0)) << "a waiting phone is selected";
    // Expected buttons per row. Pending row 0 can be accepted or refused, approved row 1 can only
    // be blocked, and row 2 (status "sumido", shown as blocked) can only be accepted.
    for (const TCaso& c : {TCaso{0, true, true, false}, TCaso{1, false, false, true}, TCaso{2, true, false, false}}) {
        lista->clearSelection();
        lista->topLevelItem(c.Linha)->setSelected(true);
        EXPECT_EQ(Habilitado(tela, "btnAceitar"), c.Aceitar) << c.Linha;
        EXPECT_EQ(Habilitado(tela, "btnRecusar"), c.Recusar) << c.Linha;
        EXPECT_EQ(Habilitado(tela, "btnBloquear"), c.Bloquear) << c.Linha;
    }
}

TEST_F(TelaDosCelulares, ChaveVaziaNaoLiberaNovaChave)
{
    // The key is empty and so is the phone list.
    Servidor.Roteirizar("GET", "/celular", {200, Painel("", "")});
    TfrmCelular tela;
    tela.show();
    ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado() && Pedidos() == 1; }));
    EXPECT_EQ(Texto(tela, "lblMsg"), "O servidor devolveu a chave do celular em formato inesperado.");
    EXPECT_EQ(Texto(tela, "lblAtivarMsg"), Texto(tela, "lblMsg"));
    EXPECT_FALSE(Habilitado(tela, "btnNovaChave"));
    // The key label keeps "..." instead of showing an empty key.
    EXPECT_EQ(Texto(tela, "lblChave"), "...");
}

TEST_F(TelaDosCelulares, AtualizacaoSilenciosaUltrapassadaPorUmaAcaoEDescartada)
{
    Servidor.Roteirizar("GET", "/celular", {200, Painel("ABCDEFGHIJ", Celular(1, "Moto G", "pendente"))});
    TfrmCelular tela;
    Abrir(tela);
    // The refresh answers late with the phone still waiting; meanwhile the phone is accepted.
    Servidor.Roteirizar("GET", "/celular", {200, Painel("ABCDEFGHIJ", Celular(1, "Moto G", "pendente")), 600ms});
    Servidor.Roteirizar("POST", "/celular/1/aprovar", {200, EnvelopeOk("[" + Celular(1, "Moto G", "aprovado") + "]")});
    tela.AtualizarEmSilencio();
    // Answers yes to the confirmation that accepting asks for. Its text is checked at the end.
    Dialogos.Responder(true);
    Clicar(tela, "btnAceitar");
    // Two GETs means the initial load plus the delayed silent refresh.
    ASSERT_TRUE(EsperarAte([&] { return Pedidos() == 2 && !tela.Ocupado(); }));
    // Waiting 900 ms outlasts the 600 ms delay. A row still reading "Liberado" then shows that the
    // stale reply was not applied.
    QTest::qWait(900); // the late refresh arrives
    EXPECT_EQ(Linha(tela, 0, 1), "Liberado");
    EXPECT_EQ(Texto(tela, "lblMsg"), "Celular liberado. No app, ele entra sozinho em alguns segundos.");
    EXPECT_EQ(Dialogos.Ultimo().Texto,
        "Liberar o celular \"Moto G\"?\r\n\r\nEle vai poder dar entrada, saída e operar o caixa com o login de um "
        "usuário da empresa.");
}

TEST_F(TelaDosCelulares, EnderecoDoAppDoServidorENovaChave)
{
    // The panel has no "dispositivos" list and is marked as not available for download. The link
    // label then carries the unpublished-app suffix.
    const auto painel = [](const char* chave) {
        return EnvelopeOk(std::string(R"({"chave": ")") + chave
            + R"(", "qr": "q", "download_url": "https://app.example/android", "download_disponivel": false})");
    };
    Servidor.Roteirizar("GET", "/celular", {200, painel("ABCDEFGHIJ")});
    // A new key is answered with a different key, so the grouped label shows when the reply has
    // been applied.
    Servidor.Roteirizar("POST", "/celular/chave", {200, painel("KLMNPQRSTU")});
    TfrmCelular tela;
    Abrir(tela);
    const QString link = "Link: https://app.example/android  (app ainda não publicado - fale com o suporte)";
    EXPECT_EQ(Texto(tela, "lblApkUrl"), link);

    Dialogos.Responder(true);
    Clicar(tela, "btnNovaChave");
    ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado() && Texto(tela, "lblChave") == "KLMN-PQRS-TU"; }));
    EXPECT_EQ(Dialogos.Ultimo().Texto,
        "Gerar uma nova chave?\r\n\r\nA chave atual para de funcionar e os pedidos que estão aguardando são "
        "cancelados. Os celulares já liberados continuam funcionando.");
    EXPECT_EQ(Texto(tela, "lblAtivarMsg"), "Nova chave gerada. A anterior não vale mais.");
    // The link is rebuilt the same way from the new-key reply.
    EXPECT_EQ(Texto(tela, "lblApkUrl"), link);
}

TEST_F(TelaDosCelulares, SemPedidoNaAbaDeDownloadNemParaOOperador)
{
    Servidor.Roteirizar("GET", "/celular", {200, Painel("ABCDEFGHIJ", "")});
    {
        TfrmCelular tela;
        tela.show();
        ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado() && Pedidos() == 1; }));
        // No tab switch here, so the download tab is still current and the refresh must send no
        // request.
        tela.AtualizarEmSilencio(); // "Baixar o app" is the active tab
        QTest::qWait(100);
        EXPECT_EQ(Pedidos(), 1u);
    }
    Sessao().Perfil = "operador";
    TfrmCelular tela;
    tela.show();
    QTest::qWait(100);
    tela.AtualizarEmSilencio();
    QTest::qWait(100);
    // The count is still the one load made by the first screen. The operator's screen made no
    // request, not even when shown.
    EXPECT_EQ(Pedidos(), 1u);
    EXPECT_EQ(Controle<QTabWidget>(tela, "pcAbas")->count(), 1);
    EXPECT_EQ(Texto(tela, "lblApkUrl"), QStringLiteral("Link: ") + QString::fromLatin1(EnderecoApkPadrao));
}

} // namespace
