#include "PatioJson.h"

#include "Tempo.h"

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
    const int64_t Estadia = T.Status == "aberto" ? C.Cobranca.Valor : T.ValorEstacionamento;
    return {{"permanencia", {{"minutos", C.Cobranca.Minutos}, {"texto", DuracaoTexto(C.Cobranca.Minutos)}}},
        {"tarifa_aplicada", {{"dia_semana", C.Cobranca.DiaTarifa}, {"nome_dia", NomeDia(C.Cobranca.DiaTarifa)}}},
        {"trechos", Trechos}, {"valor_estacionamento", EmReais(Estadia)}, {"desconto", EmReais(C.Desconto)},
        {"valor_produtos", EmReais(T.ValorProdutos)}, {"valor_servicos", EmReais(T.ValorServicos)},
        {"valor_total", EmReais(C.Total)}};
}

nlohmann::json DetalheJson(const std::string& Endereco, const TTicketCalculado& D)
{
    return {{"ticket", TicketJson(D.Ticket, LinkPublico(Endereco, D.Ticket))},
        {"calculo", CalculoJson(D.Ticket, D.Calculo)}};
}

nlohmann::json CaixaJson(const TSituacaoCaixa& S)
{
    const TCaixa& X = S.Caixa;
    const TResumoCaixa& R = S.Resumo;
    nlohmann::json Formas = nlohmann::json::array();
    for (const auto& [Forma, Total] : R.PorForma)
        Formas.push_back({{"forma", Forma}, {"total", EmReais(Total)}});
    nlohmann::json Movimentos = nlohmann::json::array();
    for (const auto& M : S.Movimentos)
        Movimentos.push_back({{"id", M.Id}, {"tipo", M.Tipo}, {"descricao", M.Descricao}, {"valor", EmReais(M.Valor)},
            {"criado_em", Iso(M.Quando)}});
    const auto Opcional
        = [](const std::optional<int64_t>& V) { return V ? nlohmann::json(EmReais(*V)) : nlohmann::json(); };
    return {{"id", X.Id}, {"status", X.Status}, {"estacao", X.Estacao}, {"aberto_por", X.AbertoPor},
        {"aberto_em", Iso(X.AbertoEm)}, {"valor_abertura", EmReais(X.Abertura)},
        {"resumo",
            {{"entradas", EmReais(R.Entradas)}, {"suprimentos", EmReais(R.Suprimentos)},
                {"sangrias", EmReais(R.Sangrias)}, {"saidas", EmReais(R.Saidas)},
                {"esperado_dinheiro", EmReais(R.EsperadoDinheiro)}, {"por_forma", Formas},
                {"produtos", EmReais(R.Produtos)}, {"servicos", EmReais(R.Servicos)}}},
        {"movimentos", Movimentos}, {"valor_informado", Opcional(X.Informado)},
        {"valor_calculado", Opcional(X.Calculado)}, {"diferenca", Opcional(X.Diferenca)}, {"fechado_por", X.FechadoPor},
        {"fechado_em", X.FechadoEm ? nlohmann::json(Iso(*X.FechadoEm)) : nlohmann::json()},
        {"observacao", X.Observacao}};
}
