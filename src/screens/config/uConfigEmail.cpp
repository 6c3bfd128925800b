/*
 * Edits the accounting contact held in the company settings and sends a test e-mail to it. The
 * settings are fetched each time the program shows the window, the three fields are filled with
 * FCarregando raised so the fill does not count as an edit, and typing sets FAlterado.
 * AtualizarBotoes derives both buttons from the busy state, FAlterado and the e-mail field, so
 * every entry to or exit from busy goes through the wrappers that call it.
 */
#include "uConfigEmail.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "Rvx.Dialogs.h"

namespace {
// Bold section heading placed between groups of fields.
QLabel* Secao(QWidget* dono, const QString& texto)
{
    auto* rotulo = new QLabel(texto, dono);
    rotulo->setStyleSheet(QStringLiteral("font-weight: bold; color: #1F2D3D; margin-top: 6px;"));
    return rotulo;
}
} // namespace

TfrmConfigEmail::TfrmConfigEmail(QWidget* dono)
    : TTela(dono)
{
    // Wide enough for the note to wrap into a few lines, not a narrow strip.
    setMinimumWidth(520);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 8);
    raiz->addWidget(CriarFaixaTopo(QStringLiteral("Contabilidade e e-mail"),
        QStringLiteral("Quem recebe os documentos do sistema"), "lblNome", "lblSub"));

    edtResp = CriarCampo("edtResp");
    edtResp->setMaxLength(120);
    edtContabFone = CriarCampo("edtContabFone");
    edtContabFone->setMaxLength(20);
    edtContabEmail = CriarCampo("edtContabEmail");
    edtContabEmail->setMaxLength(120);
    auto* lblComoSai = CriarRotulo("lblComoSai",
        QStringLiteral("Os e-mails saem do Tarvola (") + QString::fromLatin1(RemetenteDoServico)
            + QStringLiteral(") com o nome da sua empresa. Quem responder, responde para o e-mail da empresa "
                             "(Configurações > Empresa). Não precisa configurar servidor de e-mail."));
    lblComoSai->setWordWrap(true);
    btnTestar = CriarBotao("btnTestar", QStringLiteral("Enviar teste para a contabilidade"));
    // The message line starts with a loading note, and both actions stay disabled until Carregar's
    // reply arrives.
    CriarLinhaMensagem();
    MostrarSucesso(QStringLiteral("Carregando..."));
    btnSalvar = CriarBotao("btnSalvar", QStringLiteral("Salvar"), TPapelBotao::Padrao);
    btnCancelar = CriarBotao("btnCancelar", QStringLiteral("Fechar"), TPapelBotao::Cancelar);
    btnSalvar->setEnabled(false);
    btnTestar->setEnabled(false);
    connect(btnSalvar, &QPushButton::clicked, this, &TfrmConfigEmail::Salvar);
    connect(btnTestar, &QPushButton::clicked, this, &TfrmConfigEmail::Testar);
    for (QLineEdit* campo : {edtResp, edtContabFone, edtContabEmail})
        connect(campo, &QLineEdit::textChanged, this, &TfrmConfigEmail::CampoAlterado);

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(20, 10, 20, 0);
    corpo->addWidget(Secao(this, QStringLiteral("CONTABILIDADE")));
    corpo->addWidget(CriarRotulo("lblResp", QStringLiteral("Responsável")));
    corpo->addWidget(edtResp);
    corpo->addWidget(CriarRotulo("lblContabFone", QStringLiteral("Telefone")));
    corpo->addWidget(edtContabFone);
    corpo->addWidget(CriarRotulo("lblContabEmail", QStringLiteral("E-mail")));
    corpo->addWidget(edtContabEmail);
    corpo->addWidget(Secao(this, QStringLiteral("COMO O E-MAIL SAI")));
    corpo->addWidget(lblComoSai);
    corpo->addWidget(btnTestar, 0, Qt::AlignLeft);
    corpo->addWidget(LinhaMensagem());
    corpo->addLayout(LinhaDeBotoes({btnSalvar, btnCancelar}));
    raiz->addLayout(corpo);
    raiz->addStretch(1);
    adjustSize();
    // A window does not grow for a wrapped label: room is kept, below, for a two-line message.
    resize(width(), height() + 2 * fontMetrics().lineSpacing());
}

// Loads again on each show requested by the program, but not on window-system shows such as
// restoring a minimized window, so unsaved edits survive those.
void TfrmConfigEmail::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    if (!evento->spontaneous())
        Carregar();
}

// The three fields are disabled along with the buttons, so no edit can land while a call runs.
void TfrmConfigEmail::EntrarOcupadoTela(const QString& legenda, QPushButton* acao)
{
    EntrarOcupado(acao, legenda, {edtResp, edtContabFone, edtContabEmail});
    AtualizarBotoes();
}

void TfrmConfigEmail::SairOcupadoTela()
{
    SairOcupado();
    AtualizarBotoes();
}

// Test needs a non-blank accounting e-mail; Save needs an edit since the last load or save. Both
// stay off while busy.
void TfrmConfigEmail::AtualizarBotoes()
{
    btnTestar->setEnabled(!Ocupado() && !edtContabEmail->text().trimmed().isEmpty());
    btnSalvar->setEnabled(!Ocupado() && FAlterado);
}

// FSaindo lets reject close without the unsaved-edits question once the session has expired.
bool TfrmConfigEmail::SessaoAcabou(bool expirada)
{
    if (expirada)
        FSaindo = true;
    return TratarSessaoExpirada(expirada);
}

// A repeated show while a call runs does nothing. On success the fields take the server's values
// and FAlterado goes back to false.
void TfrmConfigEmail::Carregar()
{
    if (Ocupado())
        return;
    EntrarOcupadoTela(QStringLiteral("Aguarde..."), btnSalvar);
    Executar([] { return TConfigService::Empresa(); },
        [this](const TResultadoEmpresa& r) {
            SairOcupadoTela();
            if (SessaoAcabou(r.SessaoExpirada))
                return;
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                return;
            }
            FCarregando = true;
            FEmpresa = r.Empresa;
            edtResp->setText(FEmpresa.ContabResponsavel);
            edtContabFone->setText(FEmpresa.ContabTelefone);
            edtContabEmail->setText(FEmpresa.ContabEmail);
            FCarregando = false;
            FAlterado = false;
            LimparMensagem();
            AtualizarBotoes();
        });
}

// Ignores the programmatic fill and any change while busy; a real edit clears the old result
// message.
void TfrmConfigEmail::CampoAlterado()
{
    if (FCarregando || Ocupado())
        return;
    FAlterado = true;
    AtualizarBotoes();
    LimparMensagem();
}

// Works on a copy of FEmpresa so every other company setting goes back as loaded; FEmpresa takes
// the copy only after the server accepts it, keeping the last saved state if the call fails.
void TfrmConfigEmail::Salvar()
{
    if (Ocupado())
        return;
    TEmpresaCfg copia = FEmpresa;
    copia.ContabResponsavel = edtResp->text().trimmed();
    copia.ContabEmail = edtContabEmail->text().trimmed();
    copia.ContabTelefone = edtContabFone->text().trimmed();
    copia.SmtpSenha.clear(); // the stored password stays as it is
    LimparMensagem();
    EntrarOcupadoTela(QStringLiteral("Salvando..."), btnSalvar);
    Executar([copia] { return TConfigService::SalvarEmpresa(copia); },
        [this, copia](const TResultadoBase& r) {
            SairOcupadoTela();
            if (SessaoAcabou(r.SessaoExpirada))
                return;
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                return;
            }
            FEmpresa = copia;
            FAlterado = false;
            AtualizarBotoes();
            MostrarSucesso(QStringLiteral("Dados salvos."));
        });
}

// With unsaved edits the test is refused, because the server sends to what it has stored;
// otherwise the trimmed field text is passed as the destination and the reply's Destino is shown.
void TfrmConfigEmail::Testar()
{
    if (Ocupado())
        return;
    if (FAlterado) {
        MostrarMensagem(QStringLiteral("Salve antes de testar: o teste usa o que está gravado no servidor."));
        return;
    }
    const QString destino = edtContabEmail->text().trimmed();
    MostrarSucesso(QStringLiteral("Enviando o e-mail de teste... isso pode levar alguns segundos."));
    EntrarOcupadoTela(QStringLiteral("Enviando..."), btnTestar);
    Executar([destino] { return TConfigService::TestarEmail(destino); },
        [this](const TResultadoEmailTeste& r) {
            SairOcupadoTela();
            if (SessaoAcabou(r.SessaoExpirada))
                return;
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                return;
            }
            MostrarSucesso(QStringLiteral("E-mail de teste enviado para ") + r.Destino
                + QStringLiteral(". Confira a caixa de entrada."));
        });
}

// Closes without asking when nothing changed or the session has ended; otherwise a refusal keeps
// the window open.
void TfrmConfigEmail::reject()
{
    if (!FSaindo && FAlterado
        && !Confirmar(
            QStringLiteral("Há alterações que não foram salvas.\nSair mesmo assim e perder essas alterações?")))
        return;
    TTela::reject();
}
