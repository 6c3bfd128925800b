#pragma once
// The administrator's catalogue of products and services: every entry, inactive ones in
// grey; new, edit, and deactivate or reactivate at once. Entries are never deleted.

#include <QString>
#include <cstdint>
#include <vector>

#include "Rvx.Svc.Produtos.h"
#include "Rvx.Tela.h"
#include "uCaixaChave.h"

class QPushButton;
class QShowEvent;
class QTableView;
class TTabelaMemoria;

class TfrmProdutos : public TTela {
    Q_OBJECT
public:
    explicit TfrmProdutos(QWidget* dono = nullptr);
    // Hides the screen while it still exists: its grid colours rows by asking it.
    ~TfrmProdutos() override;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Carregar();
    void Preencher(const std::vector<TProduto>& lista);
    void LinhaMudou();
    const TProduto* Selecionado() const;
    void Novo();
    void Editar();
    void Ativar();
    // Saves the entry and, once it went through, reloads the list and shows `sucesso`.
    void Salvar(const TProduto& produto, bool comEstoque, const QString& sucesso);

    bool FCarregou = false;
    std::vector<TProduto> FLista;
    TTabelaMemoria* FTabela = nullptr;
    TChaveRepeticao FChave;

    QTableView* dbgProdutos = nullptr;
    QPushButton* btnNovo = nullptr;
    QPushButton* btnEditar = nullptr;
    QPushButton* btnAtivar = nullptr;
    QPushButton* btnFechar = nullptr;
};
