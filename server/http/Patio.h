#pragma once
// What the yard, drawer and receipt routes share: a ticket's charge, and the
// ticket and drawer as the wire carries them.
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "Ambiente.h"
#include "Cobranca.h"

struct TCalculo {
    TCobranca Cobranca;
    int64_t Total = 0;
};

// Open tickets are charged up to Ate; closed ones keep what was charged.
TCalculo Calcular(TAmbiente& A, const TTicket& T, int64_t Ate);
nlohmann::json TicketJson(const TTicket& T, const std::string& Link);
nlohmann::json CalculoJson(const TTicket& T, const TCalculo& C);
// "http://host/t/<secret>" from the address the request came to.
std::string LinkPublico(const httplib::Request& Req, const TTicket& T);

struct TResumoCaixa {
    int64_t Entradas = 0, Suprimentos = 0, Sangrias = 0, Saidas = 0, EsperadoDinheiro = 0;
    std::vector<std::pair<std::string, int64_t>> PorForma;
};
TResumoCaixa Resumir(TAmbiente& A, const TCaixa& X);
nlohmann::json CaixaJson(TAmbiente& A, const TCaixa& X);
