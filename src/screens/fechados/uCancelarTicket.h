#pragma once
// Cancels an open ticket with a reason, after a confirmation: an administrator's. The server
// refuses a ticket that was paid or closed meanwhile and records who cancelled, when and why.

#include <QString>
#include <cstdint>

#include "Rvx.Tela.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class TfrmCancelarTicket : public TTela {
    Q_OBJECT
public:
    explicit TfrmCancelarTicket(
        QWidget* dono = nullptr, int32_t id = 0, const QString& numero = QString(), const QString& placa = QString());

private:
    void Cancelar();
    bool Validar();

    int32_t FId;
    QString FNumero, FPlaca;

    QComboBox* cmbMotivo = nullptr;
    QLineEdit* edtObs = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnVoltar = nullptr;
};
