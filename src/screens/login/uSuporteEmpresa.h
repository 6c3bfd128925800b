#pragma once
// Company switch of a support user: the companies of the server, filtered as typed.

#include <vector>

#include "Rvx.Svc.Auth.h"
#include "Rvx.Tela.h"

class QLineEdit;
class QListWidget;
class QPushButton;

class TfrmSuporteEmpresa : public TTela {
    Q_OBJECT
public:
    explicit TfrmSuporteEmpresa(QWidget* dono = nullptr);

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Carregar();
    void PreencherLista();
    void EntrarNaEmpresa();

    QLineEdit* edtFiltro = nullptr;
    QListWidget* lstEmpresas = nullptr;
    QPushButton* btnEntrar = nullptr;
    QPushButton* btnCancelar = nullptr;
    std::vector<TEmpresaSuporte> FEmpresas;
    int FAtual = 0;
    bool FCarregou = false;
};
