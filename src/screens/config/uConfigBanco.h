#pragma once
// The company's bank account for receiving by Pix: provider, environment, API credentials,
// receiving key, charge lifetime, the certificate upload, a connection test and the payment
// notice registration. Stored secrets never come back: the screen only shows whether they exist.
// Administrators only (the main window checks).

#include <QString>

#include "Rvx.Svc.Banco.h"
#include "Rvx.Tela.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

inline constexpr char FiltroCertificado[] = "Certificado do banco (*.pfx *.p12 *.crt *.pem);;Todos (*)";
inline constexpr char FiltroChavePrivada[] = "Chave privada (*.key *.pem);;Todos (*)";

// The whole file in MIME Base64 (lines of 76 characters separated by CR LF); empty when it
// cannot be read or is empty.
QString ArquivoEmBase64(const QString& caminho);

class TfrmConfigBanco : public TTela {
    Q_OBJECT
public:
    explicit TfrmConfigBanco(QWidget* dono = nullptr);

public slots:
    // Esc closes like "Fechar (Esc)": with OK, no question about unsaved edits.
    void reject() override;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Carregar();
    void Preencher();
    void Salvar();
    void EnviarCertificado();
    void Testar();
    void RegistrarWebhook();
    void Ocupar(const QString& aviso);
    // The reply's configuration becomes the screen's, with `aviso` in the message line.
    void Receber(const TResultadoBanco& r, const QString& aviso);

    QComboBox* cbxBanco = nullptr;
    QComboBox* cbxAmbiente = nullptr;
    QLineEdit* edtClientId = nullptr;
    QLabel* lblSecret = nullptr;
    QLineEdit* edtSecret = nullptr;
    QLineEdit* edtChavePix = nullptr;
    QLineEdit* edtConta = nullptr;
    QLineEdit* edtExpiracao = nullptr;
    QCheckBox* chkAtivo = nullptr;
    QLabel* lblCertificado = nullptr;
    QPushButton* btnCertificado = nullptr;
    QLabel* lblWebhook = nullptr;
    QPushButton* btnWebhook = nullptr;
    QPushButton* btnTestar = nullptr;
    QPushButton* btnSalvar = nullptr;
    QPushButton* btnFechar = nullptr;

    TBancoConfig FConfig;
    bool FMostrou = false;
};
