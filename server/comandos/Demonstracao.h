#pragma once
// The demo company's working data: a week of tariffs that charge, the usual payment
// methods, a few vehicles already in the yard (so that a first exit shows a real charge
// with its segments), a small catalogue of products and services and one monthly customer
// with two cars. Only for the demo; a company created for real starts empty.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "Banco.h"

struct TVeiculoDemo {
    std::string Placa, Marca, Modelo, Cor;
    int64_t MinutosNoPatio = 0;
};

// The vehicles placed in the yard, the longest stay first.
const std::vector<TVeiculoDemo>& VeiculosDemonstracao();
// Sunday to Saturday: weekdays one price, weekends cheaper.
std::vector<TTarifa> SemanaDemonstracao();

// The catalogue: a product with stock, a drink sold by the unit, a wash and a service priced at the counter.
std::vector<TProduto> CatalogoDemonstracao();
// The monthly customer and its cars; none of its plates is among the yard's vehicles.
TMensalista MensalistaDemonstracao();

struct TDemonstracaoPreparada {
    int FormasCriadas = 0;
    int ProdutosCriados = 0;
    bool MensalistaCriado = false;
    std::vector<TTicket> NoPatio; // tickets entered now
    std::vector<std::string> JaNoPatio; // plates left as they were, already in the yard
};

// Writes the week's tariffs, adds the usual payment methods, catalogue entries and the monthly
// customer the company lacks (by name) and enters the vehicles with their entries in the past
// (relative to `Agora`, UTC seconds). Running it again rewrites the tariffs and adds only what
// is missing.
TDemonstracaoPreparada PrepararDemonstracao(IBanco& banco, int64_t empresaId, int64_t agora);

// "preparar-demo --empresa <id> [--banco <arquivo>]": the command line's side of the above.
int PrepararDemoCmd(const std::map<std::string, std::string>& opcoes, std::ostream& saida, std::ostream& erros);
