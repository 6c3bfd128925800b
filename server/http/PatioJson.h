#pragma once
// The ticket, its charge and the drawer as the wire carries them.
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "Caixa.h"
#include "Patio.h"

nlohmann::json TicketJson(const TTicket& T, const std::string& Link);
nlohmann::json CalculoJson(const TTicket& T, const TCalculo& C);
// {"ticket", "calculo"}: a ticket's detail.
nlohmann::json DetalheJson(const httplib::Request& Req, const TTicketCalculado& D);
// "http://host/t/<secret>" from the address the request came to.
std::string LinkPublico(const httplib::Request& Req, const TTicket& T);
nlohmann::json CaixaJson(const TSituacaoCaixa& S);
