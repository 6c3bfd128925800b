/*
 * Edits one monthly customer's record in a modal dialog without saving it. Editar creates the
 * screen and Preparar fills the fields, either from a copy of the record or from defaults for a
 * new one. Salvar checks the fields in order, stops at the first fault through Recusar, and on
 * success writes the values into FResultado and closes with mrOk. Campo builds each labelled field
 * and appends it to FCampos, which the constructor walks to build the grid. The vehicle-limit
 * field is enabled only while the "more than one car" box is checked.
 */
#include "uMensalistaCad.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <optional>

#include "Rvx.Format.h"

namespace {
// "0.00" with the Brazilian decimal comma, as the amount is typed back.
QString ValorParaEditar(double valor)
{
    return QString::number(valor, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// A whole number from `minimo` to `maximo`, or nothing.
std::optional<int> Inteiro(const QString& texto, int minimo, int maximo)
{
    bool ok = false;
    // toInt fails on blank or non-digit text, so an empty field yields nothing.
    const int valor = texto.toInt(&ok);
    if (!ok || valor < minimo || valor > maximo)
        return std::nullopt;
    return valor;
}
} // namespace

TfrmMensalistaCad::TfrmMensalistaCad(QWidget* dono, THoje hoje)
    : TTela(dono)
    , FHoje(std::move(hoje))
{
    resize(560, 560);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 12);
    raiz->addWidget(CriarFaixaTopo(QString(), QString()));

    // Each Campo call appends to FCampos, so the grid rows follow this order.
    edtNome = Campo("edtNome", QStringLiteral("Nome"), 120);
    edtDoc = Campo("edtDoc", QStringLiteral("CPF ou CNPJ"), 18);
    edtFone = Campo("edtFone", QStringLiteral("Telefone"), 20);
    edtZap = Campo("edtZap", QStringLiteral("WhatsApp"), 20);
    edtEmail = Campo("edtEmail", QStringLiteral("E-mail"), 120);
    edtValor = Campo("edtValor", QStringLiteral("Mensalidade (R$)"), 16);
    edtDia = Campo("edtDia", QStringLiteral("Vence dia"), 2);
    edtValidade = Campo("edtValidade", QStringLiteral("Válido até (dd/mm/aaaa)"), 10);
    edtObs = Campo("edtObs", QStringLiteral("Observação"), 500);
    chkAtivo = new QCheckBox(QStringLiteral("Mensalista ativo"), this);
    chkAtivo->setObjectName(QStringLiteral("chkAtivo"));
    chkVarios = new QCheckBox(QStringLiteral("Pode ter mais de um carro no pátio ao mesmo tempo"), this);
    chkVarios->setObjectName(QStringLiteral("chkVarios"));
    chkVarios->setToolTip(
        QStringLiteral("Desmarcado: com um carro dele já no pátio, o segundo entra como avulso e paga."));
    // Created last so that FCampos.last() on the next line holds its label.
    edtLimite = Campo("edtLimite", QStringLiteral("Quantos ao mesmo tempo (0 = sem limite)"), 2);
    lblLimite = FCampos.last().first;
    // Allows at most two digits, the empty text included; Salvar turns an empty value into 0.
    edtLimite->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), edtLimite));
    connect(chkVarios, &QCheckBox::toggled, this, &TfrmMensalistaCad::VariosMudou);

    CriarLinhaMensagem();
    btnOk = CriarBotao("btnOk", QStringLiteral("Salvar"), TPapelBotao::Padrao);
    btnCancelar = CriarBotao("btnCancelar", QStringLiteral("Cancelar (Esc)"), TPapelBotao::Cancelar);
    connect(btnOk, &QPushButton::clicked, this, &TfrmMensalistaCad::Salvar);

    auto* grade = new QGridLayout;
    int linha = 0;
    // The limit pair is skipped here and placed after the two check boxes.
    for (const auto& [rotulo, campo] : FCampos) {
        if (campo == edtLimite)
            continue;
        grade->addWidget(rotulo, linha, 0);
        grade->addWidget(campo, linha++, 1);
    }
    grade->addWidget(chkAtivo, linha++, 1);
    grade->addWidget(chkVarios, linha++, 1);
    grade->addWidget(lblLimite, linha, 0);
    grade->addWidget(edtLimite, linha, 1);

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(20, 12, 20, 0);
    corpo->addLayout(grade);
    corpo->addWidget(LinhaMensagem());
    corpo->addStretch();
    corpo->addLayout(LinhaDeBotoes({btnOk, btnCancelar}));
    raiz->addLayout(corpo, 1);
}

QLineEdit* TfrmMensalistaCad::Campo(const char* nome, const QString& rotulo, int tamanho)
{
    auto* campo = CriarCampo(nome);
    campo->setMaxLength(tamanho);
    connect(campo, &QLineEdit::textChanged, this, &TfrmMensalistaCad::LimparMensagem);
    // The label name takes the field name with its first three characters replaced, e.g. "edtNome"
    // gives "lblNome", so every field name needs a three-character prefix.
    const QByteArray nomeRotulo = QByteArray("lbl") + QByteArray(nome).mid(3);
    FCampos.append({CriarRotulo(nomeRotulo.constData(), rotulo), campo});
    return campo;
}

bool TfrmMensalistaCad::Editar(bool novo, const TMensalista& atual, TMensalista& resultado, QWidget* dono)
{
    TfrmMensalistaCad tela(dono);
    tela.Preparar(novo, atual);
    // Any result other than mrOk leaves resultado untouched.
    if (tela.exec() != mrOk)
        return false;
    resultado = tela.Resultado();
    return true;
}

void TfrmMensalistaCad::Preparar(bool novo, const TMensalista& atual)
{
    // Starting from a copy of atual keeps the fields this form does not edit, such as Id, in the
    // result.
    FResultado = atual;
    if (novo) {
        Titulo()->setText(QStringLiteral("Novo mensalista"));
        Subtitulo()->setText(QStringLiteral("Depois de salvar, cadastre as placas dele"));
        const QDate hoje = FHoje();
        // A new contract runs to the last day of the current month, e.g. a date in February 2026
        // gives 28/02/2026.
        const QDate ultimoDia(hoje.year(), hoje.month(), hoje.daysInMonth());
        edtValor->setText(QStringLiteral("0,00"));
        edtDia->setText(QStringLiteral("10"));
        edtValidade->setText(ultimoDia.toString(QStringLiteral("dd/MM/yyyy")));
        edtLimite->setText(QStringLiteral("0"));
    } else {
        Titulo()->setText(QStringLiteral("Editar mensalista"));
        Subtitulo()->setText(atual.Nome);
        edtNome->setText(atual.Nome);
        edtDoc->setText(atual.CpfCnpj);
        edtFone->setText(atual.Telefone);
        edtZap->setText(atual.Whatsapp);
        edtEmail->setText(atual.Email);
        edtValor->setText(ValorParaEditar(atual.Valor));
        edtDia->setText(QString::number(atual.DiaVencimento));
        edtValidade->setText(DataIsoParaBr(atual.ValidoAte));
        edtObs->setText(atual.Observacao);
        edtLimite->setText(QString::number(atual.LimiteVeiculos));
    }
    // A new contract starts active; only an existing one can be ended here.
    chkAtivo->setChecked(novo || atual.Ativo);
    chkAtivo->setEnabled(!novo);
    // A new customer may have several cars, and 0 in the limit field means no limit.
    chkVarios->setChecked(novo || atual.VariosVeiculos);
    // Called directly because setChecked emits toggled only when the state actually changes.
    VariosMudou();
    LimparMensagem();
}

void TfrmMensalistaCad::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    edtNome->setFocus();
}

void TfrmMensalistaCad::VariosMudou()
{
    lblLimite->setEnabled(chkVarios->isChecked());
    edtLimite->setEnabled(chkVarios->isChecked());
}

void TfrmMensalistaCad::Recusar(const QString& mensagem, QWidget* campo)
{
    MostrarMensagem(mensagem);
    campo->setFocus();
}

void TfrmMensalistaCad::Salvar()
{
    const QString nome = edtNome->text().trimmed();
    if (nome.isEmpty()) {
        Recusar(QStringLiteral("Informe o nome."), edtNome);
        return;
    }
    double valor = 0;
    // Unlike the receipt screen, a zero fee is accepted here.
    if (!LerMoeda(edtValor->text(), valor)) {
        Recusar(QStringLiteral("Mensalidade inválida. Use números, por exemplo 250,00."), edtValor);
        return;
    }
    // Capped at 28 so the due day exists in every month.
    const auto dia = Inteiro(edtDia->text().trimmed(), 1, 28);
    if (!dia) {
        Recusar(QStringLiteral("O dia de vencimento deve ficar entre 1 e 28."), edtDia);
        return;
    }
    QString validoAte;
    // An empty validity is stored as an empty date; a non-empty text that DataBrParaIso cannot
    // convert comes back empty and is refused.
    if (const QString validade = edtValidade->text().trimmed(); !validade.isEmpty()) {
        validoAte = DataBrParaIso(validade);
        if (validoAte.isEmpty()) {
            Recusar(QStringLiteral("Data de validade inválida. Use dd/mm/aaaa."), edtValidade);
            return;
        }
    }
    int limite = 0;
    if (chkVarios->isChecked()) {
        // An empty limit counts as 0 and is written back so the field shows what is saved.
        if (edtLimite->text().trimmed().isEmpty())
            edtLimite->setText(QStringLiteral("0"));
        const auto lido = Inteiro(edtLimite->text().trimmed(), 0, 99);
        if (!lido) {
            Recusar(QStringLiteral("Quantidade de carros inválida. Use 0 (sem limite) ou de 2 a 99."), edtLimite);
            return;
        }
        // 1 is refused because a single car is what the unchecked box already means; 0 means no
        // limit.
        if (*lido == 1) {
            Recusar(QStringLiteral("Para só 1 carro, desmarque \"pode ter mais de um carro\". Use 2 ou mais, ou 0 "
                                   "para sem limite."),
                edtLimite);
            return;
        }
        limite = *lido;
    }
    FResultado.Nome = nome;
    FResultado.CpfCnpj = edtDoc->text().trimmed();
    FResultado.Telefone = edtFone->text().trimmed();
    FResultado.Whatsapp = edtZap->text().trimmed();
    FResultado.Email = edtEmail->text().trimmed();
    FResultado.Observacao = edtObs->text().trimmed();
    FResultado.Valor = valor;
    FResultado.DiaVencimento = *dia;
    FResultado.ValidoAte = validoAte;
    FResultado.Ativo = chkAtivo->isChecked();
    // With the box unchecked the limit stays 0, whatever the disabled field holds.
    FResultado.VariosVeiculos = chkVarios->isChecked();
    FResultado.LimiteVeiculos = limite;
    done(mrOk);
}
