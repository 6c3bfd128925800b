#pragma once
// Moves one payment of a closed ticket to the payment method it really was; the ticket's value
// does not change. A Pix payment the bank confirmed cannot move. The notice tells which cash
// drawer the payment went into and what the change does to it.

#include <QString>
#include <cstdint>
#include <vector>

#include "Rvx.Svc.Patio.h"
#include "Rvx.Tela.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What the dialog loads when shown: the ticket's payments and, once they came, the methods.
struct TCargaTroca {
    TResultadoPagamentos Pagamentos;
    TResultadoFormas Formas;
};

class TfrmTrocaForma : public TTela {
    Q_OBJECT
public:
    explicit TfrmTrocaForma(QWidget* dono = nullptr, int32_t id = 0, const QString& numero = QString());

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Carregar();
    void Preencher(const TCargaTroca& carga);
    void PagamentoMudou();
    void Salvar();
    void FicarOcupado();
    const TPagamentoTicket* PagamentoEscolhido() const;
    const TFormaPagamento* FormaEscolhida() const;

    int32_t FId;
    QString FNumero;
    std::vector<TPagamentoTicket> FPagamentos;
    std::vector<TFormaPagamento> FFormas;
    bool FMostrada = false;

    QComboBox* cmbPagamento = nullptr;
    QComboBox* cmbForma = nullptr;
    QLineEdit* edtObs = nullptr;
    QLabel* lblAviso = nullptr;
    QPushButton* btnSalvar = nullptr;
    QPushButton* btnCancelar = nullptr;
};
