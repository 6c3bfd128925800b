// Cancelling a ticket from the yard row's pop-up menu against a real tarvola-servidor: the
// administrator picks the reason and confirms, the ticket leaves the yard, and the yard report
// read back from the server counts it for the operator who let the vehicle in.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QMenu>
#include <QTableView>
#include <QUuid>

#include "DialogosFalsos.h"
#include "Rvx.Session.h"
#include "Rvx.Svc.Patio.h"
#include "ServidorComAdmin.h"
#include "Telas.h"
#include "uCancelarTicket.h"
#include "uPrincipal.h"
#include "uPrincipalPatio.h"

namespace {

class CancelamentoContraServidorReal : public TContraServidorReal {
protected:
    // The window is held by pointer so TearDown can close and destroy it even when an assertion
    // ended the test early.
    void TearDown() override
    {
        if (Janela)
            Janela->Encerrar();
        Janela.reset();
    }
    int LinhaDoTicket(const QString& numero) const
    {
        // Scans the yard table's Ticket column for the number, returning -1 when it is absent;
        // this both finds the row and shows that it has left.
        const TTabelaMemoria& patio = Janela->Patio();
        for (int linha = 0; linha < patio.Linhas(); ++linha)
            if (patio.Valor(linha, QString::fromLatin1(CampoPatio::Ticket)).toString() == numero)
                return linha;
        return -1;
    }
    QAction* DoMenuDaLinha(const char* nome) const
    {
        // Looks the action up by objectName in pmTicket; when it is missing, a non-fatal failure
        // is recorded and null is returned so the caller's ASSERT stops the test.
        for (QAction* acao : Controle<QMenu>(*Janela, "pmTicket")->actions())
            if (acao->objectName() == QLatin1String(nome))
                return acao;
        ADD_FAILURE() << nome << " não está no menu da linha";
        return nullptr;
    }

    TDialogosFalsos Dialogos;
    std::unique_ptr<TfrmPrincipal> Janela;
};

TEST_F(CancelamentoContraServidorReal, DoMenuDaLinhaAoRelatorioDoPatio)
{
    const TResultadoEntrada e
        = TPatioService::Entrar("CAN1C23", "", "Gol", "Azul", QUuid::createUuid().toString(), false);
    ASSERT_TRUE(e.Ok) << e.Mensagem.toStdString();

    Janela = std::make_unique<TfrmPrincipal>();
    Janela->show();
    // Waits for loading to end and for the ticket entered through the service to appear.
    ASSERT_TRUE(EsperarAte([&] { return !Janela->Carregando() && LinhaDoTicket(e.Numero) >= 0; }));
    // The row is selected first because the action is then triggered directly, without the menu
    // being opened.
    Controle<QTableView>(*Janela, "dbgPatio")->selectRow(LinhaDoTicket(e.Numero));
    QAction* cancelar = DoMenuDaLinha("mniCancelarTicket");
    ASSERT_NE(cancelar, nullptr);
    EXPECT_EQ(cancelar->text(), "Cancelar ticket (admin)");

    QString recusaSemMotivo;
    // Answers yes to the confirmation dialog.
    Dialogos.Responder(true); // the confirmation
    // Confirming before a reason is chosen captures the refusal text; the reason is then picked by
    // its item data, "nao_entrou", and confirmed again.
    AoAbrir<TfrmCancelarTicket>([&](TfrmCancelarTicket& t) {
        Clicar(t, "btnConfirmar");
        recusaSemMotivo = Texto(t, "lblMensagem");
        auto* motivos = Controle<QComboBox>(t, "cmbMotivo");
        motivos->setCurrentIndex(motivos->findData(QStringLiteral("nao_entrou")));
        Clicar(t, "btnConfirmar");
    });
    cancelar->trigger();
    EXPECT_EQ(recusaSemMotivo, "Escolha o motivo do cancelamento.");
    // Exactly one dialog request, the confirmation, whose text must name the ticket and plate.
    ASSERT_EQ(Dialogos.Pedidos().size(), 1u) << ::testing::PrintToString(Dialogos.Pedidos());
    EXPECT_EQ(Dialogos.Ultimo().Texto,
        "Cancelar o ticket " + e.Numero
            + " (placa CAN1C23)?\r\n\r\nO ticket sai do pátio sem cobrança e fica registrado com seu usuário.");
    // After the cancellation the yard reloads without the ticket.
    ASSERT_TRUE(EsperarAte([&] { return !Janela->Carregando() && LinhaDoTicket(e.Numero) < 0; }))
        << "o cancelado continua no pátio";

    const TResultadoPatio busca = TPatioService::Buscar(QStringLiteral("CAN1C23"));
    ASSERT_TRUE(busca.Ok);
    ASSERT_EQ(busca.Itens.size(), 1u);
    EXPECT_EQ(busca.Itens.front().Situacao, SituacaoCancelado);

    // The report covers today only, with both bounds as ISO dates.
    const std::string hoje = QDate::currentDate().toString(Qt::ISODate).toStdString();
    const TApiResposta relatorio = TApi::Get("/relatorios/patio?de=" + hoje + "&ate=" + hoje);
    ASSERT_TRUE(relatorio.Sucesso()) << relatorio.Corpo;
    std::map<std::string, std::string> resumo;
    // The summary is a list of label/value pairs turned into a map; operator[] on a missing label
    // yields an empty string, so an absent entry fails the comparison instead of throwing.
    for (const TJson& item : (*relatorio.Dados())["resumo"])
        resumo[item["rotulo"]] = item["valor"];
    EXPECT_EQ(resumo["Cancelamentos"], "1");
    // The server names an operator by the user's name, or the login when there is none.
    const std::string operador = Sessao().UsuarioNome.empty() ? Sessao().UsuarioLogin : Sessao().UsuarioNome;
    // The per-operator label joins the day as dd/MM with the operator's name.
    const std::string rotulo
        = "Cancelados em " + QDate::currentDate().toString("dd/MM").toStdString() + " de " + operador;
    EXPECT_EQ(resumo[rotulo], "1") << relatorio.Corpo;
}

} // namespace
