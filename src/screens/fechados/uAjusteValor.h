#pragma once
// Changes the total of a ticket with a reason. An open ticket leaves with the new value; a closed
// one has the difference paid (or paid back) in the cash drawer open now, with a method chosen
// here. The server records the change under the signed-in user.

#include <QString>
#include <cstdint>
#include <vector>

#include "Rvx.Svc.Patio.h"
#include "Rvx.Tela.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// A typed total: "R$", blanks and "." are dropped and "," is the decimal mark, so "12.50" is
// 1250. -1 when the text does not read as a number of zero or more.
double LerNovoValor(const QString& texto);

class TfrmAjusteValor : public TTela {
    Q_OBJECT
public:
    explicit TfrmAjusteValor(QWidget* dono = nullptr, int32_t id = 0, const QString& numero = QString(),
        double totalAtual = 0, bool fechado = false);

    // The server's new total after a change; the current one until then.
    double TotalNovo() const { return FTotalNovo; }

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void CarregarFormas();
    void AtualizarDiferenca();
    void Salvar();
    bool Validar(double novo);
    void FicarOcupado();

    int32_t FId;
    QString FNumero;
    double FTotalAtual;
    bool FFechado;
    std::vector<TFormaPagamento> FFormas;
    double FTotalNovo;
    bool FMostrada = false;

    QLabel* lblAtual = nullptr;
    QLineEdit* edtValor = nullptr;
    QLabel* lblDiferenca = nullptr;
    QComboBox* cmbMotivo = nullptr;
    QLineEdit* edtObs = nullptr;
    QLabel* lblForma = nullptr;
    QComboBox* cmbForma = nullptr;
    QPushButton* btnSalvar = nullptr;
    QPushButton* btnCancelar = nullptr;
};
