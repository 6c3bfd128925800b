#pragma once
// The yard's rules: what a vehicle's entry records, what a ticket is charged and
// how its closing is paid.
#include <optional>
#include <string>
#include <vector>

#include "Ambiente.h"
#include "Cobranca.h"
#include "Resultado.h"

// Plates are kept in capitals without separators ("ABC-1D23" is "ABC1D23").
std::string NormalizarPlaca(const std::string& texto);
// Without surrounding blanks, cut at Maximo bytes.
std::string Aparado(std::string texto, size_t maximo);

struct TCalculo {
    TCobranca Cobranca;
    // What value corrections took off the parking charge (negative when they added): an open
    // ticket whose charge a correction fixed has the tariff's charge minus the fixed one here.
    int64_t Desconto = 0;
    int64_t Total = 0; // parking - Desconto + products + services
};
// Open tickets are charged up to Ate; closed ones keep what was charged.
TCalculo Calcular(TAmbiente& a, const TTicket& t, int64_t ate);

// A ticket with what it is charged now.
struct TTicketCalculado {
    TTicket Ticket;
    TCalculo Calculo;
};
TTicketCalculado Detalhar(TAmbiente& a, const TTicket& t);

// Open tickets whose plate (or, failing that, whatever was typed) matches the term; none for a blank term.
std::vector<TTicket> BuscarNoPatio(TAmbiente& a, int64_t empresaId, const std::string& termo);
// Tickets closed from day De to day Ate ("yyyy-mm-dd", both included), a year at most.
TResultado<std::vector<TTicket>> FechadosNoPeriodo(
    TAmbiente& a, int64_t empresaId, const std::string& de, const std::string& ate);

struct TNovaEntrada {
    int64_t EmpresaId = 0;
    std::string Placa, Marca, Modelo, Cor;
    std::optional<std::string> Tipo; // "avulso" when absent
    std::string Estacao;
    TUsuario Operador;
};
struct TEntradaFeita {
    TTicket Ticket;
    std::string Imprimir; // the company's print policy for this entry
};
// The secret of a new ticket's public page (every ticket needs its own).
std::string NovoLinkPublico();
// Where people reach the public pages from outside: the operator's setting url_publica, never the
// address a request came to (it goes on printed QR codes). Empty when not set.
std::string EnderecoPublico(IAjustes& ajustes);
// The ticket's public page under that address; empty without one, so no QR code is printed.
std::string LinkPublico(const std::string& endereco, const TTicket& t);
TResultado<TEntradaFeita> Entrar(TAmbiente& a, const TNovaEntrada& nova);

// One payment as it arrived; 0 stands for a missing or unreadable id or amount.
struct TPagamentoInformado {
    int64_t FormaId = 0, Valor = 0;
};
// A closing is paid with a few methods; a bound keeps a hostile one from making every drawer read slow.
inline constexpr size_t MaxPagamentosPorFechamento = 20;

struct TDadosFechamento {
    std::vector<TPagamentoInformado> Pagamentos;
    std::string Documento; // blank keeps the ticket's
};
struct TPedidoFechamento {
    int64_t EmpresaId = 0, TicketId = 0;
    std::string Estacao;
    TUsuario Operador;
    // The body as read; a refusal here is reported once the ticket is known to be closable.
    TResultado<TDadosFechamento> Dados = TDadosFechamento{};
};
struct TTicketFechado {
    TTicketCalculado Fechado;
    int64_t Troco = 0;
    std::string Imprimir;
};
// The refusal of every change to a cancelled ticket.
TRecusa TicketCancelado();
// Charges the ticket now, spreads the change over the methods that allow it and books
// the payments into the workstation's open drawer.
TResultado<TTicketFechado> Fechar(TAmbiente& a, const TPedidoFechamento& pedido);
