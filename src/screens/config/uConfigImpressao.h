#pragma once
// The company-wide receipt policies: when ordinary and monthly-customer tickets print at entry
// and exit, and which printout closes the cash drawer. Administrators only; stays open after
// saving.

#include "Rvx.Svc.Config.h"
#include "Rvx.Tela.h"

class QComboBox;
class QPushButton;

class TfrmConfigImpressao : public TTela {
    Q_OBJECT
public:
    explicit TfrmConfigImpressao(QWidget* dono = nullptr);
    ~TfrmConfigImpressao() override;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Carregar();
    void Alterado();
    void Salvar();
    void EntrarOcupadoTela(const QString& legenda);
    void SairOcupadoTela();

    QComboBox* cmbAvEnt = nullptr;
    QComboBox* cmbAvSai = nullptr;
    QComboBox* cmbMeEnt = nullptr;
    QComboBox* cmbMeSai = nullptr;
    QComboBox* cmbCaixa = nullptr;
    QPushButton* btnSalvar = nullptr;
    QPushButton* btnFechar = nullptr;
    TEmpresaCfg FEmpresa;
};
