/*
 * Checks three configuration screens against scripted server replies: the station screen, which
 * lists this computer's printers and saves the chosen printer and paper; the print policy screen;
 * and the accounting e-mail screen. The TelasDeConfiguracao fixture points the client at Servidor,
 * logs in as admin, and hands TImpressorasDaMaquina to TTrocaImpressoras for the life of each
 * test. Enviado parses a given request's body so each test can compare what was sent. The policy
 * and e-mail tests also check that fields the screen does not edit go back as loaded and that no
 * mail password is sent.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <nlohmann/json.hpp>

#include "DialogosFalsos.h"
#include "Rvx.Impressora.h"
#include "Rvx.Session.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "uConfigEmail.h"
#include "uConfigEstacao.h"
#include "uConfigImpressao.h"

namespace {

using nlohmann::ordered_json;

// This computer's printers: two, the second being the default.
class TImpressorasDaMaquina final : public IImpressoras {
public:
    // Padrao returns the printer that Instaladas lists second, so the expected combo order,
    // Bematech then Epson, differs from the installed order.
    QString Padrao() const override { return QStringLiteral("Bematech"); }
    QStringList Instaladas() const override { return {QStringLiteral("Epson TM-T20"), QStringLiteral("Bematech")}; }
    double MargemEsquerdaMm(const QString&) const override { return 0; }
    std::vector<QPageSize> Papeis(const QString&) const override { return {}; }
    QString Imprimir(const std::vector<TPaginaPronta>&, const QString&) override { return {}; }
};

class TelasDeConfiguracao : public ::testing::Test {
protected:
    TServidorFalso Servidor;
    TDialogosFalsos Dialogos;
    TImpressorasDaMaquina Impressoras;
    // Built from Impressoras, which is declared just before it and so is already constructed.
    // Members are destroyed in reverse order, so Troca goes first.
    TTrocaImpressoras Troca{Impressoras};

    void SetUp() override
    {
        ApontarClientePara(Servidor);
        Sessao().Limpar();
        Sessao().DefinirTokens("tk", "rf");
        Sessao().Perfil = "admin";
    }
    void TearDown() override { Sessao().Limpar(); }
    // indice counts the requests with that method and path in the order they were made.
    ordered_json Enviado(const char* metodo, const char* caminho, size_t indice = 0) const
    {
        return ordered_json::parse(Servidor.Requisicoes(metodo, caminho).at(indice).Corpo);
    }
    // Every item text in order, so a test compares the whole list, placement included.
    static QStringList Itens(const QComboBox* lista)
    {
        QStringList itens;
        for (int i = 0; i < lista->count(); ++i)
            itens << lista->itemText(i);
        return itens;
    }
};

TEST_F(TelasDeConfiguracao, EstacaoMostraEGuardaAImpressoraEOPapel)
{
    struct TCaso {
        const char* Impressora;
        const char* Papel;
        QStringList Lista;
        const char* Selecionada;
        const char* Salvo;
        const char* PapelSalvo;
    };
    const QStringList daMaquina{"(impressora padrão do sistema)", "Bematech", "Epson TM-T20"};
    // A blank printer shows the system-default entry and saves blank. A different-case name
    // matches the installed "Epson TM-T20" and saves the installed spelling. An unknown name is
    // appended, selected and saved as stored. Paper 58 stays, while blank and 57 both save as 80.
    const TCaso casos[] = {
        {"", "", daMaquina, "(impressora padrão do sistema)", "", "80"},
        {"epson tm-t20", "58", daMaquina, "Epson TM-T20", "Epson TM-T20", "58"},
        {"Elgin i9 do caixa 2", "57", daMaquina + QStringList{"Elgin i9 do caixa 2"}, "Elgin i9 do caixa 2",
            "Elgin i9 do caixa 2", "80"},
    };
    // One screen per case, each loading once: the fake server serves the replies in order.
    for (const TCaso& caso : casos)
        Servidor.Roteirizar("GET", "/estacao",
            {200,
                EnvelopeOk(std::string(R"({"apelido": "Caixa 1", "impressora_ticket": ")") + caso.Impressora
                    + R"(", "papel": ")" + caso.Papel + "\"}")});
    // One PUT reply serves all three saves, since the server keeps serving a route's last reply.
    Servidor.Roteirizar("PUT", "/estacao", {200, EnvelopeOk()});
    // Indexes each case's PUT, since all three saves go to the same route.
    size_t salvos = 0;
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Impressora);
        TfrmConfigEstacao tela;
        tela.show();
        // The apelido appearing marks the end of the load.
        ASSERT_TRUE(EsperarAte([&] { return Controle<QLineEdit>(tela, "edtApelido")->text() == "Caixa 1"; }));
        const auto* impressoras = Controle<QComboBox>(tela, "cmbImpressora");
        EXPECT_EQ(Itens(impressoras), caso.Lista) << "the default printer first";
        EXPECT_EQ(impressoras->currentText(), QString::fromUtf8(caso.Selecionada));
        Digitar(tela, "edtApelido", "  Saída  ");
        Clicar(tela, "btnSalvar");
        // Saving closes the station screen with mrOk, unlike the policy screen below, which stays
        // open.
        ASSERT_TRUE(EsperarAte([&] { return tela.result() == mrOk; }));
        const ordered_json corpo = Enviado("PUT", "/estacao", salvos++);
        EXPECT_EQ(corpo["apelido"], "Saída");
        EXPECT_EQ(corpo["impressora_ticket"], caso.Salvo);
        EXPECT_EQ(corpo["papel"], caso.PapelSalvo);
        EXPECT_EQ(Dialogos.Ultimo().Texto, "Preferências da estação salvas.");
    }
}

TEST_F(TelasDeConfiguracao, ImpressaoLePoliticasSemDiferencaDeCaixaESalvaAsDesconhecidasComoSempre)
{
    // Stored policies differ in case and spacing, and imp_mensalista_entrada holds a value the
    // screen does not know. Known values read as their matching option, and the unknown one as
    // "Imprime sempre".
    Servidor.Roteirizar("GET", "/configuracoes",
        {200, EnvelopeOk(R"({"nome_fantasia": "Pátio", "imp_avulso_entrada": " SEMPRE ", "imp_avulso_saida": "nunca",
            "imp_mensalista_entrada": "as vezes", "imp_mensalista_saida": "Perguntar",
            "imp_fechamento_caixa": "DETALHADO", "email_contabilidade": "c@x.com", "smtp_host": "smtp.x.com",
            "tem_smtp_senha": true, "vagas_total": 12})")});
    Servidor.Roteirizar("PUT", "/configuracoes", {200, EnvelopeOk()});
    TfrmConfigImpressao tela;
    tela.show();
    ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado(); }));
    EXPECT_EQ(Controle<QComboBox>(tela, "cmbAvEnt")->currentText(), "Imprime sempre");
    EXPECT_EQ(Controle<QComboBox>(tela, "cmbAvSai")->currentText(), "Não imprime");
    EXPECT_EQ(Controle<QComboBox>(tela, "cmbMeEnt")->currentText(), "Imprime sempre") << "unknown value";
    EXPECT_EQ(Controle<QComboBox>(tela, "cmbMeSai")->currentText(), "Pergunta antes");
    EXPECT_EQ(Controle<QComboBox>(tela, "cmbCaixa")->currentText(), "Detalhado (com os carros)");
    auto* salvar = Controle<QPushButton>(tela, "btnSalvar");
    // Loading counts as no change, so saving starts disabled.
    EXPECT_FALSE(salvar->isEnabled());

    // Index 1 of cmbAvSai is the option sent as "perguntar", as the body check below shows.
    Controle<QComboBox>(tela, "cmbAvSai")->setCurrentIndex(1);
    EXPECT_TRUE(salvar->isEnabled());
    Clicar(tela, "btnSalvar");
    ASSERT_TRUE(EsperarAte([&] { return !Servidor.Requisicoes("PUT", "/configuracoes").empty() && !tela.Ocupado(); }));
    EXPECT_EQ(Texto(tela, "lblMensagem"), "Salvo. Vale já na próxima entrada ou saída, em qualquer computador.");
    EXPECT_TRUE(tela.isVisible()) << "stays open";
    EXPECT_FALSE(salvar->isEnabled()) << "until the next change";
    const ordered_json corpo = Enviado("PUT", "/configuracoes");
    // Every policy goes back lowercased and trimmed, the unknown one as "sempre", including those
    // never touched. Fields of other screens and vagas_total return as loaded, and no smtp_senha
    // is sent despite tem_smtp_senha.
    EXPECT_EQ(corpo["imp_avulso_entrada"], "sempre");
    EXPECT_EQ(corpo["imp_avulso_saida"], "perguntar");
    EXPECT_EQ(corpo["imp_mensalista_entrada"], "sempre");
    EXPECT_EQ(corpo["imp_mensalista_saida"], "perguntar");
    EXPECT_EQ(corpo["imp_fechamento_caixa"], "detalhado");
    EXPECT_EQ(corpo["email_contabilidade"], "c@x.com");
    EXPECT_EQ(corpo["smtp_host"], "smtp.x.com");
    EXPECT_EQ(corpo["vagas_total"], 12);
    EXPECT_FALSE(corpo.contains("smtp_senha"));
}

TEST_F(TelasDeConfiguracao, ContabilidadeTestaSoOQueEstaSalvoEPerguntaAntesDePerder)
{
    Servidor.Roteirizar("GET", "/configuracoes",
        {200, EnvelopeOk(R"({"nome_fantasia": "Pátio", "smtp_host": "smtp.x.com", "smtp_porta": 2525,
            "smtp_usuario": "u", "smtp_ssl": false, "imp_avulso_saida": "nunca"})")});
    Servidor.Roteirizar("PUT", "/configuracoes", {200, EnvelopeOk()});
    Servidor.Roteirizar("POST", "/configuracoes/email-teste", {200, EnvelopeOk(R"({"destino": "contab@x.com"})")});
    TfrmConfigEmail tela;
    tela.show();
    ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado(); }));
    auto* testar = Controle<QPushButton>(tela, "btnTestar");
    // Testing needs an accounting e-mail; typing one enables the button.
    EXPECT_FALSE(testar->isEnabled()) << "no accounting e-mail yet";

    Digitar(tela, "edtContabEmail", " contab@x.com ");
    EXPECT_TRUE(testar->isEnabled());
    // The test mail uses what is saved on the server, so with an unsaved edit the click is refused
    // with a message and no POST is made.
    Clicar(tela, "btnTestar");
    EXPECT_EQ(Texto(tela, "lblMensagem"), "Salve antes de testar: o teste usa o que está gravado no servidor.");
    EXPECT_TRUE(Servidor.Requisicoes("POST", "/configuracoes/email-teste").empty());

    Digitar(tela, "edtResp", "Rita");
    Clicar(tela, "btnSalvar");
    ASSERT_TRUE(EsperarAte([&] { return Texto(tela, "lblMensagem") == "Dados salvos."; }));
    // The typed e-mail is trimmed, while the SMTP fields and the print policy, never touched here,
    // return as loaded.
    const ordered_json corpo = Enviado("PUT", "/configuracoes");
    EXPECT_EQ(corpo["email_contabilidade"], "contab@x.com");
    EXPECT_EQ(corpo["responsavel_contabilidade"], "Rita");
    EXPECT_EQ(corpo["smtp_host"], "smtp.x.com");
    EXPECT_EQ(corpo["smtp_porta"], 2525);
    EXPECT_EQ(corpo["smtp_usuario"], "u");
    EXPECT_EQ(corpo["smtp_ssl"], false);
    EXPECT_EQ(corpo["imp_avulso_saida"], "nunca");
    EXPECT_FALSE(corpo.contains("smtp_senha"));

    // Once saved, the test POSTs only the destination address.
    Clicar(tela, "btnTestar");
    ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado(); }));
    EXPECT_EQ(Texto(tela, "lblMensagem"), "E-mail de teste enviado para contab@x.com. Confira a caixa de entrada.");
    EXPECT_EQ(Enviado("POST", "/configuracoes/email-teste"), ordered_json::parse(R"({"destino": "contab@x.com"})"));

    // Closing with unsaved edits asks; "Não" keeps the screen.
    Digitar(tela, "edtContabFone", "1133334444");
    // No keeps the screen open; the next click, answered yes, closes it with mrCancelar.
    Dialogos.Responder(false);
    Clicar(tela, "btnCancelar");
    EXPECT_EQ(
        Dialogos.Ultimo().Texto, "Há alterações que não foram salvas.\nSair mesmo assim e perder essas alterações?");
    EXPECT_TRUE(tela.isVisible());
    Dialogos.Responder(true);
    Clicar(tela, "btnCancelar");
    EXPECT_FALSE(tela.isVisible());
    EXPECT_EQ(tela.result(), mrCancelar);
}

TEST_F(TelasDeConfiguracao, ContabilidadeMostraAFalhaDoTesteComoVeio)
{
    // The 502 reply's message must be shown exactly as the server wrote it.
    Servidor.Roteirizar("GET", "/configuracoes", {200, EnvelopeOk(R"({"email_contabilidade": "c@x.com"})")});
    Servidor.Roteirizar("POST", "/configuracoes/email-teste",
        {502, EnvelopeErro("email_nao_entregue", "O servidor de e-mail não aceitou a mensagem: 550.")});
    TfrmConfigEmail tela;
    tela.show();
    ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado(); }));
    Clicar(tela, "btnTestar");
    ASSERT_TRUE(EsperarAte([&] { return Texto(tela, "lblMensagem").contains("550"); }));
    EXPECT_EQ(Texto(tela, "lblMensagem"), "O servidor de e-mail não aceitou a mensagem: 550.");
    // A failed test mail leaves nothing unsaved, so rejecting closes without asking.
    tela.reject();
    EXPECT_TRUE(Dialogos.Pedidos().empty()) << "nothing unsaved, nothing asked";
}

} // namespace
