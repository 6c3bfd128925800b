#pragma once
// Products and services put on an open ticket: the active catalogue with its stock, the
// quantity (decimals allowed) and, for an entry whose price varies, the unit price; the
// ticket's items with their totals and the removal of one. Every change is applied on the
// server at once; the caller reloads the ticket afterwards, since its total changed.

#include <QString>
#include <cstdint>
#include <vector>

#include "Rvx.Svc.Produtos.h"
#include "Rvx.Tela.h"
#include "uCaixaChave.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QTableView;
class TTabelaMemoria;

class TfrmItensTicket : public TTela {
    Q_OBJECT
public:
    TfrmItensTicket(int32_t patioId, const QString& numero, const QString& placa, QWidget* dono = nullptr);

    // OK when the user leaves with "Voltar (Esc)", abort when the session expired.
    static int Abrir(QWidget* dono, int32_t patioId, const QString& numero, const QString& placa);

public slots:
    // Esc leaves like "Voltar": the items are already on the server.
    void reject() override;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Montar();
    void Carregar();
    void CarregarItens();
    // The failure of any call: the expired session closes the screen; false then or on failure.
    bool Tratar(const TResultadoBase& r);
    void PreencherCatalogo(const std::vector<TProduto>& lista);
    void PreencherItens(const TResultadoItens& r);
    void ProdutoMudou();
    const TProduto* ProdutoSelecionado() const;
    void Lancar();
    void Remover();
    void Ocupar(QPushButton* acao);

    int32_t FPatioId = 0;
    bool FCarregou = false;
    std::vector<TProduto> FCatalogo;
    std::vector<TItemTicket> FItens;
    TChaveRepeticao FChave;
    TTabelaMemoria* FCat = nullptr;
    TTabelaMemoria* FMem = nullptr;

    QTableView* dbgProdutos = nullptr;
    QLineEdit* edtQtd = nullptr;
    QLineEdit* edtValor = nullptr;
    QLabel* lblValorDica = nullptr;
    QPushButton* btnAdicionar = nullptr;
    QTableView* dbgItens = nullptr;
    QPushButton* btnRemover = nullptr;
    QLabel* lblTotais = nullptr;
    QPushButton* btnFechar = nullptr;
};
