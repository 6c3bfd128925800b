#pragma once
// Sign-in screen: user name and password, with the forgotten-password link.

#include "Rvx.Conexao.h"
#include "Rvx.Svc.Auth.h"
#include "Rvx.Tela.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmLogin : public TTela {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* dono = nullptr);

    // Shows the company name and the server's answer time from the start-up check.
    void Preparar(const TValidacao& v);
    // The password of the successful sign-in (for a mandatory change right after).
    QString SenhaUsada() const { return FSenhaUsada; }

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Entrar();
    void Concluir(const QString& usuario, const QString& senha, const TResultadoLogin& r);
    void AbrirEsqueci();

    QLabel* lblNome = nullptr;
    QLabel* lblSub = nullptr;
    QLineEdit* edtUsuario = nullptr;
    QLineEdit* edtSenha = nullptr;
    QLabel* lblEsqueci = nullptr;
    QLabel* lblRodape = nullptr;
    QPushButton* btnEntrar = nullptr;
    QPushButton* btnSair = nullptr;
    QString FSenhaUsada;
};
