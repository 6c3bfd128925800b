#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The JSON type of the code base: keeps the key order of request bodies.
using TJson = nlohmann::ordered_json;

// Parsed object, or nothing when the text is blank, does not parse or is not
// an object. Never throws.
std::optional<TJson> JsonObjeto(const std::string& texto);

// Readers of one key of an object. A key counts as absent when the object is
// nothing (nullptr) or not an object, when the key is missing, or when its
// value is null; then the default is returned. Never throw.
//
// JsonTexto: a string's content, a number's literal, "true"/"false".
// JsonInteiro: that text as a 32-bit decimal integer (a string of digits
//   counts; a number with a fraction does not).
// JsonNumero: that text as a decimal number with "." as decimal point,
//   independent of the locale.
// JsonBooleano: only the JSON literals true and false count.
// JsonFilho: the value when it is an object, else nullptr; points into Obj.
std::string JsonTexto(const TJson* obj, const std::string& chave, const std::string& padrao = "");
int32_t JsonInteiro(const TJson* obj, const std::string& chave, int32_t padrao = 0);
double JsonNumero(const TJson* obj, const std::string& chave, double padrao = 0.0);
bool JsonBooleano(const TJson* obj, const std::string& chave, bool padrao = false);
const TJson* JsonFilho(const TJson* obj, const std::string& chave);
// JsonInteiro's reading of a text, for readers that hold the text without a tree.
int32_t InteiroDoTexto(std::string_view texto, int32_t padrao);

// Same readers for an object held by reference (elements of a list).
inline std::string JsonTexto(const TJson& obj, const std::string& chave, const std::string& padrao = "")
{
    return JsonTexto(&obj, chave, padrao);
}
inline int32_t JsonInteiro(const TJson& obj, const std::string& chave, int32_t padrao = 0)
{
    return JsonInteiro(&obj, chave, padrao);
}
inline double JsonNumero(const TJson& obj, const std::string& chave, double padrao = 0.0)
{
    return JsonNumero(&obj, chave, padrao);
}
inline bool JsonBooleano(const TJson& obj, const std::string& chave, bool padrao = false)
{
    return JsonBooleano(&obj, chave, padrao);
}
inline const TJson* JsonFilho(const TJson& obj, const std::string& chave)
{
    return JsonFilho(&obj, chave);
}

// Compact JSON text in pure ASCII: every character below 32 or above 127 is
// written as a four-digit \u escape (outside the BMP as a surrogate pair).
// Invalid UTF-8 in a string becomes U+FFFD instead of failing.
std::string JsonAscii(const TJson& valor);
