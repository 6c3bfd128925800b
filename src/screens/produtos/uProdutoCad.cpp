/*
 * Edits one catalogue entry in a modal dialog. The constructor builds the widgets, fills them from
 * new-entry defaults or from the given entry, and then enables the stock fields to match the kind
 * and the checkbox. Salvar checks the fields in order and stops at the first bad one with a
 * message and the focus on it; only when all pass does it write FResultado and accept. FResultado
 * starts as a copy of the given entry, so anything the form does not set passes through unchanged.
 * FEstoqueInicial keeps the stock text as filled, so that Salvar can tell whether the count was
 * retyped.
 */
#include "uProdutoCad.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Rvx.Format.h"

namespace {
// Positions in cmbTipo; they must follow the order of the two items added in Montar.
const int IndiceProduto = 0;
const int IndiceServico = 1;
} // namespace

TfrmProdutoCad::TfrmProdutoCad(bool novo, const TProduto& atual, QWidget* dono)
    : TTela(dono)
    , FResultado(atual)
    , FNovo(novo)
{
    setFixedSize(460, 560);
    // Montar has to run first, since Preencher writes into the widgets it creates.
    Montar();
    Preencher(novo, atual);
    // Called here because neither signal covers the initial state: chkControla reports only user
    // clicks, and setting the combo to index 0 when it is already 0 emits no change.
    AplicarHabilitacao();
    edtDesc->setFocus();
}

bool TfrmProdutoCad::Editar(
    bool novo, const TProduto& atual, TProduto& resultado, bool& estoqueInformado, QWidget* dono)
{
    TfrmProdutoCad tela(novo, atual, dono);
    // Cancel, Esc or closing the window return false and leave resultado and estoqueInformado as
    // the caller set them.
    if (tela.exec() != mrOk)
        return false;
    resultado = tela.Resultado();
    estoqueInformado = tela.EstoqueInformado();
    return true;
}

void TfrmProdutoCad::Montar()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 8);
    raiz->addWidget(CriarFaixaTopo(QString(), QString(), "lblNome", "lblSub"));

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(12, 8, 12, 0);
    edtDesc = CriarCampo("edtDesc");
    edtDesc->setMaxLength(120);
    cmbTipo = new QComboBox(this);
    cmbTipo->setObjectName(QStringLiteral("cmbTipo"));
    cmbTipo->addItems({QStringLiteral("Produto (venda)"), QStringLiteral("Serviço")});
    edtPreco = CriarCampoValor("edtPreco");
    chkControla = new QCheckBox(QStringLiteral("Controlar estoque"), this);
    chkControla->setObjectName(QStringLiteral("chkControla"));
    chkVariavel = new QCheckBox(QStringLiteral("Valor variável no lançamento"), this);
    chkVariavel->setObjectName(QStringLiteral("chkVariavel"));
    chkVariavel->setToolTip(QStringLiteral("Ao lançar no ticket, o preço acima vem sugerido e o operador pode mudar."));
    lblEstoque = CriarRotulo("lblEstoque", QStringLiteral("Estoque atual"));
    edtEstoque = CriarCampoValor("edtEstoque");
    lblMinimo = CriarRotulo("lblMinimo", QStringLiteral("Estoque mínimo"));
    edtMinimo = CriarCampoValor("edtMinimo");
    chkAtivo = new QCheckBox(QStringLiteral("Ativo (aparece para lançar no ticket)"), this);
    chkAtivo->setObjectName(QStringLiteral("chkAtivo"));

    corpo->addWidget(CriarRotulo("lblDesc", QStringLiteral("Descrição")));
    corpo->addWidget(edtDesc);
    corpo->addWidget(CriarRotulo("lblTipo", QStringLiteral("Tipo")));
    corpo->addWidget(cmbTipo);
    corpo->addWidget(CriarRotulo("lblPreco", QStringLiteral("Preço de venda (R$)")));
    corpo->addWidget(edtPreco);
    corpo->addWidget(chkControla);
    corpo->addWidget(chkVariavel);
    corpo->addWidget(lblEstoque);
    corpo->addWidget(edtEstoque);
    corpo->addWidget(lblMinimo);
    corpo->addWidget(edtMinimo);
    corpo->addWidget(chkAtivo);
    corpo->addWidget(CriarLinhaMensagem());
    corpo->addStretch();
    raiz->addLayout(corpo, 1);

    btnOk = CriarBotao("btnOk", QStringLiteral("Salvar"), TPapelBotao::Padrao);
    btnCancelar = CriarBotao("btnCancelar", QStringLiteral("Cancelar (Esc)"), TPapelBotao::Cancelar);
    auto* botoes = LinhaDeBotoes({btnOk, btnCancelar});
    botoes->setContentsMargins(12, 0, 12, 0);
    raiz->addLayout(botoes);

    connect(btnOk, &QPushButton::clicked, this, &TfrmProdutoCad::Salvar);
    // Fired both by the user and by setCurrentIndex in Preencher, once the widgets exist.
    connect(cmbTipo, &QComboBox::currentIndexChanged, this, &TfrmProdutoCad::AplicarHabilitacao);
    // clicked, unlike toggled, fires only on user action, so setChecked in Preencher does not
    // reach this.
    connect(chkControla, &QCheckBox::clicked, this, [this] {
        AplicarHabilitacao();
        LimparMensagem();
    });
    // Any edit clears the message left by a failed Salvar.
    for (QLineEdit* campo : {edtDesc, edtPreco, edtEstoque, edtMinimo})
        connect(campo, &QLineEdit::textChanged, this, &TfrmProdutoCad::LimparMensagem);
}

void TfrmProdutoCad::Preencher(bool novo, const TProduto& atual)
{
    if (novo) {
        Titulo()->setText(QStringLiteral("Novo item"));
        Subtitulo()->setText(QStringLiteral("Produto de venda ou serviço"));
        cmbTipo->setCurrentIndex(IndiceProduto);
        chkControla->setChecked(true);
        chkAtivo->setChecked(true);
        chkVariavel->setChecked(false);
        edtPreco->setText(QStringLiteral("0,00"));
        edtEstoque->setText(QStringLiteral("0"));
        edtMinimo->setText(QStringLiteral("0"));
    } else {
        Titulo()->setText(QStringLiteral("Editar item"));
        Subtitulo()->setText(atual.Descricao);
        edtDesc->setText(atual.Descricao);
        // Any Tipo other than the service constant is shown as a product.
        cmbTipo->setCurrentIndex(atual.Tipo == QLatin1String(TipoProdutoServico) ? IndiceServico : IndiceProduto);
        cmbTipo->setEnabled(false); // the kind of an existing entry does not change
        edtPreco->setText(FormatarPreco(atual.Preco));
        edtEstoque->setText(FormatarQuantidade(atual.Estoque));
        edtMinimo->setText(FormatarQuantidade(atual.EstoqueMin));
        chkControla->setChecked(atual.ControlaEstoque);
        chkVariavel->setChecked(atual.ValorVariavel);
        chkAtivo->setChecked(atual.Ativo);
    }
    // Taken after filling and compared as text in Salvar, so a count retyped in another form of
    // the same number still counts as informed.
    FEstoqueInicial = edtEstoque->text();
    LimparMensagem();
}

bool TfrmProdutoCad::EhProduto() const
{
    // Any index but the service one counts as a product, including -1.
    return cmbTipo->currentIndex() != IndiceServico;
}

void TfrmProdutoCad::AplicarHabilitacao()
{
    // A disabled chkControla keeps its check, so the stock fields depend on the kind and the check
    // together.
    chkControla->setEnabled(EhProduto());
    const bool estoque = EhProduto() && chkControla->isChecked();
    for (QWidget* controle : std::initializer_list<QWidget*>{lblEstoque, edtEstoque, lblMinimo, edtMinimo})
        controle->setEnabled(estoque);
}

void TfrmProdutoCad::Salvar()
{
    const QString descricao = edtDesc->text().trimmed();
    if (descricao.isEmpty()) {
        MostrarMensagem(QStringLiteral("Informe a descrição."));
        edtDesc->setFocus();
        return;
    }
    double preco = 0;
    if (!LerMoeda(edtPreco->text(), preco)) {
        MostrarMensagem(QStringLiteral("Preço inválido. Use números, por exemplo 4,50."));
        edtPreco->setFocus();
        return;
    }
    // For a service, or with stock control off, the stock fields are not parsed, and both values
    // are saved as 0 whatever they hold.
    const bool controla = EhProduto() && chkControla->isChecked();
    double estoque = 0;
    double minimo = 0;
    if (controla && !LerMoeda(edtEstoque->text(), estoque)) {
        MostrarMensagem(QStringLiteral("Estoque inválido."));
        edtEstoque->setFocus();
        return;
    }
    if (controla && !LerMoeda(edtMinimo->text(), minimo)) {
        MostrarMensagem(QStringLiteral("Estoque mínimo inválido."));
        edtMinimo->setFocus();
        return;
    }
    FResultado.Descricao = descricao;
    FResultado.Tipo = QString::fromLatin1(EhProduto() ? TipoProdutoVenda : TipoProdutoServico);
    FResultado.Preco = preco;
    FResultado.ControlaEstoque = controla;
    FResultado.Estoque = estoque;
    FResultado.EstoqueMin = minimo;
    FResultado.ValorVariavel = chkVariavel->isChecked();
    FResultado.Ativo = chkAtivo->isChecked();
    // A new entry is always true; for an existing one with control on, "12" left as "12" gives
    // false and "15" gives true; with control off it is false.
    FEstoqueInformado = FNovo || (controla && edtEstoque->text() != FEstoqueInicial);
    accept();
}
