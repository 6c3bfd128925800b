#pragma once
// The common frame of every screen: the dark header band, the message line (errors
// in red, successes in green), the default (Enter) and cancel (Esc) buttons, the busy
// state that keeps one server call in flight and gives the focus back when it ends,
// the cancellation token that drops answers arriving after the screen is gone, and
// the reaction to an expired session.
//
//   TfrmX::TfrmX(QWidget* dono) : TTela(dono, "Tarvola - X") {
//       auto* raiz = new QVBoxLayout(this);
//       raiz->addWidget(CriarFaixaTopo("Título", "Subtítulo"));
//       ...
//       btnSalvar = CriarBotao("btnSalvar", "Salvar", TPapelBotao::Padrao);
//   }
//   void TfrmX::Salvar() {
//       if (Ocupado()) return;
//       EntrarOcupado(btnSalvar, "Salvando...", {edtNome});
//       Executar([=] { return TServico::Salvar(...); },
//                [this](const TResultado& r) {
//                    SairOcupado();
//                    if (TratarSessaoExpirada(r.SessaoExpirada)) return;
//                    ...
//                });
//   }

#include <QDialog>
#include <QPointer>
#include <QString>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "Rvx.Async.h"

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// Modal results of a screen: OK = Accepted, cancel = Rejected, and abort, which
// tells the opener that the session expired and everything must close.
enum TResultadoModal { mrCancelar = QDialog::Rejected, mrOk = QDialog::Accepted, mrAbortar = 3 };

enum class TPapelBotao { Comum, Padrao, Cancelar };

inline constexpr char CorTopo[] = "#1F2D3D";
inline constexpr char CorSubtitulo[] = "#D8D8D8";
inline constexpr char CorMensagem[] = "#C42A2A";
inline constexpr char CorMensagemSucesso[] = "#1E6B2E";
inline constexpr char MsgSessaoExpirada[] = "Sua sessão expirou. Entre novamente.";

// Whatever is typed or pasted into `campo` becomes upper case (plates, ticket numbers).
void ForcarMaiusculas(QLineEdit* campo);

class TTela : public QDialog {
    Q_OBJECT
public:
    // `legenda` is the window caption: "Tarvola" or "Tarvola - " and the screen's name.
    explicit TTela(QWidget* dono, const QString& legenda = QStringLiteral("Tarvola"));
    ~TTela() override;

    bool Ocupado() const { return FOcupado; }
    // Closes with the cancel result because the server cannot be reached, dropping the replies of
    // the calls still running; false, and the screen stays, while a write it started is on its way.
    bool FecharSemServidor();

public slots:
    // Esc, the cancel button and the window's close button end here: refused while the
    // closing is held (see ProtegerFechamento).
    void reject() override;

protected:
    // The header band "pnlTopo" with the title and subtitle labels under the given names;
    // `tamanhoTitulo` is a style-sheet font size such as "26px".
    QFrame* CriarFaixaTopo(const QString& titulo, const QString& subtitulo, const char* nomeTitulo = "lblTitulo",
        const char* nomeSub = "lblSub", const char* tamanhoTitulo = "14pt");
    QLabel* Titulo() const { return FTitulo; }
    QLabel* Subtitulo() const { return FSubtitulo; }

    // The word-wrapped message line "lblMensagem", with two looks: a refusal or failure in
    // `corErro` (MostrarMensagem), a success or progress note in green (MostrarSucesso).
    QLabel* CriarLinhaMensagem(const char* corErro = CorMensagem);
    void MostrarMensagem(const QString& texto);
    void MostrarSucesso(const QString& texto);
    void LimparMensagem();
    QLabel* LinhaMensagem() const { return FMensagem; }

    // A label and a one-line edit named as given; a password edit shows "*".
    QLabel* CriarRotulo(const char* nome, const QString& texto);
    QLineEdit* CriarCampo(const char* nome, bool senha = false);
    // A money or quantity edit: taking the focus selects its text, so typing replaces it.
    QLineEdit* CriarCampoValor(const char* nome);

    // A push button; the default one answers Enter, the cancel one Esc (through reject()).
    QPushButton* CriarBotao(const char* nome, const QString& texto, TPapelBotao papel = TPapelBotao::Comum);
    // A row with the given buttons on the right, as at the bottom of every screen.
    QHBoxLayout* LinhaDeBotoes(std::initializer_list<QWidget*> botoes);
    // Makes `botao` the only default button of the screen.
    void TornarPadrao(QPushButton* botao);

    // Busy: the action button shows `legenda`, it and `entradas` are disabled.
    // SairOcupado restores captions and enabled states as they were, and the focus to the
    // control that lost it when it was disabled, unless the user moved it meanwhile.
    void EntrarOcupado(QPushButton* acao, const QString& legenda, std::initializer_list<QWidget*> entradas = {});
    void SairOcupado();

    // While a write runs whose outcome the user must see — the server may be applying it —
    // the screen cannot be left (Esc, cancel, close button); OK and abort still close it.
    void ProtegerFechamento(bool proteger) { FFechamentoProtegido = proteger; }

    // Runs a service call off the interface thread; `concluido` runs on the interface
    // thread only while this screen exists.
    template <class Trabalho, class Concluido> void Executar(Trabalho trabalho, Concluido concluido)
    {
        TAsync::Run(FToken, std::move(trabalho), std::move(concluido));
    }

    // When `expirada`: warns that the session expired and closes with the abort result.
    bool TratarSessaoExpirada(bool expirada);

    std::shared_ptr<IToken> Token() const { return FToken; }

private:
    struct TEstadoSalvo {
        QPointer<QWidget> Controle;
        bool Habilitado = true;
    };

    std::shared_ptr<IToken> FToken;
    bool FOcupado = false;
    bool FFechamentoProtegido = false;
    QPointer<QPushButton> FBotaoOcupado;
    QPointer<QWidget> FFocoAntes, FFocoMovido;
    QString FLegendaOriginal;
    std::vector<TEstadoSalvo> FEstados;
    QLabel* FTitulo = nullptr;
    QLabel* FSubtitulo = nullptr;
    QLabel* FMensagem = nullptr;
    QString FCorErro;

    void Escrever(const QString& texto, const QString& cor);
};
