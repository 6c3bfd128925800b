/*
 * Password change dialog with two modes. By default the user types the current password. After
 * DefinirObrigatoria, the given password is shown in a disabled field and only the new one is
 * asked for. Salvar checks the rules locally and sends the current and new passwords to the auth
 * service. It accepts on success and otherwise keeps the dialog open with the server message.
 */
#include "uTrocarSenha.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Rvx.Svc.Auth.h"

namespace {
// Minimum new-password length, used by Salvar and shown in the rules label.
constexpr int TamanhoMinimo = 4;
}

TfrmTrocarSenha::TfrmTrocarSenha(QWidget* dono)
    : TTela(dono)
{
    resize(420, 400);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 8);
    raiz->addWidget(CriarFaixaTopo(QStringLiteral("Troque sua senha"),
        QStringLiteral("Defina uma senha nova antes de continuar"), "lblNome", "lblSub"));
    lblSub = Subtitulo();

    lblAtual = CriarRotulo("lblAtual", QStringLiteral("Senha atual"));
    edtAtual = CriarCampo("edtAtual", true);
    edtNova = CriarCampo("edtNova", true);
    edtConfirmar = CriarCampo("edtConfirmar", true);
    auto* lblRegras = CriarRotulo("lblRegras",
        QStringLiteral("Mínimo de %1 caracteres. Não precisa ter letra, número nem símbolo. "
                       "Só não pode ser igual à senha atual.")
            .arg(TamanhoMinimo));
    lblRegras->setWordWrap(true);
    lblRegras->setStyleSheet(QStringLiteral("color: grey;"));
    CriarLinhaMensagem();
    btnSalvar = CriarBotao("btnSalvar", QStringLiteral("Salvar nova senha"), TPapelBotao::Padrao);
    btnSair = CriarBotao("btnSair", QStringLiteral("Sair"), TPapelBotao::Cancelar);
    connect(btnSalvar, &QPushButton::clicked, this, &TfrmTrocarSenha::Salvar);

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(20, 10, 20, 0);
    corpo->addWidget(lblAtual);
    corpo->addWidget(edtAtual);
    corpo->addWidget(CriarRotulo("lblNova", QStringLiteral("Nova senha")));
    corpo->addWidget(edtNova);
    corpo->addWidget(CriarRotulo("lblConfirmar", QStringLiteral("Repita a nova senha")));
    corpo->addWidget(edtConfirmar);
    corpo->addWidget(lblRegras);
    corpo->addWidget(LinhaMensagem());
    corpo->addStretch();
    corpo->addLayout(LinhaDeBotoes({btnSalvar, btnSair}));
    raiz->addLayout(corpo, 1);

    for (QLineEdit* campo : {edtAtual, edtNova, edtConfirmar})
        connect(campo, &QLineEdit::textChanged, this, &TfrmTrocarSenha::LimparMensagem);
}

void TfrmTrocarSenha::DefinirObrigatoria(const QString& senhaAtual)
{
    // Must be called before the dialog is shown, since showEvent reads these fields to set up the
    // mandatory mode.
    FObrigatoria = true;
    FSenhaAtual = senhaAtual;
}

void TfrmTrocarSenha::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    // Mandatory mode: the provisional password is fixed in a disabled field and focus goes to the
    // new one.
    if (FObrigatoria) {
        edtAtual->setText(FSenhaAtual);
        edtAtual->setEnabled(false);
        lblAtual->setText(QStringLiteral("Senha atual (provisória)"));
        edtNova->setFocus();
    } else {
        lblSub->setText(QStringLiteral("Informe a senha atual e escolha uma nova"));
        edtAtual->setFocus();
    }
}

void TfrmTrocarSenha::Salvar()
{
    if (Ocupado())
        return;
    // In mandatory mode FSenhaAtual keeps the value given to DefinirObrigatoria; otherwise it is
    // re-read from the field on each attempt.
    if (!FObrigatoria)
        FSenhaAtual = edtAtual->text();
    if (FSenhaAtual.isEmpty()) {
        MostrarMensagem(QStringLiteral("Informe a senha atual."));
        edtAtual->setFocus();
        return;
    }
    const QString nova = edtNova->text();
    QString erro;
    // Checks run in order and only the first failure is shown: length under the minimum, same as
    // the current password, then a confirmation mismatch. For example, 'abc' fails on length even
    // if the confirmation differs.
    if (nova.size() < TamanhoMinimo)
        erro = QStringLiteral("A nova senha deve ter ao menos 4 caracteres.");
    else if (nova == FSenhaAtual)
        erro = QStringLiteral("A nova senha precisa ser diferente da senha atual.");
    else if (nova != edtConfirmar->text())
        erro = QStringLiteral("A repetição da senha não confere.");
    if (!erro.isEmpty()) {
        MostrarMensagem(erro);
        edtNova->setFocus();
        return;
    }
    LimparMensagem();
    EntrarOcupado(btnSalvar, QStringLiteral("Salvando..."), {edtNova, edtConfirmar});
    ProtegerFechamento(true); // the password may be changing on the server
    // A copy of the current password is captured so the background call does not read the member.
    const QString atual = FSenhaAtual;
    Executar([atual, nova] { return TAuthService::TrocarSenha(atual, nova); },
        [this](const TResultadoLogin& r) {
            SairOcupado();
            ProtegerFechamento(false);
            if (r.Ok) {
                accept();
                return;
            }
            // A failure keeps all typed values and returns focus to the new password.
            MostrarMensagem(r.Mensagem);
            edtNova->setFocus();
        });
}
