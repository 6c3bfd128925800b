#include "PatioJson.h"
#include "Rotas.h"
#include "Tempo.h"

namespace {
// What every receipt carries: the workstation's printer and paper, the company
// block and the company's print flags.
nlohmann::json Base(TAmbiente& A, TPedido& P, const char* Tipo)
{
    const auto E = A.Banco.Empresas().PorId(P.Sessao->EmpresaId);
    const TEstacao Estacao = P.EstacaoAtual.value_or(TEstacao{});
    const auto& Cfg = E->Cfg;
    std::string Endereco = Cfg.Logradouro;
    if (!Cfg.Numero.empty())
        Endereco += ", " + Cfg.Numero;
    if (!Cfg.Bairro.empty())
        Endereco += " - " + Cfg.Bairro;
    if (!Cfg.Cidade.empty())
        Endereco += " - " + Cfg.Cidade + (Cfg.Estado.empty() ? "" : "/" + Cfg.Estado);
    return {{"tipo", Tipo}, {"papel", Estacao.Papel}, {"impressora", Estacao.Impressora},
        {"reimpressao", P.Req.get_param_value("reimpressao") == "1"},
        {"emitido_em", DataBr(A.Relogio.Agora()) + " " + HoraBr(A.Relogio.Agora())},
        {"estabelecimento",
            {{"nome", Cfg.NomeFantasia}, {"endereco", Endereco}, {"telefone", Cfg.Telefone}, {"cnpj", Cfg.CpfCnpj}}},
        {"flags", {{"logo", Cfg.LogoCupom}, {"codigo_barras", Cfg.CodBarras}, {"qr_code", Cfg.QrCode}}},
        {"logo_base64", ""}};
}

std::string Linha(const std::string& Esquerda, const std::string& Direita)
{
    // Receipts print in a monospaced font 42 columns wide; count characters, not bytes.
    size_t Largura = 0;
    for (unsigned char C : Esquerda + Direita)
        Largura += (C & 0xC0) != 0x80;
    return Esquerda + std::string(Largura < 42 ? 42 - Largura : 1, ' ') + Direita;
}

TResposta Ticket(TAmbiente& A, TPedido& P)
{
    const std::string Tipo = P.Req.get_param_value("tipo");
    if (Tipo != "entrada" && Tipo != "saida")
        return Falha(422, "tipo_invalido", "Tipo de comprovante desconhecido.");
    const auto T = A.Banco.Tickets().PorId(P.Sessao->EmpresaId, std::stoll(P.Parametro(1)));
    if (!T)
        return Falha(404, "nao_encontrado", "Ticket não encontrado.");
    if (Tipo == "saida" && T->Status != "finalizado")
        return Falha(409, "ticket_aberto", "O comprovante de saída só existe para tickets fechados.");
    nlohmann::json D = Base(A, P, Tipo.c_str());
    const int64_t Agora = A.Relogio.Agora();
    const TCalculo C = Calcular(A, *T, Agora);
    const auto Semana = A.Banco.Tarifas().Semana(T->EmpresaId);
    D["mensagem"] = Semana[static_cast<size_t>(DiaDaSemana(ParaLocal(T->Entrada)))].Mensagem;
    D["ticket"] = {{"numero", std::to_string(T->Numero)}, {"placa", T->Placa}, {"modelo", T->Modelo}, {"cor", T->Cor},
        {"entrada_data", DataBr(T->Entrada)}, {"entrada_hora", HoraBr(T->Entrada)},
        {"saida_data", T->Saida ? DataBr(*T->Saida) : ""}, {"saida_hora", T->Saida ? HoraBr(*T->Saida) : ""},
        {"permanencia", DuracaoTexto(C.Cobranca.Minutos)},
        {"operador", Tipo == "saida" ? T->OperadorSaida : T->OperadorEntrada}, {"mensalista", T->Mensalista},
        {"link_publico", LinkPublico(EnderecoPublico(A.Banco.Ajustes()), *T)}};
    if (Tipo == "saida") {
        std::string Itens, Pagamentos;
        for (const auto& Tr : C.Cobranca.Trechos)
            Itens += (Itens.empty() ? "" : "\n") + Linha(Tr.Descricao, Moeda(Tr.Valor));
        int64_t Troco = 0;
        for (const auto& Pg : A.Banco.Tickets().Pagamentos(T->EmpresaId, T->Id)) {
            Pagamentos += (Pagamentos.empty() ? "" : "\n") + Linha(Pg.Forma, Moeda(Pg.Recebido));
            Troco += Pg.Recebido - Pg.Valor;
        }
        D["itens_texto"] = Itens;
        D["pagamentos_texto"] = Pagamentos;
        D["valores"] = {{"total", Moeda(T->ValorTotal)}, {"troco", Troco > 0 ? Moeda(Troco) : ""}};
        D["cpf"] = T->Documento;
    }
    return Ok(D);
}

TResposta Caixa(TAmbiente& A, TPedido& P)
{
    const auto X = A.Banco.Caixas().PorId(P.Sessao->EmpresaId, std::stoll(P.Parametro(1)));
    if (!X)
        return Falha(404, "nao_encontrado", "Caixa não encontrado.");
    nlohmann::json D = Base(A, P, "fechamento");
    const TResumoCaixa R = Resumir(A, *X);
    std::string Formas, Movimentos, Tickets;
    for (const auto& [Forma, Total] : R.PorForma)
        Formas += (Formas.empty() ? "" : "\n") + Linha(Forma, Moeda(Total));
    for (const auto& M : A.Banco.Caixas().Movimentos(X->Id))
        Movimentos += (Movimentos.empty() ? "" : "\n")
            + Linha(HoraBr(M.Quando) + " " + M.Tipo + (M.Descricao.empty() ? "" : " " + M.Descricao), Moeda(M.Valor));
    const bool Detalhado = P.Req.get_param_value("detalhado") == "1";
    if (Detalhado)
        for (const auto& T : A.Banco.Caixas().Tickets(X->Id))
            Tickets += (Tickets.empty() ? "" : "\n")
                + Linha("#" + std::to_string(T.Numero) + " " + T.Placa + (T.Saida ? " " + HoraBr(*T.Saida) : ""),
                    Moeda(T.ValorTotal));
    D["caixa"] = {{"numero", std::to_string(X->Id)}, {"situacao", X->Status == "aberto" ? "ABERTO" : "FECHADO"},
        {"aberto_em", DataBr(X->AbertoEm) + " " + HoraBr(X->AbertoEm)}, {"aberto_por", X->AbertoPor},
        {"fechado_em", X->FechadoEm ? DataBr(*X->FechadoEm) + " " + HoraBr(*X->FechadoEm) : ""},
        {"fechado_por", X->FechadoPor}, {"observacao", X->Observacao}};
    D["formas_texto"] = Formas;
    D["movimentos_texto"] = Movimentos;
    D["tickets_rotulo"] = Detalhado ? "TICKETS" : "";
    D["tickets_texto"] = Tickets;
    D["valores"]
        = {{"abertura", Moeda(X->Abertura)}, {"entradas", Moeda(R.Entradas)}, {"suprimentos", Moeda(R.Suprimentos)},
            {"sangrias", Moeda(R.Sangrias)}, {"esperado", Moeda(X->Calculado.value_or(R.EsperadoDinheiro))},
            {"informado", X->Informado ? Moeda(*X->Informado) : ""},
            {"diferenca", X->Diferenca ? Moeda(*X->Diferenca) : ""}};
    return Ok(D);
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
} // namespace

void RegistrarRotasComprovantes(TRoteador& Rotas)
{
    TAmbiente& A = Rotas.Ambiente();
    Rotas.Get(Api + R"(/patio/(\d{1,18})/impressao)", TAcesso::Sessao, [&A](TPedido& P) { return Ticket(A, P); });
    Rotas.Get(Api + R"(/caixa/(\d{1,18})/impressao)", TAcesso::Sessao, [&A](TPedido& P) { return Caixa(A, P); });

    // The page behind the receipt's QR code: plate, entry, time so far and the charge now, nothing else.
    Rotas.Pagina(R"(/t/([A-Za-z0-9_-]{16,64}))", [&A](const httplib::Request& Req) -> std::optional<std::string> {
        const auto T = A.Banco.Tickets().PorLink(Req.matches[1].str());
        if (!T)
            return std::nullopt;
        const int64_t Agora = A.Relogio.Agora();
        const TCalculo C = Calcular(A, *T, Agora);
        const std::string Situacao = T->Status == "aberto" ? "Valor até agora" : "Valor pago";
        return "<!doctype html><html lang=pt-BR><meta charset=utf-8>"
               "<meta name=viewport content=\"width=device-width,initial-scale=1\"><title>Ticket</title>"
               "<style>body{font-family:sans-serif;margin:2em;font-size:1.2em}b{font-size:1.6em}</style>"
               "<p>Placa<br><b>"
            + Escapar(T->Placa) + "</b></p><p>Entrada<br>" + DataBr(T->Entrada) + " " + HoraBr(T->Entrada)
            + "</p><p>Permanência<br>" + DuracaoTexto(C.Cobranca.Minutos) + "</p><p>" + Situacao + "<br><b>"
            + Moeda(C.Total) + "</b></p></html>";
    });
}
