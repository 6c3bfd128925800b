#pragma once
// The tickets closed in a period of up to three months, by exit date, with their totals: the
// exit receipt is reprinted from here and, by an administrator, the customer document, the value
// or the payment method of a ticket corrected (through the closed-ticket chooser).

#include <QDate>
#include <cstdint>
#include <functional>
#include <vector>

#include "Rvx.Svc.Patio.h"
#include "Rvx.Tela.h"

class QBoxLayout;
class QDateEdit;
class QLabel;
class QPushButton;
class QTreeWidget;

class TfrmTicketsFechados : public TTela {
    Q_OBJECT
public:
    using THoje = std::function<QDate()>;
    // `hoje` gives the current date the period starts from and the quick buttons count from.
    explicit TfrmTicketsFechados(QWidget* dono = nullptr, THoje hoje = &QDate::currentDate);

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void MontarFiltro(QBoxLayout* raiz);
    void MontarLista(QBoxLayout* raiz);
    void MontarRodape(QBoxLayout* raiz);

    void DefinirPeriodo(const QDate& de, const QDate& ate);
    void DataMudou(QDateEdit* mudou);
    void Carregar();
    void Preencher(const std::vector<TTicketFechado>& lista);
    void AtualizarBotoes();
    const TTicketFechado* Selecionado() const;
    void Reimprimir(int32_t id);
    void Acoes();

    THoje FHoje;
    int FGeracao = 0;
    bool FMontando = false;
    bool FMostrada = false;
    std::vector<TTicketFechado> FLista;

    QDateEdit* dtpDe = nullptr;
    QDateEdit* dtpAte = nullptr;
    QPushButton* btnBuscar = nullptr;
    QPushButton* btnHoje = nullptr;
    QPushButton* btnOntem = nullptr;
    QPushButton* btnSeteDias = nullptr;
    QTreeWidget* lv = nullptr;
    QLabel* lblResumo = nullptr;
    QLabel* lblMsg = nullptr;
    QPushButton* btnReimprimir = nullptr;
    QPushButton* btnAcoes = nullptr;
    QPushButton* btnFechar = nullptr;
};
