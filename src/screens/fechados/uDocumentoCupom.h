#pragma once
// Changes or removes the customer's CPF/CNPJ printed on a closed ticket's receipt; values,
// payments and dates stay as they were closed.

#include <QString>
#include <cstdint>

#include "Rvx.Tela.h"

class QLineEdit;
class QPushButton;

class TfrmDocumentoCupom : public TTela {
    Q_OBJECT
public:
    explicit TfrmDocumentoCupom(QWidget* dono = nullptr, int32_t ticketId = 0, const QString& numero = QString());

    // Shows the dialog for that ticket; true when a document (or its removal) was saved.
    static bool Editar(QWidget* dono, int32_t ticketId, const QString& numero);

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Carregar();
    void Salvar();

    int32_t FTicketId;
    QString FNumero;
    bool FMostrada = false;

    QLineEdit* edtDoc = nullptr;
    QPushButton* btnSalvar = nullptr;
    QPushButton* btnCancelar = nullptr;
};
