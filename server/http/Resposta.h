#pragma once
// What a route answers: the JSON envelope {"ok": true, "data": ...} or
// {"ok": false, "erro": {"codigo", "mensagem"}}, or a file to stream.
#include <nlohmann/json.hpp>
#include <string>

struct TResposta {
    int Status = 200;
    nlohmann::json Corpo;
    std::string Arquivo; // when set, the reply streams this file instead of JSON
};

TResposta Ok(nlohmann::json Dados, int Status = 200);
TResposta Falha(int Status, const std::string& Codigo, const std::string& Mensagem);
nlohmann::json Envelope(const std::string& Codigo, const std::string& Mensagem);
std::string EscreverJson(const nlohmann::json& Valor);
