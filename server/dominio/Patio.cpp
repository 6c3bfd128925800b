/*
 * Rules of the yard: plates and texts are normalised, tickets are charged from the company's
 * weekly tariff, entries are created, and closings are paid. Entrar builds the ticket and passes
 * it to RegistrarEntrada, which decides the contract and inserts the ticket in one transaction.
 * Fechar validates in a fixed order, charges with Calcular and spreads the change with
 * DescontarTroco. It then writes through Tickets().Fechar, which answers Conflito when the ticket
 * changed meanwhile. Politica picks one of four print policies from the company's settings, by
 * contract and by direction.
 */
#include "Patio.h"

#include <algorithm>
#include <cctype>

#include "DocumentoFiscal.h"
#include "Mensalistas.h"
#include "Operador.h"
#include "Tempo.h"

TRecusa TicketCancelado()
{
    return Conflito("ticket_cancelado", "Este ticket foi cancelado.");
}

namespace {
std::string Politica(const TConfigEmpresa& cfg, const TTicket& t, bool saida)
{
    if (saida)
        return t.Mensalista ? cfg.ImpMensalistaSaida : cfg.ImpAvulsoSaida;
    return t.Mensalista ? cfg.ImpMensalistaEntrada : cfg.ImpAvulsoEntrada;
}

// A cancelled ticket gets its own refusal instead of the generic one for a closed ticket.
TRecusa JaFechado(const TTicket& t)
{
    if (t.Status == "cancelado")
        return TicketCancelado();
    return Conflito("ticket_fechado", "Este ticket já foi fechado.");
}

// Spreads the change over the payments that allow it, last first; false when they cannot hold it.
bool DescontarTroco(std::vector<TPagamento>& pagamentos, const std::vector<bool>& permiteTroco, int64_t troco)
{
    // The vector permiteTroco runs in parallel with pagamentos. Example: the total is 120, paid
    // with card 50 (no change allowed) and then cash 100, so troco is 30. The cash becomes 70 and
    // the result is true. If the cash were 20, it would drop to 0 with 10 left over, the card is
    // skipped, and the result is false.
    for (size_t i = pagamentos.size(); i-- > 0 && troco > 0;) {
        if (!permiteTroco[i])
            continue;
        const int64_t parte = std::min(troco, pagamentos[i].Valor);
        pagamentos[i].Valor -= parte;
        troco -= parte;
    }
    return troco == 0;
}
} // namespace

std::string NormalizarPlaca(const std::string& texto)
{
    std::string placa;
    // Characters that are not letters or digits are dropped. The byte goes through unsigned char,
    // as std::isalnum and std::toupper require.
    for (unsigned char c : texto)
        if (std::isalnum(c))
            placa += static_cast<char>(std::toupper(c));
    return placa;
}

std::string Aparado(std::string texto, size_t maximo)
{
    // Text made only of blanks becomes empty. Otherwise "  ab  " becomes "ab" before the cut.
    const auto inicio = texto.find_first_not_of(" \t\r\n");
    if (inicio == std::string::npos)
        return {};
    texto = texto.substr(inicio, texto.find_last_not_of(" \t\r\n") - inicio + 1);
    return texto.substr(0, maximo);
}

TCalculo Calcular(TAmbiente& a, const TTicket& t, int64_t ate)
{
    TCalculo c;
    // When flags overlap, the order decides: a service ticket beats a courtesy, and a courtesy
    // beats a contract.
    const auto modalidade = t.Tipo == "servico" ? TModalidade::Servico
        : t.Cortesia                            ? TModalidade::Cortesia
        : t.Mensalista                          ? TModalidade::Mensalista
                                                : TModalidade::Avulso;
    // A closed ticket is charged up to its own exit, so Cobranca describes the real stay even
    // though the totals below come from storage.
    const int64_t fim = t.Saida.value_or(ate);
    c.Cobranca = Cobrar(a.Banco.Tarifas().Semana(t.EmpresaId), ParaLocal(t.Entrada), ParaLocal(fim), modalidade);
    if (t.Status != "aberto") {
        c.Desconto = t.Desconto;
        c.Total = t.ValorTotal;
        return c;
    }
    // A fixed stay turns the difference into a discount. With a tariff charge of 3000, a fixed
    // charge of 2000 and no other discount, Desconto is 1000 and parking costs 2000.
    c.Desconto = t.Desconto + (t.EstadiaFixada ? c.Cobranca.Valor - *t.EstadiaFixada : 0);
    c.Total = c.Cobranca.Valor - c.Desconto + t.ValorProdutos + t.ValorServicos;
    return c;
}

TTicketCalculado Detalhar(TAmbiente& a, const TTicket& t)
{
    return {t, Calcular(a, t, a.Relogio.Agora())};
}

std::string NovoLinkPublico()
{
    // The secret part of the public page's address: 144 random bits.
    return TokenAleatorio(18);
}

std::string EnderecoPublico(IAjustes& ajustes)
{
    // Trailing slashes are removed, so the "/t/" added by LinkPublico never follows a second
    // slash.
    std::string endereco = ajustes.Ler("url_publica").value_or("");
    while (!endereco.empty() && endereco.back() == '/')
        endereco.pop_back();
    return endereco;
}

std::string LinkPublico(const std::string& endereco, const TTicket& t)
{
    return endereco.empty() ? std::string() : endereco + "/t/" + t.Link;
}

TResultado<TEntradaFeita> Entrar(TAmbiente& a, const TNovaEntrada& nova)
{
    TTicket t;
    t.EmpresaId = nova.EmpresaId;
    t.Placa = NormalizarPlaca(nova.Placa);
    // All checks on the request run before the clock is read and before anything is stored.
    if (t.Placa.size() < 5 || t.Placa.size() > 10)
        return Invalido("Placa inválida.");
    if (nova.Tipo && *nova.Tipo != "servico" && *nova.Tipo != "avulso")
        return Invalido("Tipo de ticket desconhecido.");
    t.Marca = Aparado(nova.Marca, 60);
    t.Modelo = Aparado(nova.Modelo, 60);
    t.Cor = Aparado(nova.Cor, 40);
    t.Tipo = nova.Tipo.value_or("avulso");
    t.Entrada = a.Relogio.Agora();
    t.Estacao = nova.Estacao;
    t.OperadorEntrada = NomeDoOperador(nova.Operador);
    t.Link = NovoLinkPublico();
    // RegistrarEntrada has already set the contract flag on t, so the print policy below sees it.
    if (RegistrarEntrada(a, t) == TDesfecho::Conflito)
        return Conflito("ja_no_patio", "Este veículo já está no pátio.");
    const auto empresa = a.Banco.Empresas().PorId(t.EmpresaId);
    return TEntradaFeita{t, Politica(empresa->Cfg, t, false)};
}

TResultado<TTicketFechado> Fechar(TAmbiente& a, const TPedidoFechamento& pedido)
{
    const auto t = a.Banco.Tickets().PorId(pedido.EmpresaId, pedido.TicketId);
    if (!t)
        return NaoEncontrado("Ticket não encontrado.");
    // Ticket state and drawer are checked before the body, so an unreadable body is reported only
    // for a ticket that can be closed.
    if (t->Status != "aberto")
        return JaFechado(*t);
    const auto empresa = a.Banco.Empresas().PorId(t->EmpresaId);
    if (empresa->Cfg.ExigirCaixaAberto && !a.Banco.Caixas().Aberto(t->EmpresaId, pedido.Estacao))
        return Conflito("caixa_fechado", "Abra o caixa antes de registrar a saída.");
    if (!pedido.Dados.Ok())
        return pedido.Dados.Recusa();
    if (pedido.Dados->Pagamentos.size() > MaxPagamentosPorFechamento)
        return Invalido(
            "Um fechamento aceita no máximo " + std::to_string(MaxPagamentosPorFechamento) + " pagamentos.");

    TFechamento f;
    f.EmpresaId = t->EmpresaId;
    f.TicketId = t->Id;
    f.Saida = a.Relogio.Agora();
    f.Estacao = pedido.Estacao;
    f.Operador = NomeDoOperador(pedido.Operador);
    const auto documento = DocumentoDoCliente(pedido.Dados->Documento);
    if (!documento.Ok())
        return documento.Recusa();
    // A blank document keeps the one already on the ticket.
    f.Documento = documento->empty() ? t->Documento : documento.Valor();
    const TCalculo calculo = Calcular(a, *t, f.Saida);
    f.ValorEstacionamento = calculo.Cobranca.Valor;
    f.Desconto = calculo.Desconto;
    f.ValorTotal = calculo.Total;
    f.ValorProdutos = t->ValorProdutos;
    f.ValorServicos = t->ValorServicos;

    std::vector<bool> permiteTroco;
    int64_t pago = 0;
    for (const auto& informado : pedido.Dados->Pagamentos) {
        // Zero stands for a missing or unreadable id or amount, and is refused like a negative
        // one.
        if (informado.FormaId <= 0 || informado.Valor <= 0)
            return Invalido("Pagamento inválido.");
        const auto forma = a.Banco.FormasPagamento().PorId(t->EmpresaId, informado.FormaId);
        if (!forma || !forma->Ativo)
            return Invalido("Forma de pagamento não encontrada.", "forma_invalida");
        TPagamento pg;
        pg.FormaId = forma->Id;
        pg.Forma = forma->Nome;
        pg.Tipo = forma->Tipo;
        pg.Valor = pg.Recebido = informado.Valor;
        f.Pagamentos.push_back(pg);
        permiteTroco.push_back(forma->PermiteTroco);
        pago += informado.Valor;
    }
    // Example: a total of 1500 paid with 1000 is refused. Paid with 2000, the change is 500.
    if (pago < f.ValorTotal)
        return Invalido("Os pagamentos não cobrem o total de " + Moeda(f.ValorTotal) + ".", "pagamento_insuficiente");
    const int64_t troco = pago - f.ValorTotal;
    if (!DescontarTroco(f.Pagamentos, permiteTroco, troco))
        return Invalido("Troco só pode ser dado em forma de pagamento que permite troco.", "troco_invalido");
    // The ticket is read again to tell an item added meanwhile (still open) from a closing done by
    // someone else.
    if (a.Banco.Tickets().Fechar(f) == TDesfecho::Conflito) {
        // Still open: an item came in after the charge was read, and these payments do not include it.
        const auto agora = a.Banco.Tickets().PorId(t->EmpresaId, t->Id);
        if (agora && agora->Status == "aberto")
            return Conflito(
                "itens_alterados", "Os itens do ticket mudaram durante a saída. Confira o valor e confirme de novo.");
        return JaFechado(agora.value_or(*t));
    }
    // The closed ticket is read again, so Detalhar reports the stored values through Calcular's
    // branch for closed tickets.
    const auto fechado = a.Banco.Tickets().PorId(t->EmpresaId, t->Id);
    return TTicketFechado{Detalhar(a, *fechado), troco, Politica(empresa->Cfg, *fechado, true)};
}

std::vector<TTicket> BuscarNoPatio(TAmbiente& a, int64_t empresaId, const std::string& termo)
{
    const std::string texto = Aparado(termo, 20);
    if (texto.empty())
        return {};
    const std::string placa = NormalizarPlaca(texto);
    // A term with no letters or digits has an empty plate form, so the raw text is searched. At
    // most 200 tickets are returned.
    return a.Banco.Tickets().Buscar(empresaId, placa.empty() ? texto : placa, 200);
}

TResultado<std::vector<TTicket>> FechadosNoPeriodo(
    TAmbiente& a, int64_t empresaId, const std::string& de, const std::string& ate)
{
    const auto inicio = InicioDoDia(de);
    const auto fim = InicioDoDia(ate);
    if (!inicio || !fim || *fim < *inicio)
        return Invalido("Informe um período válido.", "periodo_invalido");
    // The bounds are compared in seconds. From 2027-01-01 to 2028-01-01 is 365 days and is
    // accepted.
    if (*fim - *inicio > 366 * 86400)
        return Invalido("O período pode ter no máximo um ano.", "periodo_invalido");
    // Adding one day makes the end exclusive at the start of the following day, so the whole Ate
    // day is included.
    return a.Banco.Tickets().Fechados(empresaId, *inicio, *fim + 86400);
}
