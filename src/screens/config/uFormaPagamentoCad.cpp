/*
 * Edits one payment-method record in a dialog and makes no server call. Editar builds the dialog,
 * calls Preparar to fill it from the record and a list of kinds, and runs it with exec. Salvar
 * checks the name and the order, writes the fields into FResultado and closes with mrOk.
 * FResultado starts as a copy of the record passed in, so fields the dialog does not show keep
 * their values. Choosing the cash kind turns on "allows change" and shows a note, and TipoMudou
 * clears that note when another kind is chosen.
 */
#include "uFormaPagamentoCad.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Kind identifiers are compared with TTipoForma::Tipo; TipoOutros is the result when no valid kind
// is selected.
const QString TipoDinheiro = QStringLiteral("dinheiro");
const QString TipoOutros = QStringLiteral("outros");
// The same text is used to recognise the note on the message line, so TipoMudou clears only this
// note and never a validation message.
const QString NotaDinheiro = QStringLiteral("Dinheiro sempre permite troco.");

QCheckBox* CriarCaixa(QWidget* dono, const char* nome, const QString& texto)
{
    auto* caixa = new QCheckBox(texto, dono);
    caixa->setObjectName(QString::fromLatin1(nome));
    return caixa;
}
} // namespace

TfrmFormaPagamentoCad::TfrmFormaPagamentoCad(QWidget* dono)
    : TTela(dono)
{
    resize(460, 490);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 8);
    raiz->addWidget(CriarFaixaTopo(QString(), QString(), "lblNome", "lblSub"));

    edtDesc = CriarCampo("edtDesc");
    edtDesc->setMaxLength(60);
    cmbTipo = new QComboBox(this);
    cmbTipo->setObjectName(QStringLiteral("cmbTipo"));
    edtOrdem = CriarCampo("edtOrdem");
    edtOrdem->setMaxLength(4);
    chkTroco = CriarCaixa(this, "chkTroco", QStringLiteral("Permite troco (aceita receber mais que o total)"));
    chkAgrupa = CriarCaixa(this, "chkAgrupa", QStringLiteral("Agrupar no resumo do caixa por tipo"));
    chkAtivo = CriarCaixa(this, "chkAtivo", QStringLiteral("Ativa (aparece para o operador receber)"));

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(16, 8, 16, 0);
    corpo->addWidget(CriarRotulo("lblDesc", QStringLiteral("Nome (como aparece na tela de pagamento)")));
    corpo->addWidget(edtDesc);
    corpo->addWidget(CriarRotulo("lblTipo", QStringLiteral("Tipo")));
    corpo->addWidget(cmbTipo);
    corpo->addWidget(CriarRotulo("lblOrdem", QStringLiteral("Ordem na lista")));
    corpo->addWidget(edtOrdem);
    corpo->addWidget(chkTroco);
    corpo->addWidget(chkAgrupa);
    corpo->addWidget(chkAtivo);
    corpo->addStretch();
    corpo->addWidget(CriarLinhaMensagem());
    raiz->addLayout(corpo, 1);

    btnOk = CriarBotao("btnOk", QStringLiteral("Salvar"), TPapelBotao::Padrao);
    btnCancelar = CriarBotao("btnCancelar", QStringLiteral("Cancelar (Esc)"), TPapelBotao::Cancelar);
    raiz->addLayout(LinhaDeBotoes({btnOk, btnCancelar}));

    connect(btnOk, &QPushButton::clicked, this, &TfrmFormaPagamentoCad::Salvar);
    connect(edtDesc, &QLineEdit::textChanged, this, &TfrmFormaPagamentoCad::LimparMensagem);
    connect(edtOrdem, &QLineEdit::textChanged, this, &TfrmFormaPagamentoCad::LimparMensagem);
    connect(cmbTipo, &QComboBox::currentIndexChanged, this, &TfrmFormaPagamentoCad::TipoMudou);
    // The constructor starts as a new method using the built-in kinds; Editar calls Preparar again
    // with the real record.
    TFormaCad nova;
    nova.Agrupa = nova.Ativo = true;
    Preparar(true, nova, {});
}

bool TfrmFormaPagamentoCad::Editar(
    bool novo, const TFormaCad& atual, TFormaCad& resultado, const std::vector<TTipoForma>& tipos, QWidget* dono)
{
    TfrmFormaPagamentoCad tela(dono);
    tela.Preparar(novo, atual, tipos);
    if (tela.exec() != mrOk)
        return false;
    resultado = tela.Resultado();
    return true;
}

void TfrmFormaPagamentoCad::Preparar(bool novo, const TFormaCad& atual, const std::vector<TTipoForma>& tipos)
{
    FTipos = tipos.empty() ? TiposFormaPadrao() : tipos;
    // The copy keeps fields this dialog never edits, such as the Id, in the record that Resultado
    // returns.
    FResultado = atual;
    {
        // The blocker stops clear and addItem from calling TipoMudou while the list is half
        // filled; TipoMudou is called once at the end instead.
        const QSignalBlocker quieto(cmbTipo);
        cmbTipo->clear();
        for (const TTipoForma& tipo : FTipos)
            cmbTipo->addItem(tipo.Nome);
    }
    if (novo) {
        Titulo()->setText(QStringLiteral("Nova forma de pagamento"));
        Subtitulo()->setText(QStringLiteral("O operador escolhe na hora de receber"));
        edtDesc->clear();
        // A new method starts with the last kind in the list selected.
        cmbTipo->setCurrentIndex(cmbTipo->count() - 1);
        chkAgrupa->setChecked(true);
        chkAtivo->setChecked(true);
        chkTroco->setChecked(false);
    } else {
        Titulo()->setText(QStringLiteral("Editar forma de pagamento"));
        Subtitulo()->setText(atual.Nome);
        edtDesc->setText(atual.Nome);
        // A kind missing from FTipos falls back to the first item.
        int indice = 0;
        for (int i = 0; i < static_cast<int>(FTipos.size()); ++i)
            if (FTipos[static_cast<size_t>(i)].Tipo.compare(atual.Tipo, Qt::CaseInsensitive) == 0) {
                indice = i;
                break;
            }
        cmbTipo->setCurrentIndex(indice);
        chkAgrupa->setChecked(atual.Agrupa);
        chkAtivo->setChecked(atual.Ativo);
        chkTroco->setChecked(atual.PermiteTroco);
    }
    edtOrdem->setText(QString::number(atual.Ordem));
    LimparMensagem();
    // setCurrentIndex emits nothing when the index does not change, so this explicit call applies
    // the cash rule and the note in every case.
    TipoMudou();
    edtDesc->setFocus();
}

QString TfrmFormaPagamentoCad::TipoEscolhido() const
{
    const int indice = cmbTipo->currentIndex();
    // Returns "outros" when nothing is selected or the index lies beyond FTipos.
    return indice < 0 || indice >= static_cast<int>(FTipos.size()) ? TipoOutros
                                                                   : FTipos[static_cast<size_t>(indice)].Tipo;
}

void TfrmFormaPagamentoCad::TipoMudou()
{
    if (TipoEscolhido() == TipoDinheiro) {
        chkTroco->setChecked(true);
        MostrarMensagem(NotaDinheiro);
    } else if (LinhaMensagem()->text() == NotaDinheiro) {
        LimparMensagem();
    }
}

void TfrmFormaPagamentoCad::Salvar()
{
    const QString nome = edtDesc->text().trimmed();
    if (nome.isEmpty()) {
        MostrarMensagem(QStringLiteral("Informe o nome da forma de pagamento."));
        edtDesc->setFocus();
        return;
    }
    bool numero = false;
    // The text is trimmed before parsing; "  7 " gives 7, while "" or "7a" sets numero to false.
    const int ordem = edtOrdem->text().trimmed().toInt(&numero);
    // A length limit of 4 still lets "-1" through, so the range is checked here as well.
    if (!numero || ordem < 0 || ordem > 9999) {
        MostrarMensagem(QStringLiteral("A ordem deve ser um número de 0 a 9999."));
        edtOrdem->setFocus();
        return;
    }
    FResultado.Nome = nome;
    FResultado.Tipo = TipoEscolhido();
    FResultado.Ordem = ordem;
    FResultado.PermiteTroco = chkTroco->isChecked();
    FResultado.Agrupa = chkAgrupa->isChecked();
    FResultado.Ativo = chkAtivo->isChecked();
    // done(mrOk) makes exec return mrOk, which is the result Editar tests before reading
    // Resultado.
    done(mrOk);
}
