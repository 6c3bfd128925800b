#pragma once
// The monthly customers with their contract's situation: search by name or plate, and the way to
// the record, vehicles and fee dialogs. Creating, editing and plates are the administrator's.

#include <QColor>
#include <vector>

#include "Rvx.Svc.Mensalistas.h"
#include "Rvx.Tela.h"

class QLineEdit;
class QPushButton;
class QTableView;
class TTabelaMemoria;

class TfrmMensalistas : public TTela {
    Q_OBJECT
public:
    explicit TfrmMensalistas(QWidget* dono = nullptr);
    // Hides the screen while it still exists: its grid colours rows by asking it.
    ~TfrmMensalistas() override;

    const TTabelaMemoria& Tabela() const { return *FTabela; }

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Carregar();
    void Preencher(const std::vector<TMensalista>& lista);
    // The customer of the current row, or null.
    const TMensalista* Atual() const;
    QColor CorDaLinha(int linha) const;
    void Ocupar();
    void Novo();
    void Editar();
    void Veiculos();
    void Receber();
    void Salvar(const TMensalista& m, bool novo);

    QLineEdit* edtBusca = nullptr;
    QTableView* dbgMens = nullptr;
    QPushButton* btnNovo = nullptr;
    QPushButton* btnEditar = nullptr;
    QPushButton* btnVeiculos = nullptr;
    QPushButton* btnReceber = nullptr;
    QPushButton* btnFechar = nullptr;
    TTabelaMemoria* FTabela = nullptr;
    std::vector<TMensalista> FLista;
    bool FCarregou = false;
};
