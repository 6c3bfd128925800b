/*
 * Assembles the data for printed receipts: a ticket's entry or exit receipt, a cash drawer's
 * closing, and the ticket detail behind a public link. Both receipts start from one header, built
 * from the company's settings and the optional station, which supplies paper and printer. The
 * ticket receipt adds the detail and an optional footer message from the tariffs. On exit it also
 * adds payments, items and change.
 */
#include "Comprovantes.h"

#include "Cobranca.h"
#include "Tempo.h"

namespace {
std::string Endereco(const TConfigEmpresa& cfg)
{
    std::string texto = cfg.Logradouro;
    if (!cfg.Numero.empty())
        texto += ", " + cfg.Numero;
    if (!cfg.Bairro.empty())
        texto += " - " + cfg.Bairro;
    if (!cfg.Cidade.empty())
        texto += " - " + cfg.Cidade + (cfg.Estado.empty() ? "" : "/" + cfg.Estado);
    return texto;
}

TCabecalhoComprovante Cabecalho(TAmbiente& a, int64_t empresaId, const std::optional<TEstacao>& estacao)
{
    const TConfigEmpresa cfg = a.Banco.Empresas().PorId(empresaId)->Cfg;
    // Without a station, the header gets a default TEstacao's paper and printer.
    const TEstacao e = estacao.value_or(TEstacao{});
    TCabecalhoComprovante c;
    c.Papel = e.Papel;
    c.Impressora = e.Impressora;
    c.EmitidoEm = a.Relogio.Agora();
    c.Nome = cfg.NomeFantasia;
    c.Endereco = Endereco(cfg);
    c.Telefone = cfg.Telefone;
    c.Documento = cfg.CpfCnpj;
    c.Logo = cfg.LogoCupom;
    // The stored logo is read only when the setting asks for it; when none is stored, LogoBase64
    // keeps its default.
    if (c.Logo)
        if (const auto logo = a.Banco.Logos().Ler(empresaId))
            c.LogoBase64 = logo->Base64;
    c.CodigoBarras = cfg.CodBarras;
    c.QrCode = cfg.QrCode;
    return c;
}
} // namespace

TResultado<TComprovanteTicket> ComprovanteDoTicket(
    TAmbiente& a, int64_t empresaId, int64_t ticketId, const std::string& tipo, const std::optional<TEstacao>& estacao)
{
    if (tipo != "entrada" && tipo != "saida")
        return Invalido("Tipo de comprovante desconhecido.", "tipo_invalido");
    const auto t = a.Banco.Tickets().PorId(empresaId, ticketId);
    if (!t)
        return NaoEncontrado("Ticket não encontrado.");
    TComprovanteTicket c;
    c.Saida = tipo == "saida";
    // Checked before any header or detail work, so an open ticket never gets an exit receipt.
    if (c.Saida && t->Status != "finalizado")
        return Conflito("ticket_aberto", "O comprovante de saída só existe para tickets fechados.");
    c.Cabecalho = Cabecalho(a, empresaId, estacao);
    c.Detalhe = Detalhar(a, *t);
    if (a.Banco.Empresas().PorId(empresaId)->Cfg.MsgRodape) {
        const auto semana = a.Banco.Tarifas().Semana(t->EmpresaId);
        // The message comes from the tariff of the weekday the ticket entered, taken in the lot's
        // local time.
        c.Mensagem = semana[static_cast<size_t>(DiaDaSemana(ParaLocal(t->Entrada)))].Mensagem;
    }
    c.Operador = c.Saida ? t->OperadorSaida : t->OperadorEntrada;
    if (c.Saida) {
        c.Pagamentos = a.Banco.Tickets().Pagamentos(t->EmpresaId, t->Id);
        c.Itens = a.Banco.ItensTicket().Listar(t->EmpresaId, t->Id);
        // Change is what each payment received above its value, summed: 5000 received for 4200
        // adds 800.
        for (const auto& pg : c.Pagamentos)
            c.Troco += pg.Recebido - pg.Valor;
    }
    return c;
}

TResultado<TComprovanteCaixa> ComprovanteDoCaixa(TAmbiente& a, int64_t empresaId, int64_t caixaId, bool detalhado,
    const std::optional<TEstacao>& estacao, const TUsuario& quem)
{
    const auto x = a.Banco.Caixas().PorId(empresaId, caixaId);
    if (!x)
        return NaoEncontrado("Caixa não encontrado.");
    if (!PodeImprimirCaixa(*x, quem))
        return Proibido("Somente o administrador ou quem fechou este caixa pode imprimir o fechamento.");
    TComprovanteCaixa c;
    c.Cabecalho = Cabecalho(a, empresaId, estacao);
    c.Caixa = *x;
    c.Resumo = Resumir(a, *x);
    // A stored Calculado value takes precedence over the expected cash the summary derives.
    c.Esperado = x->Calculado.value_or(c.Resumo.EsperadoDinheiro);
    c.Movimentos = a.Banco.Caixas().Movimentos(x->Id);
    c.Detalhado = detalhado;
    // The drawer's tickets are loaded only for the detailed version.
    if (detalhado)
        c.Tickets = a.Banco.Caixas().Tickets(x->Id);
    return c;
}

std::optional<TTicketCalculado> TicketDoLink(TAmbiente& a, const std::string& link)
{
    const auto t = a.Banco.Tickets().PorLink(link);
    // An unknown link gives nullopt rather than a refusal.
    if (!t)
        return std::nullopt;
    return Detalhar(a, *t);
}
