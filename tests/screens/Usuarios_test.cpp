/*
 * Tests the user-administration screen against the fake server and fake dialogs: how the list
 * reads and colours each user, and how edit, create, deactivate and password reset talk to the
 * server. Each test scripts the list route through Listar before building the screen, because
 * loading starts when the screen is shown. The static helpers reach the grid named "dbgUsuarios"
 * to read its memory table, select a row or read the current one. Listou waits for a given number
 * of list requests and for the screen to stop being busy, which tests use to tell that a save or
 * create triggered a reload.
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
#include "uUsuarioCad.h"
#include "uUsuarios.h"

namespace {

// An administrator on the provisional password, an inactive operator who never signed in, and
// an "ADMIN" in capitals, which is no administrator code.
const std::string TresUsuarios = R"([
  {"id": 1, "login": "ana", "nome": "Ana", "perfil": "admin", "ativo": true, "deve_trocar_senha": true,
   "ultimo_acesso": "2024-05-20T14:05:00Z"},
  {"id": 2, "login": "bia", "nome": "Bia", "perfil": "operador", "ativo": false, "ultimo_acesso": null},
  {"id": 3, "login": "caio", "nome": "Caio", "perfil": "ADMIN", "ativo": true}])";

// Server answer used both for creating a user and for resetting a password; its provisional
// password is what the dialogs must show back.
const std::string Caio
    = R"({"id": 3, "login": "caio", "nome": "Caio", "perfil": "operador", "ativo": true, "deve_trocar_senha": true,
          "senha_provisoria": "q8Lw2Zr4Tx"})";

class Usuarios : public ::testing::Test {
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
    // Scripts one list answer; the fake server keeps serving its last answer, so every later
    // reload gets the same three users.
    void Listar(const std::string& dados = TresUsuarios)
    {
        Servidor.Roteirizar("GET", "/usuarios", {200, EnvelopeOk(dados)});
    }
    void TearDown() override { Sessao().Limpar(); }

    size_t Listagens() const { return Servidor.Requisicoes("GET", "/usuarios").size(); }
    // The count alone turns true as soon as the request is sent; waiting also for the screen to
    // stop being busy means the answer is already in the grid.
    bool Listou(const TfrmUsuarios& tela, size_t vezes) const
    {
        return EsperarAte([&] { return Listagens() >= vezes && !tela.Ocupado(); });
    }
    // The grid's model must be a TTabelaMemoria for this cast to give a table.
    static const TTabelaMemoria& Tabela(const QObject& tela)
    {
        return *qobject_cast<const TTabelaMemoria*>(Controle<QTableView>(tela, "dbgUsuarios")->model());
    }
    static void Selecionar(const QObject& tela, int linha)
    {
        auto* grade = Controle<QTableView>(tela, "dbgUsuarios");
        // Column 0 of the given row; the row index follows the server's order.
        grade->setCurrentIndex(grade->model()->index(linha, 0));
    }
    static int LinhaAtual(const QObject& tela)
    {
        return Controle<QTableView>(tela, "dbgUsuarios")->currentIndex().row();
    }
};

TEST_F(Usuarios, ListaComSituacaoAcessoPerfilECores)
{
    Listar();
    TfrmUsuarios tela;
    // Before show the list has not been asked for yet, so only the loading text is there.
    EXPECT_EQ(Texto(tela, "lblMensagem"), "Carregando...");
    tela.show();
    ASSERT_TRUE(Listou(tela, 1));
    EXPECT_EQ(Texto(tela, "lblMensagem"), "3 usuários");
    // The last access is shown in local time, so the expected text is converted the same way and
    // the test holds in any time zone.
    const QString acessoDaAna
        = QDateTime::fromString("2024-05-20T14:05:00Z", Qt::ISODate).toLocalTime().toString("dd/MM/yy HH:mm");
    const TTabelaMemoria& t = Tabela(tela);
    const auto* cores = dynamic_cast<const TDelegadoCores*>(Controle<QTableView>(tela, "dbgUsuarios")->itemDelegate());
    ASSERT_TRUE(cores);
    struct TLinha {
        QStringList Valores;
        QColor Cor;
    };
    // An invalid QColor means the row keeps the default text colour. "ADMIN" in capitals reads as
    // Operador because only the exact code counts as administrator.
    const std::vector<TLinha> esperadas = {
        {{"ana", "Administrador", "Ativo (senha provisória)", acessoDaAna}, QColor(0x1A, 0x5A, 0xB0)},
        {{"bia", "Operador", "Inativo", "nunca"}, QColor(0x80, 0x80, 0x80)},
        {{"caio", "Operador", "Ativo", "nunca"}, QColor()},
    };
    ASSERT_EQ(t.Linhas(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QStringList valores;
        for (const char* campo : {"Login", "Perfil", "Situacao", "Ultimo"})
            valores << t.Valor(i, campo).toString();
        EXPECT_EQ(valores, esperadas[i].Valores);
        EXPECT_EQ(cores->CorDoTexto(i), esperadas[i].Cor);
    }
    // The first row is current after loading, and Ana is active, so the button offers to
    // deactivate; Bia is inactive, so selecting her turns it into Reativar.
    EXPECT_EQ(Controle<QPushButton>(tela, "btnAtivar")->text(), "Desativar");
    Selecionar(tela, 1);
    EXPECT_EQ(Controle<QPushButton>(tela, "btnAtivar")->text(), "Reativar");
}

TEST_F(Usuarios, ListaEmFormatoInesperadoEEditarSemLinhas)
{
    // An object where an array is expected gives the format message and an empty grid, and then
    // edit and password open nothing.
    Listar(R"({"id": 1})");
    TfrmUsuarios tela;
    tela.show();
    ASSERT_TRUE(Listou(tela, 1));
    EXPECT_EQ(Texto(tela, "lblMensagem"), "O servidor devolveu os usuários em formato inesperado.");
    Clicar(tela, "btnEditar");
    Clicar(tela, "btnSenha");
    EXPECT_TRUE(Dialogos.Pedidos().empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Usuarios, EdicaoMantemALinhaSelecionadaDepoisDeSalvar)
{
    Listar();
    Servidor.Roteirizar("PUT", "/usuarios/2", {200, EnvelopeOk(R"({"id": 2})")});
    TfrmUsuarios tela;
    tela.show();
    ASSERT_TRUE(Listou(tela, 1));
    Selecionar(tela, 1);
    AoAbrir<TfrmUsuarioCad>([](TfrmUsuarioCad& cad) {
        EXPECT_FALSE(Controle<QLineEdit>(cad, "edtLogin")->isEnabled());
        EXPECT_EQ(Texto(cad, "lblSub"), "bia");
        // The name is trimmed before it goes in the body, and combo index 1 is sent as the "admin"
        // profile.
        Digitar(cad, "edtNome", "  Beatriz ");
        Controle<QComboBox>(cad, "cmbPerfil")->setCurrentIndex(1);
        Controle<QCheckBox>(cad, "chkAtivo")->setChecked(true);
        Clicar(cad, "btnOk");
    });
    Clicar(tela, "btnEditar");
    ASSERT_TRUE(Listou(tela, 2));
    EXPECT_EQ(
        Servidor.Requisicoes("PUT", "/usuarios/2").at(0).Corpo, R"({"nome":"Beatriz","perfil":"admin","ativo":true})");
    // After saving, the list reloads and the edited row stays selected.
    EXPECT_EQ(LinhaAtual(tela), 1);
    EXPECT_EQ(Texto(tela, "lblMensagem"), "3 usuários");
}

TEST_F(Usuarios, NovoUsuarioMostraASenhaQueOServidorDefiniu)
{
    Listar();
    Servidor.Roteirizar("POST", "/usuarios", {201, EnvelopeOk(Caio)});
    TfrmUsuarios tela;
    tela.show();
    ASSERT_TRUE(Listou(tela, 1));
    AoAbrir<TfrmUsuarioCad>([](TfrmUsuarioCad& cad) {
        EXPECT_EQ(Texto(cad, "lblNome"), "Novo usuário");
        // A new user cannot be made inactive, so the body sent below has no "ativo" field.
        EXPECT_FALSE(Controle<QCheckBox>(cad, "chkAtivo")->isEnabled());
        Clicar(cad, "btnOk");
        // Checks run login first, then name; each failing OK leaves the dialog open with the
        // message and sends nothing.
        EXPECT_EQ(Texto(cad, "lblMensagem"), "Informe o login.");
        Digitar(cad, "edtLogin", "caio");
        Clicar(cad, "btnOk");
        EXPECT_EQ(Texto(cad, "lblMensagem"), "Informe o nome.");
        Digitar(cad, "edtNome", "Caio");
        Clicar(cad, "btnOk");
    });
    Clicar(tela, "btnNovo");
    ASSERT_TRUE(EsperarAte([&] { return !Dialogos.Pedidos().empty(); }));
    EXPECT_EQ(
        Servidor.Requisicoes("POST", "/usuarios").at(0).Corpo, R"({"login":"caio","nome":"Caio","perfil":"operador"})");
    EXPECT_EQ(Dialogos.Ultimo().Tipo, taInfo);
    EXPECT_EQ(Dialogos.Ultimo().Texto,
        "Usuário \"caio\" criado.\r\n\r\nSenha inicial: q8Lw2Zr4Tx\r\nNo primeiro acesso ele será obrigado a trocar.");
    // Creating a user reloads the list once the password has been shown.
    ASSERT_TRUE(Listou(tela, 2));
}

TEST_F(Usuarios, DesativarERedefinirPerguntamAntes)
{
    Listar();
    Servidor.Roteirizar("PUT", "/usuarios/1", {409, EnvelopeErro("ultimo_administrador", "Precisa de um admin.")});
    Servidor.Roteirizar("POST", "/usuarios/3/redefinir-senha", {200, EnvelopeOk(Caio)});
    TfrmUsuarios tela;
    tela.show();
    ASSERT_TRUE(Listou(tela, 1));

    // Refusing the question sends nothing to the server.
    Dialogos.Responder(false);
    Clicar(tela, "btnAtivar");
    EXPECT_EQ(
        Dialogos.Ultimo().Texto, "Deseja desativar o usuário \"ana\"?\r\nAs sessões abertas dele serão derrubadas.");
    EXPECT_TRUE(Servidor.Requisicoes("PUT", "/usuarios/1").empty());

    Dialogos.Responder(true);
    Clicar(tela, "btnAtivar");
    ASSERT_TRUE(EsperarAte([&] { return !Servidor.Requisicoes("PUT", "/usuarios/1").empty() && !tela.Ocupado(); }));
    EXPECT_EQ(
        Servidor.Requisicoes("PUT", "/usuarios/1").at(0).Corpo, R"({"nome":"Ana","perfil":"admin","ativo":false})");
    // A 409 shows the server's message in the label without a dialog and without reloading the
    // list.
    EXPECT_EQ(Texto(tela, "lblMensagem"), "Precisa de um admin.");
    EXPECT_EQ(Listagens(), 1u);

    Selecionar(tela, 2);
    Dialogos.Responder(true);
    Clicar(tela, "btnSenha");
    // Four dialogs: the refused and the accepted deactivation questions, the reset question and
    // the reset result.
    ASSERT_TRUE(EsperarAte([&] { return Dialogos.Pedidos().size() == 4; }));
    EXPECT_EQ(Dialogos.Pedidos()[2].Texto,
        "Redefinir a senha de \"caio\"?\r\nEla volta para uma senha provisória, as "
        "sessões abertas caem e ele precisa trocar no próximo acesso.");
    EXPECT_EQ(Dialogos.Ultimo().Texto,
        "Senha de \"caio\" redefinida para q8Lw2Zr4Tx.\r\nEle precisa trocá-la no próximo acesso.");
    ASSERT_TRUE(Listou(tela, 2));
}

} // namespace
