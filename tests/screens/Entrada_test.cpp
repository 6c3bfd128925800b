/*
 * Drives the vehicle entry screen against a scripted fake server and stubbed dialogs. It covers
 * plate rules and key filtering, and the lookup that fills model and colour and shows a coloured
 * notice. It also covers validation, the POST to /patio with its Idempotency-Key, receipt
 * printing, and opening the screen from the main window. The TelaDeEntrada fixture gives each test
 * a fresh server and session, and its NovoServidor lets a table of cases start over for each case.
 * Tests act through keys or clicks, then wait until Ocupado() is false before checking labels,
 * focus and the requests the server recorded.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <memory>
#include <nlohmann/json.hpp>

#include "../printing/AmostrasComprovante.h"
#include "DialogosFalsos.h"
#include "Rvx.Impressora.h"
#include "Rvx.Session.h"
#include "Rvx.Tabela.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "uEntrada.h"
#include "uPrincipal.h"
#include "uPrincipalPatio.h"

// Readable texts in failure messages.
inline void PrintTo(const QString& texto, std::ostream* saida)
{
    *saida << '"' << texto.toStdString() << '"';
}

namespace {

using nlohmann::json;

// Lookup path of the default plate that Buscar types; Consultas counts only requests on this path.
constexpr char Rota[] = "/placas/ABC1234";

// A lookup answer is the given JSON object string passed through EnvelopeOk, like every other
// scripted success.
std::string Consulta(const std::string& dados)
{
    return EnvelopeOk(dados);
}

// Builds the /patio reply: a ticket object with id and numero, plus the print rule. Cases here use
// "nunca", "perguntar", "sempre" and a padded " NUNCA ".
std::string Entrada(int id, const char* numero, const char* imprimir)
{
    return EnvelopeOk(json{{"ticket", {{"id", id}, {"numero", numero}}}, {"imprimir", imprimir}}.dump());
}

// Owns the fake server, the dialog stub and the screen under test. Helpers reach controls by
// object name, so renaming a widget in the screen breaks them.
class TelaDeEntrada : public ::testing::Test {
protected:
    // Held by pointer so that NovoServidor can replace it partway through a test.
    std::unique_ptr<TServidorFalso> Servidor;
    TDialogosFalsos Dialogos;
    std::unique_ptr<TfrmEntrada> Tela;

    void SetUp() override
    {
        Sessao().Limpar();
        NovoServidor();
    }
    // A fresh script (and a fresh session) for each case of a table.
    void NovoServidor()
    {
        // The old screen is destroyed before its server is replaced, so no screen from an earlier
        // case lives on into the new script.
        Tela.reset();
        Servidor = std::make_unique<TServidorFalso>();
        ApontarClientePara(*Servidor);
        Sessao().DefinirTokens("tk", "rf");
        // Any token refresh also gets 401, so a 401 on a call cannot be rescued by renewing the
        // token.
        Servidor->Roteirizar("POST", "/auth/refresh", {401, EnvelopeErro("token", "Expirado")});
        // Recorded dialogs are cleared along with the server, so each case counts only its own.
        Dialogos.Limpar();
    }
    void TearDown() override
    {
        Tela.reset();
        Sessao().Limpar();
    }

    // Waits until the window is active, so key clicks reach the focused control.
    void Abrir(bool soServico = false)
    {
        Tela = std::make_unique<TfrmEntrada>();
        Tela->SoServico = soServico;
        Tela->show();
        Tela->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Tela.get()));
    }
    QLineEdit* Placa() const { return Controle<QLineEdit>(*Tela, "edtPlaca"); }
    QComboBox* Modelo() const { return Controle<QComboBox>(*Tela, "cmbModelo"); }
    QComboBox* Cor() const { return Controle<QComboBox>(*Tela, "cmbCor"); }
    QPushButton* Confirmar() const { return Controle<QPushButton>(*Tela, "btnConfirmar"); }
    QString Mensagem() const { return Texto(*Tela, "lblMensagem"); }
    QString Aviso() const { return Texto(*Tela, "lblAviso"); }
    bool AvisoVisivel() const { return Controle<QFrame>(*Tela, "pnlAviso")->isVisible(); }

    // Presses Enter on the screen and waits for the call it started, if any.
    void Enter()
    {
        // Enter goes to whatever has focus, or to the screen itself when nothing does.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Tela.get(), Qt::Key_Return);
        // Not busy covers both the lookup and the registering call, whichever the Enter started.
        ASSERT_TRUE(EsperarAte([&] { return !Tela->Ocupado(); }));
    }
    // Selecting all first makes the typed keys replace the whole plate. The keys pass through the
    // screen's filter, unlike setText.
    void Digitar(const QString& placa)
    {
        Placa()->setFocus();
        Placa()->selectAll();
        QTest::keyClicks(Placa(), placa);
    }
    // Types the plate and presses Enter: the lookup.
    void Buscar(const QString& placa = QStringLiteral("ABC1234"))
    {
        Digitar(placa);
        Enter();
    }
    void Preencher(const QString& modelo, const QString& cor)
    {
        Modelo()->setEditText(modelo);
        Cor()->setEditText(cor);
    }
    // Only lookups of the default plate; other plates need their own Requisicoes call.
    size_t Consultas() const { return Servidor->Requisicoes("GET", Rota).size(); }
    std::vector<TRequisicaoFalsa> Entradas() const { return Servidor->Requisicoes("POST", "/patio"); }
    // False when the screen is still visible after the wait runs out.
    bool Fechou()
    {
        return EsperarAte([&] { return !Tela->isVisible(); });
    }
};

// ------------------------------------------------------------------ the plate

TEST(RegraDaPlaca, PadroesAntigoENovoSoComMaiusculasEDigitos)
{
    // Prefixo says the text can still grow into a plate; Completa says it already is one. "" and
    // "AB" are prefixes. "ABCD" fails because the fourth place needs a digit. "ABC12D3" fails
    // because only the fifth place may hold a letter. "ABC12345" is one character too long.
    struct TCaso {
        const char* Texto;
        bool Prefixo, Completa;
    };
    for (const TCaso& caso : {TCaso{"", true, false}, TCaso{"AB", true, false}, TCaso{"ABC1234", true, true},
             TCaso{"ABC1D23", true, true}, TCaso{"ABC1D2", true, false}, TCaso{"abc1234", false, false},
             TCaso{"ABC-123", false, false}, TCaso{"ABCD", false, false}, TCaso{"ABC12D3", false, false},
             TCaso{"AB 1234", false, false}, TCaso{"ÁBC1234", false, false}, TCaso{"ABC12345", false, false}}) {
        SCOPED_TRACE(caso.Texto);
        EXPECT_EQ(PrefixoDePlacaAceitavel(QString::fromUtf8(caso.Texto)), caso.Prefixo);
        EXPECT_EQ(PlacaValida(QString::fromUtf8(caso.Texto)), caso.Completa);
    }
}

TEST_F(TelaDeEntrada, DigitacaoFiltraCadaPosicao)
{
    Abrir();
    struct TCaso {
        const char* Teclas;
        const char* Resultado;
    };
    // Refused keys are dropped and lower case becomes capitals. "ABCD1" gives "ABC1", because D is
    // refused where a digit is due. "1AB." gives "AB", because no plate starts with a digit.
    for (const TCaso& caso :
        {TCaso{"abc1d23", "ABC1D23"}, TCaso{"-a b-c 1", "ABC1"}, TCaso{"ABCD1", "ABC1"}, TCaso{"abc12x34", "ABC1234"},
            TCaso{"ABC1D2E3", "ABC1D23"}, TCaso{"ABC12345", "ABC1234"}, TCaso{"1AB.", "AB"}}) {
        SCOPED_TRACE(caso.Teclas);
        Placa()->clear();
        QTest::keyClicks(Placa(), QString::fromUtf8(caso.Teclas));
        EXPECT_EQ(Placa()->text(), caso.Resultado);
    }
    // An accented letter is not a plate letter.
    QKeyEvent cedilha(QEvent::KeyPress, Qt::Key_Ccedilla, Qt::NoModifier, QString::fromUtf8("ç"));
    QApplication::sendEvent(Placa(), &cedilha);
    // The text is still "AB", left from the last case of the table.
    EXPECT_EQ(Placa()->text(), "AB");
    // A key typed over a selection is checked against what would result.
    Placa()->setText("ABC1234");
    // Typing D over index 3 would make "ABCD234", which is no plate prefix, so the key is refused.
    // Over index 4 it makes "ABC1D34", the newer pattern.
    Placa()->setSelection(3, 1);
    QTest::keyClick(Placa(), Qt::Key_D);
    EXPECT_EQ(Placa()->text(), "ABC1234");
    Placa()->setSelection(4, 1);
    QTest::keyClick(Placa(), Qt::Key_D);
    EXPECT_EQ(Placa()->text(), "ABC1D34");
    // Editing the plate never starts a lookup by itself.
    EXPECT_EQ(Servidor->Requisicoes("GET", "/placas/ABC1D34").size(), 0u);
}

TEST_F(TelaDeEntrada, PlacaColadaEConferidaNoEnter)
{
    Servidor->Roteirizar("GET", Rota, {200, Consulta(R"({"origem": "cadastro"})")});
    Abrir();
    struct TCaso {
        const char* Colado;
        bool Valida;
    };
    // Pasted text skips the key filter, so the check happens on Enter. Lower case is accepted
    // there and turned into capitals.
    for (const TCaso& caso : {TCaso{"ABC-1234", false}, TCaso{"AB1234", false}, TCaso{"abc1234", true}}) {
        SCOPED_TRACE(caso.Colado);
        Placa()->clear();
        Placa()->insert(QString::fromUtf8(caso.Colado)); // as a paste does: no key filter
        Enter();
        if (caso.Valida) {
            EXPECT_EQ(Placa()->text(), "ABC1234") << "pasted text also becomes capitals";
            EXPECT_TRUE(AvisoVisivel());
        } else {
            EXPECT_EQ(Mensagem(), "Placa inválida. Use ABC1234 ou ABC1D23.");
            EXPECT_TRUE(Placa()->hasFocus());
        }
    }
    // rfind with position 0 is a prefix test, so every lookup path is counted, whatever plate it
    // asks for.
    size_t consultas = 0;
    for (const TRequisicaoFalsa& pedido : Servidor->Requisicoes())
        consultas += pedido.Caminho.rfind("/placas/", 0) == 0;
    EXPECT_EQ(consultas, 1u) << "only the valid paste reached the server";
}

// ------------------------------------------------------------------ the lookup

TEST_F(TelaDeEntrada, PrimeiroEnterSoConsultaEPreencheModeloECor)
{
    // The 300 ms delay keeps the lookup in flight long enough to see the busy state.
    Servidor->Roteirizar("GET", Rota,
        {200, Consulta(R"({"origem": "cadastro", "marca": "GM", "modelo": "ONIX",
                                                        "cor": ""})"),
            std::chrono::milliseconds(300)});
    Abrir();
    // The colour is typed before the lookup; the reply's empty "cor" must leave it alone.
    Cor()->setEditText("AZUL");
    Digitar("ABC1234");
    QTest::keyClick(Placa(), Qt::Key_Return);
    // While busy, the button shows the call in progress, and every input is disabled.
    EXPECT_EQ(Confirmar()->text(), "Consultando...");
    for (QWidget* entrada : std::initializer_list<QWidget*>{Placa(), Modelo(), Cor(), Confirmar()})
        EXPECT_FALSE(entrada->isEnabled()) << entrada->objectName().toStdString();
    QTest::keyClick(Tela.get(), Qt::Key_Return); // a second Enter while busy is ignored
    ASSERT_TRUE(EsperarAte([&] { return !Tela->Ocupado(); }));

    EXPECT_EQ(Consultas(), 1u);
    EXPECT_TRUE(Entradas().empty()) << "the first Enter never posts the entry";
    EXPECT_EQ(Confirmar()->text(), "Confirmar entrada");
    EXPECT_TRUE(Placa()->isEnabled());
    EXPECT_EQ(Modelo()->currentText(), "ONIX");
    EXPECT_EQ(Cor()->currentText(), "AZUL") << "an empty colour from the server keeps the typed one";
    EXPECT_TRUE(AvisoVisivel());
    // The lookup carries the access token set in NovoServidor.
    EXPECT_EQ(Servidor->Requisicoes("GET", Rota).at(0).Cabecalho("Authorization"), "Bearer tk");
}

TEST_F(TelaDeEntrada, AvisoDeCadaConsultaComSuasCores)
{
    // Shared grey for the plain notices; the warnings use their own colour pairs.
    const QColor cinza("#6D6D6D");
    struct TCaso {
        const char* Nome;
        const char* Dados;
        const char* Aviso;
        QColor Cor, Fundo;
    };
    // The cases also fix priority. Already in the yard wins over a monthly contract. An expired
    // contract wins over another car inside. With a limit of 1 the text names the other car; at a
    // limit of 2 it gives the count.
    const std::vector<TCaso> casos = {
        {"no pátio, mesmo sendo mensalista",
            R"({"ja_no_patio": {"numero": "000512"}, "mensalista": {"nome": "ANA", "em_dia": true}})",
            "Este veículo JÁ ESTÁ NO PÁTIO (ticket 000512).", QColor("#C42A2A"), QColor("#FBE6E6")},
        {"mensalista com o outro carro dentro, limite 1",
            R"({"mensalista": {"nome": "ANA", "em_dia": true, "limite_veiculos": 1,
             "outro_no_patio": {"numero": "000498", "placa": "XYZ9A87", "dentro": 1}}})",
            "MENSALISTA ANA já tem o carro XYZ9A87 no pátio (ticket 000498). Esta entrada será cobrada como avulso.",
            QColor("#8C5000"), QColor("#FAEBDD")},
        {"mensalista no limite de 2",
            R"({"mensalista": {"nome": "BRUNO", "em_dia": true, "limite_veiculos": 2,
             "outro_no_patio": {"numero": "000498", "placa": "XYZ9A87", "dentro": 2}}})",
            "MENSALISTA BRUNO já tem 2 carros no pátio (limite do contrato: 2). Esta entrada será cobrada como avulso.",
            QColor("#8C5000"), QColor("#FAEBDD")},
        {"mensalista em dia",
            R"({"origem": "cadastro", "mensalista": {"nome": "CARLA", "em_dia": true, "limite_veiculos": 1}})",
            "MENSALISTA: CARLA. Contrato em dia, não cobra estacionamento.", QColor("#004080"), QColor("#E3EFFB")},
        {"mensalista vencido, mesmo com outro carro dentro",
            R"({"mensalista": {"nome": "DIOGO", "em_dia": false, "data_fim": "2024-03-31",
             "outro_no_patio": {"numero": "000498", "placa": "XYZ9A87"}}})",
            "MENSALISTA com contrato VENCIDO desde 31/03/2024. A entrada será cobrada como avulso.", QColor("#8C5000"),
            QColor("#FAEBDD")},
        {"cadastrado", R"({"origem": "cadastro", "modelo": "GOL", "cor": "PRATA"})",
            "Veículo já cadastrado. Tecle Enter para confirmar.", cinza, QColor("#F5F5F5")},
        {"consulta externa", R"({"origem": "consulta", "modelo": "HB20"})",
            "Dados encontrados na consulta da placa. Confira e tecle Enter.", cinza, QColor("#F5F5F5")},
        {"placa nova", R"({"origem": "nenhuma"})", "Placa nova: informe modelo e cor e tecle Enter para confirmar.",
            cinza, QColor("#F5F5F5")},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Each case gets a new server and screen, so its lookup answer is the only one scripted.
        NovoServidor();
        Servidor->Roteirizar("GET", Rota, {200, Consulta(caso.Dados)});
        Abrir();
        EXPECT_FALSE(AvisoVisivel()) << "hidden until a lookup answers";
        Buscar();
        EXPECT_TRUE(AvisoVisivel());
        EXPECT_EQ(Aviso(), QString::fromUtf8(caso.Aviso));
        // The text colour is read from the label's WindowText, and the background from the frame's
        // Window.
        EXPECT_EQ(Controle<QLabel>(*Tela, "lblAviso")->palette().color(QPalette::WindowText), caso.Cor);
        EXPECT_EQ(Controle<QFrame>(*Tela, "pnlAviso")->palette().color(QPalette::Window), caso.Fundo);
    }
}

TEST_F(TelaDeEntrada, JaNoPatioRecusaAteAPlacaMudar)
{
    Servidor->Roteirizar("GET", Rota, {200, Consulta(R"({"modelo": "ONIX", "cor": "PRETO",
                                                        "ja_no_patio": {"numero": "000512"}})")});
    // The second plate is reached below by replacing the last digit of the first.
    Servidor->Roteirizar("GET", "/placas/ABC1235", {200, Consulta(R"({"origem": "cadastro"})")});
    Servidor->Roteirizar("POST", "/patio", {201, Entrada(77, "000777", "nunca")});
    Abrir();
    Buscar();
    // Enter stays refused for as long as the plate is unchanged, with no new lookup and no POST.
    for (int vez = 0; vez < 2; ++vez) {
        Enter();
        EXPECT_EQ(Mensagem(), "Esta placa já está no pátio. Faça a saída antes de uma nova entrada.");
    }
    EXPECT_EQ(Consultas(), 1u);
    EXPECT_TRUE(Entradas().empty());

    // Changing a character hides the notice and clears the message, so the next Enter looks up
    // again.
    QTest::keyClick(Placa(), Qt::Key_Backspace);
    QTest::keyClick(Placa(), Qt::Key_5);
    EXPECT_FALSE(AvisoVisivel());
    EXPECT_TRUE(Mensagem().isEmpty());
    Enter();
    EXPECT_EQ(Aviso(), "Veículo já cadastrado. Tecle Enter para confirmar.");
    Enter();
    ASSERT_TRUE(Fechou());
    EXPECT_EQ(Tela->result(), mrOk);
    EXPECT_EQ(json::parse(Entradas().at(0).Corpo).at("placa"), "ABC1235");
}

TEST_F(TelaDeEntrada, MudarUmaLetraExigeNovaConsultaEMantemModeloECor)
{
    Servidor->Roteirizar("GET", Rota, {200, Consulta(R"({"origem": "cadastro", "modelo": "ONIX", "cor": "PRATA"})")});
    Servidor->Roteirizar("GET", "/placas/ABC1D34", {200, Consulta(R"({"origem": ""})")});
    Abrir();
    Buscar();
    // Replacing the fifth character makes a different plate. Model and colour are kept, but the
    // notice is hidden, so the next Enter is a lookup and not an entry.
    Placa()->setSelection(4, 1);
    QTest::keyClick(Placa(), Qt::Key_D);
    EXPECT_FALSE(AvisoVisivel());
    EXPECT_EQ(Modelo()->currentText(), "ONIX");
    EXPECT_EQ(Cor()->currentText(), "PRATA");
    Enter();
    EXPECT_EQ(Servidor->Requisicoes("GET", "/placas/ABC1D34").size(), 1u);
    EXPECT_TRUE(Entradas().empty());
    EXPECT_EQ(Aviso(), "Placa nova: informe modelo e cor e tecle Enter para confirmar.");
}

TEST_F(TelaDeEntrada, FalhaNaConsultaDeixaAPlacaDesconhecida)
{
    // Two answers on the same path: the first lookup fails with 500, and the next one succeeds.
    Servidor->Roteirizar("GET", Rota, {500, EnvelopeErro("interno", "Falha ao consultar a placa.")});
    Servidor->Roteirizar("GET", Rota, {200, Consulta(R"({"origem": "cadastro"})")});
    Abrir();
    Preencher("ONIX", "PRATA");
    Buscar();
    EXPECT_EQ(Mensagem(), "Falha ao consultar a placa.");
    EXPECT_FALSE(AvisoVisivel());
    EXPECT_TRUE(Placa()->hasFocus());
    // A failed lookup is reported in the message line only, and focus goes back to the plate.
    EXPECT_TRUE(Dialogos.Pedidos().empty());
    Enter();
    EXPECT_EQ(Consultas(), 2u) << "the next Enter looks the plate up again";
    EXPECT_TRUE(Entradas().empty());
    EXPECT_TRUE(Mensagem().isEmpty());
    EXPECT_TRUE(AvisoVisivel());
}

TEST_F(TelaDeEntrada, SugestoesChegamNaOrdemSemApagarODigitado)
{
    Servidor->Roteirizar(
        "GET", "/modelos", {200, EnvelopeOk(R"(["ONIX", "GOL", "HB20"])"), std::chrono::milliseconds(200)});
    Servidor->Roteirizar("GET", "/cores", {200, EnvelopeOk(R"(["BRANCO", "PRATA", "PRETO"])")});
    Abrir();
    Modelo()->setEditText("KWID");
    ASSERT_TRUE(EsperarAte([&] { return Modelo()->count() == 3; }));
    EXPECT_EQ(Modelo()->itemText(0), "ONIX");
    EXPECT_EQ(Modelo()->itemText(2), "HB20");
    EXPECT_EQ(Modelo()->currentText(), "KWID");
    ASSERT_EQ(Cor()->count(), 3);
    EXPECT_EQ(Cor()->itemText(1), "PRATA");
    // The colour list fills its items but selects none of them.
    EXPECT_TRUE(Cor()->currentText().isEmpty());

    // Typing in the lists is in capitals too.
    Cor()->lineEdit()->setFocus();
    QTest::keyClicks(Cor()->lineEdit(), "verde");
    EXPECT_EQ(Cor()->currentText(), "VERDE");
}

TEST_F(TelaDeEntrada, SemSugestoesAsListasFicamVazias)
{
    Servidor->Roteirizar("GET", "/modelos", {500, EnvelopeErro("interno", "x")});
    // {200, "", {}, true} is the form these tests use for a request left without a reply, as in
    // the "no reply" case below.
    Servidor->Roteirizar("GET", "/cores", {200, "", {}, true});
    Abrir();
    // Once the colour request has gone out, 100 ms lets both failures be handled before the lists
    // are checked.
    ASSERT_TRUE(EsperarAte([&] { return Servidor->Requisicoes("GET", "/cores").size() == 1; }));
    QTest::qWait(100);
    EXPECT_EQ(Modelo()->count(), 0);
    EXPECT_EQ(Cor()->count(), 0);
    EXPECT_TRUE(Dialogos.Pedidos().empty());
}

// ------------------------------------------------------------------ validation and registering

TEST_F(TelaDeEntrada, ModeloECorSaoObrigatorios)
{
    Servidor->Roteirizar("GET", Rota, {200, Consulta(R"({"origem": ""})")});
    Abrir();
    Buscar();
    struct TCaso {
        const char* Modelo;
        const char* Cor;
        const char* Mensagem;
        const char* Foco;
    };
    // Values of only spaces count as empty. Each message names the missing field, and focus moves
    // to that list.
    for (const TCaso& caso : {TCaso{"  ", "PRATA", "Informe o modelo do veículo.", "cmbModelo"},
             TCaso{"ONIX", " ", "Informe a cor do veículo.", "cmbCor"}}) {
        SCOPED_TRACE(caso.Mensagem);
        Preencher(caso.Modelo, caso.Cor);
        Enter();
        EXPECT_EQ(Mensagem(), QString::fromUtf8(caso.Mensagem));
        EXPECT_TRUE(Controle<QComboBox>(*Tela, caso.Foco)->hasFocus());
    }
    EXPECT_TRUE(Entradas().empty());
    EXPECT_TRUE(Dialogos.Pedidos().empty()) << "validation stays in the message line";
}

TEST_F(TelaDeEntrada, EntradaRegistradaSemImpressaoFechaComOk)
{
    struct TCaso {
        bool SoServico;
        const char* Titulo;
        const char* Sub;
        const char* Botao;
    };
    for (const TCaso& caso : {TCaso{false, "Entrada de veículo", "Digite a placa e tecle Enter", "Confirmar entrada"},
             TCaso{true, "Entrada para lavagem", "O tempo não será cobrado: só o serviço lançado no ticket",
                 "Registrar lavagem"}}) {
        SCOPED_TRACE(caso.Titulo);
        NovoServidor();
        // The model comes back in mixed case; it is expected in capitals in the request below.
        Servidor->Roteirizar("GET", Rota, {200, Consulta(R"({"origem": "cadastro", "modelo": "Onix"})")});
        // A padded, upper-case " NUNCA " still means no printing: no receipt request and no
        // question.
        Servidor->Roteirizar("POST", "/patio", {201, Entrada(41, "000041", " NUNCA ")});
        Abrir(caso.SoServico);
        EXPECT_EQ(Tela->windowTitle(), "Tarvola");
        EXPECT_EQ(Tela->size(), QSize(500, 482));
        EXPECT_EQ(Texto(*Tela, "lblNome"), QString::fromUtf8(caso.Titulo));
        EXPECT_EQ(Texto(*Tela, "lblSub"), QString::fromUtf8(caso.Sub));
        EXPECT_EQ(Confirmar()->text(), QString::fromUtf8(caso.Botao));
        EXPECT_TRUE(Placa()->hasFocus());

        Buscar();
        // The padded colour is sent trimmed, as "PRATA".
        Cor()->setEditText("  PRATA ");
        Enter();
        ASSERT_TRUE(Fechou());
        EXPECT_EQ(Tela->result(), mrOk);
        EXPECT_EQ(Tela->TicketId, 41);
        EXPECT_EQ(Tela->TicketNumero, "000041");
        EXPECT_EQ(Tela->TicketPlaca, "ABC1234");
        EXPECT_TRUE(Dialogos.Pedidos().empty());
        EXPECT_TRUE(Servidor->Requisicoes("GET", "/patio/41/impressao").empty());

        const auto pedidos = Entradas();
        ASSERT_EQ(pedidos.size(), 1u);
        // What the server suggests is shown, and sent, in capitals like what is typed.
        json esperado = {{"placa", "ABC1234"}, {"marca", ""}, {"modelo", "ONIX"}, {"cor", "PRATA"}};
        // Only the service-only mode adds tipo_ticket; the normal entry sends no ticket type.
        if (caso.SoServico)
            esperado["tipo_ticket"] = "servico";
        EXPECT_EQ(json::parse(pedidos[0].Corpo), esperado);
        // The key must be a lower-case UUID in the 8-4-4-4-12 form.
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                        .match(QString::fromStdString(pedidos[0].Cabecalho("Idempotency-Key")))
                        .hasMatch())
            << pedidos[0].Cabecalho("Idempotency-Key");
    }
}

TEST_F(TelaDeEntrada, ChaveMantidaSoParaRepetirDepoisDeFicarSemResposta)
{
    Servidor->Roteirizar("GET", Rota, {200, Consulta(R"({"origem": "cadastro", "modelo": "ONIX", "cor": "PRATA"})")});
    // Three answers to the POST in order: no reply, then a 422 failure, then a created ticket.
    Servidor->Roteirizar("POST", "/patio", {200, "", {}, true});
    Servidor->Roteirizar("POST", "/patio", {422, EnvelopeErro("validacao", "Modelo não aceito.")});
    Servidor->Roteirizar("POST", "/patio", {201, Entrada(9, "000009", "nunca")});
    Abrir();
    Buscar();

    Enter();
    EXPECT_FALSE(Mensagem().isEmpty()) << "no reply";
    EXPECT_TRUE(Tela->isVisible());
    Enter();
    EXPECT_EQ(Mensagem(), "Modelo não aceito.");
    EXPECT_TRUE(Tela->isVisible());
    Enter();
    ASSERT_TRUE(Fechou());
    EXPECT_EQ(Tela->result(), mrOk);

    const auto pedidos = Entradas();
    ASSERT_EQ(pedidos.size(), 3u);
    const std::string primeira = pedidos[0].Cabecalho("Idempotency-Key");
    // 36 characters is the length of a UUID in its hyphenated form: 32 hex digits and 4 hyphens.
    EXPECT_EQ(primeira.size(), 36u);
    EXPECT_EQ(pedidos[1].Cabecalho("Idempotency-Key"), primeira) << "a retry after no reply repeats the key";
    EXPECT_NE(pedidos[2].Cabecalho("Idempotency-Key"), primeira) << "after an answered failure the entry is new";
    EXPECT_EQ(pedidos[2].Cabecalho("Idempotency-Key").size(), 36u);
    // The retries post again without a new lookup.
    EXPECT_EQ(Consultas(), 1u);
}

TEST_F(TelaDeEntrada, NovaConsultaDescartaAChaveGuardada)
{
    Servidor->Roteirizar("GET", Rota, {200, Consulta(R"({"origem": "cadastro", "modelo": "ONIX", "cor": "PRATA"})")});
    Servidor->Roteirizar("GET", "/placas/ABC1235", {200, Consulta(R"({"origem": "cadastro", "modelo": "GOL",
                                                                     "cor": "PRETO"})")});
    // Only the first POST has an answer scripted. A new lookup of another plate must drop the key
    // kept after that unanswered POST.
    Servidor->Roteirizar("POST", "/patio", {200, "", {}, true});
    Abrir();
    Buscar();
    Enter();
    Buscar("ABC1235");
    Enter();
    const auto pedidos = Entradas();
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_NE(pedidos[0].Cabecalho("Idempotency-Key"), pedidos[1].Cabecalho("Idempotency-Key"))
        << "the key belongs to one plate's entry";
}

TEST_F(TelaDeEntrada, SessaoExpiradaFechaComAbortar)
{
    struct TCaso {
        const char* Nome;
        bool NaEntrada;
    };
    for (const TCaso& caso : {TCaso{"na consulta", false}, TCaso{"na entrada", true}}) {
        SCOPED_TRACE(caso.Nome);
        NovoServidor();
        // In the "na entrada" case the lookup succeeds, so the 401 comes from the POST; otherwise
        // it comes from the lookup.
        Servidor->Roteirizar("GET", Rota,
            caso.NaEntrada ? TRespostaFalsa{200, Consulta(R"({"modelo": "ONIX", "cor": "PRATA"})")}
                           : TRespostaFalsa{401, EnvelopeErro("token", "Expirado")});
        Servidor->Roteirizar("POST", "/patio", {401, EnvelopeErro("token", "Expirado")});
        Abrir();
        Buscar();
        if (caso.NaEntrada)
            Enter();
        ASSERT_TRUE(Fechou());
        EXPECT_EQ(Tela->result(), mrAbortar);
        // An expired session shows exactly one warning dialog and closes the screen with
        // mrAbortar.
        ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
        EXPECT_EQ(Dialogos.Ultimo().Tipo, taAviso);
        EXPECT_EQ(Dialogos.Ultimo().Texto, "Sua sessão expirou. Entre novamente.");
    }
}

// ------------------------------------------------------------------ the receipt

TEST_F(TelaDeEntrada, PerguntaSeImprimeComOResumo)
{
    Servidor->Roteirizar("GET", Rota, {200, Consulta(R"({"origem": "cadastro", "modelo": "ONIX", "cor": "PRATA"})")});
    Servidor->Roteirizar("POST", "/patio", {201, Entrada(41, "000041", "perguntar")});
    Abrir();
    Buscar();
    // Answers the next question with its cancel button, "Não imprimir", so no receipt is fetched.
    Dialogos.Responder(false);
    Enter();
    ASSERT_TRUE(Fechou());
    EXPECT_EQ(Tela->result(), mrOk);
    ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
    const TDialogoPedido& pergunta = Dialogos.Ultimo();
    EXPECT_EQ(pergunta.Tipo, taPergunta);
    EXPECT_EQ(pergunta.Titulo, "Comprovante");
    // The summary uses CRLF pairs, with two spaces before the plate in brackets.
    EXPECT_EQ(pergunta.Texto, "Entrada registrada: TICKET Nº 000041  (ABC1234)\r\n\r\nImprimir o comprovante?");
    EXPECT_EQ(pergunta.BotaoOk, "Imprimir");
    EXPECT_EQ(pergunta.BotaoCancelar, "Não imprimir");
    EXPECT_TRUE(Servidor->Requisicoes("GET", "/patio/41/impressao").empty());
}

// A printer that records what it was asked to print.
class TImpressoraAnotada final : public IImpressoras {
public:
    std::vector<QString> Impressoes;

    QString Padrao() const override { return QStringLiteral("Bematech"); }
    double MargemEsquerdaMm(const QString&) const override { return 0; }
    std::vector<QPageSize> Papeis(const QString&) const override { return {}; }
    QString Imprimir(const std::vector<TPaginaPronta>& paginas, const QString& nome) override
    {
        // A job with no pages is not recorded.
        if (!paginas.empty())
            Impressoes.push_back(nome);
        return {};
    }
};

TEST_F(TelaDeEntrada, ComprovanteImpressoFechaComOkSemAviso)
{
    TImpressoraAnotada impressora;
    TTrocaImpressoras troca(impressora);
    Servidor->Roteirizar("GET", Rota, {200, Consulta(R"({"origem": "cadastro", "modelo": "ONIX", "cor": "PRATA"})")});
    Servidor->Roteirizar("POST", "/patio", {201, Entrada(41, "004521", "sempre")});
    // The receipt data comes from the shared sample used by the printing tests.
    Servidor->Roteirizar("GET", "/patio/41/impressao", {200, EnvelopeOk(Amostras::Entrada().dump())});
    Abrir();
    Buscar();
    Enter();
    ASSERT_TRUE(Fechou());
    EXPECT_EQ(Tela->result(), mrOk);
    EXPECT_EQ(impressora.Impressoes, std::vector<QString>{"Bematech"}) << "printed once, on the station's printer";
    EXPECT_TRUE(Dialogos.Pedidos().empty());
}

TEST_F(TelaDeEntrada, ComprovanteQueFalhaAvisaEFechaComOk)
{
    Servidor->Roteirizar("GET", Rota, {200, Consulta(R"({"origem": "cadastro", "modelo": "ONIX", "cor": "PRATA"})")});
    Servidor->Roteirizar("POST", "/patio", {201, Entrada(41, "000041", "sempre")});
    Servidor->Roteirizar("GET", "/patio/41/impressao",
        {500, EnvelopeErro("interno", "Dados do comprovante indisponíveis."), std::chrono::milliseconds(1500)});
    Abrir();
    Buscar();
    QTest::keyClick(Tela.get(), Qt::Key_Return);
    ASSERT_TRUE(EsperarAte([&] { return Entradas().size() == 1 && Tela->Ocupado(); }));
    EXPECT_EQ(Confirmar()->text(), "Aguarde...") << "busy while the receipt is fetched";
    // Registered, its receipt on the way: leaving now would report a cancel.
    ASSERT_TRUE(EsperarAte([&] { return !Servidor->Requisicoes("GET", "/patio/41/impressao").empty(); }));
    // Both Escape and Cancel are ignored here: the entry already exists, so the screen stays open
    // and ends with mrOk.
    QTest::keyClick(Tela.get(), Qt::Key_Escape);
    QTest::mouseClick(Controle<QPushButton>(*Tela, "btnCancelar"), Qt::LeftButton);
    EXPECT_TRUE(Tela->isVisible());
    ASSERT_TRUE(Fechou());
    EXPECT_EQ(Tela->result(), mrOk);
    EXPECT_EQ(Tela->TicketNumero, "000041");
    const auto impressao = Servidor->Requisicoes("GET", "/patio/41/impressao");
    ASSERT_EQ(impressao.size(), 1u);
    // The receipt is asked for with the query tipo=entrada.
    EXPECT_EQ(impressao[0].Consulta, "tipo=entrada");
    ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
    EXPECT_EQ(Dialogos.Ultimo().Tipo, taAviso);
    // The warning repeats the summary, gives the server's reason, and points to reprinting from
    // the main window.
    EXPECT_EQ(Dialogos.Ultimo().Texto,
        "Entrada registrada: TICKET Nº 000041  (ABC1234)\r\n\r\nO comprovante não foi impresso:\r\n"
        "Dados do comprovante indisponíveis.\r\n\r\nPara imprimir depois, use Reimprimir (Ctrl+P) na tela "
        "principal.");
}

// ------------------------------------------------------------------ opened from the main window

class EntradaPelaJanela : public TelaDeEntrada {
protected:
    std::unique_ptr<TfrmPrincipal> Janela;

    void SetUp() override
    {
        TelaDeEntrada::SetUp();
        // The main window's calls at start and at Encerrar get scripted answers here, before any
        // window is shown.
        Sessao().Perfil = "operador";
        Servidor->Roteirizar("POST", "/auth/logout", {200, EnvelopeOk()});
        Servidor->Roteirizar("GET", "/caixa/atual", {200, EnvelopeOk("null")});
    }
    // Shows the window once the test has scripted its answers; the first yard is empty.
    void AbrirJanela(const std::string& patioDepois = "[]")
    {
        // Two /patio answers in order: an empty yard on opening, then patioDepois for the reload
        // after an entry.
        Servidor->Roteirizar("GET", "/patio", {200, EnvelopeOk("[]")});
        Servidor->Roteirizar("GET", "/patio", {200, EnvelopeOk(patioDepois)});
        Janela = std::make_unique<TfrmPrincipal>();
        Janela->show();
        ASSERT_TRUE(
            EsperarAte([&] { return !Servidor->Requisicoes("GET", "/patio").empty() && !Janela->Carregando(); }));
    }
    void TearDown() override
    {
        // Encerrar runs before the window is destroyed, while its scripted answers are still in
        // place.
        if (Janela)
            Janela->Encerrar();
        Janela.reset();
        TelaDeEntrada::TearDown();
    }
};

TEST_F(EntradaPelaJanela, F2RegistraERecarregaSelecionandoONovoTicket)
{
    Servidor->Roteirizar("GET", Rota, {200, Consulta(R"({"origem": "cadastro", "modelo": "ONIX", "cor": "PRATA"})")});
    Servidor->Roteirizar("POST", "/patio", {201, Entrada(41, "000041", "nunca")});
    AbrirJanela(R"([{"id": 40, "numero": "000040", "placa": "XYZ9A87", "status": "aberto"},
                    {"id": 41, "numero": "000041", "placa": "ABC1234", "status": "aberto"}])");
    bool lavagem = true;
    // The callback drives the screen as soon as it opens. The first click is the lookup, and the
    // second posts the entry.
    AoAbrir<TfrmEntrada>([&](TfrmEntrada& tela) {
        lavagem = tela.SoServico;
        Controle<QLineEdit>(tela, "edtPlaca")->setText("ABC1234");
        Controle<QPushButton>(tela, "btnConfirmar")->click();
        ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado(); }));
        Controle<QPushButton>(tela, "btnConfirmar")->click();
    });
    // The entry action opens the screen in normal mode, so lavagem becomes false.
    Controle<QAction>(*Janela, "actEntrada")->trigger();
    EXPECT_FALSE(lavagem);
    ASSERT_EQ(Entradas().size(), 1u);
    // The reload returns two rows, and the current row must be the new ticket.
    ASSERT_TRUE(EsperarAte([&] { return Janela->Patio().Linhas() == 2 && !Janela->Carregando(); }));
    const QModelIndex atual = Controle<QTableView>(*Janela, "dbgPatio")->currentIndex();
    EXPECT_EQ(Janela->Patio().Valor(atual.row(), QString::fromLatin1(CampoPatio::Ticket)).toString(), "000041")
        << "the new ticket is selected";
    EXPECT_TRUE(Janela->isVisible());
    EXPECT_TRUE(Dialogos.Pedidos().empty());
}

TEST_F(EntradaPelaJanela, AbortarDaEntradaFechaAJanela)
{
    Servidor->Roteirizar("GET", Rota, {401, EnvelopeErro("token", "Expirado")});
    AbrirJanela();
    bool lavagem = false;
    AoAbrir<TfrmEntrada>([&](TfrmEntrada& tela) {
        lavagem = tela.SoServico;
        Controle<QLineEdit>(tela, "edtPlaca")->setText("ABC1234");
        Controle<QPushButton>(tela, "btnConfirmar")->click();
    });
    // The wash action opens the screen in service-only mode. A 401 on its lookup aborts the
    // screen, and the window then shuts down and hides.
    Controle<QAction>(*Janela, "actLavagem")->trigger();
    EXPECT_TRUE(lavagem);
    EXPECT_TRUE(Janela->Encerrando());
    ASSERT_TRUE(EsperarAte([&] { return !Janela->isVisible(); }));
    ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
    EXPECT_EQ(Dialogos.Ultimo().Texto, "Sua sessão expirou. Entre novamente.");
}

} // namespace
