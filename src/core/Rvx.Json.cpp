/*
 * Wraps the JSON library with readers that never throw. Each reader finds the key through Valor,
 * turns the value into text with TextoDe, and parses numbers from that text with NumeroDoTexto, so
 * a JSON number and a string of digits are read alike.
 */
#include "Rvx.Json.h"

#include <charconv>

namespace {

const TJson* Valor(const TJson* obj, const std::string& chave)
{
    if (!obj || !obj->is_object())
        return nullptr;
    const auto item = obj->find(chave);
    // A null value is treated as a missing key, so the caller's default applies.
    if (item == obj->end() || item->is_null())
        return nullptr;
    return &*item;
}

std::string TextoDe(const TJson& v)
{
    if (v.is_string())
        return v.get_ref<const std::string&>();
    // Non-strings keep their JSON literal: 12 gives "12", 12.5 gives "12.5", true gives "true".
    return JsonAscii(v);
}

bool SoEspacos(const std::string& texto)
{
    return texto.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The whole text must be the number (an optional "+" aside); from_chars
// ignores the locale, so "12,5" is never read as 12.5.
template <typename T> T NumeroDoTexto(std::string_view texto, T padrao)
{
    const char* inicio = texto.data();
    const char* fim = texto.data() + texto.size();
    if (inicio != fim && *inicio == '+')
        ++inicio;
    T numero{};
    const auto [Parou, Erro] = std::from_chars(inicio, fim, numero);
    // Rejected: an overflow (result_out_of_range), trailing text ("12.5" read as an integer stops
    // at "."), and an empty or "+"-only text.
    if (Erro != std::errc() || Parou != fim || inicio == fim)
        return padrao;
    return numero;
}

} // namespace

std::optional<TJson> JsonObjeto(const std::string& texto)
{
    if (SoEspacos(texto))
        return std::nullopt;
    // With exceptions off, a parse error yields a discarded value, which fails the object test
    // below.
    TJson arvore = TJson::parse(texto, nullptr, /*allow_exceptions=*/false);
    if (!arvore.is_object())
        return std::nullopt;
    return arvore;
}

std::string JsonTexto(const TJson* obj, const std::string& chave, const std::string& padrao)
{
    const TJson* v = Valor(obj, chave);
    return v ? TextoDe(*v) : padrao;
}

int32_t JsonInteiro(const TJson* obj, const std::string& chave, int32_t padrao)
{
    const TJson* v = Valor(obj, chave);
    return v ? NumeroDoTexto(TextoDe(*v), padrao) : padrao;
}

double JsonNumero(const TJson* obj, const std::string& chave, double padrao)
{
    const TJson* v = Valor(obj, chave);
    if (!v)
        return padrao;
    // JSON numbers are taken directly; only strings and literals go through the text path.
    if (v->is_number())
        return v->get<double>();
    return NumeroDoTexto(TextoDe(*v), padrao);
}

bool JsonBooleano(const TJson* obj, const std::string& chave, bool padrao)
{
    const TJson* v = Valor(obj, chave);
    // A string "true" is not a boolean here and gives the default.
    return v && v->is_boolean() ? v->get<bool>() : padrao;
}

int32_t InteiroDoTexto(std::string_view texto, int32_t padrao)
{
    return NumeroDoTexto(texto, padrao);
}

const TJson* JsonFilho(const TJson* obj, const std::string& chave)
{
    const TJson* v = Valor(obj, chave);
    return v && v->is_object() ? v : nullptr;
}

std::string JsonAscii(const TJson& valor)
{
    // The library escapes non-ASCII and most control characters as \uXXXX but
    // writes \b \f \n \r \t short; the server contract wants \u for all of them.
    const std::string compacto = valor.dump(-1, ' ', /*ensure_ascii=*/true, TJson::error_handler_t::replace);
    std::string saida;
    saida.reserve(compacto.size() + 16);
    for (size_t i = 0; i < compacto.size(); ++i) {
        const char c = compacto[i];
        if (c != '\\' || i + 1 >= compacto.size()) {
            saida += c;
            continue;
        }
        const char proximo = compacto[++i];
        switch (proximo) {
        case 'b':
            saida += "\\u0008";
            break;
        case 't':
            saida += "\\u0009";
            break;
        case 'n':
            saida += "\\u000a";
            break;
        case 'f':
            saida += "\\u000c";
            break;
        case 'r':
            saida += "\\u000d";
            break;
        default:
            saida += c;
            saida += proximo;
            break;
        }
    }
    return saida;
}
