#include "Comprovantes.h"
#include "PatioJson.h"
#include "Produtos.h"
#include "Rotas.h"
#include "Tempo.h"

namespace {
nlohmann::json Base(TPedido& P, const TCabecalhoComprovante& C, const char* Tipo)
{
    return {{"tipo", Tipo}, {"papel", C.Papel}, {"impressora", C.Impressora},
        {"reimpressao", P.Req.get_param_value("reimpressao") == "1"},
        {"emitido_em", DataBr(C.EmitidoEm) + " " + HoraBr(C.EmitidoEm)},
        {"estabelecimento",
            {{"nome", C.Nome}, {"endereco", C.Endereco}, {"telefone", C.Telefone}, {"cnpj", C.Documento}}},
        {"flags", {{"logo", C.Logo}, {"codigo_barras", C.CodigoBarras}, {"qr_code", C.QrCode}}},
        {"logo_base64", C.LogoBase64}};
}

std::string Linha(const std::string& Esquerda, const std::string& Direita)
{
    // Receipts print in a monospaced font 42 columns wide; count characters, not bytes.
    size_t Largura = 0;
    for (unsigned char C : Esquerda + Direita)
        Largura += (C & 0xC0) != 0x80;
    return Esquerda + std::string(Largura < 42 ? 42 - Largura : 1, ' ') + Direita;
}

// One line per item, no trailing line break.
template <typename TLista, typename TLinha> std::string Linhas(const TLista& Itens, TLinha&& LinhaDe)
{
    std::string Texto;
    for (const auto& Item : Itens)
        Texto += (Texto.empty() ? "" : "\n") + LinhaDe(Item);
    return Texto;
}

// Endereco: the public pages' address, for the QR code's link.
nlohmann::json ComprovanteTicketJson(TPedido& P, const std::string& Endereco, const TComprovanteTicket& C)
{
    const TTicket& T = C.Detalhe.Ticket;
    nlohmann::json D = Base(P, C.Cabecalho, C.Saida ? "saida" : "entrada");
    D["mensagem"] = C.Mensagem;
    D["ticket"] = {{"numero", std::to_string(T.Numero)}, {"placa", T.Placa}, {"modelo", T.Modelo}, {"cor", T.Cor},
        {"entrada_data", DataBr(T.Entrada)}, {"entrada_hora", HoraBr(T.Entrada)},
        {"saida_data", T.Saida ? DataBr(*T.Saida) : ""}, {"saida_hora", T.Saida ? HoraBr(*T.Saida) : ""},
        {"permanencia", DuracaoTexto(C.Detalhe.Calculo.Cobranca.Minutos)}, {"operador", C.Operador},
        {"mensalista", T.Mensalista}, {"link_publico", LinkPublico(Endereco, T)}};
    if (C.Saida) {
        std::vector<TTrecho> Cobrado = C.Detalhe.Calculo.Cobranca.Trechos;
        // A value correction is a line of its own, so that the lines add up to the total.
        if (C.Detalhe.Calculo.Desconto != 0)
            Cobrado.push_back({"Ajuste de valor", -C.Detalhe.Calculo.Desconto});
        const std::string Trechos
            = Linhas(Cobrado, [](const TTrecho& Tr) { return Linha(Tr.Descricao, Moeda(Tr.Valor)); });
        // The products and services sold follow the parking's lines.
        const std::string Vendidos = Linhas(C.Itens, [](const TItemTicket& I) {
            return Linha(QuantidadeTexto(I.Quantidade) + " x " + I.Descricao, Moeda(I.ValorTotal));
        });
        D["itens_texto"] = Trechos.empty() || Vendidos.empty() ? Trechos + Vendidos : Trechos + "\n" + Vendidos;
        D["pagamentos_texto"] = Linhas(C.Pagamentos,
            [](const TPagamento& Pg) { return Linha(Pg.Forma + (Pg.Ajuste ? " (ajuste)" : ""), Moeda(Pg.Recebido)); });
        D["valores"] = {{"total", Moeda(T.ValorTotal)}, {"troco", C.Troco > 0 ? Moeda(C.Troco) : ""}};
        D["cpf"] = T.Documento;
    }
    return D;
}

nlohmann::json ComprovanteCaixaJson(TPedido& P, const TComprovanteCaixa& C)
{
    const TCaixa& X = C.Caixa;
    const TResumoCaixa& R = C.Resumo;
    nlohmann::json D = Base(P, C.Cabecalho, "fechamento");
    D["caixa"] = {{"numero", std::to_string(X.Id)}, {"situacao", X.Status == "aberto" ? "ABERTO" : "FECHADO"},
        {"aberto_em", DataBr(X.AbertoEm) + " " + HoraBr(X.AbertoEm)}, {"aberto_por", X.AbertoPor},
        {"fechado_em", X.FechadoEm ? DataBr(*X.FechadoEm) + " " + HoraBr(*X.FechadoEm) : ""},
        {"fechado_por", X.FechadoPor}, {"observacao", X.Observacao}};
    D["formas_texto"] = Linhas(R.PorForma, [](const auto& F) { return Linha(F.first, Moeda(F.second)); });
    D["movimentos_texto"] = Linhas(C.Movimentos, [](const TMovimento& M) {
        return Linha(HoraBr(M.Quando) + " " + M.Tipo + (M.Descricao.empty() ? "" : " " + M.Descricao), Moeda(M.Valor));
    });
    D["tickets_rotulo"] = C.Detalhado ? "TICKETS" : "";
    D["tickets_texto"] = Linhas(C.Tickets, [](const TTicket& T) {
        return Linha("#" + std::to_string(T.Numero) + " " + T.Placa + (T.Saida ? " " + HoraBr(*T.Saida) : ""),
            Moeda(T.ValorTotal));
    });
    D["valores"] = {{"abertura", Moeda(X.Abertura)}, {"entradas", Moeda(R.Entradas)},
        {"suprimentos", Moeda(R.Suprimentos)}, {"sangrias", Moeda(R.Sangrias)}, {"esperado", Moeda(C.Esperado)},
        {"produtos", Moeda(R.Produtos)}, {"servicos", Moeda(R.Servicos)},
        {"informado", X.Informado ? Moeda(*X.Informado) : ""}, {"diferenca", X.Diferenca ? Moeda(*X.Diferenca) : ""}};
    return D;
}

std::string Escapar(const std::string& Texto)
{
    std::string Saida;
    for (char C : Texto) {
        switch (C) {
        case '<':
            Saida += "&lt;";
            break;
        case '>':
            Saida += "&gt;";
            break;
        case '&':
            Saida += "&amp;";
            break;
        case '"':
            Saida += "&quot;";
            break;
        default:
            Saida += C;
        }
    }
    return Saida;
}

// Plate, entry, time so far and the charge now, nothing else.
std::string PaginaPublica(const TTicketCalculado& D)
{
    const TTicket& T = D.Ticket;
    const std::string Situacao = T.Status == "aberto" ? "Valor até agora" : "Valor pago";
    return "<!doctype html><html lang=pt-BR><meta charset=utf-8>"
           "<meta name=viewport content=\"width=device-width,initial-scale=1\"><title>Ticket</title>"
           "<style>body{font-family:sans-serif;margin:2em;font-size:1.2em}b{font-size:1.6em}</style>"
           "<p>Placa<br><b>"
        + Escapar(T.Placa) + "</b></p><p>Entrada<br>" + DataBr(T.Entrada) + " " + HoraBr(T.Entrada)
        + "</p><p>Permanência<br>" + DuracaoTexto(D.Calculo.Cobranca.Minutos) + "</p><p>" + Situacao + "<br><b>"
        + Moeda(D.Calculo.Total) + "</b></p></html>";
}
} // namespace

void RegistrarRotasComprovantes(TRoteador& Rotas)
{
    TAmbiente& A = Rotas.Ambiente();
    Rotas.Get(Api + R"(/patio/(\d{1,18})/impressao)", TAcesso::Sessao, [&A](TPedido& P) {
        return Responder(ComprovanteDoTicket(A, P.Sessao->EmpresaId, std::stoll(P.Parametro(1)),
                             P.Req.get_param_value("tipo"), P.EstacaoAtual),
            [&A, &P](const TComprovanteTicket& C) {
                return ComprovanteTicketJson(P, EnderecoPublico(A.Banco.Ajustes()), C);
            });
    });
    Rotas.Get(Api + R"(/caixa/(\d{1,18})/impressao)", TAcesso::Sessao, [&A](TPedido& P) {
        return Responder(ComprovanteDoCaixa(A, P.Sessao->EmpresaId, std::stoll(P.Parametro(1)),
                             P.Req.get_param_value("detalhado") == "1", P.EstacaoAtual),
            [&P](const TComprovanteCaixa& C) { return ComprovanteCaixaJson(P, C); });
    });

    // The page behind the receipt's QR code.
    Rotas.Pagina(R"(/t/([A-Za-z0-9_-]{16,64}))", [&A](const httplib::Request& Req) -> std::optional<std::string> {
        const auto D = TicketDoLink(A, Req.matches[1].str());
        return D ? std::optional(PaginaPublica(*D)) : std::nullopt;
    });
}
