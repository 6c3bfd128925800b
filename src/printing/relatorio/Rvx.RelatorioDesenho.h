#pragma once
// Draws prepared pages with QPainter: on an image at any resolution, a PDF file or a printer.
#include "Rvx.Relatorio.h"

class QPainter;
class QPrinter;

// The painter's origin is the paper's top-left corner; Dpi is the device's resolution.
void DesenharPagina(QPainter& Pintor, const TPaginaPronta& Pagina, double Dpi);
QImage RenderizarPagina(const TPaginaPronta& Pagina, double Dpi);

// Each page on its own paper size (its driver paper form when one was chosen), full page,
// no margins added by the device. All return empty text on success.
QString ImprimirEm(const std::vector<TPaginaPronta>& Paginas, QPrinter& Impressora);
QString SalvarPdf(const std::vector<TPaginaPronta>& Paginas, const QString& Caminho);
QString ImprimirNaImpressora(const std::vector<TPaginaPronta>& Paginas, const QString& NomeImpressora);
