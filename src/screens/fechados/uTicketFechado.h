#pragma once
// Asks what to do with a ticket that is already closed: correct the customer's document, the
// value or the payment method. Only an administrator may choose; anyone else is told so.

#include <QString>

#include "Rvx.Tela.h"

enum TAcaoFechado { afNada, afDocumento, afValor, afForma };

class TfrmTicketFechado : public TTela {
    Q_OBJECT
public:
    explicit TfrmTicketFechado(QWidget* dono = nullptr, const QString& numero = QString(),
        const QString& placa = QString(), bool admin = false);

    // The action clicked, or afNada when the chooser was closed otherwise.
    static TAcaoFechado Escolher(const QString& numero, const QString& placa, bool admin, QWidget* dono = nullptr);

    TAcaoFechado Acao() const { return FAcao; }

private:
    void Botao(const char* nome, const QString& texto, TAcaoFechado acao, int topo, bool admin);

    TAcaoFechado FAcao = afNada;
};
