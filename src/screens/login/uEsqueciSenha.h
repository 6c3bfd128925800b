#pragma once
// Forgotten password: a code goes to the company's e-mail and resets the password.

#include "Rvx.Tela.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmEsqueciSenha : public TTela {
    Q_OBJECT
public:
    explicit TfrmEsqueciSenha(QWidget* dono = nullptr);

    // In: the login typed so far. Out (after OK): the login whose password was reset.
    void DefinirLogin(const QString& login) { FLogin = login; }
    QString Login() const { return FLogin; }

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void EnviarCodigo();
    void Redefinir();
    void HabilitarParteDoCodigo(bool habilitar);

    QLineEdit* edtUsuario = nullptr;
    QPushButton* btnEnviar = nullptr;
    QLabel* lblInfo = nullptr;
    QLineEdit* edtCodigo = nullptr;
    QLineEdit* edtNova = nullptr;
    QLineEdit* edtConfirmar = nullptr;
    QPushButton* btnRedefinir = nullptr;
    QPushButton* btnSair = nullptr;
    QString FLogin;
};
