// The client's server check and sign-in calls against a real tarvola-servidor.
#include <gtest/gtest.h>

#include "Rvx.Config.h"
#include "Rvx.Conexao.h"
#include "Rvx.Session.h"
#include "Rvx.Svc.Auth.h"
#include "ServidorComAdmin.h"

namespace {

class AuthContraServidorReal : public ::testing::Test {
protected:
    // One server is shared by every test in the suite; it is created and started once in
    // SetUpTestSuite and deleted in TearDownTestSuite.
    static inline TServidorReal* Servidor = nullptr;

    static void SetUpTestSuite()
    {
        Servidor = new TServidorReal;
        std::string erro;
        ASSERT_TRUE(Servidor->Iniciar(erro)) << erro;
    }
    static void TearDownTestSuite()
    {
        delete Servidor;
        Servidor = nullptr;
    }
    void SetUp() override
    {
        // Each test points the client at the server and its key and clears the session, so no test
        // depends on another's sign-in.
        ASSERT_NE(Servidor, nullptr);
        DefinirUrlBase(Servidor->UrlBase());
        DefinirChaveEmpresa(Servidor->Chave());
        Sessao().Limpar();
    }
    void TearDown() override
    {
        // Signs out and clears the key so the next test starts with no credentials.
        TAuthService::Sair();
        DefinirChaveEmpresa("");
    }
    static QString Login() { return QString::fromStdString(Servidor->Login()); }

    // The :: qualifier calls the free helper of the same name with the shared server, rather than
    // this static member.
    static void EntrarComoAdmin() { ::EntrarComoAdmin(*Servidor); }
};

TEST_F(AuthContraServidorReal, ValidacaoDoServidorComChave)
{
    // With the server's own key the check is online, unblocked, reports an API version and
    // company, and offers no update.
    const TValidacao v = ValidarServidor();
    EXPECT_TRUE(v.Online) << v.Mensagem.toStdString();
    EXPECT_TRUE(v.Bloqueio.isEmpty()) << v.Bloqueio.toStdString();
    EXPECT_FALSE(v.VersaoApi.isEmpty());
    EXPECT_FALSE(v.Empresa.isEmpty());
    EXPECT_FALSE(v.AtualizacaoDisponivel);
}

TEST_F(AuthContraServidorReal, ChaveDesconhecidaBloqueiaAVersao)
{
    // An unknown key still gets an answer from the server (Online) but fills Bloqueio.
    DefinirChaveEmpresa("chave-que-nao-existe");
    const TValidacao v = ValidarServidor();
    EXPECT_TRUE(v.Online);
    EXPECT_FALSE(v.Bloqueio.isEmpty());
}

TEST_F(AuthContraServidorReal, PrimeiroAcessoTrocaASenhaEDepoisEntraNormalmente)
{
    EntrarComoAdmin();
    EXPECT_TRUE(Sessao().EhAdmin());
    EXPECT_EQ(Sessao().UsuarioLogin, Servidor->Login());
    EXPECT_FALSE(Sessao().EmpresaNome.empty());
    TAuthService::Sair();
    EXPECT_FALSE(Sessao().Logado());

    // A wrong password fails with a message and leaves no session behind.
    const TResultadoLogin errada = TAuthService::Entrar(Login(), "senha-errada");
    EXPECT_FALSE(errada.Ok);
    EXPECT_FALSE(errada.Mensagem.isEmpty());
    EXPECT_FALSE(Sessao().Logado());

    // Signing in again needs no password change, so the change made at first access persisted.
    EntrarComoAdmin();
    EXPECT_FALSE(Sessao().DeveTrocarSenha);
}

TEST_F(AuthContraServidorReal, CodigoDeRetomadaValeUmaVezMesmoAposSair)
{
    EntrarComoAdmin();
    const QString codigo = TAuthService::PedirRetomada();
    ASSERT_FALSE(codigo.isEmpty());
    TAuthService::Sair();

    const TResultadoLogin retomada = TAuthService::Retomar(codigo);
    ASSERT_TRUE(retomada.Ok) << retomada.Mensagem.toStdString();
    EXPECT_EQ(Sessao().UsuarioLogin, Servidor->Login());
    TAuthService::Sair();

    // A second use of the same code is refused even though the session it opened was already
    // ended.
    const TResultadoLogin denovo = TAuthService::Retomar(codigo);
    EXPECT_FALSE(denovo.Ok);
    EXPECT_FALSE(Sessao().Logado());
}

TEST_F(AuthContraServidorReal, EsqueciASenhaRespondeComOPrazoERecusaCodigoErrado)
{
    const TResultadoEsqueci pedido = TAuthService::PedirCodigo(Login());
    ASSERT_TRUE(pedido.Ok) << pedido.Mensagem.toStdString();
    EXPECT_GT(pedido.ValidadeMin, 0);
    // "000000" serves as a wrong code; the reset is refused with a message.
    const TResultadoLogin r = TAuthService::Redefinir(Login(), "000000", "qualquer");
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.Mensagem.isEmpty());
}

} // namespace
