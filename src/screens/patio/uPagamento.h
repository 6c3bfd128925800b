#pragma once
// Payment of a ticket at exit: the amount split across payment methods, with what is still
// missing or the change, and the refusal of an excess on methods that give no change.

#include <vector>

#include "Rvx.Svc.Patio.h"
#include "Rvx.Tela.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TTabelaMemoria;

class TfrmPagamento : public TTela {
    Q_OBJECT
public:
    explicit TfrmPagamento(QWidget* dono = nullptr);

    // Shows the dialog for `Total` with the methods `Formas`; true when the user confirmed, with
    // one payment per line in table order (empty otherwise).
    static bool Pedir(double total, const std::vector<TFormaPagamento>& formas,
        std::vector<TPagamentoSaida>& pagamentos, QWidget* dono = nullptr);

    void Preparar(double total, const std::vector<TFormaPagamento>& formas);
    const std::vector<TPagamentoSaida>& Pagamentos() const { return FPagamentos; }

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Adicionar();
    void Remover();
    void TornarAtual(int linha);
    void Confirmar();
    void Recalcular();
    double Pago() const;
    double PagoComTroco() const;

    double FTotal = 0;
    std::vector<TFormaPagamento> FFormas;
    TTabelaMemoria* FPag = nullptr;
    std::vector<TPagamentoSaida> FPagamentos;

    QComboBox* cmbForma = nullptr;
    QLineEdit* edtValor = nullptr;
    QPushButton* btnAdicionar = nullptr;
    QTableView* dbgPag = nullptr;
    QPushButton* btnRemover = nullptr;
    QLabel* lblResumo = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;
};
