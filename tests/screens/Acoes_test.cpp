/*
 * Tests TAcoes, the registry of named QActions for the main window. It is built from a window, a
 * callback that closes it, and a callback told which reload a closed screen needs. Triggering an
 * action opens its screen, which the tests intercept with AoAbrir, or refuses it for the session's
 * profile. Window operations are attached by name with Ligar. Colocar fills a toolbar or menu in a
 * fixed order. The session is global state, so it is cleared before and after each test.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QWidget>
#include <stdexcept>
#include <vector>

#include "DialogosFalsos.h"
#include "Rvx.Session.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "uAcoes.h"
#include "uCelular.h"
#include "uMensalistas.h"

namespace {

// The registry over a bare window that records what the actions ask of it.
class RegistroDeAcoes : public ::testing::Test {
protected:
    TDialogosFalsos Dialogos;
    QWidget Janela;
    // Counts calls of the close callback; a refused action must leave it at zero.
    int Encerramentos = 0;
    std::vector<TRecarga> Recargas;
    TAcoes* Acoes = nullptr;

    void SetUp() override
    {
        Sessao().Limpar();
        // An operator profile, not admin, so the reports action is refused.
        Sessao().Perfil = "operador";
        // The recorder collects each TRecarga the registry reports after a screen closes.
        Acoes = new TAcoes({&Janela, [this] { ++Encerramentos; }, [this](TRecarga r) { Recargas.push_back(r); }});
    }
    void TearDown() override { Sessao().Limpar(); }
};

TEST_F(RegistroDeAcoes, TelaFechadaPedeSuaRecargaEATelaRecusadaNada)
{
    TServidorFalso servidor;
    ApontarClientePara(servidor);
    servidor.Roteirizar("GET", "/mensalistas", {200, EnvelopeOk("[]")});
    // The screen is rejected as soon as it opens. Even so, closing the Mensalistas screen reports
    // the PatioECaixa reload.
    AoAbrir<TfrmMensalistas>([](TfrmMensalistas& tela) { tela.reject(); });
    Acoes->Acao("actMensalistas")->trigger();
    EXPECT_TRUE(Dialogos.Pedidos().empty());
    EXPECT_EQ(Recargas, std::vector<TRecarga>{TRecarga::PatioECaixa});

    Recargas.clear();
    AoAbrir<TfrmCelular>([](TfrmCelular& t) { t.reject(); });
    Acoes->Acao("actCelular")->trigger();
    EXPECT_TRUE(Dialogos.Pedidos().empty());
    EXPECT_TRUE(Recargas.empty()) << "a screen with nothing to refresh";

    // The refusal shows one dialog and neither opens a screen nor closes the window.
    Acoes->Acao("actRelatorios")->trigger();
    EXPECT_EQ(Dialogos.Ultimo().Texto, "Somente o administrador vê os relatórios.");
    EXPECT_EQ(Dialogos.Pedidos().size(), 1u);
    EXPECT_EQ(Encerramentos, 0);
}

TEST_F(RegistroDeAcoes, OperacaoDaJanelaLigadaPeloNome)
{
    int entradas = 0;
    Acoes->Ligar("actEntrada", [&] { ++entradas; });
    Acoes->Acao("actEntrada")->trigger();
    EXPECT_EQ(entradas, 1);
    EXPECT_TRUE(Dialogos.Pedidos().empty());
    // Asking for a name the registry lacks throws instead of returning null.
    EXPECT_THROW(Acoes->Acao("actInexistente"), std::logic_error);
}

TEST_F(RegistroDeAcoes, CadaLugarRecebeSuasAcoesNaOrdemComSeparadores)
{
    QToolBar barra(&Janela);
    // Separators are written as "|" so the expected order reads as one string.
    Acoes->Colocar(&barra, TLugarAcao::Barra);
    QStringList nomes;
    for (QAction* a : barra.actions())
        nomes << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    EXPECT_EQ(nomes.join(' '),
        "actEntrada actLavagem actSaida actCaixa actReimprimir actItens | actMensalistas actProdutos "
        "actRelatorios actConfig actCelular | actSair");
    // The exit action's toolbar button carries its own object name, btnSair.
    EXPECT_EQ(barra.widgetForAction(Acoes->Acao("actSair"))->objectName(), "btnSair");

    QMenu menu;
    Acoes->Colocar(&menu, TLugarAcao::MenuTicket);
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions().at(0)->objectName(), "mniValor");
    EXPECT_EQ(menu.actions().at(1)->objectName(), "mniCancelarTicket");
    EXPECT_EQ(menu.actions().at(2)->objectName(), "mniReimprimirTicket");
}

} // namespace
