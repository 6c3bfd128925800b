#pragma once
// The demo company's working data: a week of tariffs that charge, the usual payment
// methods and a few vehicles already in the yard, so that a first exit shows a real
// charge with its segments. Only for the demo; a company created for real starts empty.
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

struct TDemonstracaoPreparada {
    int FormasCriadas = 0;
    std::vector<TTicket> NoPatio; // tickets entered now
    std::vector<std::string> JaNoPatio; // plates left as they were, already in the yard
};

// Writes the week's tariffs, adds the usual payment methods the company lacks and enters the
// vehicles with their entries in the past (relative to `Agora`, UTC seconds). Running it
// again rewrites the tariffs and enters only the vehicles no longer in the yard.
TDemonstracaoPreparada PrepararDemonstracao(IBanco& Banco, int64_t EmpresaId, int64_t Agora);

// "preparar-demo --empresa <id> [--banco <arquivo>]": the command line's side of the above.
int PrepararDemoCmd(const std::map<std::string, std::string>& Opcoes, std::ostream& Saida, std::ostream& Erros);
