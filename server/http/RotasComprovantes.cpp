/*
 * Builds the JSON a client uses to print receipts, for a ticket's entry or exit and for a drawer's
 * closing. It also serves the public HTML page behind the ticket's QR code. Text blocks are sent
 * pre-laid-out: each line is built by Linha, and Linhas joins the lines. The client only has to
 * print the strings. Base supplies the header every receipt shares.
 */
#include "Comprovantes.h"
#include "DocumentoFiscal.h"
#include "PatioJson.h"
#include "Produtos.h"
#include "Rotas.h"
#include "Tempo.h"

namespace {
nlohmann::json Base(TPedido& p, const TCabecalhoComprovante& c, const char* tipo)
{
    // reimpressao is true only when the query carries reimpressao=1.
    return {{"tipo", tipo}, {"papel", c.Papel}, {"impressora", c.Impressora},
        {"reimpressao", p.Req.get_param_value("reimpressao") == "1"},
        {"emitido_em", DataBr(c.EmitidoEm) + " " + HoraBr(c.EmitidoEm)},
        {"estabelecimento",
            {{"nome", c.Nome}, {"endereco", c.Endereco}, {"telefone", c.Telefone}, {"cnpj", c.Documento}}},
        {"flags", {{"logo", c.Logo}, {"codigo_barras", c.CodigoBarras}, {"qr_code", c.QrCode}}},
        {"logo_base64", c.LogoBase64}};
}

std::string Linha(const std::string& esquerda, const std::string& direita)
{
    // Receipts print in a monospaced font 42 columns wide; count characters, not bytes.
    size_t largura = 0;
    // Counts only bytes that do not match 10xxxxxx, the UTF-8 continuation bytes. So "Permanência"
    // counts 11, not its 12 bytes.
    for (unsigned char c : esquerda + direita)
        largura += (c & 0xC0) != 0x80;
    // Pads the gap so the right side ends at column 42. For example, 30 + 8 characters get 4
    // spaces. Once the two sides reach 42, for example 40 + 5, only one space is put in and the
    // line runs past the width.
    return esquerda + std::string(largura < 42 ? 42 - largura : 1, ' ') + direita;
}

// One line per item, no trailing line break.
template <typename TLista, typename TLinha> std::string Linhas(const TLista& itens, TLinha&& linhaDe)
{
    std::string texto;
    for (const auto& item : itens)
        texto += (texto.empty() ? "" : "\n") + linhaDe(item);
    return texto;
}

// Endereco: the public pages' address, for the QR code's link.
nlohmann::json ComprovanteTicketJson(TPedido& p, const std::string& endereco, const TComprovanteTicket& c)
{
    const TTicket& t = c.Detalhe.Ticket;
    // c.Saida alone picks between the exit and the entry layout.
    nlohmann::json d = Base(p, c.Cabecalho, c.Saida ? "saida" : "entrada");
    d["mensagem"] = c.Mensagem;
    d["ticket"] = {{"numero", std::to_string(t.Numero)}, {"placa", t.Placa}, {"modelo", t.Modelo}, {"cor", t.Cor},
        {"entrada_data", DataBr(t.Entrada)}, {"entrada_hora", HoraBr(t.Entrada)},
        {"saida_data", t.Saida ? DataBr(*t.Saida) : ""}, {"saida_hora", t.Saida ? HoraBr(*t.Saida) : ""},
        {"permanencia", DuracaoTexto(c.Detalhe.Calculo.Cobranca.Minutos)}, {"operador", c.Operador},
        {"mensalista", t.Mensalista}, {"link_publico", LinkPublico(endereco, t)}};
    // Only the exit receipt carries money: charges, items, payments, total, change and the
    // customer's document.
    if (c.Saida) {
        // Copied so the correction line can be appended without touching c.
        std::vector<TTrecho> cobrado = c.Detalhe.Calculo.Cobranca.Trechos;
        // A value correction is a line of its own, so that the lines add up to the total.
        if (c.Detalhe.Calculo.Desconto != 0)
            cobrado.push_back({"Ajuste de valor", -c.Detalhe.Calculo.Desconto});
        const std::string trechos
            = Linhas(cobrado, [](const TTrecho& tr) { return Linha(tr.Descricao, Moeda(tr.Valor)); });
        // The products and services sold follow the parking's lines.
        const std::string vendidos = Linhas(c.Itens, [](const TItemTicket& i) {
            return Linha(QuantidadeTexto(i.Quantidade) + " x " + i.Descricao, Moeda(i.ValorTotal));
        });
        // A newline goes between the blocks only when both are non-empty, so neither can start or
        // end with a blank line.
        d["itens_texto"] = trechos.empty() || vendidos.empty() ? trechos + vendidos : trechos + "\n" + vendidos;
        d["pagamentos_texto"] = Linhas(c.Pagamentos,
            [](const TPagamento& pg) { return Linha(pg.Forma + (pg.Ajuste ? " (ajuste)" : ""), Moeda(pg.Recebido)); });
        // Change is left blank when it is zero.
        d["valores"] = {{"total", Moeda(t.ValorTotal)}, {"troco", c.Troco > 0 ? Moeda(c.Troco) : ""}};
        d["cpf"] = DocumentoComMascara(t.Documento);
    }
    return d;
}

nlohmann::json ComprovanteCaixaJson(TPedido& p, const TComprovanteCaixa& c)
{
    const TCaixa& x = c.Caixa;
    const TResumoCaixa& r = c.Resumo;
    nlohmann::json d = Base(p, c.Cabecalho, "fechamento");
    // Any status other than "aberto" prints as FECHADO.
    d["caixa"] = {{"numero", std::to_string(x.Id)}, {"situacao", x.Status == "aberto" ? "ABERTO" : "FECHADO"},
        {"aberto_em", DataBr(x.AbertoEm) + " " + HoraBr(x.AbertoEm)}, {"aberto_por", x.AbertoPor},
        {"fechado_em", x.FechadoEm ? DataBr(*x.FechadoEm) + " " + HoraBr(*x.FechadoEm) : ""},
        {"fechado_por", x.FechadoPor}, {"observacao", x.Observacao}};
    // PorForma entries are pairs of a payment method name and an amount.
    d["formas_texto"] = Linhas(r.PorForma, [](const auto& f) { return Linha(f.first, Moeda(f.second)); });
    d["movimentos_texto"] = Linhas(c.Movimentos, [](const TMovimento& m) {
        return Linha(HoraBr(m.Quando) + " " + m.Tipo + (m.Descricao.empty() ? "" : " " + m.Descricao), Moeda(m.Valor));
    });
    // Only the label depends on Detalhado; tickets_texto is built from whatever c.Tickets holds.
    d["tickets_rotulo"] = c.Detalhado ? "TICKETS" : "";
    d["tickets_texto"] = Linhas(c.Tickets, [](const TTicket& t) {
        return Linha("#" + std::to_string(t.Numero) + " " + t.Placa + (t.Saida ? " " + HoraBr(*t.Saida) : ""),
            Moeda(t.ValorTotal));
    });
    d["valores"] = {{"abertura", Moeda(x.Abertura)}, {"entradas", Moeda(r.Entradas)},
        {"suprimentos", Moeda(r.Suprimentos)}, {"sangrias", Moeda(r.Sangrias)}, {"esperado", Moeda(c.Esperado)},
        {"produtos", Moeda(r.Produtos)}, {"servicos", Moeda(r.Servicos)},
        {"informado", x.Informado ? Moeda(*x.Informado) : ""}, {"diferenca", x.Diferenca ? Moeda(*x.Diferenca) : ""}};
    return d;
}

// Replaces the characters that would open a tag, start an entity or end a double-quoted attribute,
// so the plate is shown as text inside the page.
std::string Escapar(const std::string& texto)
{
    std::string saida;
    for (char c : texto) {
        switch (c) {
        case '<':
            saida += "&lt;";
            break;
        case '>':
            saida += "&gt;";
            break;
        case '&':
            saida += "&amp;";
            break;
        case '"':
            saida += "&quot;";
            break;
        default:
            saida += c;
        }
    }
    return saida;
}

// Plate, entry, time so far and the charge now, nothing else.
std::string PaginaPublica(const TTicketCalculado& d)
{
    const TTicket& t = d.Ticket;
    // An open ticket shows its running charge; any other status is labelled as paid.
    const std::string situacao = t.Status == "aberto" ? "Valor até agora" : "Valor pago";
    return "<!doctype html><html lang=pt-BR><meta charset=utf-8>"
           "<meta name=viewport content=\"width=device-width,initial-scale=1\"><title>Ticket</title>"
           "<style>body{font-family:sans-serif;margin:2em;font-size:1.2em}b{font-size:1.6em}</style>"
           "<p>Placa<br><b>"
        + Escapar(t.Placa) + "</b></p><p>Entrada<br>" + DataBr(t.Entrada) + " " + HoraBr(t.Entrada)
        + "</p><p>Permanência<br>" + DuracaoTexto(d.Calculo.Cobranca.Minutos) + "</p><p>" + situacao + "<br><b>"
        + Moeda(d.Calculo.Total) + "</b></p></html>";
}
} // namespace

void RegistrarRotasComprovantes(TRoteador& rotas)
{
    TAmbiente& a = rotas.Ambiente();
    rotas.Get(Api + R"(/patio/(\d{1,18})/impressao)", TAcesso::Sessao, [&a](TPedido& p) {
        // The tipo query value and this request's workstation go to the domain call.
        return Responder(ComprovanteDoTicket(a, p.Sessao->EmpresaId, std::stoll(p.Parametro(1)),
                             p.Req.get_param_value("tipo"), p.EstacaoAtual),
            [&a, &p](const TComprovanteTicket& c) {
                // The public address is read from the settings on each request to build the QR
                // link.
                return ComprovanteTicketJson(p, EnderecoPublico(a.Banco.Ajustes()), c);
            });
    });
    rotas.Get(Api + R"(/caixa/(\d{1,18})/impressao)", TAcesso::Sessao, [&a](TPedido& p) {
        // detalhado=1 asks for the detailed closing.
        return Responder(ComprovanteDoCaixa(a, p.Sessao->EmpresaId, std::stoll(p.Parametro(1)),
                             p.Req.get_param_value("detalhado") == "1", p.EstacaoAtual, *p.Usuario),
            [&p](const TComprovanteCaixa& c) { return ComprovanteCaixaJson(p, c); });
    });

    // The page behind the receipt's QR code.
    rotas.Pagina(R"(/t/([A-Za-z0-9_-]{16,64}))", [&a](const httplib::Request& req) -> std::optional<std::string> {
        // The token is the path's capture group of 16 to 64 URL-safe characters. When TicketDoLink
        // finds nothing, the handler returns nullopt instead of a page.
        const auto d = TicketDoLink(a, req.matches[1].str());
        return d ? std::optional(PaginaPublica(*d)) : std::nullopt;
    });
}
