/*
 * Sign-in dialog. The constructor prefills the last saved login. Entrar requires a non-empty user
 * and password and sends them to the auth service in the background. Concluir either accepts,
 * keeping the password for SenhaUsada, or clears the password and shows the error. The
 * forgot-password link runs the reset dialog modally and, when it ends with OK, copies its login
 * back into the user field.
 */
#include "uLogin.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Rvx.Config.h"
#include "Rvx.Ini.h"
#include "uEsqueciSenha.h"

TfrmLogin::TfrmLogin(QWidget* dono)
    : TTela(dono)
{
    setWindowFlag(Qt::Window);
    resize(400, 340);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 8);
    raiz->addWidget(CriarFaixaTopo(
        QString::fromUtf8(NomeApp), QStringLiteral("Entre para começar o expediente"), "lblNome", "lblSub"));
    // The header labels are kept; Preparar rewrites lblSub.
    lblNome = Titulo();
    lblSub = Subtitulo();

    edtUsuario = CriarCampo("edtUsuario");
    // Prefilled from the stored last login, which makes showEvent focus the password field.
    edtUsuario->setText(QString::fromStdString(LerUltimoLogin()));
    edtSenha = CriarCampo("edtSenha", true);

    // The link target is a placeholder; only the linkActivated signal is used.
    lblEsqueci = new QLabel(QStringLiteral("<a href=\"#\" style=\"color:#0066CC;\">Esqueci minha senha</a>"), this);
    lblEsqueci->setObjectName(QStringLiteral("lblEsqueci"));
    lblEsqueci->setCursor(Qt::PointingHandCursor);
    lblEsqueci->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(lblEsqueci, &QLabel::linkActivated, this, &TfrmLogin::AbrirEsqueci);

    CriarLinhaMensagem();
    btnEntrar = CriarBotao("btnEntrar", QStringLiteral("Entrar"), TPapelBotao::Padrao);
    btnSair = CriarBotao("btnSair", QStringLiteral("Sair"), TPapelBotao::Cancelar);
    connect(btnEntrar, &QPushButton::clicked, this, &TfrmLogin::Entrar);

    lblRodape = new QLabel(QStringLiteral("Versão %1").arg(QString::fromUtf8(VersaoApp)), this);
    lblRodape->setObjectName(QStringLiteral("lblRodape"));
    lblRodape->setStyleSheet(QStringLiteral("color: grey;"));

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(20, 10, 20, 0);
    corpo->addWidget(CriarRotulo("lblUsuario", QStringLiteral("Usuário")));
    corpo->addWidget(edtUsuario);
    corpo->addWidget(CriarRotulo("lblSenha", QStringLiteral("Senha")));
    corpo->addWidget(edtSenha);
    corpo->addWidget(lblEsqueci);
    corpo->addWidget(LinhaMensagem());
    corpo->addStretch();
    corpo->addLayout(LinhaDeBotoes({btnEntrar, btnSair}));
    corpo->addWidget(lblRodape);
    raiz->addLayout(corpo, 1);

    connect(edtUsuario, &QLineEdit::textChanged, this, &TfrmLogin::LimparMensagem);
    connect(edtSenha, &QLineEdit::textChanged, this, &TfrmLogin::LimparMensagem);
}

void TfrmLogin::Preparar(const TValidacao& v)
{
    // An empty company name keeps the default subtitle.
    if (!v.Empresa.isEmpty())
        lblSub->setText(v.Empresa);
    // Replaces the plain version footer with the version plus the check's answer time in
    // milliseconds.
    lblRodape->setText(
        QStringLiteral("Versão %1  ·  servidor online (%2 ms)").arg(QString::fromUtf8(VersaoApp)).arg(v.Ms));
}

void TfrmLogin::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    if (edtUsuario->text().trimmed().isEmpty())
        edtUsuario->setFocus();
    else
        edtSenha->setFocus();
}

void TfrmLogin::Entrar()
{
    if (Ocupado())
        return;
    const QString usuario = edtUsuario->text().trimmed();
    const QString senha = edtSenha->text();
    if (usuario.isEmpty()) {
        MostrarMensagem(QStringLiteral("Informe o usuário."));
        edtUsuario->setFocus();
        return;
    }
    if (senha.isEmpty()) {
        MostrarMensagem(QStringLiteral("Informe a senha."));
        edtSenha->setFocus();
        return;
    }
    LimparMensagem();
    EntrarOcupado(btnEntrar, QStringLiteral("Entrando..."), {edtUsuario, edtSenha});
    // Both values are captured so Concluir receives exactly what was sent, not the fields' later
    // contents.
    Executar([usuario, senha] { return TAuthService::Entrar(usuario, senha); },
        [this, usuario, senha](const TResultadoLogin& r) { Concluir(usuario, senha, r); });
}

void TfrmLogin::Concluir(const QString& usuario, const QString& senha, const TResultadoLogin& r)
{
    SairOcupado();
    if (r.Ok) {
        FSenhaUsada = senha;
        // Support sign-ins do not overwrite the saved last login.
        if (!r.Suporte)
            GravarUltimoLogin(usuario.toStdString());
        accept();
        return;
    }
    // A failed attempt clears only the password and keeps the user name.
    edtSenha->clear();
    MostrarMensagem(r.Mensagem);
    edtSenha->setFocus();
}

void TfrmLogin::AbrirEsqueci()
{
    if (Ocupado())
        return;
    // A local dialog run modally, destroyed when this method returns.
    TfrmEsqueciSenha esqueci(this);
    esqueci.DefinirLogin(edtUsuario->text().trimmed());
    // Any result other than OK leaves the login screen untouched.
    if (esqueci.exec() != mrOk)
        return;
    edtUsuario->setText(esqueci.Login());
    edtSenha->clear();
    MostrarMensagem(QStringLiteral("Senha redefinida. Entre com a senha nova."));
    edtSenha->setFocus();
}
