/*
 * Serves the weekly tariff table: listing all seven days, editing one day, copying a day onto
 * others and simulating a charge. The day index comes from the path's [0-6] capture. The
 * simulation reply gives the entry and exit as a short day name plus clock time.
 */
#include "Rotas.h"
#include "TarifaJson.h"
#include "Tarifas.h"

namespace {
nlohmann::json SemanaJson(const std::array<TTarifa, 7>& dias)
{
    nlohmann::json lista = nlohmann::json::array();
    for (const auto& t : dias)
        lista.push_back(TarifaJson(t));
    return lista;
}

int Dia(TPedido& p)
{
    // The [0-6] route capture guarantees std::stoi gets a single digit.
    return std::stoi(p.Parametro(1));
}

// The target days as they came; what is not a number stands as -1.
std::vector<int64_t> LerDestinos(const nlohmann::json& corpo)
{
    std::vector<int64_t> dias;
    if (corpo.contains("para") && corpo["para"].is_array())
        for (const auto& d : corpo["para"])
            dias.push_back(d.is_number_integer() ? d.get<int64_t>() : -1);
    return dias;
}

TPedidoSimulacao LerSimulacao(const nlohmann::json& c)
{
    const auto inteiro = [&c](const char* k) {
        return c.contains(k) && c[k].is_number_integer() ? std::optional(c[k].get<int64_t>()) : std::nullopt;
    };
    TPedidoSimulacao s{inteiro("dia_semana"), inteiro("minutos"), std::nullopt};
    if (c.contains("hora"))
        s.Hora = c["hora"].is_string() ? c["hora"].get<std::string>() : "";
    return s;
}

std::string Momento(int64_t local)
{
    // local is in seconds; for example local = 3·86400 + 37800 gives 37800 / 60 = 630 minutes into
    // the day for EscreverHora.
    return std::string(NomeDiaCurto(DiaDaSemana(local))) + " " + EscreverHora(static_cast<int>((local % 86400) / 60));
}

nlohmann::json SimulacaoJson(const TSimulacao& s)
{
    nlohmann::json trechos = nlohmann::json::array();
    for (const auto& t : s.Cobranca.Trechos)
        trechos.push_back({{"descricao", t.Descricao}, {"valor", EmReais(t.Valor)}});
    return {{"valor", EmReais(s.Cobranca.Valor)}, {"permanencia", DuracaoTexto(s.Cobranca.Minutos)},
        {"entrada", Momento(s.Entrada)}, {"saida", Momento(s.Saida)}, {"trechos", trechos}};
}
} // namespace

void RegistrarRotasTarifas(TRoteador& rotas)
{
    TAmbiente& a = rotas.Ambiente();

    rotas.Get(Api + "/tarifas", TAcesso::Sessao,
        [&a](TPedido& p) { return Ok(SemanaJson(a.Banco.Tarifas().Semana(p.Sessao->EmpresaId))); });

    rotas.Put(Api + "/tarifas/([0-6])", TAcesso::Admin,
        [&a](TPedido& p) { return Responder(AlterarTarifa(a, p.Sessao->EmpresaId, Dia(p), p.Corpo), TarifaJson); });

    rotas.Post(Api + "/tarifas/([0-6])/copiar", TAcesso::Admin, [&a](TPedido& p) {
        return Responder(CopiarTarifa(a, p.Sessao->EmpresaId, Dia(p), LerDestinos(p.Corpo)), SemanaJson);
    });

    rotas.Post(Api + "/tarifas/simular", TAcesso::Sessao,
        [&a](TPedido& p) { return Responder(Simular(a, p.Sessao->EmpresaId, LerSimulacao(p.Corpo)), SimulacaoJson); });
}
