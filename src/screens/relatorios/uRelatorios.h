#pragma once
// Period reports: the kind, the period (with shortcuts), the server's table and summary, a
// chart when the report brings one, and the printed form (preview, or a PDF for the
// accountant). Administrators only (the main window checks).

#include <QDate>
#include <functional>

#include "Rvx.RelImpressao.h"
#include "Rvx.Svc.Relatorios.h"
#include "Rvx.Tela.h"

class QBoxLayout;
class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TTabelaMemoria;

// Where the printed report goes; a test replaces all three.
struct TSaidasRelatorio {
    std::function<void(TRelatorio& impresso, QWidget* pai)> Mostrar; // the preview
    std::function<QString(QWidget* pai)> ArquivoPdf; // empty = cancelled
    std::function<TEmissao()> Emissao; // company, user and moment of the footer
    static TSaidasRelatorio Padrao();
};

class TfrmRelatorios : public TTela {
    Q_OBJECT
public:
    using THoje = std::function<QDate()>;
    explicit TfrmRelatorios(QWidget* dono = nullptr, THoje hoje = &QDate::currentDate,
        TSaidasRelatorio saidas = TSaidasRelatorio::Padrao());

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void MontarFiltro(QBoxLayout* raiz);
    void MontarCorpo(QBoxLayout* raiz);
    void MontarBotoes(QBoxLayout* raiz);
    void Atalho(QPushButton* botao, int diasDe, int diasAte);
    void DefinirPeriodo(const QDate& de, const QDate& ate);
    void TipoMudou();

    void Gerar();
    void Mostrar(const TRelGerado& relatorio);
    void MostrarGrafico(const TRelGrafico& grafico);
    void PermitirImpressao(bool permitir);
    void Imprimir();
    void SalvarPdf();

    QComboBox* cbxTipo = nullptr;
    QDateEdit* dtpDe = nullptr;
    QDateEdit* dtpAte = nullptr;
    QPushButton* btnGerar = nullptr;
    QPushButton* btnHoje = nullptr;
    QPushButton* btnOntem = nullptr;
    QPushButton* btnSemana = nullptr;
    QPushButton* btnMes = nullptr;
    QPushButton* btnMesPassado = nullptr;
    QChartView* chtGrafico = nullptr;
    QTableView* dbgRel = nullptr;
    QPlainTextEdit* memResumo = nullptr;
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnPdf = nullptr;
    QPushButton* btnFechar = nullptr;

    THoje FHoje;
    TSaidasRelatorio FSaidas;
    TRelGerado FRel;
    TTabelaMemoria* FTabela = nullptr;
    bool FImprimivel = false; // the table shows the last generation, and it succeeded
    bool FGerou = false;
};
