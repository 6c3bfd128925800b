#pragma once
// Preview window of prepared pages: zoom, print on a chosen printer, save as PDF.
#include "Rvx.Relatorio.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPrinter;
class QVBoxLayout;

// Where the preview asks the user; a test replaces both.
struct TEscolhasVisualizacao {
    std::function<QString(QWidget* pai)> ArquivoPdf; // empty = cancelled
    std::function<bool(QWidget* pai, QPrinter& impressora)> Impressora; // false = cancelled
    static TEscolhasVisualizacao Padrao();
};

class TfrmVisualizacao : public QDialog {
    Q_OBJECT
public:
    TfrmVisualizacao(std::vector<TPaginaPronta> paginas, const QString& titulo,
        TEscolhasVisualizacao escolhas = TEscolhasVisualizacao::Padrao(), QWidget* pai = nullptr);

    double Zoom() const { return FZoom; }
    void DefinirZoom(double zoom);
    // Both return empty text on success (or when the user cancels), else the failure.
    QString Imprimir();
    QString SalvarComoPdf();

private:
    // Opens wide enough to show the widest page whole, within the screen.
    void AbrirNaLarguraDaFolha();
    void Redesenhar();
    void MostrarResultado(const QString& erro);

    std::vector<TPaginaPronta> FPaginas;
    TEscolhasVisualizacao FEscolhas;
    double FZoom = 1.0;
    QComboBox* FZooms = nullptr;
    QVBoxLayout* FFolhas = nullptr;
    QLabel* FMensagem = nullptr;
};
