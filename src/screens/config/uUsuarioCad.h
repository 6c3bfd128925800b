#pragma once
// The record of one user: login (only when new), name, profile and the active flag. Makes no
// server call; the users list saves what it returns.

#include "Rvx.Svc.Usuarios.h"
#include "Rvx.Tela.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmUsuarioCad : public TTela {
    Q_OBJECT
public:
    explicit TfrmUsuarioCad(QWidget* dono = nullptr);

    // Shows the editor for a new user (`novo`, `atual` ignored) or for `atual`; true when the
    // user chose "Salvar", with the edited login, name, profile and active flag in `resultado`
    // (the other fields are `atual`'s).
    static bool Editar(bool novo, const TUsuario& atual, TUsuario& resultado, QWidget* dono = nullptr);

    void Preparar(bool novo, const TUsuario& atual);
    const TUsuario& Resultado() const { return FResultado; }

private:
    void Salvar();

    QLineEdit* edtLogin = nullptr;
    QLineEdit* edtNome = nullptr;
    QComboBox* cmbPerfil = nullptr;
    QCheckBox* chkAtivo = nullptr;
    QLabel* lblDica = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancelar = nullptr;
    TUsuario FResultado;
};
