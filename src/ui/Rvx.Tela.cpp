/*
 * Implements the screen base dialog: factories that create named child controls, a message line
 * whose colour switches between error and success, and a busy state. EntrarOcupado records each
 * control's enabled state and the focus before disabling the controls. SairOcupado restores
 * exactly those states and the focus, so the two calls are meant to be paired. The cancellation
 * token is created with the screen and cancelled in the destructor or in FecharSemServidor. The
 * guard set by ProtegerFechamento blocks both reject and FecharSemServidor.
 */
#include "Rvx.Tela.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

#include "Rvx.CampoValor.h"
#include "Rvx.Dialogs.h"
#include "Rvx.FaixaTopo.h"

namespace {

class TValidadorMaiusculas : public QValidator {
public:
    using QValidator::QValidator;
    // Every input is accepted after being upper-cased in place, so pasted text is converted as
    // well and nothing is ever reported as invalid or intermediate.
    State validate(QString& texto, int&) const override
    {
        texto = texto.toUpper();
        return Acceptable;
    }
};

} // namespace

void ForcarMaiusculas(QLineEdit* campo)
{
    // The validator is a child of the edit, so it is deleted together with the edit.
    campo->setValidator(new TValidadorMaiusculas(campo));
}

TTela::TTela(QWidget* dono, const QString& legenda)
    : QDialog(dono)
    , FToken(TAsync::NovoToken())
{
    setWindowTitle(legenda);
}

TTela::~TTela()
{
    // Cancelling the token drops the completions of calls still running, so none of them reaches a
    // destroyed screen.
    FToken->Cancelar();
}

QFrame* TTela::CriarFaixaTopo(const QString& titulo, const QString& subtitulo, const char* nomeTitulo,
    const char* nomeSub, const char* tamanhoTitulo)
{
    const TFaixaTopo faixa = MontarFaixaTopo(this, titulo, subtitulo, nomeTitulo, nomeSub, tamanhoTitulo);
    FTitulo = faixa.Titulo;
    FSubtitulo = faixa.Subtitulo;
    return faixa.Faixa;
}

QLabel* TTela::CriarLinhaMensagem(const char* corErro)
{
    // The error colour is stored because Escrever replaces the whole style sheet on every message,
    // so MostrarMensagem must re-apply that colour each time.
    FCorErro = QString::fromLatin1(corErro);
    FMensagem = new QLabel(this);
    FMensagem->setObjectName(QStringLiteral("lblMensagem"));
    FMensagem->setWordWrap(true);
    FMensagem->setStyleSheet(QStringLiteral("color: %1;").arg(FCorErro));
    return FMensagem;
}

void TTela::Escrever(const QString& texto, const QString& cor)
{
    // Before CriarLinhaMensagem has run, every message is silently dropped.
    if (!FMensagem)
        return;
    FMensagem->setStyleSheet(QStringLiteral("color: %1;").arg(cor));
    FMensagem->setText(texto);
}

void TTela::MostrarMensagem(const QString& texto)
{
    Escrever(texto, FCorErro);
}

void TTela::MostrarSucesso(const QString& texto)
{
    Escrever(texto, QString::fromLatin1(CorMensagemSucesso));
}

void TTela::LimparMensagem()
{
    MostrarMensagem(QString());
}

QLabel* TTela::CriarRotulo(const char* nome, const QString& texto)
{
    auto* rotulo = new QLabel(texto, this);
    rotulo->setObjectName(QString::fromLatin1(nome));
    return rotulo;
}

QLineEdit* TTela::CriarCampo(const char* nome, bool senha)
{
    auto* campo = new QLineEdit(this);
    campo->setObjectName(QString::fromLatin1(nome));
    if (senha) {
        campo->setEchoMode(QLineEdit::Password);
        campo->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*", not the style's dot
    }
    return campo;
}

QLineEdit* TTela::CriarCampoValor(const char* nome)
{
    QLineEdit* campo = CriarCampo(nome);
    SelecionarTudoAoFocar(campo);
    return campo;
}

QPushButton* TTela::CriarBotao(const char* nome, const QString& texto, TPapelBotao papel)
{
    auto* botao = new QPushButton(texto, this);
    botao->setObjectName(QString::fromLatin1(nome));
    // With autoDefault off, a focused button does not take Enter; only the button marked by
    // TornarPadrao answers it.
    botao->setAutoDefault(false);
    if (papel == TPapelBotao::Padrao)
        TornarPadrao(botao);
    else if (papel == TPapelBotao::Cancelar)
        connect(botao, &QPushButton::clicked, this, &QDialog::reject);
    return botao;
}

QHBoxLayout* TTela::LinhaDeBotoes(std::initializer_list<QWidget*> botoes)
{
    auto* linha = new QHBoxLayout;
    linha->addStretch();
    for (QWidget* botao : botoes)
        linha->addWidget(botao);
    return linha;
}

void TTela::TornarPadrao(QPushButton* botao)
{
    // Only child push buttons are visited; every one except `botao` loses default status, and
    // passing nullptr clears them all.
    for (QPushButton* outro : findChildren<QPushButton*>())
        outro->setDefault(outro == botao);
}

void TTela::EntrarOcupado(QPushButton* acao, const QString& legenda, std::initializer_list<QWidget*> entradas)
{
    FOcupado = true;
    FEstados.clear();
    FBotaoOcupado = acao;
    // The focus is read before anything is disabled, because disabling the focused control moves
    // the focus elsewhere.
    QWidget* foco = focusWidget();
    for (QWidget* controle : entradas) {
        FEstados.push_back({controle, controle->isEnabled()});
        controle->setEnabled(false);
    }
    if (acao) {
        FLegendaOriginal = acao->text();
        // The action button's enabled state is saved with the entries, but its caption is kept
        // separately in FLegendaOriginal.
        FEstados.push_back({acao, acao->isEnabled()});
        acao->setEnabled(false);
        acao->setText(legenda);
    }
    // Disabling the focused control moves the focus on; remember where it was and where it went.
    FFocoAntes = foco && !foco->isEnabled() ? foco : nullptr;
    FFocoMovido = FFocoAntes ? focusWidget() : nullptr;
}

bool TTela::FecharSemServidor()
{
    // While closing is protected, this returns false and leaves the token alone, so the reply of
    // the write in progress still arrives.
    if (FFechamentoProtegido)
        return false;
    FToken->Cancelar();
    done(mrCancelar);
    return true;
}

void TTela::reject()
{
    // Esc, the cancel button and the close button are swallowed here; done() with OK or abort does
    // not pass through reject, so those still close.
    if (FFechamentoProtegido)
        return;
    QDialog::reject();
}

void TTela::SairOcupado()
{
    // A call without a preceding EntrarOcupado does nothing.
    if (!FOcupado)
        return;
    FOcupado = false;
    for (const TEstadoSalvo& estado : FEstados)
        if (estado.Controle)
            estado.Controle->setEnabled(estado.Habilitado);
    FEstados.clear();
    if (FBotaoOcupado)
        FBotaoOcupado->setText(FLegendaOriginal);
    // Unless the user took the focus somewhere else meanwhile.
    if (FFocoAntes && FFocoAntes->isEnabled() && FFocoAntes->isVisible() && focusWidget() == FFocoMovido)
        FFocoAntes->setFocus();
    // Cleared so that a later busy period starts without a stale focus target.
    FFocoAntes = nullptr;
    FFocoMovido = nullptr;
}

bool TTela::TratarSessaoExpirada(bool expirada)
{
    if (!expirada)
        return false;
    // Warns first, then closes with mrAbortar so that the opener also knows to close.
    AlertaAviso(QString::fromUtf8(MsgSessaoExpirada));
    done(mrAbortar);
    return true;
}
