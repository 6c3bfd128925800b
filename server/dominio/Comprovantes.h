#pragma once
// What a receipt carries: the ticket's entry and exit receipts, the drawer's closing
// and the public page behind the receipt's QR code. How it is laid out is the client's.
#include <optional>
#include <string>
#include <vector>

#include "Ambiente.h"
#include "Caixa.h"
#include "Patio.h"
#include "Resultado.h"

// What every receipt carries: the workstation's printer and paper, the company block
// and the company's print flags.
struct TCabecalhoComprovante {
    std::string Papel, Impressora;
    int64_t EmitidoEm = 0;
    std::string Nome, Endereco, Telefone, Documento;
    bool Logo = false, CodigoBarras = false, QrCode = false;
    std::string LogoBase64; // the company's logo when it prints on receipts; empty otherwise
};

struct TComprovanteTicket {
    TCabecalhoComprovante Cabecalho;
    bool Saida = false; // exit receipt: the charge, the payments and the change too
    TTicketCalculado Detalhe;
    std::string Mensagem; // the entry day's tariff message, when the company prints it
    std::string Operador; // who took the vehicle in, or out on an exit receipt
    std::vector<TPagamento> Pagamentos;
    std::vector<TItemTicket> Itens; // products and services sold on the ticket, on an exit receipt
    int64_t Troco = 0;
};
// Tipo is "entrada" or "saida"; Estacao is the workstation that prints, when known.
TResultado<TComprovanteTicket> ComprovanteDoTicket(
    TAmbiente& a, int64_t empresaId, int64_t ticketId, const std::string& tipo, const std::optional<TEstacao>& estacao);

struct TComprovanteCaixa {
    TCabecalhoComprovante Cabecalho;
    TCaixa Caixa;
    TResumoCaixa Resumo;
    int64_t Esperado = 0; // what the closing computed, or what is expected now
    std::vector<TMovimento> Movimentos;
    bool Detalhado = false;
    std::vector<TTicket> Tickets; // only on a detailed receipt
};
// Refused to whom PodeImprimirCaixa refuses.
TResultado<TComprovanteCaixa> ComprovanteDoCaixa(TAmbiente& a, int64_t empresaId, int64_t caixaId, bool detalhado,
    const std::optional<TEstacao>& estacao, const TUsuario& quem);

// The ticket behind a public link with its charge now; nothing when the link is unknown.
std::optional<TTicketCalculado> TicketDoLink(TAmbiente& a, const std::string& link);
