#pragma once
// The ticket, its charge and the drawer as the wire carries them.
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "Caixa.h"
#include "EscritorJson.h"
#include "Patio.h"

nlohmann::json TicketJson(const TTicket& t, const std::string& link);
// The same ticket written straight as text, for the lists: the same keys in the same order.
void EscreverTicket(TEscritorJson& escritor, const TTicket& t, const std::string& link);
nlohmann::json CalculoJson(const TTicket& t, const TCalculo& c);
// {"ticket", "calculo"}: a ticket's detail; Endereco is the public pages' address (EnderecoPublico).
nlohmann::json DetalheJson(const std::string& endereco, const TTicketCalculado& d);
nlohmann::json CaixaJson(const TSituacaoCaixa& s);
