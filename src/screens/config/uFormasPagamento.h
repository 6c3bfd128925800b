#pragma once
// The company's payment methods: the list (inactive ones in grey), a new method, editing the
// selected one and deactivating or reactivating it at once. Administrators only (the main
// window checks).

#include <QColor>
#include <vector>

#include "Rvx.Svc.FormaPagamento.h"
#include "Rvx.Tela.h"

class QPushButton;
class QTableView;
class TTabelaMemoria;

class TfrmFormasPagamento : public TTela {
    Q_OBJECT
public:
    explicit TfrmFormasPagamento(QWidget* dono = nullptr);
    // Hides the screen while it still exists: its grid colours rows by asking it.
    ~TfrmFormasPagamento() override;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Carregar();
    void Preencher(int32_t manterId);
    void Salvar(const TFormaCad& forma, const QString& textoSucesso);
    void Ocupar();
    const TFormaCad* Selecionada() const;
    void LinhaMudou();
    QString NomeDoTipo(const QString& tipo) const;

    void Nova();
    void Editar();
    void AlternarAtiva();

    QTableView* dbgFormas = nullptr;
    QPushButton* btnNovo = nullptr;
    QPushButton* btnEditar = nullptr;
    QPushButton* btnAtivar = nullptr;
    QPushButton* btnFechar = nullptr;
    TTabelaMemoria* FTabela = nullptr;
    std::vector<TFormaCad> FLista;
    std::vector<TTipoForma> FTipos; // as the server offered them; may be empty
    bool FCarregou = false;
};
