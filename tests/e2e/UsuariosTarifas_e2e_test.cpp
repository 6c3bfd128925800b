// The users and tariff screens against a real tarvola-servidor: the administrator creates
// an operator on the users screen, the operator signs in with the password the dialog told,
// must change it and is refused the administrator's menus; then the administrator changes
// Wednesday's half-hour price in the tariff editor and the server prices a stay with it.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTabBar>
#include <QWidget>

#include "DialogosFalsos.h"
#include "Rvx.Format.h"
#include "Rvx.Svc.Config.h"
#include "Rvx.Svc.Usuarios.h"
#include "ServidorComAdmin.h"
#include "Telas.h"
#include "uAcoes.h"
#include "uTarifas.h"
#include "uUsuarioCad.h"
#include "uUsuarios.h"

namespace {

class UsuariosTarifasContraServidorReal : public TContraServidorReal {
protected:
    void TearDown() override
    {
        // The next test starts from the administrator, whoever this one left signed in.
        EntrarComoAdmin(*Servidor);
    }

    // Creates the user on the users screen; the password the dialog told, empty on failure.
    QString CriarPelaTela(const QString& login, const QString& nome)
    {
        TfrmUsuarios tela;
        tela.show();
        EXPECT_TRUE(EsperarAte([&] { return !tela.Ocupado() && Texto(tela, "lblMensagem").endsWith("usuário"); }));
        AoAbrir<TfrmUsuarioCad>([login, nome](TfrmUsuarioCad& cad) {
            Digitar(cad, "edtLogin", login);
            Digitar(cad, "edtNome", nome);
            Clicar(cad, "btnOk");
        });
        Dialogos.Limpar();
        Clicar(tela, "btnNovo");
        EXPECT_TRUE(EsperarAte([&] { return !Dialogos.Pedidos().empty(); }));
        EXPECT_TRUE(EsperarAte([&] { return !tela.Ocupado() && Texto(tela, "lblMensagem") == "2 usuários"; }))
            << Texto(tela, "lblMensagem").toStdString();
        if (Dialogos.Pedidos().empty())
            return {};
        const auto achado
            = QRegularExpression(QStringLiteral("Senha inicial: (\\S+)\r\n")).match(Dialogos.Ultimo().Texto);
        return achado.hasMatch() ? achado.captured(1) : QString();
    }

    TDialogosFalsos Dialogos;
};

TEST_F(UsuariosTarifasContraServidorReal, OperadorCriadoNaTelaEntraTrocaASenhaENaoAdministra)
{
    const QString senha = CriarPelaTela(QStringLiteral("caixa2"), QStringLiteral("Caixa Dois"));
    ASSERT_FALSE(senha.isEmpty());

    const TResultadoLogin entrada = TAuthService::Entrar(QStringLiteral("caixa2"), senha);
    ASSERT_TRUE(entrada.Ok) << entrada.Mensagem.toStdString();
    EXPECT_TRUE(Sessao().DeveTrocarSenha);
    EXPECT_FALSE(TConfigService::Tarifas().Ok) << "nothing but the password change before it";
    const TResultadoLogin troca = TAuthService::TrocarSenha(senha, QStringLiteral("caixa2-nova"));
    ASSERT_TRUE(troca.Ok) << troca.Mensagem.toStdString();
    EXPECT_FALSE(Sessao().DeveTrocarSenha);
    EXPECT_FALSE(Sessao().EhAdmin());

    QWidget janela;
    TAcoes acoes({&janela, [] {}, [](TRecarga) {}});
    const std::pair<const char*, const char*> menus[] = {
        {"mniUsuarios", "Somente o administrador gerencia os usuários."},
        {"mniTarifas", "Somente o administrador altera as tarifas."},
        {"mniFormasPagamento", "Somente o administrador altera as formas de pagamento."},
    };
    for (const auto& [menu, recusa] : menus) {
        SCOPED_TRACE(menu);
        Dialogos.Limpar();
        acoes.Acao(menu)->trigger();
        ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
        EXPECT_EQ(Dialogos.Ultimo().Texto, QString::fromUtf8(recusa));
    }
    // The server keeps the same line whatever the client shows.
    const TResultadoUsuarios lista = TUsuariosService::Listar();
    EXPECT_FALSE(lista.Ok);
    EXPECT_FALSE(lista.SessaoExpirada);
}

TEST_F(UsuariosTarifasContraServidorReal, QuartaAlteradaNoEditorEPrecificadaPeloServidor)
{
    TfrmConfigTarifas tela;
    tela.show();
    ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado() && Controle<QWidget>(tela, "scrDia")->isEnabled(); }));
    Controle<QTabBar>(tela, "tabDias")->setCurrentIndex(3);
    Controle<QCheckBox>(tela, "chk30")->setChecked(true);
    Digitar(tela, "edtV30", QStringLiteral("9,90"));
    EXPECT_EQ(Controle<QTabBar>(tela, "tabDias")->tabText(3), "Qua *");
    Clicar(tela, "btnSalvar");
    ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado() && Texto(tela, "lblMensagem") == "Tarifas salvas."; }))
        << Texto(tela, "lblMensagem").toStdString();
    EXPECT_EQ(Controle<QTabBar>(tela, "tabDias")->tabText(3), "Qua");

    Digitar(tela, "edtSimHora", QStringLiteral("14:00"));
    Digitar(tela, "edtSim", QStringLiteral("20"));
    Clicar(tela, "btnSimular");
    ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado() && !Texto(tela, "lblSim").isEmpty(); }))
        << Texto(tela, "lblMensagem").toStdString();
    EXPECT_TRUE(Texto(tela, "lblSim").endsWith(FormatarMoeda(9.90))) << Texto(tela, "lblSim").toStdString();

    const TResultadoSimulacao quarta = TConfigService::Simular(3, 20, QStringLiteral("14:00"));
    ASSERT_TRUE(quarta.Ok) << quarta.Mensagem.toStdString();
    EXPECT_DOUBLE_EQ(quarta.Valor, 9.90);
    const TResultadoSimulacao quinta = TConfigService::Simular(4, 20, QStringLiteral("14:00"));
    ASSERT_TRUE(quinta.Ok);
    EXPECT_DOUBLE_EQ(quinta.Valor, PrecoMeiaHora) << "the other days keep their price";
}

} // namespace
