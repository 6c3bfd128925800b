/*
 * Turns a day's tariff into its wire record, amounts through EmReais and times through
 * EscreverHora, and adds derived keys: day name, active hour count, price of an extra hour and a
 * running total for hours 1 to 6.
 */
#include "TarifaJson.h"

#include <cstdio>

namespace {
std::string Chave(const char* modelo, int n)
{
    // The template holds one %d; 24 bytes fit keys such as "hora_6_ativa".
    char texto[24];
    std::snprintf(texto, sizeof texto, modelo, n);
    return texto;
}
} // namespace

nlohmann::json TarifaJson(const TTarifa& t)
{
    nlohmann::json j{{"dia_semana", t.Dia}, {"nome_dia", NomeDia(t.Dia)}, {"tolerancia", t.Tolerancia},
        {"tolerancia_ativa", t.ToleranciaAtiva}, {"valor_30min", EmReais(t.Valor30)}};
    for (int n = 1; n <= 6; ++n) {
        j[Chave("valor_%dh", n)] = EmReais(t.Horas[static_cast<size_t>(n - 1)]);
        // Hour 1 is always reported active, whatever HoraAtiva[0] holds.
        j[Chave("hora_%d_ativa", n)] = n == 1 || t.HoraAtiva[static_cast<size_t>(n - 1)];
    }
    j["valor_30min_ativo"] = t.Valor30Ativo;
    j["tolerancia_horas"] = t.GracaHoras;
    j["funciona_24h"] = t.Funciona24h;
    j["hora_abertura"] = EscreverHora(t.Abertura);
    j["hora_fechamento"] = EscreverHora(t.Fechamento);
    j["diaria"] = EmReais(t.Diaria);
    j["diaria_ativa"] = t.DiariaAtiva;
    j["valor_noturno"] = EmReais(t.Noturno);
    j["noturno_ativo"] = t.NoturnoAtivo;
    j["hora_fim_noturno"] = EscreverHora(t.FimNoturno);
    j["mensagem_entrada"] = t.Mensagem;
    j["horas_ativas"] = t.HorasAtivas();
    j["valor_hora_adicional"] = EmReais(t.ValorDaHora(t.HorasAtivas()));
    nlohmann::json tabela = nlohmann::json::array();
    int64_t acumulado = 0;
    // Hourly prices of 500, 300, 300 give totals of 500, 800, 1100 before EmReais converts them.
    for (int n = 1; n <= 6; ++n) {
        acumulado += t.ValorDaHora(n);
        tabela.push_back({{"hora", n}, {"acumulado", EmReais(acumulado)}});
    }
    j["tabela_horas"] = tabela;
    return j;
}
