/*
 * Shows a modal dialog that asks for an amount and a description, with its texts and checks set by
 * a TPedidoValor. Pedir creates the dialog on the stack, Preparar copies the request into FPedido
 * and fills the labels, and exec runs it. Confirmar checks the input in a fixed order: the amount
 * must parse, then must be above zero if the request says so, then the description must be
 * non-blank if required. Only when every check passes are FValor and FDescricao stored and the
 * dialog accepted, so Valor and Descricao hold input only after a confirmed run.
 */
#include "uCaixaValor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Rvx.Format.h"

namespace {
// Maximum length of the description field; the line edit stops accepting characters past 160.
constexpr int TamanhoDescricao = 160;
}

TfrmCaixaValor::TfrmCaixaValor(QWidget* dono)
    : TTela(dono)
{
    setFixedSize(420, 400);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 12);
    raiz->addWidget(CriarFaixaTopo(QString(), QString(), "lblNome", "lblSub", "25px"));
    // Lets a long subtitle from the request wrap inside the fixed 420-pixel width instead of being
    // cut off.
    Subtitulo()->setWordWrap(true);

    lblValor = CriarRotulo("lblValor", QString());
    edtValor = CriarCampoValor("edtValor");
    QFont grande = edtValor->font();
    grande.setPixelSize(24);
    grande.setBold(true);
    edtValor->setFont(grande);
    lblDescricao = CriarRotulo("lblDescricao", QString());
    edtDescricao = CriarCampo("edtDescricao");
    edtDescricao->setMaxLength(TamanhoDescricao);
    CriarLinhaMensagem();
    btnOk = CriarBotao("btnOk", QString(), TPapelBotao::Padrao);
    btnCancelar = CriarBotao("btnCancelar", QStringLiteral("Cancelar (Esc)"), TPapelBotao::Cancelar);
    connect(btnOk, &QPushButton::clicked, this, &TfrmCaixaValor::Confirmar);
    // Any edit to either field clears the error Confirmar showed, so an old message does not stay
    // next to corrected input.
    for (QLineEdit* campo : {edtValor, edtDescricao})
        connect(campo, &QLineEdit::textChanged, this, &TfrmCaixaValor::LimparMensagem);

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(20, 12, 20, 0);
    corpo->addWidget(lblValor);
    corpo->addWidget(edtValor);
    corpo->addSpacing(8);
    corpo->addWidget(lblDescricao);
    corpo->addWidget(edtDescricao);
    corpo->addWidget(LinhaMensagem());
    corpo->addStretch();
    corpo->addLayout(LinhaDeBotoes({btnOk, btnCancelar}));
    raiz->addLayout(corpo, 1);
}

bool TfrmCaixaValor::Pedir(const TPedidoValor& pedido, double& valor, QString& descricao, QWidget* dono)
{
    TfrmCaixaValor tela(dono);
    tela.Preparar(pedido);
    // Any result other than mrOk, such as cancelling, returns false and leaves the caller's valor
    // and descricao unchanged.
    if (tela.exec() != mrOk)
        return false;
    valor = tela.Valor();
    descricao = tela.Descricao();
    return true;
}

// Must run before exec: Confirmar takes its rules and its blank-description message from FPedido,
// which holds all-false defaults until this is called.
void TfrmCaixaValor::Preparar(const TPedidoValor& pedido)
{
    FPedido = pedido;
    Titulo()->setText(pedido.Titulo);
    Subtitulo()->setText(pedido.Subtitulo);
    lblValor->setText(pedido.RotuloValor);
    lblDescricao->setText(pedido.RotuloDescricao);
    btnOk->setText(pedido.TextoBotao);
}

void TfrmCaixaValor::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    edtValor->setFocus();
}

void TfrmCaixaValor::Confirmar()
{
    double valor = 0;
    if (!LerMoeda(edtValor->text(), valor)) {
        MostrarMensagem(QStringLiteral("Informe um valor válido, por exemplo 50,00."));
        edtValor->setFocus();
        edtValor->selectAll();
        return;
    }
    // With ValorMaiorQueZero set, 0 and negative amounts are refused; without it, any amount that
    // parses passes, zero included.
    if (FPedido.ValorMaiorQueZero && valor <= 0) {
        MostrarMensagem(QStringLiteral("Informe um valor maior que zero."));
        edtValor->setFocus();
        edtValor->selectAll();
        return;
    }
    // Trimming makes a description of only spaces count as blank, and the trimmed text is what the
    // caller receives.
    const QString descricao = edtDescricao->text().trimmed();
    if (FPedido.DescricaoObrigatoria && descricao.isEmpty()) {
        MostrarMensagem(FPedido.MsgDescricao);
        edtDescricao->setFocus();
        return;
    }
    // Stored only after every check has passed, so a refused attempt leaves the previous values in
    // place.
    FValor = valor;
    FDescricao = descricao;
    accept();
}
