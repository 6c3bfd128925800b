#pragma once
// What the lot knows of a vehicle before its entry: the last ticket of the plate and
// the models and colours to suggest.
#include <optional>
#include <string>
#include <vector>

#include "Ambiente.h"
#include "Mensalistas.h"

struct TConsultaPlaca {
    std::string Placa; // normalised
    // "cadastro" when a previous ticket or a contract gave the data, "consulta" when the plate
    // provider did, else empty
    std::string Origem;
    std::string Marca, Modelo, Cor;
    std::optional<TTicket> NoPatio; // its open ticket, when the vehicle is in the yard
    std::optional<TMensalistaNaPortaria> Mensalista; // the active contract holding the plate
};
TConsultaPlaca ConsultarPlaca(TAmbiente& a, int64_t empresaId, const std::string& texto);

enum class TAtributoVeiculo { Modelo, Cor };
// The company's own values, most used first, then the common ones it has not used yet.
std::vector<std::string> Sugestoes(TAmbiente& a, int64_t empresaId, TAtributoVeiculo atributo);
