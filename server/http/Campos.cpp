/*
 * Reads typed fields from a JSON body and keeps only the first problem met. Each getter goes
 * through Ler, which asks Valor whether the field is present and then checks its JSON type. Recusa
 * and Falha turn that first problem into a refusal.
 */
#include "Campos.h"

#include "Texto.h"

const nlohmann::json* TCampos::Valor(const char* chave, bool obrigatorio)
{
    const auto it = FCorpo.find(chave);
    // A field holding null counts as absent, so a null optional field gives an empty optional and
    // no problem.
    if (it == FCorpo.end() || it->is_null()) {
        // Only the first problem is kept, so the reply names the earliest field that failed.
        if (obrigatorio && FProblema.empty())
            FProblema = std::string("Informe o campo \"") + chave + "\".";
        return nullptr;
    }
    return &*it;
}

void TCampos::Invalido(const char* chave)
{
    if (FProblema.empty())
        FProblema = std::string("O campo \"") + chave + "\" tem um valor inválido.";
}

void TCampos::Recusar(const std::string& mensagem)
{
    if (FProblema.empty())
        FProblema = mensagem;
}

template <typename T>
std::optional<T> TCampos::Ler(const char* chave, bool obrigatorio, bool (nlohmann::json::*doTipo)() const noexcept)
{
    const auto* v = Valor(chave, obrigatorio);
    if (!v)
        return std::nullopt;
    // The type is tested before get<T>, so a value of another kind becomes a problem naming the
    // field.
    if (!(v->*doTipo)()) {
        Invalido(chave);
        return std::nullopt;
    }
    return v->get<T>();
}

std::optional<std::string> TCampos::Texto(const char* chave, bool obrigatorio)
{
    auto valor = Ler<std::string>(chave, obrigatorio, &nlohmann::json::is_string);
    // When ProblemaDoTexto returns a message, that message becomes the problem and the field reads
    // as absent.
    if (const auto problema = valor ? ProblemaDoTexto(*valor, chave) : std::nullopt) {
        Recusar(*problema);
        return std::nullopt;
    }
    return valor;
}

std::optional<std::string> TCampos::TextoBase64(const char* chave, bool obrigatorio)
{
    return Ler<std::string>(chave, obrigatorio, &nlohmann::json::is_string);
}

std::optional<int64_t> TCampos::Inteiro(const char* chave, bool obrigatorio)
{
    return Ler<int64_t>(chave, obrigatorio, &nlohmann::json::is_number_integer);
}

std::optional<bool> TCampos::Booleano(const char* chave, bool obrigatorio)
{
    return Ler<bool>(chave, obrigatorio, &nlohmann::json::is_boolean);
}

TRecusa TCampos::Recusa() const
{
    return ::Invalido(FProblema);
}

TResposta TCampos::Falha() const
{
    return ::Falha(Recusa());
}
