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
    State validate(QString& texto, int&) const override
    {
        texto = texto.toUpper();
        return Acceptable;
    }
};

} // namespace

void ForcarMaiusculas(QLineEdit* campo)
{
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

QLabel* TTela::CriarLinhaMensagem(const char* cor)
{
    FMensagem = new QLabel(this);
    FMensagem->setObjectName(QStringLiteral("lblMensagem"));
    FMensagem->setWordWrap(true);
    FMensagem->setStyleSheet(QStringLiteral("color: %1;").arg(QString::fromLatin1(cor)));
    return FMensagem;
}

void TTela::MostrarMensagem(const QString& texto)
{
    if (FMensagem)
        FMensagem->setText(texto);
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
    for (QPushButton* outro : findChildren<QPushButton*>())
        outro->setDefault(outro == botao);
}

void TTela::EntrarOcupado(QPushButton* acao, const QString& legenda, std::initializer_list<QWidget*> entradas)
{
    FOcupado = true;
    FEstados.clear();
    FBotaoOcupado = acao;
    for (QWidget* controle : entradas) {
        FEstados.push_back({controle, controle->isEnabled()});
        controle->setEnabled(false);
    }
    if (acao) {
        FLegendaOriginal = acao->text();
        FEstados.push_back({acao, acao->isEnabled()});
        acao->setEnabled(false);
        acao->setText(legenda);
    }
}

void TTela::reject()
{
    if (FFechamentoProtegido)
        return;
    QDialog::reject();
}

void TTela::SairOcupado()
{
    if (!FOcupado)
        return;
    FOcupado = false;
    for (const TEstadoSalvo& estado : FEstados)
        if (estado.Controle)
            estado.Controle->setEnabled(estado.Habilitado);
    FEstados.clear();
    if (FBotaoOcupado)
        FBotaoOcupado->setText(FLegendaOriginal);
}

bool TTela::TratarSessaoExpirada(bool expirada)
{
    if (!expirada)
        return false;
    AlertaAviso(QString::fromUtf8(MsgSessaoExpirada));
    done(mrAbortar);
    return true;
}
