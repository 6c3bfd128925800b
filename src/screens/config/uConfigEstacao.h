#pragma once
// This workstation's preferences, kept on the server per workstation: its nickname, the
// receipt printer among this computer's printers, and the paper width. Every user opens it.

#include "Rvx.Tela.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class TfrmConfigEstacao : public TTela {
    Q_OBJECT
public:
    explicit TfrmConfigEstacao(QWidget* dono = nullptr);

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Carregar();
    void SelecionarImpressora(const QString& nome);
    void Salvar();

    QLineEdit* edtApelido = nullptr;
    QComboBox* cmbImpressora = nullptr;
    QComboBox* cmbPapel = nullptr;
    QPushButton* btnSalvar = nullptr;
    QPushButton* btnCancelar = nullptr;
};
