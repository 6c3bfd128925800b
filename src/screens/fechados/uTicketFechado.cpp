/*
 * Builds the closed-ticket chooser with fixed positions: a top band, three action buttons stacked
 * 44 pixels apart, a warning for non-administrators and a Fechar button. Each action button stores
 * its TAcaoFechado in FAcao and closes the dialog with mrOk. Escolher runs the dialog modally and
 * returns afNada for any other way out.
 */
#include "uTicketFechado.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

TfrmTicketFechado::TfrmTicketFechado(QWidget* dono, const QString& numero, const QString& placa, bool admin)
    : TTela(dono, QStringLiteral("Tarvola - Ticket fechado"))
{
    setFixedSize(380, 300);
    setFont(QFont(QStringLiteral("Segoe UI")));
    QFrame* topo = CriarFaixaTopo(QStringLiteral("Ticket ") + numero + QStringLiteral(" já fechado"),
        placa.isEmpty() ? QStringLiteral("O que você quer fazer?")
                        : placa + QStringLiteral(" - o que você quer fazer?"));
    // Positions are set by hand; dropping the band's minimum height lets it keep the 60-pixel
    // rectangle.
    topo->setMinimumHeight(0);
    topo->setGeometry(0, 0, 380, 60);

    Botao("btnDocumento", QStringLiteral("CPF/CNPJ do cupom"), afDocumento, 76, admin);
    Botao("btnValor", QStringLiteral("Alterar valor"), afValor, 120, admin);
    Botao("btnForma", QStringLiteral("Trocar forma de pagamento"), afForma, 164, admin);
    if (!admin) {
        QLabel* aviso = CriarRotulo("lblAviso", QStringLiteral("Somente o administrador altera ticket fechado."));
        aviso->setStyleSheet(QStringLiteral("color: #C02020;"));
        aviso->setGeometry(20, 206, 340, 20);
    }
    CriarBotao("btnFechar", QStringLiteral("Fechar"), TPapelBotao::Cancelar)->setGeometry(270, 252, 90, 32);
}

void TfrmTicketFechado::Botao(const char* nome, const QString& texto, TAcaoFechado acao, int topo, bool admin)
{
    QPushButton* botao = CriarBotao(nome, texto);
    botao->setGeometry(20, topo, 340, 36);
    // Non-administrators get disabled buttons, so FAcao stays afNada for them.
    botao->setEnabled(admin);
    connect(botao, &QPushButton::clicked, this, [this, acao] {
        FAcao = acao;
        // FAcao is set before done, so Escolher reads it after exec returns.
        done(mrOk);
    });
}

TAcaoFechado TfrmTicketFechado::Escolher(const QString& numero, const QString& placa, bool admin, QWidget* dono)
{
    TfrmTicketFechado tela(dono, numero, placa, admin);
    // Any close other than an action button gives afNada.
    return tela.exec() == mrOk ? tela.Acao() : afNada;
}
