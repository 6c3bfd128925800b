#pragma once
// The period reports an administrator reads and prints: each names its columns (key, heading and
// display type), gives its rows, a summary already written for people and, for some, a chart.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Ambiente.h"
#include "Resultado.h"

struct TColunaRelatorio {
    std::string Chave, Titulo;
    std::string Tipo = "texto"; // "texto", "numero", "moeda" or "data"
};

struct TGraficoRelatorio {
    std::string Titulo;
    std::string Tipo = "barras";
    std::vector<std::string> Rotulos;
    std::vector<double> Valores; // one per label
};

struct TRelatorioGerado {
    std::string Titulo, De, Ate; // the period as "yyyy-mm-dd", both days included
    std::vector<TColunaRelatorio> Colunas;
    nlohmann::json Linhas = nlohmann::json::array(); // objects keyed by the columns' keys
    std::vector<std::pair<std::string, std::string>> Resumo; // label, value
    std::optional<TGraficoRelatorio> Grafico;
};

// Refuses a period longer than a report or a history may cover (366 days of the lot's calendar),
// from the local midnight Inicio to Fim, excluded.
std::optional<TRecusa> PeriodoLongoDemais(int64_t inicio, int64_t fim);

// The report of one kind ("faturamento", "patio", "produtos", "mensalistas", "caixa", "operadores")
// over the days de to ate of the lot's calendar: at most 366 days.
TResultado<TRelatorioGerado> GerarRelatorio(
    TAmbiente& A, int64_t empresaId, const std::string& tipo, const std::string& de, const std::string& ate);
