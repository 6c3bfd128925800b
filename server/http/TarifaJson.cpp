#include "TarifaJson.h"

#include <cstdio>

namespace {
std::string Chave(const char* Modelo, int N)
{
    char Texto[24];
    std::snprintf(Texto, sizeof Texto, Modelo, N);
    return Texto;
}
} // namespace

nlohmann::json TarifaJson(const TTarifa& T)
{
    nlohmann::json J{{"dia_semana", T.Dia}, {"nome_dia", NomeDia(T.Dia)}, {"tolerancia", T.Tolerancia},
        {"tolerancia_ativa", T.ToleranciaAtiva}, {"valor_30min", EmReais(T.Valor30)}};
    for (int N = 1; N <= 6; ++N) {
        J[Chave("valor_%dh", N)] = EmReais(T.Horas[static_cast<size_t>(N - 1)]);
        J[Chave("hora_%d_ativa", N)] = N == 1 || T.HoraAtiva[static_cast<size_t>(N - 1)];
    }
    J["valor_30min_ativo"] = T.Valor30Ativo;
    J["tolerancia_horas"] = T.GracaHoras;
    J["funciona_24h"] = T.Funciona24h;
    J["hora_abertura"] = EscreverHora(T.Abertura);
    J["hora_fechamento"] = EscreverHora(T.Fechamento);
    J["diaria"] = EmReais(T.Diaria);
    J["diaria_ativa"] = T.DiariaAtiva;
    J["valor_noturno"] = EmReais(T.Noturno);
    J["noturno_ativo"] = T.NoturnoAtivo;
    J["hora_fim_noturno"] = EscreverHora(T.FimNoturno);
    J["mensagem_entrada"] = T.Mensagem;
    J["horas_ativas"] = T.HorasAtivas();
    J["valor_hora_adicional"] = EmReais(T.ValorDaHora(T.HorasAtivas()));
    nlohmann::json Tabela = nlohmann::json::array();
    int64_t Acumulado = 0;
    for (int N = 1; N <= 6; ++N) {
        Acumulado += T.ValorDaHora(N);
        Tabela.push_back({{"hora", N}, {"acumulado", EmReais(Acumulado)}});
    }
    J["tabela_horas"] = Tabela;
    return J;
}
