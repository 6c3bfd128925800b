/*
 * Computes a ticket's charge and a drawer's summary from the database reached through TAmbiente,
 * and shapes tickets, charges and drawers into nlohmann trees. Calcular feeds CalculoJson. Resumir
 * and MovimentosDoCaixa each read the drawer's payments and movements, and CaixaJson joins both.
 * Amounts stay in centavos until EmReais turns them into reais on the way out.
 */
#include "Patio.h"

#include <httplib.h>

#include <algorithm>

#include "Tempo.h"

TCalculo Calcular(TAmbiente& A, const TTicket& T, int64_t Ate)
{
    TCalculo C;
    // The first match wins. A service ticket is charged as a service even when marked cortesia,
    // and a ticket that is both cortesia and mensalista counts as cortesia.
    const auto Modalidade = T.Tipo == "servico" ? TModalidade::Servico
        : T.Cortesia                            ? TModalidade::Cortesia
        : T.Mensalista                          ? TModalidade::Mensalista
                                                : TModalidade::Avulso;
    // A closed ticket is charged only up to its exit, so Ate matters only while the ticket is
    // open.
    const int64_t Fim = T.Saida.value_or(Ate);
    // The charge is computed for closed tickets as well, because the duration, tariff day and
    // parts shown with a ticket come from it.
    C.Cobranca = Cobrar(A.Banco.Tarifas().Semana(T.EmpresaId), ParaLocal(T.Entrada), ParaLocal(Fim), Modalidade);
    // An open ticket's total is the fresh charge less the discount plus items, e.g. 1500 − 200 +
    // 500 + 0 = 1800 centavos; a closed ticket's total is the one stored when it left.
    C.Total = T.Status == "aberto" ? C.Cobranca.Valor - T.Desconto + T.ValorProdutos + T.ValorServicos : T.ValorTotal;
    return C;
}

std::string LinkPublico(const httplib::Request& Req, const TTicket& T)
{
    const std::string Host = Req.get_header_value("Host");
    // The Host header, with its port when the caller sent one, is used; "localhost" is the
    // fallback when the header is absent.
    return "http://" + (Host.empty() ? std::string("localhost") : Host) + "/t/" + T.Link;
}

nlohmann::json TicketJson(const TTicket& T, const std::string& Link)
{
    return {{"id", T.Id}, {"numero", std::to_string(T.Numero)}, {"placa", T.Placa}, {"marca", T.Marca},
        {"modelo", T.Modelo}, {"cor", T.Cor}, {"status", T.Status}, {"tipo_ticket", T.Tipo},
        {"is_mensalista", T.Mensalista}, {"is_cortesia", T.Cortesia}, {"entrada", Iso(T.Entrada)},
        {"saida", T.Saida ? nlohmann::json(Iso(*T.Saida)) : nlohmann::json()}, {"cpf_cliente", T.Documento},
        {"valor_total", EmReais(T.ValorTotal)}, {"formas", T.Formas}, {"link_publico", Link}};
}

nlohmann::json CalculoJson(const TTicket& T, const TCalculo& C)
{
    nlohmann::json Trechos = nlohmann::json::array();
    for (const auto& Tr : C.Cobranca.Trechos)
        Trechos.push_back({{"descricao", Tr.Descricao}, {"valor", EmReais(Tr.Valor)}});
    // This follows the same rule as Calcular's total, so the parking part and the total agree for
    // open and closed tickets alike.
    const int64_t Estadia = T.Status == "aberto" ? C.Cobranca.Valor : T.ValorEstacionamento;
    return {{"permanencia", {{"minutos", C.Cobranca.Minutos}, {"texto", DuracaoTexto(C.Cobranca.Minutos)}}},
        {"tarifa_aplicada", {{"dia_semana", C.Cobranca.DiaTarifa}, {"nome_dia", NomeDia(C.Cobranca.DiaTarifa)}}},
        {"trechos", Trechos}, {"valor_estacionamento", EmReais(Estadia)}, {"desconto", EmReais(T.Desconto)},
        {"valor_produtos", EmReais(T.ValorProdutos)}, {"valor_servicos", EmReais(T.ValorServicos)},
        {"valor_total", EmReais(C.Total)}};
}

TResumoCaixa Resumir(TAmbiente& A, const TCaixa& X)
{
    TResumoCaixa R;
    int64_t Dinheiro = 0;
    for (const auto& P : A.Banco.Caixas().Pagamentos(X.Id)) {
        R.Entradas += P.Valor;
        // Only cash payments count towards the money expected in the drawer, while Entradas counts
        // every form.
        if (P.Tipo == "dinheiro")
            Dinheiro += P.Valor;
        // Forms keep the order of their first payment, and a repeated form adds to its existing
        // entry.
        auto It = std::find_if(R.PorForma.begin(), R.PorForma.end(), [&](const auto& F) { return F.first == P.Forma; });
        if (It == R.PorForma.end())
            R.PorForma.push_back({P.Forma, P.Valor});
        else
            It->second += P.Valor;
    }
    // Any movement type other than suprimento or sangria is counted as an outflow.
    for (const auto& M : A.Banco.Caixas().Movimentos(X.Id)) {
        if (M.Tipo == "suprimento")
            R.Suprimentos += M.Valor;
        else if (M.Tipo == "sangria")
            R.Sangrias += M.Valor;
        else
            R.Saidas += M.Valor;
    }
    // For example, 10000 opening + 5000 cash + 2000 supplies − 3000 withdrawals − 500 outflows
    // gives 13500 centavos expected.
    R.EsperadoDinheiro = X.Abertura + Dinheiro + R.Suprimentos - R.Sangrias - R.Saidas;
    return R;
}

// What the counter lists as the drawer's movements: its withdrawals, supplies and other
// outflows, and the money received for each ticket as an "entrada", in time order.
std::vector<TMovimento> MovimentosDoCaixa(TAmbiente& A, const TCaixa& X)
{
    std::vector<TMovimento> Lista = A.Banco.Caixas().Movimentos(X.Id);
    const std::vector<TTicket> Tickets = A.Banco.Caixas().Tickets(X.Id);
    for (const auto& P : A.Banco.Caixas().Pagamentos(X.Id)) {
        const auto T
            = std::find_if(Tickets.begin(), Tickets.end(), [&](const TTicket& T) { return T.Id == P.TicketId; });
        // A payment whose ticket is not among the drawer's tickets carries just its form as the
        // description, e.g. "pix" rather than "Ticket 12 ABC1D23 - pix".
        const std::string Ticket
            = T == Tickets.end() ? "" : "Ticket " + std::to_string(T->Numero) + " " + T->Placa + " - ";
        // A payment is dated at its ticket's exit, or at the drawer's opening when the ticket is
        // missing or has no exit.
        const int64_t Quando = T == Tickets.end() ? X.AbertoEm : T->Saida.value_or(X.AbertoEm);
        Lista.push_back({P.Id, X.Id, "entrada", Ticket + P.Forma, P.Valor, Quando});
    }
    // The sort is stable, so at equal times the drawer's own movements stay ahead of the entradas
    // appended after them.
    std::stable_sort(
        Lista.begin(), Lista.end(), [](const TMovimento& L, const TMovimento& R) { return L.Quando < R.Quando; });
    return Lista;
}

nlohmann::json CaixaJson(TAmbiente& A, const TCaixa& X)
{
    const TResumoCaixa R = Resumir(A, X);
    nlohmann::json Formas = nlohmann::json::array();
    for (const auto& [Forma, Total] : R.PorForma)
        Formas.push_back({{"forma", Forma}, {"total", EmReais(Total)}});
    nlohmann::json Movimentos = nlohmann::json::array();
    for (const auto& M : MovimentosDoCaixa(A, X))
        Movimentos.push_back({{"id", M.Id}, {"tipo", M.Tipo}, {"descricao", M.Descricao}, {"valor", EmReais(M.Valor)},
            {"criado_em", Iso(M.Quando)}});
    const auto Opcional
        = [](const std::optional<int64_t>& V) { return V ? nlohmann::json(EmReais(*V)) : nlohmann::json(); };
    return {{"id", X.Id}, {"status", X.Status}, {"estacao", X.Estacao}, {"aberto_por", X.AbertoPor},
        {"aberto_em", Iso(X.AbertoEm)}, {"valor_abertura", EmReais(X.Abertura)},
        {"resumo",
            {{"entradas", EmReais(R.Entradas)}, {"suprimentos", EmReais(R.Suprimentos)},
                {"sangrias", EmReais(R.Sangrias)}, {"saidas", EmReais(R.Saidas)},
                {"esperado_dinheiro", EmReais(R.EsperadoDinheiro)}, {"por_forma", Formas}}},
        {"movimentos", Movimentos}, {"valor_informado", Opcional(X.Informado)},
        {"valor_calculado", Opcional(X.Calculado)}, {"diferenca", Opcional(X.Diferenca)}, {"fechado_por", X.FechadoPor},
        {"fechado_em", X.FechadoEm ? nlohmann::json(Iso(*X.FechadoEm)) : nlohmann::json()},
        {"observacao", X.Observacao}};
}
