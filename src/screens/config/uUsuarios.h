#pragma once
// The people who may sign in to the company: the list with profile, situation and last
// access, and the actions on the selected user (edit, deactivate or reactivate, reset the
// password). Administrators only (the main window checks).

#include <QColor>
#include <vector>

#include "Rvx.Svc.Usuarios.h"
#include "Rvx.Tela.h"

class QPushButton;
class QTableView;
class TTabelaMemoria;

class TfrmUsuarios : public TTela {
    Q_OBJECT
public:
    explicit TfrmUsuarios(QWidget* dono = nullptr);
    // Hides the screen while it still exists: its grid colours rows by asking it.
    ~TfrmUsuarios() override;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Carregar();
    void Preencher(const std::vector<TUsuario>& lista, int32_t manterId);
    // The shared end of a change: on success a reload, with `texto` shown until the count replaces it.
    bool Concluir(const TResultadoUsuario& r, const QString& texto = {});
    void Ocupar();
    const TUsuario* Selecionado() const;
    void LinhaMudou();
    QColor CorDaLinha(int linha) const;

    void Novo();
    void Editar();
    void AlternarAtivo();
    void RedefinirSenha();

    QTableView* dbgUsuarios = nullptr;
    QPushButton* btnNovo = nullptr;
    QPushButton* btnEditar = nullptr;
    QPushButton* btnAtivar = nullptr;
    QPushButton* btnSenha = nullptr;
    QPushButton* btnFechar = nullptr;
    TTabelaMemoria* FTabela = nullptr;
    std::vector<TUsuario> FLista;
    bool FCarregou = false;
};
