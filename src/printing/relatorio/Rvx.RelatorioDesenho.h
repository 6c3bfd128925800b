#pragma once
// Draws prepared pages with QPainter: on an image at any resolution, a PDF file or a printer.
#include "Rvx.Relatorio.h"

class QPainter;
class QPrinter;

// The painter's origin is the paper's top-left corner; Dpi is the device's resolution.
void DesenharPagina(QPainter& pintor, const TPaginaPronta& pagina, double dpi);
QImage RenderizarPagina(const TPaginaPronta& pagina, double dpi);

// Each page on its own paper size (its driver paper form when one was chosen), full page,
// no margins added by the device. All return empty text on success.
QString ImprimirEm(const std::vector<TPaginaPronta>& paginas, QPrinter& impressora);
QString SalvarPdf(const std::vector<TPaginaPronta>& paginas, const QString& caminho);
QString ImprimirNaImpressora(const std::vector<TPaginaPronta>& paginas, const QString& nomeImpressora);
