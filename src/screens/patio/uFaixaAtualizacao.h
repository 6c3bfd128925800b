#pragma once
// The update banner at the foot of the main window and the check behind it: the
// server is asked for a newer build two minutes after the window opens, then every
// 30 minutes, and whenever the user asks. A newer build shows the banner (red when
// it is mandatory); "Atualizar agora" downloads it and restarts the program, which
// signs the same user in again. A program installed from the package never replaces itself:
// the banner asks for the package to be updated instead.

#include <QWidget>
#include <memory>

#include "Rvx.Async.h"
#include "Rvx.Conexao.h"
#include "Rvx.Programa.h"

class QLabel;
class QPushButton;
class QTimer;

class TFaixaAtualizacao : public QWidget {
    Q_OBJECT
public:
    // `programa`: the running program's file, which tells whether it came from the package.
    explicit TFaixaAtualizacao(QWidget* dono, const QString& programa = CaminhoPrograma());
    ~TFaixaAtualizacao() override;

    // One check at a time: a manual one while another runs is told to wait; a manual one
    // reports every outcome, an automatic one only shows the banner.
    void Consultar(bool manual);
    // Ends the periodic check for good (the window is closing).
    void Parar();

signals:
    // The download is about to run: the window pauses its own refreshes.
    void AtualizacaoComecou();
    // The download failed and the program stays on this build.
    void AtualizacaoFalhou();
    // The new build was started: this one must close.
    void ReinicioPedido();

private:
    void Concluir(const TValidacao& v, bool manual);
    void Mostrar(const TValidacao& v);
    void AtualizarAgora();

    std::shared_ptr<IToken> FToken;
    TValidacao FVersaoNova;
    bool FConsultando = false;
    bool FParada = false;
    bool FInstalado = false;

    QLabel* lblAtualizacao = nullptr;
    QPushButton* btnAtualizarAgora = nullptr;
    QTimer* tmrVersao = nullptr;
};
