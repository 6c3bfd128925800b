#include "Rvx.Json.h"

#include <charconv>

namespace {

const TJson* Valor(const TJson* Obj, const std::string& Chave)
{
    if (!Obj || !Obj->is_object())
        return nullptr;
    const auto Item = Obj->find(Chave);
    if (Item == Obj->end() || Item->is_null())
        return nullptr;
    return &*Item;
}

std::string TextoDe(const TJson& V)
{
    if (V.is_string())
        return V.get_ref<const std::string&>();
    return JsonAscii(V);
}

bool SoEspacos(const std::string& Texto)
{
    return Texto.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The whole text must be the number (an optional "+" aside); from_chars
// ignores the locale, so "12,5" is never read as 12.5.
template <typename T> T NumeroDoTexto(std::string_view Texto, T Padrao)
{
    const char* Inicio = Texto.data();
    const char* Fim = Texto.data() + Texto.size();
    if (Inicio != Fim && *Inicio == '+')
        ++Inicio;
    T Numero{};
    const auto [Parou, Erro] = std::from_chars(Inicio, Fim, Numero);
    if (Erro != std::errc() || Parou != Fim || Inicio == Fim)
        return Padrao;
    return Numero;
}

} // namespace

std::optional<TJson> JsonObjeto(const std::string& Texto)
{
    if (SoEspacos(Texto))
        return std::nullopt;
    TJson Arvore = TJson::parse(Texto, nullptr, /*allow_exceptions=*/false);
    if (!Arvore.is_object())
        return std::nullopt;
    return Arvore;
}

std::string JsonTexto(const TJson* Obj, const std::string& Chave, const std::string& Padrao)
{
    const TJson* V = Valor(Obj, Chave);
    return V ? TextoDe(*V) : Padrao;
}

int32_t JsonInteiro(const TJson* Obj, const std::string& Chave, int32_t Padrao)
{
    const TJson* V = Valor(Obj, Chave);
    return V ? NumeroDoTexto(TextoDe(*V), Padrao) : Padrao;
}

double JsonNumero(const TJson* Obj, const std::string& Chave, double Padrao)
{
    const TJson* V = Valor(Obj, Chave);
    if (!V)
        return Padrao;
    if (V->is_number())
        return V->get<double>();
    return NumeroDoTexto(TextoDe(*V), Padrao);
}

bool JsonBooleano(const TJson* Obj, const std::string& Chave, bool Padrao)
{
    const TJson* V = Valor(Obj, Chave);
    return V && V->is_boolean() ? V->get<bool>() : Padrao;
}

int32_t InteiroDoTexto(std::string_view Texto, int32_t Padrao)
{
    return NumeroDoTexto(Texto, Padrao);
}

const TJson* JsonFilho(const TJson* Obj, const std::string& Chave)
{
    const TJson* V = Valor(Obj, Chave);
    return V && V->is_object() ? V : nullptr;
}

std::string JsonAscii(const TJson& Valor)
{
    // The library escapes non-ASCII and most control characters as \uXXXX but
    // writes \b \f \n \r \t short; the server contract wants \u for all of them.
    const std::string Compacto = Valor.dump(-1, ' ', /*ensure_ascii=*/true, TJson::error_handler_t::replace);
    std::string Saida;
    Saida.reserve(Compacto.size() + 16);
    for (size_t I = 0; I < Compacto.size(); ++I) {
        const char C = Compacto[I];
        if (C != '\\' || I + 1 >= Compacto.size()) {
            Saida += C;
            continue;
        }
        const char Proximo = Compacto[++I];
        switch (Proximo) {
        case 'b':
            Saida += "\\u0008";
            break;
        case 't':
            Saida += "\\u0009";
            break;
        case 'n':
            Saida += "\\u000a";
            break;
        case 'f':
            Saida += "\\u000c";
            break;
        case 'r':
            Saida += "\\u000d";
            break;
        default:
            Saida += C;
            Saida += Proximo;
            break;
        }
    }
    return Saida;
}
