#pragma once
// The printed form of a period report, laid out in code for our report engine from the report
// itself: A4, landscape when the columns are wide, the column titles on every page, one band per
// row of the screen's table (in the order it shows), the summary, and a footer with who issued
// it and the page count.
#include <QDateTime>
#include <QString>
#include <functional>

#include "Rvx.Relatorio.h"
#include "Rvx.Svc.Relatorios.h"

class QWidget;
class TTabelaMemoria;

// The footer's issue line: company on top of the page, user and moment below.
struct TEmissao {
    QString Empresa;
    QString Usuario;
    QDateTime Momento;
    // The signed-in company and user, now.
    static TEmissao Atual();
};

// Sum of the columns' widths above which the page turns to landscape.
inline constexpr int LarguraMaximaRetrato = 95;

// Builds and prepares the report into `impresso` without showing it. `dados` is the screen's
// table with one text field "C0", "C1"... per column. Empty text on success, else the message.
QString MontarRelatorio(
    const TRelGerado& relatorio, const TTabelaMemoria* dados, TRelatorio& impresso, const TEmissao& emissao);

// Shows the prepared pages; the production one is the engine's modal preview (print, Salvar PDF).
using TMostrarRelatorio = std::function<void(TRelatorio& impresso)>;
void MostrarNaVisualizacao(TRelatorio& impresso, QWidget* pai);

// Builds, prepares and shows. Empty text on success, else the message for the user.
QString VisualizarRelatorio(const TRelGerado& relatorio, const TTabelaMemoria* dados, const TEmissao& emissao,
    const TMostrarRelatorio& mostrar);
// Builds, prepares and writes the same pages to a PDF file.
QString SalvarRelatorioPdf(
    const TRelGerado& relatorio, const TTabelaMemoria* dados, const TEmissao& emissao, const QString& caminho);
