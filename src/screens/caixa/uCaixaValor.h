#pragma once
// The amount dialog of the drawer: an amount and a description, checked before it closes.

#include "Rvx.Tela.h"

class QLabel;
class QLineEdit;
class QPushButton;

// What the dialog asks for and how it checks the answer.
struct TPedidoValor {
    QString Titulo;
    QString Subtitulo;
    QString RotuloValor;
    QString RotuloDescricao;
    QString TextoBotao;
    bool ValorMaiorQueZero = false;
    bool DescricaoObrigatoria = false;
    QString MsgDescricao; // shown when a required description is blank
};

class TfrmCaixaValor : public TTela {
    Q_OBJECT
public:
    explicit TfrmCaixaValor(QWidget* dono = nullptr);

    // Shows the dialog modally; true when confirmed, with the amount and the trimmed description.
    static bool Pedir(const TPedidoValor& pedido, double& valor, QString& descricao, QWidget* dono = nullptr);

    void Preparar(const TPedidoValor& pedido);
    double Valor() const { return FValor; }
    QString Descricao() const { return FDescricao; }

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Confirmar();

    QLabel* lblValor = nullptr;
    QLineEdit* edtValor = nullptr;
    QLabel* lblDescricao = nullptr;
    QLineEdit* edtDescricao = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancelar = nullptr;
    TPedidoValor FPedido;
    double FValor = 0;
    QString FDescricao;
};
