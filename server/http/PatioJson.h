#pragma once
// The ticket, its charge and the drawer as the wire carries them.
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "Caixa.h"
#include "Patio.h"

nlohmann::json TicketJson(const TTicket& T, const std::string& Link);
nlohmann::json CalculoJson(const TTicket& T, const TCalculo& C);
// {"ticket", "calculo"}: a ticket's detail; Endereco is the public pages' address (EnderecoPublico).
nlohmann::json DetalheJson(const std::string& Endereco, const TTicketCalculado& D);
nlohmann::json CaixaJson(const TSituacaoCaixa& S);
