/*
 * Shapes tickets, charges and drawer states that are already computed into the wire's JSON,
 * without reaching the database. TicketJson builds a tree whose keys nlohmann's default object
 * keeps sorted. EscreverTicket writes that same object straight as text through TEscritorJson for
 * the long lists, so its keys are listed in alphabetical order by hand. DetalheJson pairs a ticket
 * with its charge, and CaixaJson adds products and services to the drawer's summary.
 */
#include "PatioJson.h"

#include "Tempo.h"

nlohmann::json TicketJson(const TTicket& t, const std::string& link)
{
    // The ticket number is text both here and in EscreverTicket; changing one means changing the
    // other.
    return {{"id", t.Id}, {"numero", std::to_string(t.Numero)}, {"placa", t.Placa}, {"marca", t.Marca},
        {"modelo", t.Modelo}, {"cor", t.Cor}, {"status", t.Status}, {"tipo_ticket", t.Tipo},
        {"is_mensalista", t.Mensalista}, {"is_cortesia", t.Cortesia}, {"entrada", Iso(t.Entrada)},
        {"saida", t.Saida ? nlohmann::json(Iso(*t.Saida)) : nlohmann::json()}, {"cpf_cliente", t.Documento},
        {"valor_total", EmReais(t.ValorTotal)}, {"formas", t.Formas}, {"link_publico", link}};
}

void EscreverTicket(TEscritorJson& escritor, const TTicket& t, const std::string& link)
{
    // The tree kept its keys sorted; replies stored for replays and older readers hold that order.
    auto& e = escritor;
    // Opening the object calls AntesDoValor, so tickets written one after another inside a list
    // get their commas.
    e.AbrirObjeto();
    e.Chave("cor").Texto(t.Cor);
    e.Chave("cpf_cliente").Texto(t.Documento);
    e.Chave("entrada").Texto(Iso(t.Entrada));
    e.Chave("formas").Texto(t.Formas);
    // Keys must stay in byte order (cor, cpf_cliente, entrada, ...). A new key goes where
    // nlohmann's sorted object would put it, or the two texts differ.
    e.Chave("id").Inteiro(t.Id);
    e.Chave("is_cortesia").Booleano(t.Cortesia);
    e.Chave("is_mensalista").Booleano(t.Mensalista);
    e.Chave("link_publico").Texto(link);
    e.Chave("marca").Texto(t.Marca);
    e.Chave("modelo").Texto(t.Modelo);
    e.Chave("numero").Texto(std::to_string(t.Numero));
    e.Chave("placa").Texto(t.Placa);
    // Chave leaves no pending comma, so the value that follows, text or null, lands right after
    // the colon.
    e.Chave("saida");
    if (t.Saida)
        e.Texto(Iso(*t.Saida));
    else
        e.Nulo();
    e.Chave("status").Texto(t.Status);
    e.Chave("tipo_ticket").Texto(t.Tipo);
    // Reais writes centavos as the shortest decimal, e.g. 1250 becomes 12.5 and 1200 becomes 12.0,
    // matching what EmReais gives in the tree.
    e.Chave("valor_total").Reais(t.ValorTotal);
    e.FecharObjeto();
}

nlohmann::json CalculoJson(const TTicket& t, const TCalculo& c)
{
    nlohmann::json trechos = nlohmann::json::array();
    for (const auto& tr : c.Cobranca.Trechos)
        trechos.push_back({{"descricao", tr.Descricao}, {"valor", EmReais(tr.Valor)}});
    // Open tickets show the charge just computed; closed ones show the parking amount stored at
    // exit.
    const int64_t estadia = t.Status == "aberto" ? c.Cobranca.Valor : t.ValorEstacionamento;
    return {{"permanencia", {{"minutos", c.Cobranca.Minutos}, {"texto", DuracaoTexto(c.Cobranca.Minutos)}}},
        {"tarifa_aplicada", {{"dia_semana", c.Cobranca.DiaTarifa}, {"nome_dia", NomeDia(c.Cobranca.DiaTarifa)}}},
        {"trechos", trechos}, {"valor_estacionamento", EmReais(estadia)}, {"desconto", EmReais(c.Desconto)},
        {"valor_produtos", EmReais(t.ValorProdutos)}, {"valor_servicos", EmReais(t.ValorServicos)},
        {"valor_total", EmReais(c.Total)}};
}

nlohmann::json DetalheJson(const std::string& endereco, const TTicketCalculado& d)
{
    // The public link is built from the address given, not from the request.
    return {{"ticket", TicketJson(d.Ticket, LinkPublico(endereco, d.Ticket))},
        {"calculo", CalculoJson(d.Ticket, d.Calculo)}};
}

nlohmann::json CaixaJson(const TSituacaoCaixa& s)
{
    const TCaixa& x = s.Caixa;
    const TResumoCaixa& r = s.Resumo;
    nlohmann::json formas = nlohmann::json::array();
    for (const auto& [Forma, Total] : r.PorForma)
        formas.push_back({{"forma", Forma}, {"total", EmReais(Total)}});
    nlohmann::json movimentos = nlohmann::json::array();
    // Movements go out in the order s holds them.
    for (const auto& m : s.Movimentos)
        movimentos.push_back({{"id", m.Id}, {"tipo", m.Tipo}, {"descricao", m.Descricao}, {"valor", EmReais(m.Valor)},
            {"criado_em", Iso(m.Quando)}});
    const auto opcional
        = [](const std::optional<int64_t>& v) { return v ? nlohmann::json(EmReais(*v)) : nlohmann::json(); };
    return {{"id", x.Id}, {"status", x.Status}, {"estacao", x.Estacao}, {"aberto_por", x.AbertoPor},
        {"aberto_em", Iso(x.AbertoEm)}, {"valor_abertura", EmReais(x.Abertura)},
        {"resumo",
            {{"entradas", EmReais(r.Entradas)}, {"suprimentos", EmReais(r.Suprimentos)},
                {"sangrias", EmReais(r.Sangrias)}, {"saidas", EmReais(r.Saidas)},
                {"esperado_dinheiro", EmReais(r.EsperadoDinheiro)}, {"por_forma", formas},
                {"produtos", EmReais(r.Produtos)}, {"servicos", EmReais(r.Servicos)}}},
        {"movimentos", movimentos}, {"valor_informado", opcional(x.Informado)},
        {"valor_calculado", opcional(x.Calculado)}, {"diferenca", opcional(x.Diferenca)}, {"fechado_por", x.FechadoPor},
        {"fechado_em", x.FechadoEm ? nlohmann::json(Iso(*x.FechadoEm)) : nlohmann::json()},
        {"observacao", x.Observacao}};
}
