#pragma once
// Password change: mandatory after a provisional password, or chosen by the user.

#include "Rvx.Tela.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmTrocarSenha : public TTela {
    Q_OBJECT
public:
    explicit TfrmTrocarSenha(QWidget* dono = nullptr);

    // Mandatory form: the current (provisional) password is given and cannot be edited.
    void DefinirObrigatoria(const QString& senhaAtual);

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Salvar();

    QLabel* lblSub = nullptr;
    QLabel* lblAtual = nullptr;
    QLineEdit* edtAtual = nullptr;
    QLineEdit* edtNova = nullptr;
    QLineEdit* edtConfirmar = nullptr;
    QPushButton* btnSalvar = nullptr;
    QPushButton* btnSair = nullptr;
    QString FSenhaAtual;
    bool FObrigatoria = false;
};
