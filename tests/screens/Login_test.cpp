/*
 * Tests the sign-in, password change, forgotten-password and support company-switch screens
 * against a scripted fake server. TelasDeEntrada clears the session and deletes the ini file
 * before and after each test, so the saved last login always starts empty. Concluiu waits until a
 * screen is no longer busy. The tests check that empty or mismatched input is refused without any
 * request, that server refusals appear in the screen's own message line instead of a dialog, that
 * a destroyed screen ignores a late reply, and that a screen waiting on a change cannot be closed.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <memory>
#include <tuple>
#include <vector>

#include "DialogosFalsos.h"
#include "Rvx.Ini.h"
#include "Rvx.Session.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "uEsqueciSenha.h"
#include "uLogin.h"
#include "uSuporteEmpresa.h"
#include "uTrocarSenha.h"

namespace {

// Builds a login reply for the given user; the suporte flag decides whether that login may be
// remembered.
std::string SessaoDe(const char* login, bool suporte)
{
    return std::string(R"({"access_token": "t1", "refresh_token": "r1", "usuario": {"id": 3, "login": ")") + login
        + R"(", "perfil": "operador", "suporte": )" + (suporte ? "true" : "false") + "}}";
}

class TelasDeEntrada : public ::testing::Test {
protected:
    TServidorFalso Servidor;
    TDialogosFalsos Dialogos;

    void SetUp() override
    {
        ApontarClientePara(Servidor);
        Sessao().Limpar();
        // Deleting the ini file makes LerUltimoLogin return empty unless the test itself signs in.
        QFile::remove(QString::fromStdString(ArquivoIni()));
    }
    void TearDown() override
    {
        Sessao().Limpar();
        QFile::remove(QString::fromStdString(ArquivoIni()));
    }

    // Static so the capture-less lambda given to AoAbrir can call it as well.
    static bool Concluiu(const TTela& tela)
    {
        return EsperarAte([&] { return !tela.Ocupado(); });
    }
};

// ---- sign-in ----

TEST_F(TelasDeEntrada, EntrarComSucessoGuardaOUltimoLoginESenha)
{
    Servidor.Roteirizar("POST", "/auth/login", {200, EnvelopeOk(SessaoDe("ana", false))});
    TfrmLogin tela;
    tela.show();
    // The user name is trimmed in the request body, while the password keeps its spaces.
    Digitar(tela, "edtUsuario", "  ana  ");
    Digitar(tela, "edtSenha", " 12 34 ");
    Clicar(tela, "btnEntrar");
    // Checked right after the click, before the reply: while signing in, the button reads
    // "Entrando..." and the password field is locked.
    EXPECT_EQ(Controle<QPushButton>(tela, "btnEntrar")->text(), "Entrando...");
    EXPECT_FALSE(Controle<QLineEdit>(tela, "edtSenha")->isEnabled());
    ASSERT_TRUE(Concluiu(tela));
    EXPECT_EQ(tela.result(), mrOk);
    EXPECT_EQ(tela.SenhaUsada(), " 12 34 "); // a password is sent as typed
    EXPECT_EQ(Servidor.Requisicoes("POST", "/auth/login").at(0).Corpo, R"({"login":"ana","senha":" 12 34 "})");
    EXPECT_EQ(LerUltimoLogin(), "ana");
}

TEST_F(TelasDeEntrada, UsuarioDeSuporteNaoFicaGravado)
{
    Servidor.Roteirizar("POST", "/auth/login", {200, EnvelopeOk(SessaoDe("suporte1", true))});
    TfrmLogin tela;
    tela.show();
    Digitar(tela, "edtUsuario", "suporte1");
    Digitar(tela, "edtSenha", "x");
    Clicar(tela, "btnEntrar");
    ASSERT_TRUE(Concluiu(tela));
    EXPECT_EQ(tela.result(), mrOk);
    // A support user's login is never written as the last login.
    EXPECT_EQ(LerUltimoLogin(), "");
}

TEST_F(TelasDeEntrada, FalhaAoEntrarLimpaASenhaEMostraAMensagem)
{
    Servidor.Roteirizar("POST", "/auth/login", {401, EnvelopeErro("credenciais", "Usuário ou senha inválidos.")});
    TfrmLogin tela;
    tela.show();
    Digitar(tela, "edtUsuario", "ana");
    Digitar(tela, "edtSenha", "errada");
    Clicar(tela, "btnEntrar");
    ASSERT_TRUE(Concluiu(tela));
    EXPECT_TRUE(tela.isVisible());
    EXPECT_EQ(Texto(tela, "lblMensagem"), "Usuário ou senha inválidos.");
    // After a refusal the password is cleared and the button returns to "Entrar".
    EXPECT_TRUE(Controle<QLineEdit>(tela, "edtSenha")->text().isEmpty());
    EXPECT_EQ(Controle<QPushButton>(tela, "btnEntrar")->text(), "Entrar");
    EXPECT_TRUE(Dialogos.Pedidos().empty()); // failures stay in the screen's own line

    Digitar(tela, "edtSenha", "o"); // typing again clears the message
    EXPECT_TRUE(Texto(tela, "lblMensagem").isEmpty());
}

TEST_F(TelasDeEntrada, CamposVaziosSaoRecusadosSemPedido)
{
    struct Caso {
        QString Usuario, Senha, Mensagem;
    };
    // A user name of spaces counts as empty; the two cases must give different messages and
    // neither may reach the server.
    for (const Caso& caso : {Caso{"   ", "1234", "Informe o usuário."}, Caso{"ana", "", "Informe a senha."}}) {
        TfrmLogin tela;
        tela.show();
        Digitar(tela, "edtUsuario", caso.Usuario);
        Digitar(tela, "edtSenha", caso.Senha);
        Clicar(tela, "btnEntrar");
        EXPECT_EQ(Texto(tela, "lblMensagem"), caso.Mensagem);
    }
    EXPECT_TRUE(Servidor.Requisicoes().empty());
}

TEST_F(TelasDeEntrada, PrepararMostraEmpresaETempoDoServidor)
{
    TfrmLogin tela;
    TValidacao v;
    v.Empresa = "Estacionamento Central";
    v.Ms = 37;
    tela.Preparar(v);
    EXPECT_EQ(Texto(tela, "lblSub"), "Estacionamento Central");
    // The Ms value appears in the footer as "(37 ms)" after the program's version.
    EXPECT_EQ(Texto(tela, "lblRodape"), "Versão 1.5.4  ·  servidor online (37 ms)");
}

TEST_F(TelasDeEntrada, TelaFechadaNuncaRecebeARespostaAtrasada)
{
    // The reply is delayed 300 ms so the screen is destroyed before it arrives.
    Servidor.Roteirizar(
        "POST", "/auth/login", {200, EnvelopeOk(SessaoDe("ana", false)), std::chrono::milliseconds(300)});
    {
        TfrmLogin tela;
        tela.show();
        Digitar(tela, "edtUsuario", "ana");
        Digitar(tela, "edtSenha", "1234");
        Clicar(tela, "btnEntrar");
    }
    // The call finishes on the server; its completion must not reach the destroyed screen.
    ASSERT_TRUE(EsperarAte([&] { return Sessao().Logado(); }));
    // The extra wait lets any leftover completion run; the last login stays empty because the
    // destroyed screen never handled the reply.
    QTest::qWait(100);
    EXPECT_EQ(LerUltimoLogin(), "");
}

// ---- password change ----

struct CasoSenha {
    bool Obrigatoria;
    QString Atual, Nova, Repetida, Mensagem;
};

TEST_F(TelasDeEntrada, TrocaDeSenhaRecusaLocalmente)
{
    // The rules are checked in order: at least four characters, different from the current
    // password, repetition matching, and a current password given when the change is voluntary.
    const std::vector<CasoSenha> casos = {
        {true, "prov1", "abc", "abc", "A nova senha deve ter ao menos 4 caracteres."},
        {true, "prov1", "prov1", "prov1", "A nova senha precisa ser diferente da senha atual."},
        {true, "prov1", "abcd", "abce", "A repetição da senha não confere."},
        {false, "", "abcd", "abcd", "Informe a senha atual."},
        {false, "velha", "velha", "velha", "A nova senha precisa ser diferente da senha atual."},
    };
    for (const CasoSenha& caso : casos) {
        SCOPED_TRACE(caso.Mensagem.toStdString());
        TfrmTrocarSenha tela;
        // A forced change takes the provisional password from the caller and locks the
        // current-password field.
        if (caso.Obrigatoria)
            tela.DefinirObrigatoria(caso.Atual);
        tela.show();
        if (!caso.Obrigatoria)
            Digitar(tela, "edtAtual", caso.Atual);
        Digitar(tela, "edtNova", caso.Nova);
        Digitar(tela, "edtConfirmar", caso.Repetida);
        Clicar(tela, "btnSalvar");
        EXPECT_EQ(Texto(tela, "lblMensagem"), caso.Mensagem);
    }
    // Every case is refused locally; no request reaches the server.
    EXPECT_TRUE(Servidor.Requisicoes().empty());
}

TEST_F(TelasDeEntrada, TrocaObrigatoriaComQuatroCaracteres)
{
    Servidor.Roteirizar("POST", "/auth/senha", {200, EnvelopeOk("{}")});
    TfrmTrocarSenha tela;
    tela.DefinirObrigatoria("prov1");
    tela.show();
    EXPECT_FALSE(Controle<QLineEdit>(tela, "edtAtual")->isEnabled());
    EXPECT_EQ(Texto(tela, "lblAtual"), "Senha atual (provisória)");
    Digitar(tela, "edtNova", "abcd");
    Digitar(tela, "edtConfirmar", "abcd");
    Clicar(tela, "btnSalvar");
    ASSERT_TRUE(Concluiu(tela));
    EXPECT_EQ(tela.result(), mrOk);
    // The provisional password given to DefinirObrigatoria is sent as the current one.
    EXPECT_EQ(
        Servidor.Requisicoes("POST", "/auth/senha").at(0).Corpo, R"({"senha_atual":"prov1","senha_nova":"abcd"})");
}

TEST_F(TelasDeEntrada, TrocaVoluntariaMostraARecusaDoServidor)
{
    Servidor.Roteirizar("POST", "/auth/senha", {422, EnvelopeErro("senha", "Senha atual incorreta.")});
    TfrmTrocarSenha tela;
    tela.show();
    EXPECT_EQ(Texto(tela, "lblSub"), "Informe a senha atual e escolha uma nova");
    Digitar(tela, "edtAtual", "velha");
    Digitar(tela, "edtNova", "nova1");
    Digitar(tela, "edtConfirmar", "nova1");
    Clicar(tela, "btnSalvar");
    ASSERT_TRUE(Concluiu(tela));
    EXPECT_TRUE(tela.isVisible());
    EXPECT_EQ(Texto(tela, "lblMensagem"), "Senha atual incorreta.");
}

// ---- forgotten password ----

TEST_F(TelasDeEntrada, EsqueciSenhaFluxoCompleto)
{
    Servidor.Roteirizar("POST", "/auth/esqueci", {200, EnvelopeOk(R"({"email": "c***@central.com"})")});
    Servidor.Roteirizar("POST", "/auth/redefinir", {200, EnvelopeOk("{}")});
    TfrmEsqueciSenha tela;
    tela.DefinirLogin("ana");
    tela.show();
    // The code field stays disabled until a code has been sent.
    EXPECT_FALSE(Controle<QLineEdit>(tela, "edtCodigo")->isEnabled());
    Clicar(tela, "btnEnviar");
    ASSERT_TRUE(Concluiu(tela));
    EXPECT_EQ(Controle<QPushButton>(tela, "btnEnviar")->text(), "Reenviar código");
    EXPECT_EQ(Texto(tela, "lblInfo"),
        "Se o usuário existir, o código foi enviado para c***@central.com. Vale 15 minutos; confira também o spam.");
    ASSERT_TRUE(Controle<QLineEdit>(tela, "edtCodigo")->isEnabled());
    EXPECT_TRUE(Controle<QPushButton>(tela, "btnRedefinir")->isDefault());

    // Five digits are refused here.
    QTest::keyClicks(Controle<QLineEdit>(tela, "edtCodigo"), "12345");
    Digitar(tela, "edtNova", "nova1");
    Digitar(tela, "edtConfirmar", "nova1");
    Clicar(tela, "btnRedefinir");
    EXPECT_EQ(Texto(tela, "lblMensagem"), "Digite os 6 dígitos do código.");
    EXPECT_TRUE(Servidor.Requisicoes("POST", "/auth/redefinir").empty());

    // The sixth digit completes the code, so the mismatch of the two passwords is what is refused
    // now, and the confirmation field is cleared.
    Digitar(tela, "edtConfirmar", "outra");
    QTest::keyClicks(Controle<QLineEdit>(tela, "edtCodigo"), "6");
    Clicar(tela, "btnRedefinir");
    EXPECT_EQ(Texto(tela, "lblMensagem"), "As senhas não conferem.");
    EXPECT_TRUE(Controle<QLineEdit>(tela, "edtConfirmar")->text().isEmpty());

    Digitar(tela, "edtConfirmar", "nova1");
    Clicar(tela, "btnRedefinir");
    ASSERT_TRUE(Concluiu(tela));
    EXPECT_EQ(tela.result(), mrOk);
    EXPECT_EQ(tela.Login(), "ana");
    // The mask's hyphen is never sent.
    EXPECT_EQ(Servidor.Requisicoes("POST", "/auth/redefinir").at(0).Corpo,
        R"({"login":"ana","codigo":"123456","senha_nova":"nova1"})");
}

TEST_F(TelasDeEntrada, LoginAbreEsqueciEVoltaComOUsuarioRedefinido)
{
    Servidor.Roteirizar("POST", "/auth/esqueci", {200, EnvelopeOk(R"({"email": "e", "validade_min": 10})")});
    Servidor.Roteirizar("POST", "/auth/redefinir", {200, EnvelopeOk("{}")});
    TfrmLogin login;
    login.show();
    Digitar(login, "edtUsuario", "bia");
    // The forgotten-password dialog is driven by this hook once the login screen opens it.
    AoAbrir<TfrmEsqueciSenha>([](TfrmEsqueciSenha& t) {
        Clicar(t, "btnEnviar");
        ASSERT_TRUE(Concluiu(t));
        QTest::keyClicks(Controle<QLineEdit>(t, "edtCodigo"), "654321");
        Digitar(t, "edtNova", "nova1");
        Digitar(t, "edtConfirmar", "nova1");
        Clicar(t, "btnRedefinir");
    });
    // Emitting the label's link signal opens the dialog without a real mouse click.
    Controle<QLabel>(login, "lblEsqueci")->linkActivated("#");
    // The user name comes back from the dialog and the login screen invites the user to sign in
    // with the new password.
    EXPECT_EQ(Controle<QLineEdit>(login, "edtUsuario")->text(), "bia");
    EXPECT_EQ(Texto(login, "lblMensagem"), "Senha redefinida. Entre com a senha nova.");
    EXPECT_EQ(Servidor.Requisicoes("POST", "/auth/esqueci").at(0).Corpo, R"({"login":"bia"})");
}

// ---- support company switch ----

class TrocaDeEmpresa : public TelasDeEntrada {
protected:
    void SetUp() override
    {
        TelasDeEntrada::SetUp();
        // Three companies, where id 2 is the current one; statuses differ only in capital letters,
        // and one city is empty.
        Servidor.Roteirizar("POST", "/auth/suporte/empresas", {200, EnvelopeOk(R"({"atual": 2, "empresas": [
            {"id": 1, "nome_fantasia": "Park Alfa", "cnpj": "11222333000181", "cidade": "Recife", "status": "Ativa"},
            {"id": 2, "nome_fantasia": "Park Beta", "cnpj": "44555666000190", "cidade": "", "status": "ativa"},
            {"id": 3, "nome_fantasia": "Gama Vagas", "cnpj": "77888999000155", "cidade": "Olinda", "status": "ativa"}]})")});
    }
    static QStringList Linhas(const QObject& tela)
    {
        QStringList linhas;
        auto* lista = Controle<QListWidget>(tela, "lstEmpresas");
        for (int i = 0; i < lista->count(); ++i)
            linhas << lista->item(i)->text();
        return linhas;
    }
};

TEST_F(TrocaDeEmpresa, ListaEFiltra)
{
    TfrmSuporteEmpresa tela;
    tela.show();
    ASSERT_TRUE(EsperarAte([&] { return Controle<QListWidget>(tela, "lstEmpresas")->isEnabled(); }));
    // CNPJs are shown formatted, an empty city is left out, the current company is marked
    // "(atual)", and a status appears in brackets only when it is not exactly "ativa".
    EXPECT_EQ(Linhas(tela),
        (QStringList{"Park Alfa  -  11.222.333/0001-81  -  Recife  [Ativa]",
            "Park Beta  -  44.555.666/0001-90  (atual)", "Gama Vagas  -  77.888.999/0001-55  -  Olinda"}));
    // The filter is trimmed and matches names and cities in any case, and CNPJs in either their
    // formatted or raw digits.
    const std::vector<std::pair<QString, QStringList>> filtros = {
        {"222.333", {"Park Alfa  -  11.222.333/0001-81  -  Recife  [Ativa]"}}, // formatted CNPJ
        {"99900", {"Gama Vagas  -  77.888.999/0001-55  -  Olinda"}}, // raw CNPJ only
        {"  PARK ",
            {"Park Alfa  -  11.222.333/0001-81  -  Recife  [Ativa]", "Park Beta  -  44.555.666/0001-90  (atual)"}},
        {"olinda", {"Gama Vagas  -  77.888.999/0001-55  -  Olinda"}},
        {"nada", {}},
    };
    for (const auto& [filtro, esperadas] : filtros) {
        Digitar(tela, "edtFiltro", filtro);
        EXPECT_EQ(Linhas(tela), esperadas) << filtro.toStdString();
    }
}

TEST_F(TrocaDeEmpresa, EmpresaAtualERecusadaSemPedido)
{
    TfrmSuporteEmpresa tela;
    tela.show();
    ASSERT_TRUE(EsperarAte([&] { return Controle<QListWidget>(tela, "lstEmpresas")->isEnabled(); }));
    // Row 1 is the current company, which is refused locally.
    Controle<QListWidget>(tela, "lstEmpresas")->setCurrentRow(1);
    Clicar(tela, "btnEntrar");
    EXPECT_EQ(Texto(tela, "lblMensagem"), "Você já está nesta empresa.");
    // A filter that matches nothing leaves no row to choose.
    Digitar(tela, "edtFiltro", "nada");
    Clicar(tela, "btnEntrar");
    EXPECT_EQ(Texto(tela, "lblMensagem"), "Escolha a empresa na lista.");
    EXPECT_TRUE(Servidor.Requisicoes("POST", "/auth/suporte/trocar").empty());
}

TEST_F(TrocaDeEmpresa, EntraEmOutraEmpresa)
{
    Servidor.Roteirizar("POST", "/auth/suporte/trocar", {200, EnvelopeOk(SessaoDe("suporte1", true))});
    TfrmSuporteEmpresa tela;
    tela.show();
    ASSERT_TRUE(EsperarAte([&] { return Controle<QListWidget>(tela, "lstEmpresas")->isEnabled(); }));
    // Only one company is left after filtering, and it is entered without being picked by hand.
    Digitar(tela, "edtFiltro", "gama");
    Clicar(tela, "btnEntrar");
    EXPECT_EQ(Controle<QPushButton>(tela, "btnEntrar")->text(), "Entrando...");
    ASSERT_TRUE(EsperarAte([&] { return !tela.isVisible(); }));
    EXPECT_EQ(tela.result(), mrOk);
    EXPECT_EQ(Servidor.Requisicoes("POST", "/auth/suporte/trocar").at(0).Corpo, R"({"empresa_id":3})");
}

TEST_F(TelasDeEntrada, TrocaDeEmpresaComSessaoExpiradaAborta)
{
    // A 401 while loading the companies closes the screen with mrAbortar.
    Servidor.Roteirizar("POST", "/auth/suporte/empresas", {401, EnvelopeErro("token", "Sessão expirada.")});
    TfrmSuporteEmpresa tela;
    tela.show();
    ASSERT_TRUE(EsperarAte([&] { return !tela.isVisible(); }));
    EXPECT_EQ(tela.result(), mrAbortar);
}

// Every password field draws "*" for what is typed, whatever the platform style would draw.
TEST_F(TelasDeEntrada, CamposDeSenhaMostramAsterisco)
{
    TfrmLogin login;
    TfrmTrocarSenha troca;
    TfrmEsqueciSenha esqueci;
    const std::vector<std::pair<const QWidget*, const char*>> campos = {{&login, "edtSenha"}, {&troca, "edtAtual"},
        {&troca, "edtNova"}, {&troca, "edtConfirmar"}, {&esqueci, "edtNova"}, {&esqueci, "edtConfirmar"}};
    for (const auto& [tela, nome] : campos) {
        auto* campo = Controle<QLineEdit>(*tela, nome);
        EXPECT_EQ(campo->echoMode(), QLineEdit::Password) << nome;
        // The style hint is checked as well, because the password echo mode alone leaves the drawn
        // character to the platform style.
        EXPECT_EQ(campo->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, campo), '*') << nome;
    }
}

// While the session or the password is being changed on the server, Esc, the cancel button and
// the window's close button leave the screen open; once the answer came, Esc closes it again.
TEST_F(TrocaDeEmpresa, TrocasEmCursoNaoDeixamSairDaTela)
{
    // The 400 ms delay keeps each screen busy while Esc, the cancel button and the window close
    // are tried.
    const auto recusa = [](const char* texto) {
        return TRespostaFalsa{422, EnvelopeErro("recusado", texto), std::chrono::milliseconds(400)};
    };
    Servidor.Roteirizar("POST", "/auth/suporte/trocar", recusa("Empresa bloqueada."));
    Servidor.Roteirizar("POST", "/auth/senha", recusa("Senha atual incorreta."));

    TfrmSuporteEmpresa empresa;
    empresa.show();
    ASSERT_TRUE(EsperarAte([&] { return Controle<QListWidget>(empresa, "lstEmpresas")->isEnabled(); }));
    Digitar(empresa, "edtFiltro", "gama");
    TfrmTrocarSenha senha;
    senha.show();
    Digitar(senha, "edtAtual", "velha");
    Digitar(senha, "edtNova", "nova1");
    Digitar(senha, "edtConfirmar", "nova1");

    const std::vector<std::tuple<TTela*, const char*, const char*, const char*>> casos = {
        {&empresa, "btnEntrar", "btnCancelar", "Empresa bloqueada."},
        {&senha, "btnSalvar", "btnSair", "Senha atual incorreta."},
    };
    for (const auto& [tela, acao, cancelar, recusada] : casos) {
        Clicar(*tela, acao);
        // The screen must already be busy right after the click for the closing attempts to test
        // anything.
        ASSERT_TRUE(tela->Ocupado()) << acao;
        QTest::keyClick(tela, Qt::Key_Escape);
        Clicar(*tela, cancelar);
        tela->close();
        // Esc, cancel and close were all ignored while the request was running.
        EXPECT_TRUE(tela->isVisible()) << acao;
        ASSERT_TRUE(Concluiu(*tela));
        EXPECT_EQ(Texto(*tela, "lblMensagem"), recusada);
        // After the refusal the screen is idle again, so Esc closes it.
        QTest::keyClick(tela, Qt::Key_Escape);
        EXPECT_FALSE(tela->isVisible()) << acao;
    }
}

} // namespace
