/*
 * Drives the start sequence FluxoInicial against a scripted fake server and fake dialogs, checking
 * which screens open, which requests go out and what the flow returns. Each test scripts replies
 * per method and path with Roteirizar, in the order they are to be answered, and registers through
 * AoAbrir what the next sign-in, no-connection or password screen does. It then calls FluxoInicial
 * and inspects the recorded requests, the dialog requests and the session. The fixture points the
 * client at its own server and clears the INI file, resume file and session before each test, and
 * clears the swap marker, INI, session and company key afterwards. Tests that loop over cases
 * build a fresh server per case and point the client at it.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "DialogosFalsos.h"
#include "Rvx.Atualizador.h"
#include "Rvx.Config.h"
#include "Rvx.Http.h"
#include "Rvx.Ini.h"
#include "Rvx.Retomada.h"
#include "Rvx.Programa.h"
#include "Rvx.Session.h"
#include "Rvx.Troca.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "uFluxoInicial.h"
#include "uLogin.h"
#include "uSemConexao.h"
#include "uTrocarSenha.h"

namespace {

// Ping reply of a healthy server, with database and schema both "ok"; every test that expects the
// flow to get past the connection check scripts it.
const std::string PingOk = EnvelopeOk(R"({"versao_api": "1", "banco": "ok", "schema": "ok"})");

// Builds a successful sign-in or resume envelope for user ana; deveTrocar fills deve_trocar_senha,
// and the tests that need the password-change screen pass true.
std::string SessaoReply(bool deveTrocar)
{
    return EnvelopeOk(std::string(R"({"access_token": "t1", "refresh_token": "r1",
        "usuario": {"id": 1, "login": "ana", "perfil": "operador", "deve_trocar_senha": )")
        + (deveTrocar ? "true" : "false") + "}}");
}

class SequenciaInicial : public ::testing::Test {
protected:
    // The folder that XDG_DATA_HOME points at; it lives as long as the fixture, so the resume key
    // stays readable for the whole test.
    QTemporaryDir Dados;
    // Default server for single-case tests; SetUp points the client at it.
    TServidorFalso Servidor;
    // Records each dialog the flow asks for instead of showing it; tests read Pedidos() for all of
    // them and Ultimo() for the last.
    TDialogosFalsos Dialogos;

    void SetUp() override
    {
        // The resume file's per-user key goes to a private folder of this test.
        qputenv("XDG_DATA_HOME", Dados.path().toUtf8());
        // A leftover INI or resume file would change the path taken: a company key adds the
        // version check, and a resume code skips the sign-in.
        ApontarClientePara(Servidor);
        QFile::remove(QString::fromStdString(ArquivoIni()));
        QFile::remove(QString::fromStdString(ArquivoRetomada()));
        Sessao().Limpar();
    }
    void TearDown() override
    {
        // A test may write a swap marker beside the program; left there, the next start would
        // report a reverted update.
        QFile::remove(ArquivoMarcaTroca(CaminhoPrograma()));
        QFile::remove(QString::fromStdString(ArquivoIni()));
        Sessao().Limpar();
        // Resets the company key the flow may have loaded, along with the INI that held it.
        DefinirChaveEmpresa("");
    }

    // A company key in the INI is what makes the flow call /versao with X-App-Key; the
    // mandatory-update test checks that exact value.
    static void ComChaveDaEmpresa() { GravarIni("Empresa", "Chave", "chave-da-empresa"); }

    // The next sign-in screen is filled in and confirmed.
    static void EntrarNaTelaDeLogin(const QString& senha = "1234")
    {
        // The action runs when the next TfrmLogin opens, so it must be registered before
        // FluxoInicial; senha is captured by value because the lambda runs after this function has
        // returned.
        AoAbrir<TfrmLogin>([senha](TfrmLogin& t) {
            Controle<QLineEdit>(t, "edtUsuario")->setText("ana");
            Controle<QLineEdit>(t, "edtSenha")->setText(senha);
            QTest::mouseClick(Controle<QPushButton>(t, "btnEntrar"), Qt::LeftButton);
        });
    }
    // The no-connection screen retries every 50 ms instead of 10 s; its text is kept.
    static void AcelerarSemConexao(QString* mensagem = nullptr)
    {
        // The caller's QString must outlive FluxoInicial, since the pointer is written when the
        // screen opens. The label is read before the timer changes, so it holds the first message
        // shown.
        AoAbrir<TfrmSemConexao>([mensagem](TfrmSemConexao& t) {
            if (mensagem)
                *mensagem = Controle<QLabel>(t, "lblMensagem")->text();
            // At 50 ms the screen retries /ping almost at once, and the second scripted reply
            // closes it without a 10 s wait.
            Controle<QTimer>(t, "tmrReconectar")->setInterval(50);
        });
    }
};

TEST_F(SequenciaInicial, SemServidorEsperaNaTelaSemConexaoQueFechaSozinha)
{
    Servidor.Roteirizar("GET", "/ping", {0, "", {}, true}); // first check: connection dropped
    Servidor.Roteirizar("GET", "/ping", {200, PingOk});
    Servidor.Roteirizar("POST", "/auth/login", {200, SessaoReply(false)});
    QString mensagem;
    AcelerarSemConexao(&mensagem);
    EntrarNaTelaDeLogin();

    // True means the flow got through to a signed-in session; the message check proves the
    // no-connection screen opened on the way.
    EXPECT_TRUE(FluxoInicial());
    EXPECT_EQ(mensagem.toStdString(), MsgSemConexao);
    EXPECT_TRUE(Sessao().Logado());
    // Without a company key there is no version check.
    EXPECT_TRUE(Servidor.Requisicoes("GET", "/versao").empty());
}

TEST_F(SequenciaInicial, ServidorComBancoOuSchemaForaDoArMostraOMotivo)
{
    // The values are compared exactly: a database "OK" in capitals counts as down, and a schema of
    // "migrando" gives the update-in-progress message.
    const std::vector<std::pair<std::string, std::string>> casos = {
        {R"({"banco": "OK", "schema": "ok"})", "O servidor está no ar, mas o banco de dados está indisponível."},
        {R"({"banco": "ok", "schema": "migrando"})", "O servidor está sendo atualizado. Tente de novo em instantes."},
    };
    for (const auto& [ping, esperado] : casos) {
        // A new server per case, with the client pointed at it, keeps the first case's scripted
        // replies from answering the second.
        TServidorFalso servidor;
        ApontarClientePara(servidor);
        servidor.Roteirizar("GET", "/ping", {200, EnvelopeOk(ping)});
        QString mensagem;
        AoAbrir<TfrmSemConexao>([&mensagem](TfrmSemConexao& t) {
            mensagem = Controle<QLabel>(t, "lblMensagem")->text();
            // Clicking Sair ends the flow with false instead of leaving it waiting for a
            // reconnect.
            QTest::mouseClick(Controle<QPushButton>(t, "btnSair"), Qt::LeftButton);
        });
        EXPECT_FALSE(FluxoInicial());
        EXPECT_EQ(mensagem.toStdString(), esperado);
    }
}

TEST_F(SequenciaInicial, AtualizacaoObrigatoriaSemDownloadBloqueia)
{
    ComChaveDaEmpresa();
    Servidor.Roteirizar("GET", "/ping", {200, PingOk});
    // Mandatory but with nothing to download: the flow can only show one error dialog and refuse
    // to open.
    Servidor.Roteirizar("GET", "/versao", {200, EnvelopeOk(R"({"atualizacao_obrigatoria": true,
        "atualizacao_disponivel": false, "app_min_versao": "1.6.0"})")});
    EXPECT_FALSE(FluxoInicial());
    ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
    EXPECT_EQ(Dialogos.Ultimo().Tipo, taErro);
    EXPECT_EQ(Dialogos.Ultimo().Texto,
        "Existe uma versão mais nova deste aplicativo (mínima 1.6.0). Peça a atualização ao suporte.");
    const auto versao = Servidor.Requisicoes("GET", "/versao");
    ASSERT_EQ(versao.size(), 1u);
    // The query carries the running version, 1.5.4, the same one the reverted-update warning names
    // as the previous version.
    EXPECT_EQ(versao[0].Consulta, "app=1.5.4");
    EXPECT_EQ(versao[0].Cabecalho("X-App-Key"), "chave-da-empresa");
    // The first check runs before the key is loaded.
    EXPECT_FALSE(Servidor.Requisicoes("GET", "/ping").at(0).TemCabecalho("X-App-Key"));
}

TEST_F(SequenciaInicial, AtualizacaoQueFalhaEncerraSoQuandoObrigatoria)
{
    // Obrigatoria is the mandatory flag served by /versao, Abre is the expected result of
    // FluxoInicial, and Final is the closing sentence expected in the first dialog.
    struct Caso {
        bool Obrigatoria;
        bool Abre;
        const char* Final;
    };
    // Both cases fail the download with 404; only the mandatory flag differs, and it decides the
    // dialog type (error or warning), its closing sentence and whether the sign-in follows.
    for (const Caso& caso : {Caso{true, false, "Esta atualização é obrigatória: sem ela o programa não abre."},
             Caso{false, true, "O programa vai abrir na versão atual."}}) {
        TServidorFalso servidor;
        TDialogosFalsos dialogos;
        ApontarClientePara(servidor);
        ComChaveDaEmpresa();
        servidor.Roteirizar("GET", "/ping", {200, PingOk});
        servidor.Roteirizar("GET", "/versao",
            {200,
                EnvelopeOk(std::string(R"({"atualizacao_disponivel": true,
            "versao_atual": "1.6.0", "sha256": "00", "atualizacao_obrigatoria": )")
                    + (caso.Obrigatoria ? "true" : "false") + "}")});
        servidor.Roteirizar("GET", "/app/download", {404, EnvelopeErro("nao_encontrado", "Sem arquivo")});
        servidor.Roteirizar("POST", "/auth/login", {200, SessaoReply(false)});
        // Only the optional case reaches the sign-in, so only it registers a login action.
        if (caso.Abre)
            EntrarNaTelaDeLogin();
        EXPECT_EQ(FluxoInicial(), caso.Abre);
        ASSERT_FALSE(dialogos.Pedidos().empty());
        EXPECT_EQ(dialogos.Pedidos().front().Tipo, caso.Obrigatoria ? taErro : taAviso);
        // The text ends with CRLF and the case's closing sentence; the failure reason before that
        // is not checked here.
        EXPECT_TRUE(dialogos.Pedidos().front().Texto.endsWith(QString::fromUtf8("\r\n") + caso.Final))
            << dialogos.Pedidos().front().Texto.toStdString();
        Sessao().Limpar();
    }
}

// The published build carries no signature from the configured key: no retry mends that, and a
// mandatory update says who must act before the program refuses to open.
TEST_F(SequenciaInicial, BuildSemAssinaturaValidaPedeUmBuildAssinado)
{
    ComChaveDaEmpresa();
    // A 64-character public key made only of 'a'; the 128-zero signature served below must not
    // verify against it.
    GravarIni("Atualizacao", "ChavePublica", std::string(64, 'a'));
    // The length 4 takes exactly the first four bytes of the split literal before the plain text
    // is appended.
    const std::string build = std::string("\x7F"
                                          "ELF",
                                  4)
        + "build sem assinatura";
    // The sha256 served in /versao matches these bytes, so the hash check passes and only the
    // signature check can fail.
    const QString sha = QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(build), QCryptographicHash::Sha256).toHex());
    Servidor.Roteirizar("GET", "/ping", {200, PingOk});
    Servidor.Roteirizar("GET", "/versao",
        {200,
            EnvelopeOk(R"({"atualizacao_disponivel": true, "atualizacao_obrigatoria": true, "versao_atual": "1.6.0",
                "sha256": ")"
                + sha.toStdString() + R"(", "assinatura": ")" + std::string(128, '0') + R"("})")});
    Servidor.Roteirizar("GET", "/app/download", {200, build, {}, false, "application/octet-stream"});
    // A single error dialog: the signature message, then the mandatory-update sentence after CRLF,
    // with no second attempt shown.
    EXPECT_FALSE(FluxoInicial());
    ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
    EXPECT_EQ(Dialogos.Ultimo().Tipo, taErro);
    EXPECT_EQ(Dialogos.Ultimo().Texto,
        QString::fromUtf8(MsgAtualizacaoSemAssinatura)
            + "\r\nEsta atualização é obrigatória: sem ela o programa não abre.");
}

// The previous start put the former build back after a new one failed to start: this start says so.
TEST_F(SequenciaInicial, InicioDepoisDeTrocaDesfeitaAvisaUmaVez)
{
    // A marker in state Desfeita for 1.6.0 is what the flow reads as "the new build did not start
    // and was put back".
    ASSERT_TRUE(GravarMarcaTroca(CaminhoPrograma(), {"ff00", "1.6.0", TEstadoTroca::Desfeita}));
    Servidor.Roteirizar("GET", "/ping", {200, PingOk});
    Servidor.Roteirizar("POST", "/auth/login", {200, SessaoReply(false)});
    EntrarNaTelaDeLogin();
    EXPECT_TRUE(FluxoInicial());
    ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
    EXPECT_EQ(Dialogos.Ultimo().Tipo, taAviso);
    EXPECT_EQ(Dialogos.Ultimo().Texto,
        "A versão 1.6.0 não abriu neste computador. O programa voltou para a versão anterior (1.5.4).");
    // After warning once the marker moves to Recusada, so the next start does not repeat the
    // warning.
    EXPECT_EQ(LerMarcaTroca(CaminhoPrograma()).Estado, TEstadoTroca::Recusada);
}

TEST_F(SequenciaInicial, RetomadaAceitaEntraSemTelaDeLogin)
{
    Servidor.Roteirizar("GET", "/ping", {200, PingOk});
    Servidor.Roteirizar("POST", "/auth/retomar", {200, SessaoReply(false)});
    // A saved resume code makes the flow try /auth/retomar first; no login action is registered,
    // so any sign-in screen would get no input.
    SalvarRetomada("codigo-77");
    EXPECT_TRUE(FluxoInicial());
    EXPECT_TRUE(Sessao().Logado());
    EXPECT_EQ(Servidor.Requisicoes("POST", "/auth/retomar").at(0).Corpo, R"({"codigo":"codigo-77"})");
    EXPECT_TRUE(Servidor.Requisicoes("POST", "/auth/login").empty());
    // The resume file is gone after a successful resume.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(ArquivoRetomada())));
}

// A refused resume, and one for a user who must change the password, both lead to the sign-in.
TEST_F(SequenciaInicial, RetomadaRecusadaOuComTrocaDeSenhaVaiParaOLogin)
{
    // A 410 codigo_invalido reply, and a resumed session that must change its password, both fall
    // back to the sign-in; each case expects exactly one resume and one login request.
    for (const TRespostaFalsa& retomada : {TRespostaFalsa{410, EnvelopeErro("codigo_invalido", "Código expirado.")},
             TRespostaFalsa{200, SessaoReply(true)}}) {
        TServidorFalso servidor;
        ApontarClientePara(servidor);
        servidor.Roteirizar("GET", "/ping", {200, PingOk});
        servidor.Roteirizar("POST", "/auth/retomar", retomada);
        servidor.Roteirizar("POST", "/auth/login", {200, SessaoReply(false)});
        SalvarRetomada("codigo-velho");
        EntrarNaTelaDeLogin();
        EXPECT_TRUE(FluxoInicial());
        EXPECT_EQ(servidor.Requisicoes("POST", "/auth/retomar").size(), 1u);
        EXPECT_EQ(servidor.Requisicoes("POST", "/auth/login").size(), 1u);
        // Cleared so the next case does not start already signed in.
        Sessao().Limpar();
    }
}

TEST_F(SequenciaInicial, TrocaObrigatoriaAbandonadaEsvaziaASessao)
{
    Servidor.Roteirizar("GET", "/ping", {200, PingOk});
    Servidor.Roteirizar("POST", "/auth/login", {200, SessaoReply(true)});
    // The password typed at sign-in is passed to the change screen as the current one.
    EntrarNaTelaDeLogin("prov123");
    QString senhaAtual;
    AoAbrir<TfrmTrocarSenha>([&senhaAtual](TfrmTrocarSenha& t) {
        senhaAtual = Controle<QLineEdit>(t, "edtAtual")->text();
        // Rejecting the change screen abandons the mandatory change.
        t.reject();
    });
    EXPECT_FALSE(FluxoInicial());
    EXPECT_EQ(senhaAtual, "prov123"); // the password typed at sign-in is the current one
    EXPECT_FALSE(Sessao().Logado());
}

TEST_F(SequenciaInicial, LoginAbandonadoEncerra)
{
    Servidor.Roteirizar("GET", "/ping", {200, PingOk});
    // Rejecting the sign-in ends the flow before any login request is sent.
    AoAbrir<TfrmLogin>([](TfrmLogin& t) { t.reject(); });
    EXPECT_FALSE(FluxoInicial());
    EXPECT_TRUE(Servidor.Requisicoes("POST", "/auth/login").empty());
}

} // namespace
