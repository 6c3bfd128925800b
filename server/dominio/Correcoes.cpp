#include "Correcoes.h"

#include <algorithm>
#include <iterator>

#include "DocumentoFiscal.h"
#include "Tempo.h"

namespace {
constexpr size_t MaxObservacao = 255;

std::optional<TTicket> Buscar(TAmbiente& A, int64_t empresaId, int64_t ticketId)
{
    return A.Banco.Tickets().PorId(empresaId, ticketId);
}

// Payment method and document belong to a closed ticket's receipt.
TResultado<TTicket> Fechado(TAmbiente& A, int64_t empresaId, int64_t ticketId)
{
    const auto T = Buscar(A, empresaId, ticketId);
    if (!T)
        return NaoEncontrado("Ticket não encontrado.");
    if (T->Status != "finalizado")
        return Conflito("ticket_aberto", "Somente tickets fechados podem ser corrigidos.");
    return *T;
}

// A value is corrected on an open ticket (what its closing charges) or on a closed one.
TResultado<TTicket> ComValor(TAmbiente& A, int64_t empresaId, int64_t ticketId)
{
    const auto T = Buscar(A, empresaId, ticketId);
    if (!T)
        return NaoEncontrado("Ticket não encontrado.");
    if (T->Status == "cancelado")
        return Conflito("ticket_cancelado", "Ticket cancelado não tem valor para alterar.");
    return *T;
}

TCorrecao Correcao(TAmbiente& A, const TTicket& T, const TUsuario& autor, const char* campo)
{
    TCorrecao C;
    C.EmpresaId = T.EmpresaId;
    C.TicketId = T.Id;
    C.UsuarioId = autor.Id;
    C.Campo = campo;
    C.Quando = A.Relogio.Agora();
    return C;
}

std::optional<TFormaPagamento> FormaAtiva(TAmbiente& A, int64_t empresaId, int64_t formaId)
{
    auto Forma = A.Banco.FormasPagamento().PorId(empresaId, formaId);
    if (!Forma || !Forma->Ativo)
        return std::nullopt;
    return Forma;
}

TRecusa FormaInvalida()
{
    return Invalido("Forma de pagamento não encontrada.", "forma_invalida");
}

TRecusa ValorMudou()
{
    return Conflito("ticket_mudou", "O ticket mudou enquanto isso. Confira o valor e tente de novo.");
}

bool MotivoConhecido(const std::string& motivo)
{
    return std::find(std::begin(MotivosDeValor), std::end(MotivosDeValor), motivo) != std::end(MotivosDeValor);
}

TResultado<TTicketCalculado> AjustarFechado(
    TAmbiente& A, const TTicketCalculado& atual, const TNovoValor& novo, TCorrecao cor, const std::string& estacao)
{
    if (!novo.FormaId)
        return Invalido("Escolha a forma de pagamento da diferença.", "forma_obrigatoria");
    const auto forma = FormaAtiva(A, cor.EmpresaId, *novo.FormaId);
    if (!forma)
        return FormaInvalida();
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
    if (A.Banco.Tickets().AjustarFechado(ajuste, cor) == TDesfecho::Conflito)
        return ValorMudou();
    return Detalhar(A, *Buscar(A, cor.EmpresaId, cor.TicketId));
}

TResultado<TTicketCalculado> FixarAberto(TAmbiente& A, const TTicketCalculado& atual, int64_t valor, TCorrecao cor)
{
    const int64_t estadia = atual.Ticket.EstadiaFixada.value_or(atual.Calculo.Cobranca.Valor);
    if (A.Banco.Tickets().FixarEstadia(estadia + valor - atual.Calculo.Total, cor) == TDesfecho::Conflito)
        return ValorMudou();
    return Detalhar(A, *Buscar(A, cor.EmpresaId, cor.TicketId));
}
} // namespace

TResultado<std::vector<TPagamento>> CorrigirForma(TAmbiente& A, const TPedidoCorrecao<TNovaForma>& Pedido)
{
    const auto T = Fechado(A, Pedido.EmpresaId, Pedido.TicketId);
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
    Cor.Observacao = Aparado(Nova.Observacao, MaxObservacao);
    A.Banco.Tickets().TrocarForma(Nova.PagamentoId, *Forma, Cor);
    return A.Banco.Tickets().Pagamentos(T->EmpresaId, T->Id);
}

TResultado<TTicketCalculado> CorrigirValor(TAmbiente& A, const TPedidoCorrecao<TNovoValor>& Pedido)
{
    const auto T = ComValor(A, Pedido.EmpresaId, Pedido.TicketId);
    if (!T.Ok())
        return T.Recusa();
    if (!Pedido.Dados.Ok())
        return Pedido.Dados.Recusa();
    const TNovoValor& Novo = Pedido.Dados.Valor();
    if (Novo.Valor < 0)
        return Invalido("Informe um valor válido.");
    if (!MotivoConhecido(Novo.Motivo))
        return Invalido("Escolha o motivo da alteração.", "motivo_invalido");
    for (const auto& Pg : A.Banco.Tickets().Pagamentos(T->EmpresaId, T->Id))
        if (Pg.PixIntegrado)
            return Conflito("pix_integrado", "Um ticket pago por Pix confirmado pelo banco não pode mudar de valor.");
    // The difference comes from what is stored (or charged now), never from what the client saw.
    const TTicketCalculado Atual = Detalhar(A, T.Valor());
    if (Novo.Valor == Atual.Calculo.Total)
        return Atual;
    TCorrecao Cor = Correcao(A, T.Valor(), Pedido.Autor, "valor");
    Cor.Antes = Moeda(Atual.Calculo.Total);
    Cor.Depois = Moeda(Novo.Valor);
    Cor.Motivo = Novo.Motivo;
    Cor.Observacao = Aparado(Novo.Observacao, MaxObservacao);
    if (T->Status == "aberto")
        return FixarAberto(A, Atual, Novo.Valor, Cor);
    return AjustarFechado(A, Atual, Novo, Cor, Pedido.Estacao);
}

TResultado<std::string> CorrigirDocumento(TAmbiente& A, const TPedidoCorrecao<std::string>& Pedido)
{
    const auto T = Fechado(A, Pedido.EmpresaId, Pedido.TicketId);
    if (!T.Ok())
        return T.Recusa();
    if (!Pedido.Dados.Ok())
        return Pedido.Dados.Recusa();
    const auto Novo = DocumentoFiscal(Pedido.Dados.Valor());
    if (!Novo)
        return Invalido("Informe um CPF ou CNPJ válido, ou deixe em branco.", "documento_invalido");
    TCorrecao Cor = Correcao(A, T.Valor(), Pedido.Autor, "documento");
    Cor.Antes = T->Documento;
    Cor.Depois = *Novo;
    A.Banco.Tickets().AlterarDocumento(*Novo, Cor);
    return *Novo;
}
