#pragma once
// Receiving one month's fee of a monthly customer: the month, the amount, the payment method,
// the latest receipts and the validity the contract has now.

#include <QDate>
#include <functional>
#include <vector>

#include "Rvx.Svc.Mensalistas.h"
#include "Rvx.Svc.Patio.h"
#include "Rvx.Tela.h"
#include "uCaixaChave.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmMensalidade : public TTela {
    Q_OBJECT
public:
    using THoje = std::function<QDate()>;
    // `hoje` gives the month proposed as the competence.
    explicit TfrmMensalidade(QWidget* dono = nullptr, THoje hoje = &QDate::currentDate);

    // Modal. `m` fresh from TMensalistasService::Detalhe (its receipts feed the history).
    // mrOk after a receipt was recorded, mrAbortar when the session expired, mrCancelar otherwise.
    static int Receber(const TMensalista& m, QWidget* dono = nullptr);

    void Preparar(const TMensalista& m);

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void MostrarHistorico();
    void CarregarFormas();
    void Liberar();
    void Confirmar();
    void Enviar(const QString& competencia, double valor, int32_t formaId, bool repetir);

    QLineEdit* edtComp = nullptr;
    QLineEdit* edtValor = nullptr;
    QComboBox* cmbForma = nullptr;
    QLabel* lblHistorico = nullptr;
    QPushButton* btnReceber = nullptr;
    QPushButton* btnCancelar = nullptr;
    THoje FHoje;
    TMensalista FM;
    std::vector<TFormaPagamento> FFormas;
    TChaveRepeticao FChave;
    bool FCarregou = false;
};
