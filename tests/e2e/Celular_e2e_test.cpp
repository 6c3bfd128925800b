// A phone joins the company against a real tarvola-servidor: it asks with the key read off the
// administrator's screen, the administrator accepts it in the phones tab, and the server has it
// accepted.
#include <gtest/gtest.h>

#include <QTabWidget>
#include <QTreeWidget>

#include "DialogosFalsos.h"
#include "Rvx.Svc.Celular.h"
#include "ServidorComAdmin.h"
#include "Telas.h"
#include "uCelular.h"

namespace {

class CelularContraServidorReal : public TContraServidorReal {
protected:
    TDialogosFalsos Dialogos;
};

TEST_F(CelularContraServidorReal, PedidoDoCelularAceitoNaAbaCelulares)
{
    TfrmCelular tela;
    tela.show();
    ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado() && Texto(tela, "lblChave") != "..."; }));
    const QString chaveNaTela = Texto(tela, "lblChave");
    ASSERT_EQ(chaveNaTela.size(), 12) << chaveNaTela.toStdString();

    // The phone types the key as shown, hyphens and all; it needs no session.
    const TJson pedido = {{"chave", chaveNaTela.toStdString()}, {"modelo", "Moto G (e2e)"}, {"versao", "1.0.0"}};
    const TApiResposta r = TApi::Post("/celular/ativacao", pedido, false);
    ASSERT_EQ(r.Status, 201) << r.Corpo;

    Controle<QTabWidget>(tela, "pcAbas")->setCurrentWidget(Controle<QWidget>(tela, "tsCelulares"));
    Clicar(tela, "btnAtualizar");
    auto* lista = Controle<QTreeWidget>(tela, "lvCel");
    ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado() && lista->topLevelItemCount() == 1; }));
    auto* abas = Controle<QTabWidget>(tela, "pcAbas");
    EXPECT_EQ(abas->tabText(abas->currentIndex()), "Celulares (1 aguardando)");
    EXPECT_EQ(lista->topLevelItem(0)->text(1), "Aguardando");

    Dialogos.Responder(true);
    Clicar(tela, "btnAceitar");
    ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado() && lista->topLevelItem(0)->text(1) == "Liberado"; }));
    EXPECT_EQ(abas->tabText(abas->currentIndex()), "Celulares");

    const TResultadoCelular painel = TCelularService::Painel();
    ASSERT_TRUE(painel.Ok) << painel.Mensagem.toStdString();
    ASSERT_EQ(painel.Lista.size(), 1u);
    EXPECT_EQ(painel.Lista[0].Modelo, "Moto G (e2e)");
    EXPECT_EQ(painel.Lista[0].Status, TCelularStatus::csAprovado);
    EXPECT_FALSE(painel.Lista[0].ResolvidoPor.isEmpty());
}

} // namespace
