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
std::optional<TJson> JsonObjeto(const std::string& Texto);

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
std::string JsonTexto(const TJson* Obj, const std::string& Chave, const std::string& Padrao = "");
int32_t JsonInteiro(const TJson* Obj, const std::string& Chave, int32_t Padrao = 0);
double JsonNumero(const TJson* Obj, const std::string& Chave, double Padrao = 0.0);
bool JsonBooleano(const TJson* Obj, const std::string& Chave, bool Padrao = false);
const TJson* JsonFilho(const TJson* Obj, const std::string& Chave);
// JsonInteiro's reading of a text, for readers that hold the text without a tree.
int32_t InteiroDoTexto(std::string_view Texto, int32_t Padrao);

// Same readers for an object held by reference (elements of a list).
inline std::string JsonTexto(const TJson& Obj, const std::string& Chave, const std::string& Padrao = "")
{
    return JsonTexto(&Obj, Chave, Padrao);
}
inline int32_t JsonInteiro(const TJson& Obj, const std::string& Chave, int32_t Padrao = 0)
{
    return JsonInteiro(&Obj, Chave, Padrao);
}
inline double JsonNumero(const TJson& Obj, const std::string& Chave, double Padrao = 0.0)
{
    return JsonNumero(&Obj, Chave, Padrao);
}
inline bool JsonBooleano(const TJson& Obj, const std::string& Chave, bool Padrao = false)
{
    return JsonBooleano(&Obj, Chave, Padrao);
}
inline const TJson* JsonFilho(const TJson& Obj, const std::string& Chave)
{
    return JsonFilho(&Obj, Chave);
}

// Compact JSON text in pure ASCII: every character below 32 or above 127 is
// written as a four-digit \u escape (outside the BMP as a surrogate pair).
// Invalid UTF-8 in a string becomes U+FFFD instead of failing.
std::string JsonAscii(const TJson& Valor);
