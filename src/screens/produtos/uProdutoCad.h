#pragma once
// The administrator's dialog for one catalogue entry: description, kind (chosen once, at
// creation), price, stock control with the current and minimum stock (products only), a
// price that may change when the item is put on a ticket, and whether it is offered at all.

#include "Rvx.Svc.Produtos.h"
#include "Rvx.Tela.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmProdutoCad : public TTela {
    Q_OBJECT
public:
    // `novo` starts from the defaults of a new entry, otherwise from `atual`.
    TfrmProdutoCad(bool novo, const TProduto& atual, QWidget* dono = nullptr);

    // True when saved, with the edited entry in `resultado` (its Id as it came) and, in
    // `estoqueInformado`, whether the stock is to be sent: always for a new product, for an
    // existing one only when the administrator typed a new count, so that the sales made
    // meanwhile are not undone by the count shown when the dialog opened.
    static bool Editar(
        bool novo, const TProduto& atual, TProduto& resultado, bool& estoqueInformado, QWidget* dono = nullptr);

    const TProduto& Resultado() const { return FResultado; }
    bool EstoqueInformado() const { return FEstoqueInformado; }

private:
    void Montar();
    void Preencher(bool novo, const TProduto& atual);
    void AplicarHabilitacao();
    bool EhProduto() const;
    void Salvar();

    TProduto FResultado;
    bool FNovo = false;
    bool FEstoqueInformado = false;
    QString FEstoqueInicial;

    QLineEdit* edtDesc = nullptr;
    QComboBox* cmbTipo = nullptr;
    QLineEdit* edtPreco = nullptr;
    QCheckBox* chkControla = nullptr;
    QCheckBox* chkVariavel = nullptr;
    QLabel* lblEstoque = nullptr;
    QLineEdit* edtEstoque = nullptr;
    QLabel* lblMinimo = nullptr;
    QLineEdit* edtMinimo = nullptr;
    QCheckBox* chkAtivo = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancelar = nullptr;
};
