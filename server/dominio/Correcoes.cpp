#include "Correcoes.h"

#include <algorithm>

#include "Tempo.h"

namespace {
TResultado<TTicket> Corrigivel(TAmbiente& A, int64_t EmpresaId, int64_t TicketId)
{
    const auto T = A.Banco.Tickets().PorId(EmpresaId, TicketId);
    if (!T)
        return NaoEncontrado("Ticket não encontrado.");
    if (T->Status != "finalizado")
        return Conflito("ticket_aberto", "Somente tickets fechados podem ser corrigidos.");
    return *T;
}

TCorrecao Correcao(TAmbiente& A, const TTicket& T, const TUsuario& Autor, const char* Campo)
{
    TCorrecao C;
    C.EmpresaId = T.EmpresaId;
    C.TicketId = T.Id;
    C.UsuarioId = Autor.Id;
    C.Campo = Campo;
    C.Quando = A.Relogio.Agora();
    return C;
}

std::optional<TFormaPagamento> FormaAtiva(TAmbiente& A, int64_t EmpresaId, int64_t FormaId)
{
    auto Forma = A.Banco.FormasPagamento().PorId(EmpresaId, FormaId);
    if (!Forma || !Forma->Ativo)
        return std::nullopt;
    return Forma;
}

TRecusa FormaInvalida()
{
    return Invalido("Forma de pagamento não encontrada.", "forma_invalida");
}
} // namespace

TResultado<std::vector<TPagamento>> CorrigirForma(TAmbiente& A, const TPedidoCorrecao<TNovaForma>& Pedido)
{
    const auto T = Corrigivel(A, Pedido.EmpresaId, Pedido.TicketId);
    if (!T.Ok())
        return T.Recusa();
    if (!Pedido.Dados.Ok())
        return Pedido.Dados.Recusa();
    const TNovaForma& Nova = Pedido.Dados.Valor();
    const auto Pagamentos = A.Banco.Tickets().Pagamentos(T->EmpresaId, T->Id);
    const auto Pg = std::find_if(
        Pagamentos.begin(), Pagamentos.end(), [&](const TPagamento& X) { return X.Id == Nova.PagamentoId; });
    if (Pg == Pagamentos.end())
        return NaoEncontrado("Pagamento não encontrado.");
    if (Pg->PixIntegrado)
        return Conflito("pix_integrado", "Um pagamento Pix confirmado pelo banco não pode mudar de forma.");
    const auto Forma = FormaAtiva(A, T->EmpresaId, Nova.FormaId);
    if (!Forma)
        return FormaInvalida();
    TCorrecao Cor = Correcao(A, T.Valor(), Pedido.Autor, "forma_pagamento");
    Cor.Antes = Pg->Forma;
    Cor.Depois = Forma->Nome;
    Cor.Observacao = Aparado(Nova.Observacao, 300);
    A.Banco.Tickets().TrocarForma(Nova.PagamentoId, *Forma, Cor);
    return A.Banco.Tickets().Pagamentos(T->EmpresaId, T->Id);
}

TResultado<TTicketCalculado> CorrigirValor(TAmbiente& A, const TPedidoCorrecao<TNovoValor>& Pedido)
{
    const auto T = Corrigivel(A, Pedido.EmpresaId, Pedido.TicketId);
    if (!T.Ok())
        return T.Recusa();
    if (!Pedido.Dados.Ok())
        return Pedido.Dados.Recusa();
    const TNovoValor& Novo = Pedido.Dados.Valor();
    const std::string Motivo = Aparado(Novo.Motivo, 200);
    if (Novo.Valor < 0)
        return Invalido("Informe um valor válido.");
    if (Motivo.empty())
        return Invalido("Informe o motivo da alteração.");
    for (const auto& Pg : A.Banco.Tickets().Pagamentos(T->EmpresaId, T->Id))
        if (Pg.PixIntegrado)
            return Conflito("pix_integrado", "Um ticket pago por Pix confirmado pelo banco não pode mudar de valor.");
    if (Novo.FormaId && !FormaAtiva(A, T->EmpresaId, *Novo.FormaId))
        return FormaInvalida();
    TCorrecao Cor = Correcao(A, T.Valor(), Pedido.Autor, "valor");
    Cor.Antes = Moeda(T->ValorTotal);
    Cor.Depois = Moeda(Novo.Valor);
    Cor.Motivo = Motivo;
    Cor.Observacao = Aparado(Novo.Observacao, 300);
    A.Banco.Tickets().AjustarValor(Novo.Valor, Novo.FormaId, Cor);
    return Detalhar(A, *A.Banco.Tickets().PorId(T->EmpresaId, T->Id));
}

TResultado<std::string> CorrigirDocumento(TAmbiente& A, const TPedidoCorrecao<std::string>& Pedido)
{
    const auto T = Corrigivel(A, Pedido.EmpresaId, Pedido.TicketId);
    if (!T.Ok())
        return T.Recusa();
    if (!Pedido.Dados.Ok())
        return Pedido.Dados.Recusa();
    const std::string Novo = Aparado(Pedido.Dados.Valor(), 20);
    TCorrecao Cor = Correcao(A, T.Valor(), Pedido.Autor, "documento");
    Cor.Antes = T->Documento;
    Cor.Depois = Novo;
    A.Banco.Tickets().AlterarDocumento(Novo, Cor);
    return Novo;
}
