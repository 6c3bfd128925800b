/*
 * Shows a small fixed-size dialog with two ways to print a drawer's closing receipt. Its widgets
 * are placed at absolute positions rather than in layouts. Each choice button closes the dialog
 * with its own result code: the summary button uses mrResumido and the detailed one uses mrOk.
 * Escolher runs the dialog modally and turns that code into a return value and the detalhado flag.
 */
#include "uEscolherCupom.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace {

// Creates a grey, wrapping explanation label at a fixed rectangle; the parent widget owns it, so
// callers may ignore the returned pointer.
QLabel* Explicacao(QWidget* dono, const QString& texto, const QRect& area)
{
    auto* rotulo = new QLabel(texto, dono);
    rotulo->setWordWrap(true);
    rotulo->setStyleSheet(QStringLiteral("color: grey;"));
    rotulo->setGeometry(area);
    return rotulo;
}

} // namespace

TfrmEscolherCupom::TfrmEscolherCupom(QWidget* dono)
    : TTela(dono, QStringLiteral("Tarvola - Imprimir fechamento"))
{
    setFixedSize(480, 268);
    QFont fonte(QStringLiteral("Segoe UI"));
    fonte.setPixelSize(13);
    setFont(fonte);

    QFrame* topo
        = CriarFaixaTopo(QStringLiteral("Como imprimir o fechamento?"), QString(), "lblTitulo", "lblSub", "20px");
    // Clears the strip's minimum height so the 52-pixel geometry set next takes effect.
    topo->setMinimumHeight(0);
    topo->setGeometry(0, 0, 480, 52);
    topo->layout()->setContentsMargins(20, 12, 20, 12);

    QPushButton* resumido = CriarBotao("btnResumido", QStringLiteral("Resumido"), TPapelBotao::Padrao);
    resumido->setGeometry(24, 80, 170, 46);
    connect(resumido, &QPushButton::clicked, this, [this] { done(mrResumido); });
    Explicacao(this, QStringLiteral("Recebido por forma, sangrias e a conferência do turno."), {210, 80, 250, 46});

    QPushButton* detalhado = CriarBotao("btnDetalhado", QStringLiteral("Detalhado"));
    detalhado->setGeometry(24, 142, 170, 46);
    connect(detalhado, &QPushButton::clicked, this, [this] { done(mrOk); });
    Explicacao(this,
        QStringLiteral("Tudo isso e mais a lista dos carros: placa e valor, somados por forma de pagamento."),
        {210, 138, 250, 56});

    // No click handler is connected here; any result other than mrOk or mrResumido makes Escolher
    // return false.
    CriarBotao("btnCancelar", QStringLiteral("Cancelar"), TPapelBotao::Cancelar)->setGeometry(356, 214, 100, 32);
}

bool TfrmEscolherCupom::Escolher(bool& detalhado, QWidget* dono)
{
    TfrmEscolherCupom tela(dono);
    const int resultado = tela.exec();
    // Set on every path, so it is false after a summary choice or a cancel.
    detalhado = resultado == mrOk;
    return resultado == mrOk || resultado == mrResumido;
}
