#pragma once
// Past cash drawers of a period: who opened and closed them, what was expected and
// counted, the difference, the movements of the selected drawer and the reprint of
// its closing receipt. Administrators only (the drawer screen checks).

#include <QColor>
#include <QDate>
#include <functional>
#include <vector>

#include "Rvx.Svc.Caixa.h"
#include "Rvx.Tela.h"

class QBoxLayout;
class QDateEdit;
class QPushButton;
class QTableView;
class TTabelaMemoria;

class TfrmCaixaHistorico : public TTela {
    Q_OBJECT
public:
    using THoje = std::function<QDate()>;
    // `hoje` gives the current date the period buttons start from.
    explicit TfrmCaixaHistorico(QWidget* dono = nullptr, THoje hoje = &QDate::currentDate);
    // Hides the screen while it still exists: its grid colours rows by asking it.
    ~TfrmCaixaHistorico() override;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void MontarFiltro(QBoxLayout* raiz);
    void MontarGrades(QBoxLayout* raiz);
    void MontarBotoes(QBoxLayout* raiz);

    void DefinirPeriodo(const QDate& de, const QDate& ate);
    void Carregar();
    void Preencher(const std::vector<TCaixaInfo>& lista);
    void LinhaMudou();
    void CarregarMovimentos();
    void PreencherMovimentos(const TCaixaInfo& caixa);
    int IdSelecionado() const;
    void Imprimir();
    QColor CorDaLinha(int linha) const;

    QDateEdit* dtpDe = nullptr;
    QDateEdit* dtpAte = nullptr;
    QPushButton* btnBuscar = nullptr;
    QPushButton* btnMes = nullptr;
    QPushButton* btnMesPassado = nullptr;
    QTableView* dbgCaixas = nullptr;
    QTableView* dbgMov = nullptr;
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnFechar = nullptr;
    TTabelaMemoria* FCaixas = nullptr;
    TTabelaMemoria* FMov = nullptr;
    THoje FHoje;
    std::vector<TCaixaInfo> FLista;
    int32_t FIdMovimentos = 0;
    bool FBuscou = false;
};
