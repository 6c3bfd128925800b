#pragma once
// The accounting contact (who receives the documents the system sends) and a test e-mail to it.
// Mail leaves from the service under the company's name, so there is no mail server to set
// here. Administrators only.

#include "Rvx.Svc.Config.h"
#include "Rvx.Tela.h"

class QLineEdit;
class QPushButton;

// The no-reply address the service sends from, shown in the screen's note.
inline constexpr char RemetenteDoServico[] = "nao-responda@tarvola.com.br";

class TfrmConfigEmail : public TTela {
    Q_OBJECT
public:
    explicit TfrmConfigEmail(QWidget* dono = nullptr);

public slots:
    // Asks before dropping unsaved edits.
    void reject() override;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Carregar();
    void CampoAlterado();
    void AtualizarBotoes();
    void Salvar();
    void Testar();
    bool SessaoAcabou(bool expirada);
    void EntrarOcupadoTela(const QString& legenda, QPushButton* acao);
    void SairOcupadoTela();

    QLineEdit* edtResp = nullptr;
    QLineEdit* edtContabFone = nullptr;
    QLineEdit* edtContabEmail = nullptr;
    QPushButton* btnTestar = nullptr;
    QPushButton* btnSalvar = nullptr;
    QPushButton* btnCancelar = nullptr;
    TEmpresaCfg FEmpresa;
    bool FAlterado = false;
    bool FCarregando = false;
    bool FSaindo = false;
};
