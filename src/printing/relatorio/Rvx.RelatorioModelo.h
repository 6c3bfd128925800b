#pragma once
// Loads report templates written in our text format (see ../FORMATO.md).
#include "Rvx.Relatorio.h"

// Both clear the report first; they return empty text on success, else what is
// wrong and on which line.
QString CarregarModelo(TRelatorio& relatorio, const QByteArray& textoUtf8);
QString CarregarModeloArquivo(TRelatorio& relatorio, const QString& caminho);
