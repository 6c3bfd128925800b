#pragma once
// The program's message dialogs. Screens call only the five wrappers:
//
//   AlertaErro(r.Mensagem);
//   if (Confirmar("Deseja fechar o programa?")) ...
//
// Every wrapper goes through the current IDialogos. In production that is the real modal
// TSwalForm; a test installs its own (see TTrocaDialogos) to read each dialog and answer it.

#include <QColor>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QTimer;

enum TTipoAlerta { taSucesso, taErro, taAviso, taInfo, taPergunta };

QString TituloPadrao(TTipoAlerta tipo);
QColor CorDoTipo(TTipoAlerta tipo);

// One dialog as a screen asked for it (title already replaced by the kind's default when empty).
struct TDialogoPedido {
    TTipoAlerta Tipo = taInfo;
    QString Titulo;
    QString Texto;
    QString BotaoOk;
    QString BotaoCancelar; // empty: a notice with the OK button alone
};

// Shows a dialog and answers it: true only when it closed with the OK button.
class IDialogos {
public:
    virtual ~IDialogos() = default;
    virtual bool Mostrar(const TDialogoPedido& pedido) = 0;
};

// The implementation every wrapper uses right now.
IDialogos& DialogosAtuais();

// Installs a replacement for its lifetime and puts the previous one back afterwards.
class TTrocaDialogos {
public:
    explicit TTrocaDialogos(IDialogos& substituto);
    ~TTrocaDialogos();
    TTrocaDialogos(const TTrocaDialogos&) = delete;
    TTrocaDialogos& operator=(const TTrocaDialogos&) = delete;

private:
    IDialogos* FAnterior;
};

// An empty title takes the kind's default ("Sucesso!", "Ops...", "Atenção", "Informação",
// "Tem certeza?"). An empty botaoCancelar gives the OK button alone.
bool MostrarAlerta(TTipoAlerta tipo, const QString& titulo, const QString& texto, const QString& botaoOk,
    const QString& botaoCancelar);

void AlertaSucesso(const QString& texto, const QString& titulo = QString());
void AlertaErro(const QString& texto, const QString& titulo = QString());
void AlertaAviso(const QString& texto, const QString& titulo = QString());
void AlertaInfo(const QString& texto, const QString& titulo = QString());
// True only when the user chose botaoOk (Enter at once answers false: the focus starts on
// the cancel button).
bool Confirmar(const QString& texto, const QString& titulo = QString(), const QString& botaoOk = QStringLiteral("Sim"),
    const QString& botaoCancelar = QStringLiteral("Não"));

// A coloured, custom-drawn button of the dialog.
class TSwalBotao : public QWidget {
    Q_OBJECT
public:
    TSwalBotao(QWidget* dono, QDialog::DialogCode resultado, const QColor& cor, const QString& texto);

    QDialog::DialogCode Resultado() const { return FResultado; }
    QString Texto() const { return FTexto; }
    // The face colour now: darker while pressed or hovered.
    QColor CorDaFace() const;
    void Clicar();

signals:
    void Clicado();

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;
    void focusInEvent(QFocusEvent* evento) override;
    void focusOutEvent(QFocusEvent* evento) override;

private:
    QColor FCor;
    bool FHover = false;
    bool FApertado = false;
    QDialog::DialogCode FResultado;
    QString FTexto;
};

// The dimming layer: a child of the window being dimmed, covering it with translucent black.
class TCamadaEscura : public QWidget {
public:
    explicit TCamadaEscura(QWidget* janela);
    void DefinirOpacidade(int alfa); // 0..255
    int Opacidade() const { return FAlfa; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    int FAlfa = 0;
};

class TSwalForm : public QDialog {
    Q_OBJECT
public:
    TSwalForm(TTipoAlerta tipo, const QString& titulo, const QString& texto, const QString& botaoOk,
        const QString& botaoCancelar);
    ~TSwalForm() override;

    // Shows the dialog modally over the active window; true when closed with OK.
    bool Executar();

    // What Executar does before the modal loop: dims the active window (when there is one,
    // visible and not minimised), centres the dialog over it or over the screen's work area,
    // plays the kind's sound and starts the animation.
    void Preparar();
    // Applies the animation state `decorridoMs` after the dialog appeared.
    void Animar(qint64 decorridoMs);

    TTipoAlerta Tipo() const { return FTipo; }
    float Progresso() const { return FProgresso; }
    bool Animando() const;
    const std::vector<TSwalBotao*>& Botoes() const { return FBotoes; }
    TCamadaEscura* Fundo() const { return FFundo; }
    QWidget* Icone() const { return FIcone; }

protected:
    void paintEvent(QPaintEvent* evento) override;
    bool event(QEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool TratarTecla(QKeyEvent* evento);
    void MoverFoco(int passo);
    void DesenharIcone(QPainter& pintor) const;
    void TocarSom() const;

    TTipoAlerta FTipo;
    QWidget* FIcone = nullptr;
    QTimer* FTimer = nullptr;
    QElapsedTimer FInicio;
    float FProgresso = 0.0f;
    QPointer<TCamadaEscura> FFundo;
    std::vector<TSwalBotao*> FBotoes;
};
