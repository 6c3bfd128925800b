#pragma once
// The record of one payment method: name, kind, order in the lists and its three flags.
// Makes no server call; the payment-methods list saves what it returns.

#include <vector>

#include "Rvx.Svc.FormaPagamento.h"
#include "Rvx.Tela.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TfrmFormaPagamentoCad : public TTela {
    Q_OBJECT
public:
    explicit TfrmFormaPagamentoCad(QWidget* dono = nullptr);

    // Shows the dialog for a new method (`novo`) or for `atual`, offering `tipos` (the built-in
    // kinds when empty); true when saved, with the edited record in `resultado` (its Id unchanged).
    static bool Editar(bool novo, const TFormaCad& atual, TFormaCad& resultado, const std::vector<TTipoForma>& tipos,
        QWidget* dono = nullptr);

    void Preparar(bool novo, const TFormaCad& atual, const std::vector<TTipoForma>& tipos);
    const TFormaCad& Resultado() const { return FResultado; }

private:
    QString TipoEscolhido() const;
    void TipoMudou();
    void Salvar();

    QLineEdit* edtDesc = nullptr;
    QComboBox* cmbTipo = nullptr;
    QLineEdit* edtOrdem = nullptr;
    QCheckBox* chkTroco = nullptr;
    QCheckBox* chkAgrupa = nullptr;
    QCheckBox* chkAtivo = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancelar = nullptr;
    std::vector<TTipoForma> FTipos;
    TFormaCad FResultado;
};
