/*
 * Applies an administrator's corrections to a ticket: its payment method, its value, its customer
 * document, or cancelling it. Each public function looks the ticket up, checks that its status
 * allows the correction and only then reads the request body, so the ticket's state is reported
 * first. Each builds a TCorrecao audit record (field, before, after, reason, observation) and
 * hands it to the ticket store with the change. Value changes and cancelling depend on the ticket
 * not moving in between: when the store answers TDesfecho::Conflito, the ticket is reread to
 * report what changed.
 */
#include "Correcoes.h"

#include <algorithm>
#include <iterator>

#include "DocumentoFiscal.h"
#include "Tempo.h"

namespace {
// Observations longer than this are cut by Aparado before they reach the audit record.
constexpr size_t MaxObservacao = 255;

// Empty when the ticket does not exist under this company, so an id from another company is not
// found either.
std::optional<TTicket> Buscar(TAmbiente& a, int64_t empresaId, int64_t ticketId)
{
    return a.Banco.Tickets().PorId(empresaId, ticketId);
}

// Payment method and document belong to a closed ticket's receipt.
TResultado<TTicket> Fechado(TAmbiente& a, int64_t empresaId, int64_t ticketId)
{
    // Only "finalizado" passes: "cancelado" gets its own refusal and any other status counts as
    // still open.
    const auto t = Buscar(a, empresaId, ticketId);
    if (!t)
        return NaoEncontrado("Ticket não encontrado.");
    if (t->Status == "cancelado")
        return TicketCancelado();
    if (t->Status != "finalizado")
        return Conflito("ticket_aberto", "Somente tickets fechados podem ser corrigidos.");
    return *t;
}

// A value is corrected on an open ticket (what its closing charges) or on a closed one.
TResultado<TTicket> ComValor(TAmbiente& a, int64_t empresaId, int64_t ticketId)
{
    // Open and closed tickets both pass; only a cancelled or missing one is refused.
    const auto t = Buscar(a, empresaId, ticketId);
    if (!t)
        return NaoEncontrado("Ticket não encontrado.");
    if (t->Status == "cancelado")
        return TicketCancelado();
    return *t;
}

// Quando is read from the clock once here; AjustarFechado reuses it as the difference payment's
// time, so the payment and its audit entry share one instant.
TCorrecao Correcao(TAmbiente& a, const TTicket& t, const TUsuario& autor, const char* campo)
{
    TCorrecao c;
    c.EmpresaId = t.EmpresaId;
    c.TicketId = t.Id;
    c.UsuarioId = autor.Id;
    c.Campo = campo;
    c.Quando = a.Relogio.Agora();
    return c;
}

// An inactive method is treated like a missing one, so a correction cannot move money to a method
// no longer offered.
std::optional<TFormaPagamento> FormaAtiva(TAmbiente& a, int64_t empresaId, int64_t formaId)
{
    auto forma = a.Banco.FormasPagamento().PorId(empresaId, formaId);
    if (!forma || !forma->Ativo)
        return std::nullopt;
    return forma;
}

TRecusa FormaInvalida()
{
    return Invalido("Forma de pagamento não encontrada.", "forma_invalida");
}

TRecusa ValorMudou()
{
    return Conflito("ticket_mudou", "O ticket mudou enquanto isso. Confira o valor e tente de novo.");
}

// Compares each listed C string to motivo by value; an empty or unknown reason is never in the
// list.
template <size_t N> bool Entre(const char* const (&motivos)[N], const std::string& motivo)
{
    return std::find(std::begin(motivos), std::end(motivos), motivo) != std::end(motivos);
}

// Used before cancelling and again after a store conflict, to name what now stands in the way.
std::optional<TRecusa> ImpedeCancelar(TAmbiente& a, const TTicket& t)
{
    if (t.Status == "cancelado")
        return TicketCancelado();
    if (t.Status != "aberto")
        return Conflito("ticket_fechado", "Somente tickets abertos podem ser cancelados.");
    if (!a.Banco.Tickets().Pagamentos(t.EmpresaId, t.Id).empty())
        return Conflito("ticket_pago", "Um ticket com pagamento não pode ser cancelado.");
    // A driver may still pay a charge that is live at the bank: the money would arrive for a
    // ticket that no longer exists.
    if (const auto pix = a.Banco.CobrancasPix().UltimaDoTicket(t.EmpresaId, t.Id);
        pix && pix->Status == "ativa" && pix->ExpiraEm > a.Relogio.Agora())
        return Conflito("pix_pendente", "Este ticket tem uma cobrança Pix em aberto: remova a cobrança antes de cancelar.");
    // Nothing stands in the way: an open ticket with no payment and no live Pix charge.
    return std::nullopt;
}

// Books the difference between the new value and the stored total as one payment marked Ajuste.
// Example: stored total 2000, new value 1500, so Valor = Recebido = -500, money paid back with the
// chosen method.
TResultado<TTicketCalculado> AjustarFechado(
    TAmbiente& a, const TTicketCalculado& atual, const TNovoValor& novo, TCorrecao cor, const std::string& estacao)
{
    // A closed ticket's difference needs a method to be paid or refunded with; an open ticket
    // never reaches here.
    if (!novo.FormaId)
        return Invalido("Escolha a forma de pagamento da diferença.", "forma_obrigatoria");
    const auto forma = FormaAtiva(a, cor.EmpresaId, *novo.FormaId);
    if (!forma)
        return FormaInvalida();
    // TotalAntes lets the store detect that the total changed since it was read, which it reports
    // as a conflict.
    TAjusteFechado ajuste;
    ajuste.TotalAntes = atual.Ticket.ValorTotal;
    ajuste.TotalDepois = novo.Valor;
    ajuste.Estacao = estacao;
    TPagamento& diferenca = ajuste.Diferenca;
    diferenca.FormaId = forma->Id;
    diferenca.Forma = forma->Nome;
    diferenca.Tipo = forma->Tipo;
    diferenca.Valor = diferenca.Recebido = novo.Valor - atual.Ticket.ValorTotal;
    diferenca.Ajuste = true;
    diferenca.Quando = cor.Quando;
    if (a.Banco.Tickets().AjustarFechado(ajuste, cor) == TDesfecho::Conflito)
        return ValorMudou();
    // Rereads the ticket so that the answer shows the stored state after the adjustment.
    return Detalhar(a, *Buscar(a, cor.EmpresaId, cor.TicketId));
}

// The products and services stay as they were sold: the new value replaces the parking's part, which
// never goes below zero (a total below the items' is a matter of removing an item).
TResultado<TTicketCalculado> FixarAberto(TAmbiente& a, const TTicketCalculado& atual, int64_t valor, TCorrecao cor)
{
    // Without a fixed stay, the parking's part is what the current calculation charges. Example:
    // parking 1000 and items 500 give a total of 1500; a new value of 1200 gives 1000 + 1200 -
    // 1500 = 700.
    const int64_t estadia = atual.Ticket.EstadiaFixada.value_or(atual.Calculo.Cobranca.Valor);
    const int64_t novaEstadia = estadia + valor - atual.Calculo.Total;
    // Example: with the same numbers, a new value of 300 gives -200 and is refused; the message
    // shows 300 - (-200) = 500, which is the items' sum.
    if (novaEstadia < 0)
        return Invalido("O valor não pode ficar abaixo do que os produtos e serviços do ticket somam ("
                + Moeda(valor - novaEstadia) + ").",
            "valor_abaixo_dos_itens");
    if (a.Banco.Tickets().FixarEstadia(novaEstadia, cor) == TDesfecho::Conflito)
        return ValorMudou();
    return Detalhar(a, *Buscar(a, cor.EmpresaId, cor.TicketId));
}
} // namespace

// A payment Pix confirmed by the bank keeps its method. Only the payment's method changes; the
// answer is the ticket's full payment list, reread after the change.
TResultado<std::vector<TPagamento>> CorrigirForma(TAmbiente& a, const TPedidoCorrecao<TNovaForma>& pedido)
{
    const auto t = Fechado(a, pedido.EmpresaId, pedido.TicketId);
    if (!t.Ok())
        return t.Recusa();
    if (!pedido.Dados.Ok())
        return pedido.Dados.Recusa();
    const TNovaForma& nova = pedido.Dados.Valor();
    // The payment must belong to this ticket: an id found only on another ticket answers "not
    // found".
    const auto pagamentos = a.Banco.Tickets().Pagamentos(t->EmpresaId, t->Id);
    const auto pg = std::find_if(
        pagamentos.begin(), pagamentos.end(), [&](const TPagamento& x) { return x.Id == nova.PagamentoId; });
    if (pg == pagamentos.end())
        return NaoEncontrado("Pagamento não encontrado.");
    if (pg->PixIntegrado)
        return Conflito("pix_integrado", "Um pagamento Pix confirmado pelo banco não pode mudar de forma.");
    const auto forma = FormaAtiva(a, t->EmpresaId, nova.FormaId);
    if (!forma)
        return FormaInvalida();
    TCorrecao cor = Correcao(a, t.Valor(), pedido.Autor, "forma_pagamento");
    cor.Antes = pg->Forma;
    cor.Depois = forma->Nome;
    cor.Observacao = Aparado(nova.Observacao, MaxObservacao);
    a.Banco.Tickets().TrocarForma(nova.PagamentoId, *forma, cor);
    return a.Banco.Tickets().Pagamentos(t->EmpresaId, t->Id);
}

// The refusals run in order: ticket status, body, value range, reason, confirmed Pix. A new value
// equal to the current total returns the current detail without writing anything or adding an
// audit entry.
TResultado<TTicketCalculado> CorrigirValor(TAmbiente& a, const TPedidoCorrecao<TNovoValor>& pedido)
{
    const auto t = ComValor(a, pedido.EmpresaId, pedido.TicketId);
    if (!t.Ok())
        return t.Recusa();
    if (!pedido.Dados.Ok())
        return pedido.Dados.Recusa();
    const TNovoValor& novo = pedido.Dados.Valor();
    if (novo.Valor < 0)
        return Invalido("Informe um valor válido.");
    if (!Entre(MotivosDeValor, novo.Motivo))
        return Invalido("Escolha o motivo da alteração.", "motivo_invalido");
    // One bank-confirmed Pix payment anywhere on the ticket is enough to refuse the change.
    for (const auto& pg : a.Banco.Tickets().Pagamentos(t->EmpresaId, t->Id))
        if (pg.PixIntegrado)
            return Conflito("pix_integrado", "Um ticket pago por Pix confirmado pelo banco não pode mudar de valor.");
    // The difference comes from what is stored (or charged now), never from what the client saw.
    const TTicketCalculado atual = Detalhar(a, t.Valor());
    // The comparison is with the computed total, so on an open ticket a value equal to what
    // closing would charge changes nothing.
    if (novo.Valor == atual.Calculo.Total)
        return atual;
    TCorrecao cor = Correcao(a, t.Valor(), pedido.Autor, "valor");
    cor.Antes = Moeda(atual.Calculo.Total);
    cor.Depois = Moeda(novo.Valor);
    cor.Motivo = novo.Motivo;
    cor.Observacao = Aparado(novo.Observacao, MaxObservacao);
    // The status read at the start decides the path; if it changed since, the store's conflict
    // check is what catches it.
    if (t->Status == "aberto")
        return FixarAberto(a, atual, novo.Valor, cor);
    return AjustarFechado(a, atual, novo, cor, pedido.Estacao);
}

// The ticket's state is checked before the body is read, so a ticket that cannot be cancelled
// answers that whatever the body holds.
TResultado<TTicketCalculado> CancelarTicket(TAmbiente& a, const TPedidoCorrecao<TCancelamento>& pedido)
{
    const auto t = Buscar(a, pedido.EmpresaId, pedido.TicketId);
    if (!t)
        return NaoEncontrado("Ticket não encontrado.");
    if (const auto recusa = ImpedeCancelar(a, *t))
        return *recusa;
    if (!pedido.Dados.Ok())
        return pedido.Dados.Recusa();
    const TCancelamento& pedida = pedido.Dados.Valor();
    if (!Entre(MotivosDeCancelamento, pedida.Motivo))
        return Invalido("Escolha o motivo do cancelamento.", "motivo_invalido");
    // The observation is trimmed before the "outro" check, so an observation cut down to nothing
    // is treated as missing.
    const std::string observacao = Aparado(pedida.Observacao, MaxObservacao);
    if (pedida.Motivo == "outro" && observacao.empty())
        return Invalido("Descreva o motivo do cancelamento.", "observacao_obrigatoria");
    TCorrecao cor = Correcao(a, *t, pedido.Autor, "status");
    cor.Antes = t->Status;
    cor.Depois = "cancelado";
    cor.Motivo = pedida.Motivo;
    cor.Observacao = observacao;
    // Closed, paid or cancelled by someone else while the administrator decided: say which.
    if (a.Banco.Tickets().Cancelar(cor) == TDesfecho::Conflito)
        return ImpedeCancelar(a, *Buscar(a, t->EmpresaId, t->Id)).value_or(ValorMudou());
    return Detalhar(a, *Buscar(a, t->EmpresaId, t->Id));
}

// DocumentoDoCliente turns a blank text into "", so sending blank removes the document. The answer
// is the digits as stored.
TResultado<std::string> CorrigirDocumento(TAmbiente& a, const TPedidoCorrecao<std::string>& pedido)
{
    const auto t = Fechado(a, pedido.EmpresaId, pedido.TicketId);
    if (!t.Ok())
        return t.Recusa();
    if (!pedido.Dados.Ok())
        return pedido.Dados.Recusa();
    const auto novo = DocumentoDoCliente(pedido.Dados.Valor());
    if (!novo.Ok())
        return novo.Recusa();
    TCorrecao cor = Correcao(a, t.Valor(), pedido.Autor, "documento");
    cor.Antes = t->Documento;
    cor.Depois = novo.Valor();
    a.Banco.Tickets().AlterarDocumento(novo.Valor(), cor);
    return novo;
}
