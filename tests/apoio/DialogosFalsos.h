#pragma once
// Reads and answers the program's message dialogs in a test, instead of showing them.
//
//   TDialogosFalsos dialogos;            // installed for this object's lifetime
//   dialogos.Responder(true);            // the next question is answered with its OK button
//   ... drive the screen ...
//   ASSERT_EQ(dialogos.Pedidos().size(), 1u);
//   EXPECT_EQ(dialogos.Ultimo().Texto, "Deseja fechar o programa?");
//
// Without a queued answer a dialog is answered as Enter would answer it: a notice closes with
// OK (true); a question, whose focus starts on the cancel button, answers false.
// Header-only: it needs the widget layer, which the shared support library does not link.

#include "Rvx.Dialogs.h"

#include <deque>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <vector>

class TDialogosFalsos final : public IDialogos {
public:
    TDialogosFalsos()
        : FTroca(*this)
    {
    }

    void Responder(bool ok) { FRespostas.push_back(ok); }
    // Runs while each dialog is "on screen", to look at the program's state at that moment.
    void AoMostrar(std::function<void(const TDialogoPedido&)> acao) { FAoMostrar = std::move(acao); }

    bool Mostrar(const TDialogoPedido& pedido) override
    {
        FPedidos.push_back(pedido);
        if (FAoMostrar)
            FAoMostrar(pedido);
        if (FRespostas.empty())
            return pedido.BotaoCancelar.isEmpty();
        const bool resposta = FRespostas.front();
        FRespostas.pop_front();
        return resposta;
    }

    const std::vector<TDialogoPedido>& Pedidos() const { return FPedidos; }

    const TDialogoPedido& Ultimo() const
    {
        if (FPedidos.empty())
            throw std::logic_error("nenhum diálogo foi mostrado");
        return FPedidos.back();
    }

    // Answers queued but never asked for: a test that expected a question that never came.
    size_t RespostasSobrando() const { return FRespostas.size(); }

    void Limpar()
    {
        FPedidos.clear();
        FRespostas.clear();
    }

private:
    std::deque<bool> FRespostas;
    std::vector<TDialogoPedido> FPedidos;
    std::function<void(const TDialogoPedido&)> FAoMostrar;
    TTrocaDialogos FTroca;
};

inline const char* NomeDoTipo(TTipoAlerta tipo)
{
    switch (tipo) {
    case taSucesso:
        return "taSucesso";
    case taErro:
        return "taErro";
    case taAviso:
        return "taAviso";
    case taInfo:
        return "taInfo";
    case taPergunta:
        return "taPergunta";
    }
    return "?";
}

// Readable dialogs in GoogleTest failure messages.
inline void PrintTo(const TDialogoPedido& pedido, std::ostream* saida)
{
    *saida << NomeDoTipo(pedido.Tipo) << " \"" << pedido.Titulo.toStdString() << "\": \"" << pedido.Texto.toStdString()
           << "\" [" << pedido.BotaoOk.toStdString();
    if (!pedido.BotaoCancelar.isEmpty())
        *saida << " | " << pedido.BotaoCancelar.toStdString();
    *saida << ']';
}
