// The drawer screens against a real tarvola-servidor: a shift opened with a float,
// an exit paid in cash, a withdrawal, a supply and a closing with a shortfall; the
// figures the screen shows are the server's, and the closing receipt is composed in
// preview mode in both forms (summary at closing, detailed reprinted from the history).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QUuid>
#include <QWidget>

#include "DialogosFalsos.h"
#include "Rvx.Format.h"
#include "Rvx.Impressao.h"
#include "Rvx.Programa.h"
#include "Rvx.Relatorio.h"
#include "Rvx.Svc.Caixa.h"
#include "Rvx.Svc.Auth.h"
#include "Rvx.Svc.Patio.h"
#include "Rvx.Svc.Usuarios.h"
#include "Rvx.Visualizacao.h"
#include "ServidorComAdmin.h"
#include "Telas.h"
#include "uCaixa.h"
#include "uCaixaHistorico.h"
#include "uCaixaValor.h"
#include "uEscolherCupom.h"

namespace {

// Asserts the data is a JSON object, then expects TComprovante to build a report from it with an
// empty error string.
void ExpectComposto(const nlohmann::ordered_json& dados)
{
    ASSERT_TRUE(dados.is_object());
    TRelatorio relatorio;
    EXPECT_EQ(TComprovante(dados).Preparar(relatorio), QString());
}

class CaixaNaTelaContraServidorReal : public TContraServidorReal {
protected:
    void SetUp() override
    {
        // Preview mode routes printing to the preview dialog, and the last receipt file is removed
        // so LerUltimoComprovante only sees what this test produced.
        TContraServidorReal::SetUp();
        DefinirModoVisualizar(true);
        QFile::remove(ArquivoDoUltimoComprovante());
    }
    void TearDown() override { DefinirModoVisualizar(false); }

    static bool Ocioso(const TTela& tela, const char* painel)
    {
        // Ready means not busy and showing the given panel; pnlFechado and pnlAberto tell the
        // drawer's state.
        return !tela.Ocupado() && Controle<QWidget>(tela, painel)->isVisible();
    }
    // The next amount dialog is filled in and confirmed.
    static void InformarValor(const QString& valor, const QString& descricao)
    {
        // The handler is registered for the next TfrmCaixaValor, so it is called before the click
        // that opens that dialog; values are captured by copy because the dialog opens later.
        AoAbrir<TfrmCaixaValor>([valor, descricao](TfrmCaixaValor& t) {
            Digitar(t, "edtValor", valor);
            Digitar(t, "edtDescricao", descricao);
            Clicar(t, "btnOk");
        });
    }
    // The next preview is looked at and closed, as the operator would.
    static void FecharPrevia(bool& viu)
    {
        // viu is captured by reference, so the caller's bool must outlive the preview.
        AoAbrir<TfrmVisualizacao>([&viu](TfrmVisualizacao& t) {
            viu = true;
            t.reject();
        });
    }
    // "Sangrias" and its amount as the summary lines them up.
    static QString LinhaResumo(const QString& rotulo, double valor)
    {
        // Label padded to 14 columns, amount right-aligned in 14, e.g. "Sangrias" plus six spaces
        // followed by the currency text padded on the left to 14.
        return rotulo.leftJustified(14) + FormatarMoeda(valor).rightJustified(14);
    }

    TDialogosFalsos Dialogos;
};

TEST_F(CaixaNaTelaContraServidorReal, TurnoAbertoMovimentadoEFechadoComFalta)
{
    TfrmCaixa tela;
    tela.show();
    // The server starts with no open drawer, so the closed panel is shown first.
    ASSERT_TRUE(EsperarAte([&] { return Ocioso(tela, "pnlFechado"); }));

    Digitar(tela, "edtAbertura", "50,00");
    Clicar(tela, "btnAbrir");
    ASSERT_TRUE(EsperarAte([&] { return Ocioso(tela, "pnlAberto"); })) << Texto(tela, "lblMensagem").toStdString();
    const TCaixaInfo aberto = TCaixaService::Atual().Caixa;
    ASSERT_TRUE(aberto.Existe);
    EXPECT_DOUBLE_EQ(aberto.Abertura, 50.0);

    // The exit of a vehicle paid with R$ 20,00 in cash for R$ 7,50.
    const TResultadoEntrada e
        = TPatioService::Entrar("RVF6G78", "", "Onix", "Preto", QUuid::createUuid().toString(), false);
    ASSERT_TRUE(e.Ok) << e.Mensagem.toStdString();
    DeixarNoPatio();
    const TResultadoFormas formas = TPatioService::FormasPagamento();
    ASSERT_TRUE(formas.Ok);
    const auto dinheiro = std::find_if(
        formas.Formas.begin(), formas.Formas.end(), [](const TFormaPagamento& f) { return f.Tipo == "dinheiro"; });
    ASSERT_NE(dinheiro, formas.Formas.end());
    // Paying 20.0 in cash for a charge of 7.50 leaves 12.50 in change (20 - 7.50); the charge is
    // the server's.
    const TResultadoSaida s
        = TPatioService::Fechar(e.Id, {{dinheiro->Id, dinheiro->Nome, 20.0}}, "", QUuid::createUuid().toString());
    ASSERT_TRUE(s.Ok) << s.Mensagem.toStdString();
    ASSERT_DOUBLE_EQ(s.Troco, 12.50);

    // The exit was made through the service, not this screen, so the summary only shows it after a
    // refresh.
    Clicar(tela, "btnAtualizar");
    ASSERT_TRUE(EsperarAte([&] {
        return !tela.Ocupado() && Texto(tela, "lblResumo").contains(LinhaResumo("Entradas", 7.5));
    })) << Texto(tela, "lblResumo").toStdString();

    // A withdrawal of 20 and then a supply of 10; each dialog handler is set before its button is
    // clicked.
    InformarValor("20,00", "Depósito");
    Clicar(tela, "btnSangria");
    ASSERT_TRUE(EsperarAte([&] {
        return !tela.Ocupado() && Texto(tela, "lblResumo").contains(LinhaResumo("Sangrias", 20));
    })) << Texto(tela, "lblResumo").toStdString();
    InformarValor("10,00", "");
    Clicar(tela, "btnSuprimento");
    ASSERT_TRUE(EsperarAte([&] {
        return !tela.Ocupado() && Texto(tela, "lblResumo").contains(LinhaResumo("Suprimentos", 10));
    })) << Texto(tela, "lblResumo").toStdString();

    // The expected cash on screen is the server's: 50 + 7,50 + 10 - 20.
    const TCaixaInfo antes = TCaixaService::Atual().Caixa;
    EXPECT_DOUBLE_EQ(antes.EsperadoDinheiro, 47.50);
    // The summary ends with the expected-cash label and, on the next line, the same amount the
    // server reports.
    EXPECT_TRUE(Texto(tela, "lblResumo").endsWith("ESPERADO EM DINHEIRO\n" + FormatarMoeda(antes.EsperadoDinheiro)))
        << Texto(tela, "lblResumo").toStdString();

    bool viuResumido = false;
    // Counting 45,00 against an expected 47,50 gives a difference of -2,50, a shortfall.
    InformarValor("45,00", "Conferido");
    FecharPrevia(viuResumido);
    Clicar(tela, "btnFecharCaixa");
    // Waits for both the preview and the closed panel, since the receipt and the state change both
    // follow the click.
    ASSERT_TRUE(EsperarAte([&] { return viuResumido && Ocioso(tela, "pnlFechado"); }))
        << Texto(tela, "lblMensagem").toStdString();

    const TResultadoCaixa fechado = TCaixaService::Detalhe(aberto.Id);
    ASSERT_TRUE(fechado.Ok) << fechado.Mensagem.toStdString();
    EXPECT_DOUBLE_EQ(fechado.Caixa.Calculado, 47.50);
    EXPECT_DOUBLE_EQ(fechado.Caixa.Diferenca, -2.50);
    ASSERT_FALSE(Dialogos.Pedidos().empty());
    EXPECT_EQ(Dialogos.Pedidos().front().Tipo, taAviso);
    // The notice uses \r\n breaks and shows the shortfall as a positive amount: -(-2.50) = R$
    // 2,50.
    EXPECT_EQ(Dialogos.Pedidos().front().Texto,
        "Caixa fechado.\r\n\r\nEsperado: " + FormatarMoeda(fechado.Caixa.Calculado) + "\r\nContado:  "
            + FormatarMoeda(fechado.Caixa.Informado) + "\r\nFALTA de " + FormatarMoeda(-fechado.Caixa.Diferenca));
    EXPECT_EQ(Dialogos.Pedidos().size(), 1u) << "a impressão em visualização não deveria avisar nada";

    const nlohmann::ordered_json resumido = LerUltimoComprovante();
    ASSERT_TRUE(resumido.is_object());
    EXPECT_EQ(resumido["tipo"], "fechamento");
    // The drawer number is stored as a string in the receipt data.
    EXPECT_EQ(resumido["caixa"]["numero"], std::to_string(aberto.Id));
    EXPECT_EQ(resumido["valores"]["esperado"], "R$ 47,50");
    EXPECT_EQ(resumido["valores"]["diferenca"], "-R$ 2,50");
    // The summary form lists no tickets; the detailed form at the end must contain the plate.
    EXPECT_EQ(resumido["tickets_texto"], "");
    ExpectComposto(resumido);

    // The detailed form, reprinted from the history.
    QFile::remove(ArquivoDoUltimoComprovante());
    bool viuDetalhado = false;
    // Inside the history, it waits for the print button, then registers the choice of the detailed
    // form and the preview before clicking print. If the button never enables, the dialog just
    // closes and the assertion after it fails.
    AoAbrir<TfrmCaixaHistorico>([&viuDetalhado](TfrmCaixaHistorico& h) {
        if (EsperarAte([&] { return Controle<QPushButton>(h, "btnImprimir")->isEnabled(); })) {
            AoAbrir<TfrmEscolherCupom>([](TfrmEscolherCupom& t) { Clicar(t, "btnDetalhado"); });
            FecharPrevia(viuDetalhado);
            Clicar(h, "btnImprimir");
            EsperarAte([&] { return viuDetalhado; });
        }
        h.reject();
    });
    Clicar(tela, "btnHistorico");
    ASSERT_TRUE(viuDetalhado);
    const nlohmann::ordered_json detalhado = LerUltimoComprovante();
    ASSERT_TRUE(detalhado.is_object());
    EXPECT_EQ(detalhado["reimpressao"], true);
    EXPECT_EQ(detalhado["valores"]["diferenca"], "-R$ 2,50");
    EXPECT_NE(detalhado["tickets_texto"].get<std::string>().find("RVF6G78"), std::string::npos);
    ExpectComposto(detalhado);
}

// An operator, who has no access to the history, prints the closing of the drawer they just
// closed again from the drawer screen; the server lets them read that drawer's printout.
TEST_F(CaixaNaTelaContraServidorReal, OperadorReimprimeOFechamentoQueFez)
{
    // A non-admin operator is created and signs in; the temporary password must be changed before
    // the screens are used.
    const TResultadoUsuario criado = TUsuariosService::Criar("rafa", "Rafa", "operador");
    ASSERT_TRUE(criado.Ok) << criado.Mensagem.toStdString();
    ASSERT_TRUE(TAuthService::Entrar("rafa", criado.SenhaProvisoria).Ok);
    ASSERT_TRUE(TAuthService::TrocarSenha(criado.SenhaProvisoria, "senha-do-rafa").Ok);
    ASSERT_FALSE(Sessao().EhAdmin());
    {
        TfrmCaixa tela;
        tela.show();
        ASSERT_TRUE(EsperarAte([&] { return Ocioso(tela, "pnlFechado"); }));
        Digitar(tela, "edtAbertura", "30,00");
        Clicar(tela, "btnAbrir");
        ASSERT_TRUE(EsperarAte([&] { return Ocioso(tela, "pnlAberto"); })) << Texto(tela, "lblMensagem").toStdString();
        bool viuFechamento = false;
        InformarValor("30,00", "");
        FecharPrevia(viuFechamento);
        Clicar(tela, "btnFecharCaixa");
        ASSERT_TRUE(EsperarAte([&] { return viuFechamento && Ocioso(tela, "pnlFechado"); }));

        // Removed so the file read after the reprint can only be the reprint.
        QFile::remove(ArquivoDoUltimoComprovante());
        bool viuReimpressao = false;
        FecharPrevia(viuReimpressao);
        Clicar(tela, "btnReimprimirFechamento");
        ASSERT_TRUE(EsperarAte([&] { return viuReimpressao; }));
        const TJson reimpresso = LerUltimoComprovante();
        ASSERT_TRUE(reimpresso.is_object());
        EXPECT_EQ(reimpresso["tipo"], "fechamento");
        EXPECT_EQ(reimpresso["reimpressao"], true);
        // The only dialog so far is the closing summary; a failed reprint would have added one.
        EXPECT_EQ(Dialogos.Pedidos().size(), 1u) << "only the closing's summary, no failure";
    }
    // Switches the session back to the administrator.
    EntrarComoAdmin(*Servidor);
}

} // namespace
