#pragma once
// Which weekdays receive a copy of one day's tariff: every other weekday listed, marked by a
// click or Space, all at once with "Marcar todos".

#include <vector>

#include "Rvx.Tela.h"

class QPushButton;
class QTableView;
class TTabelaMemoria;

class TfrmEscolherDias : public TTela {
    Q_OBJECT
public:
    explicit TfrmEscolherDias(QWidget* dono = nullptr, int origem = 0);

    // True when the user confirmed at least one day; `destinos` in weekday order.
    static bool Escolher(int origem, std::vector<int>& destinos, QWidget* dono = nullptr);
    std::vector<int> Marcados() const;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void Alternar(int linha);
    void MarcarTodos();
    void Confirmar();
    void Preencher();

    QTableView* dbgDias = nullptr;
    QPushButton* btnTodos = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancelar = nullptr;
    TTabelaMemoria* FTabela = nullptr;
    std::vector<int> FDias;
    std::vector<bool> FMarcado;
};
