/*
 * Two-step password reset dialog. EnviarCodigo asks the auth service to send a code for the typed
 * user and, on success, unlocks the code, new-password and confirmation fields, which start
 * disabled. Redefinir checks the six digits and the new password, then asks the service to reset
 * it and accepts on success. FLogin carries the login in from the caller and, after a reset, back
 * out. Any edit in the four fields clears the message line.
 */
#include "uEsqueciSenha.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Rvx.Svc.Auth.h"

TfrmEsqueciSenha::TfrmEsqueciSenha(QWidget* dono)
    : TTela(dono)
{
    resize(420, 480);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 8);
    raiz->addWidget(CriarFaixaTopo(QStringLiteral("Esqueci minha senha"),
        QStringLiteral("O código vai para o e-mail da empresa"), "lblNome", "lblSub"));

    edtUsuario = CriarCampo("edtUsuario");
    edtUsuario->setMaxLength(50);
    btnEnviar = CriarBotao("btnEnviar", QStringLiteral("Enviar código"), TPapelBotao::Padrao);
    connect(btnEnviar, &QPushButton::clicked, this, &TfrmEsqueciSenha::EnviarCodigo);

    lblInfo = CriarRotulo("lblInfo", QString());
    lblInfo->setWordWrap(true);
    lblInfo->setStyleSheet(QStringLiteral("color: #6B6B6B;"));

    // Two groups of three digits; the hyphen is only shown, never part of the value.
    edtCodigo = CriarCampo("edtCodigo");
    // Six required digits; unfilled positions show '_', so Redefinir strips that character before
    // counting.
    edtCodigo->setInputMask(QStringLiteral("999-999;_"));
    QFont fonteCodigo = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fonteCodigo.setPointSize(16);
    fonteCodigo.setBold(true);
    edtCodigo->setFont(fonteCodigo);
    edtNova = CriarCampo("edtNova", true);
    edtConfirmar = CriarCampo("edtConfirmar", true);
    CriarLinhaMensagem();
    btnRedefinir = CriarBotao("btnRedefinir", QStringLiteral("Redefinir senha"));
    btnSair = CriarBotao("btnSair", QStringLiteral("Voltar"), TPapelBotao::Cancelar);
    connect(btnRedefinir, &QPushButton::clicked, this, &TfrmEsqueciSenha::Redefinir);

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(20, 10, 20, 0);
    corpo->addWidget(CriarRotulo("lblUsuario", QStringLiteral("Usuário")));
    auto* linhaUsuario = new QHBoxLayout;
    linhaUsuario->addWidget(edtUsuario, 1);
    linhaUsuario->addWidget(btnEnviar);
    corpo->addLayout(linhaUsuario);
    corpo->addWidget(lblInfo);
    corpo->addWidget(CriarRotulo("lblCodigo", QStringLiteral("Código recebido (6 dígitos)")));
    corpo->addWidget(edtCodigo);
    corpo->addWidget(CriarRotulo("lblNova", QStringLiteral("Nova senha")));
    corpo->addWidget(edtNova);
    corpo->addWidget(CriarRotulo("lblConfirmar", QStringLiteral("Repita a nova senha")));
    corpo->addWidget(edtConfirmar);
    corpo->addWidget(LinhaMensagem());
    corpo->addStretch();
    corpo->addLayout(LinhaDeBotoes({btnRedefinir, btnSair}));
    raiz->addLayout(corpo, 1);

    // Everything after the user step stays disabled until a code has been sent.
    HabilitarParteDoCodigo(false);
    for (QLineEdit* campo : {edtUsuario, edtCodigo, edtNova, edtConfirmar})
        connect(campo, &QLineEdit::textChanged, this, &TfrmEsqueciSenha::LimparMensagem);
}

void TfrmEsqueciSenha::HabilitarParteDoCodigo(bool habilitar)
{
    for (QWidget* controle : {static_cast<QWidget*>(edtCodigo), static_cast<QWidget*>(edtNova),
             static_cast<QWidget*>(edtConfirmar), static_cast<QWidget*>(btnRedefinir)})
        controle->setEnabled(habilitar);
}

void TfrmEsqueciSenha::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    // The login given through DefinirLogin is put back on each show; when one is present, focus
    // goes to the send button.
    edtUsuario->setText(FLogin);
    if (FLogin.isEmpty())
        edtUsuario->setFocus();
    else
        btnEnviar->setFocus();
}

void TfrmEsqueciSenha::EnviarCodigo()
{
    if (Ocupado())
        return;
    const QString usuario = edtUsuario->text().trimmed();
    if (usuario.isEmpty()) {
        MostrarMensagem(QStringLiteral("Informe o usuário."));
        edtUsuario->setFocus();
        return;
    }
    LimparMensagem();
    EntrarOcupado(btnEnviar, QStringLiteral("Enviando..."), {btnRedefinir});
    Executar([usuario] { return TAuthService::PedirCodigo(usuario); },
        [this, usuario](const TResultadoEsqueci& r) {
            SairOcupado();
            // The busy state may have changed btnRedefinir. This matches it to the code field
            // again, so it is enabled only once a code has been sent.
            btnRedefinir->setEnabled(edtCodigo->isEnabled());
            // The caption changes after any attempt, successful or not.
            btnEnviar->setText(QStringLiteral("Reenviar código"));
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                return;
            }
            // FLogin is updated only when the service accepted the request.
            FLogin = usuario;
            // The address and the validity in minutes come from the result; the wording does not
            // reveal whether the user exists.
            lblInfo->setText(QStringLiteral("Se o usuário existir, o código foi enviado para %1. Vale %2 "
                                            "minutos; confira também o spam.")
                                 .arg(r.Email)
                                 .arg(r.ValidadeMin));
            HabilitarParteDoCodigo(true);
            // btnRedefinir becomes the default button once the code step is open.
            TornarPadrao(btnRedefinir);
            edtCodigo->clear();
            edtCodigo->setFocus();
        });
}

void TfrmEsqueciSenha::Redefinir()
{
    if (Ocupado())
        return;
    const QString usuario = edtUsuario->text().trimmed();
    QString codigo = edtCodigo->text().trimmed();
    // Strips the mask characters. An input of '123-45_' becomes '12345', length 5, and is rejected
    // below; a full entry yields exactly six digits.
    codigo.remove(QLatin1Char('-')).remove(QLatin1Char(' ')).remove(QLatin1Char('_'));
    const QString nova = edtNova->text();
    if (codigo.size() != 6) {
        MostrarMensagem(QStringLiteral("Digite os 6 dígitos do código."));
        edtCodigo->setFocus();
        return;
    }
    // Same four-character minimum as the change-password screen.
    if (nova.size() < 4) {
        MostrarMensagem(QStringLiteral("A nova senha deve ter ao menos 4 caracteres."));
        edtNova->setFocus();
        return;
    }
    // On a mismatch only the confirmation is cleared, so the user retypes just that field.
    if (nova != edtConfirmar->text()) {
        edtConfirmar->clear();
        MostrarMensagem(QStringLiteral("As senhas não conferem."));
        edtConfirmar->setFocus();
        return;
    }
    LimparMensagem();
    EntrarOcupado(btnRedefinir, QStringLiteral("Redefinindo..."), {btnEnviar});
    Executar([usuario, codigo, nova] { return TAuthService::Redefinir(usuario, codigo, nova); },
        [this, usuario](const TResultadoLogin& r) {
            SairOcupado();
            btnRedefinir->setEnabled(edtCodigo->isEnabled());
            if (r.Ok) {
                FLogin = usuario;
                // Closes with OK; the caller then reads Login.
                accept();
                return;
            }
            MostrarMensagem(r.Mensagem);
        });
}
