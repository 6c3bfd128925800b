#pragma once
// What a route answers: the JSON envelope {"ok": true, "data": ...} or
// {"ok": false, "erro": {"codigo", "mensagem"}}, a file to stream, or bytes of a given type.
#include <nlohmann/json.hpp>
#include <string>

#include "EscritorJson.h"
#include "Resultado.h"

struct TResposta {
    int Status = 200;
    nlohmann::json Corpo;
    std::string Escrito; // when set, the envelope already written as text, sent instead of Corpo
    std::string Arquivo; // when set, the reply streams this file instead of JSON
    std::string TipoConteudo; // when set, the reply is Bytes as they are instead of JSON
    std::string Bytes;
};

TResposta Ok(nlohmann::json dados, int status = 200);
// The success envelope written straight as text, its data by EscreverDados(TEscritorJson&).
template <typename TEscreverDados> TResposta OkEscrito(TEscreverDados&& escreverDados)
{
    TEscritorJson e;
    e.AbrirObjeto().Chave("data");
    escreverDados(e);
    e.Chave("ok").Booleano(true).FecharObjeto();
    TResposta resposta;
    resposta.Escrito = e.Tirar();
    return resposta;
}
TResposta Falha(int status, const std::string& codigo, const std::string& mensagem);
// A 200 whose body is the bytes themselves (an image), with their content type.
TResposta Conteudo(std::string bytes, std::string tipoConteudo);
// A domain refusal: not found 404, conflict 409, not allowed 403, not signed in 401, too many
// attempts 429, invalid data 422.
TResposta Falha(const TRecusa& recusa);
// The value turned into the reply's data by Converter, or the refusal.
template <typename T, typename TConversor>
TResposta Responder(const TResultado<T>& resultado, TConversor&& converter, int status = 200)
{
    return resultado.Ok() ? Ok(converter(resultado.Valor()), status) : Falha(resultado.Recusa());
}
nlohmann::json Envelope(const std::string& codigo, const std::string& mensagem);
std::string EscreverJson(const nlohmann::json& valor);
// The JSON text a reply carries, however it was made.
std::string TextoJson(const TResposta& resposta);
