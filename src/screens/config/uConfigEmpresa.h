#pragma once
// The company screen: identity and address (printed on receipts), filled from the public
// registries by CNPJ and CEP, the number of spaces, the operation and receipt options and the
// company logo. Administrators only (the main window gates it).

#include <QString>
#include <functional>

#include "Rvx.Svc.Config.h"
#include "Rvx.Tela.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class TfrmConfigEmpresa : public TTela {
    Q_OBJECT
public:
    explicit TfrmConfigEmpresa(QWidget* dono = nullptr);

    // Asks for the logo's image file; empty when the user gave up. A test replaces it.
    std::function<QString(QWidget*)> EscolherImagem;

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void CriarCampos();
    void Carregar();
    void Preencher(const TEmpresaCfg& empresa);
    void CampoAlterado();
    void AtualizarLogo();
    void BaixarPrevia();
    void EnviarLogo();
    void RemoverLogo();
    void AposLogo(const TResultadoBase& r, const QString& mensagem);
    void RecarregarLogo();
    void ConsultarCep();
    void ConsultarCnpj();
    void AplicarConsulta(const TResultadoConsulta& r, bool porCnpj);
    void Salvar();
    void EntrarOcupadoTela(const QString& legenda);
    void SairOcupadoTela();

    QLineEdit* edtRazao = nullptr;
    QLineEdit* edtFantasia = nullptr;
    QLineEdit* edtDoc = nullptr;
    QLineEdit* edtFone = nullptr;
    QLineEdit* edtZap = nullptr;
    QLineEdit* edtEmail = nullptr;
    QLineEdit* edtRua = nullptr;
    QLineEdit* edtNum = nullptr;
    QLineEdit* edtCompl = nullptr;
    QLineEdit* edtBairro = nullptr;
    QLineEdit* edtCidade = nullptr;
    QLineEdit* edtUf = nullptr;
    QLineEdit* edtCep = nullptr;
    QLineEdit* edtVagas = nullptr;
    QCheckBox* chkCaixa = nullptr;
    QCheckBox* chkRodape = nullptr;
    QCheckBox* chkQr = nullptr;
    QCheckBox* chkBarras = nullptr;
    QLabel* lblPlaca = nullptr;
    QLabel* imgLogo = nullptr;
    QLabel* lblLogoInfo = nullptr;
    QCheckBox* chkLogoCupom = nullptr;
    QPushButton* btnLogoEnviar = nullptr;
    QPushButton* btnLogoRemover = nullptr;
    QPushButton* btnSalvar = nullptr;
    QPushButton* btnCancelar = nullptr;
    QWidget* pnlCampos = nullptr;

    TEmpresaCfg FEmpresa;
    QString FUltimoCep;
    QString FUltimoDoc;
    bool FCarregando = false;
    bool FConsultando = false;
    int FPreviaAtual = 0; // numbers the preview downloads, so that a late one never shows a stale logo
    QString FPreviaPedida; // the logo (by its info line) whose preview was last asked for
};
