#pragma once
// The catalogue of products sold at the counter and services put on tickets: who lists the
// inactive entries, what an entry may hold, and how quantities are read and written.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Ambiente.h"
#include "Resultado.h"

// A quantity or a stock count sent as a JSON number of units, in thousandths (2.5 is 2500);
// empty when it is not a finite number within a million units either way.
std::optional<int64_t> LerMilesimos(const nlohmann::json& valor);
double EmUnidades(int64_t milesimos);
// "2", "2,5", "0,125": up to three decimals with the decimal comma.
std::string QuantidadeTexto(int64_t milesimos);

// Inactive entries too when Todos, which only an administrator may ask for.
TResultado<std::vector<TProduto>> ListarProdutos(TAmbiente& a, int64_t empresaId, bool todos, const TUsuario& quem);

// Values left out keep the entry's; the stock above all, which sales move meanwhile.
struct TDadosProduto {
    std::optional<std::string> Descricao, Tipo;
    std::optional<int64_t> Preco, Estoque, EstoqueMinimo;
    std::optional<bool> ControlaEstoque, ValorVariavel, Ativo;
};
TResultado<TProduto> CriarProduto(TAmbiente& a, int64_t empresaId, const TResultado<TDadosProduto>& dados);
// Dados is the body as read; a refusal there is reported once the entry is found.
TResultado<TProduto> AlterarProduto(
    TAmbiente& a, int64_t empresaId, int64_t produtoId, const TResultado<TDadosProduto>& dados);
