/*
 * Edits one user record without calling the server. Preparar fills the fields for either a new or
 * an existing user and resets FResultado. Salvar checks login and name, writes the edited fields
 * into FResultado and closes with mrOk. Editar chains the two around a modal run and copies
 * Resultado out. The constructor already calls Preparar for a new user, so a screen shown without
 * a later Preparar is in the new-user state.
 */
#include "uUsuarioCad.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Entries of cmbPerfil, in this order.
enum { PerfilOperadorIndice = 0, PerfilAdminIndice = 1 };
} // namespace

TfrmUsuarioCad::TfrmUsuarioCad(QWidget* dono)
    : TTela(dono)
{
    resize(440, 460);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 8);
    raiz->addWidget(CriarFaixaTopo(QString(), QString(), "lblNome", "lblSub"));

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(16, 8, 16, 0);
    edtLogin = CriarCampo("edtLogin");
    // The caps of 50 for the login and 120 for the name match the column sizes of the users grid.
    edtLogin->setMaxLength(50);
    edtNome = CriarCampo("edtNome");
    edtNome->setMaxLength(120);
    cmbPerfil = new QComboBox(this);
    cmbPerfil->setObjectName(QStringLiteral("cmbPerfil"));
    cmbPerfil->addItems({QStringLiteral("Operador (balcão)"), QStringLiteral("Administrador (tudo)")});
    chkAtivo = new QCheckBox(QStringLiteral("Usuário ativo"), this);
    chkAtivo->setObjectName(QStringLiteral("chkAtivo"));
    lblDica = new QLabel(this);
    lblDica->setObjectName(QStringLiteral("lblDica"));
    lblDica->setWordWrap(true);
    lblDica->setStyleSheet(QStringLiteral("color: #808080;"));

    corpo->addWidget(CriarRotulo("lblLogin", QStringLiteral("Login (usuário para entrar)")));
    corpo->addWidget(edtLogin);
    corpo->addWidget(CriarRotulo("lblNomeCompleto", QStringLiteral("Nome")));
    corpo->addWidget(edtNome);
    corpo->addWidget(CriarRotulo("lblPerfil", QStringLiteral("Perfil")));
    corpo->addWidget(cmbPerfil);
    corpo->addWidget(chkAtivo);
    corpo->addWidget(lblDica);
    corpo->addStretch();
    corpo->addWidget(CriarLinhaMensagem());
    raiz->addLayout(corpo, 1);

    btnOk = CriarBotao("btnOk", QStringLiteral("Salvar"), TPapelBotao::Padrao);
    btnCancelar = CriarBotao("btnCancelar", QStringLiteral("Cancelar (Esc)"), TPapelBotao::Cancelar);
    raiz->addLayout(LinhaDeBotoes({btnOk, btnCancelar}));

    connect(btnOk, &QPushButton::clicked, this, &TfrmUsuarioCad::Salvar);
    // textEdited fires only when the user types, so the setText calls in Preparar don't clear a
    // message.
    connect(edtLogin, &QLineEdit::textEdited, this, &TfrmUsuarioCad::LimparMensagem);
    connect(edtNome, &QLineEdit::textEdited, this, &TfrmUsuarioCad::LimparMensagem);
    Preparar(true, TUsuario{});
}

bool TfrmUsuarioCad::Editar(bool novo, const TUsuario& atual, TUsuario& resultado, QWidget* dono)
{
    TfrmUsuarioCad tela(dono);
    tela.Preparar(novo, atual);
    if (tela.exec() != mrOk)
        return false;
    resultado = tela.Resultado();
    return true;
}

void TfrmUsuarioCad::Preparar(bool novo, const TUsuario& atual)
{
    // Starting from a copy of atual keeps the fields this screen doesn't show, so Salvar
    // overwrites only login, name, profile and the active flag.
    FResultado = novo ? TUsuario{} : atual;
    LimparMensagem();
    if (novo) {
        Titulo()->setText(QStringLiteral("Novo usuário"));
        Subtitulo()->setText(QStringLiteral("Cadastre quem vai usar o programa"));
        edtLogin->clear();
        edtLogin->setEnabled(true);
        edtNome->clear();
        cmbPerfil->setCurrentIndex(PerfilOperadorIndice);
        // A new user is always active: the box is checked and locked, so Salvar writes Ativo true.
        chkAtivo->setChecked(true);
        chkAtivo->setEnabled(false);
        // The server chooses the first password; the list tells it once the user is saved.
        lblDica->setText(QStringLiteral("A senha inicial é definida pelo servidor e mostrada ao salvar. No primeiro "
                                        "acesso o programa exige a troca."));
        edtLogin->setFocus();
        return;
    }
    Titulo()->setText(QStringLiteral("Editar usuário"));
    Subtitulo()->setText(atual.Login);
    edtLogin->setText(atual.Login);
    // The login can't change once saved; Salvar still reads it from the disabled field, which
    // holds atual.Login.
    edtLogin->setEnabled(false);
    edtNome->setText(atual.Nome);
    // Case-sensitive on purpose: only the server's exact code is an administrator.
    cmbPerfil->setCurrentIndex(atual.Perfil == QLatin1String(PerfilAdmin) ? PerfilAdminIndice : PerfilOperadorIndice);
    chkAtivo->setChecked(atual.Ativo);
    chkAtivo->setEnabled(true);
    lblDica->setText(QStringLiteral("Desativar ou mudar o perfil derruba as sessões abertas desse usuário."));
    edtNome->setFocus();
}

void TfrmUsuarioCad::Salvar()
{
    // Both values are trimmed before the checks, so a login of only spaces counts as empty and
    // surrounding spaces are never stored.
    const QString login = edtLogin->text().trimmed();
    const QString nome = edtNome->text().trimmed();
    if (login.isEmpty()) {
        MostrarMensagem(QStringLiteral("Informe o login."));
        edtLogin->setFocus();
        return;
    }
    if (nome.isEmpty()) {
        MostrarMensagem(QStringLiteral("Informe o nome."));
        edtNome->setFocus();
        return;
    }
    FResultado.Login = login;
    FResultado.Nome = nome;
    // Maps the combo back to the server code: index 1 gives PerfilAdmin and anything else gives
    // PerfilOperador, so a profile that was neither is saved as PerfilOperador.
    FResultado.Perfil
        = QString::fromLatin1(cmbPerfil->currentIndex() == PerfilAdminIndice ? PerfilAdmin : PerfilOperador);
    FResultado.Ativo = chkAtivo->isChecked();
    // This is the only path that closes with mrOk; on Esc or Cancelar, Editar never reads
    // FResultado.
    done(mrOk);
}
