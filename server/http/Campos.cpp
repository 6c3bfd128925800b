#include "Campos.h"

#include "Texto.h"

const nlohmann::json* TCampos::Valor(const char* Chave, bool Obrigatorio)
{
    const auto It = FCorpo.find(Chave);
    if (It == FCorpo.end() || It->is_null()) {
        if (Obrigatorio && FProblema.empty())
            FProblema = std::string("Informe o campo \"") + Chave + "\".";
        return nullptr;
    }
    return &*It;
}

void TCampos::Invalido(const char* Chave)
{
    if (FProblema.empty())
        FProblema = std::string("O campo \"") + Chave + "\" tem um valor inválido.";
}

void TCampos::Recusar(const std::string& Mensagem)
{
    if (FProblema.empty())
        FProblema = Mensagem;
}

template <typename T>
std::optional<T> TCampos::Ler(const char* Chave, bool Obrigatorio, bool (nlohmann::json::*DoTipo)() const noexcept)
{
    const auto* V = Valor(Chave, Obrigatorio);
    if (!V)
        return std::nullopt;
    if (!(V->*DoTipo)()) {
        Invalido(Chave);
        return std::nullopt;
    }
    return V->get<T>();
}

std::optional<std::string> TCampos::Texto(const char* Chave, bool Obrigatorio)
{
    auto Valor = Ler<std::string>(Chave, Obrigatorio, &nlohmann::json::is_string);
    if (Valor && TemControle(*Valor)) {
        Recusar(std::string("O campo \"") + Chave + "\" tem caracteres de controle.");
        return std::nullopt;
    }
    return Valor;
}

std::optional<std::string> TCampos::TextoBase64(const char* chave, bool obrigatorio)
{
    return Ler<std::string>(chave, obrigatorio, &nlohmann::json::is_string);
}

std::optional<int64_t> TCampos::Inteiro(const char* Chave, bool Obrigatorio)
{
    return Ler<int64_t>(Chave, Obrigatorio, &nlohmann::json::is_number_integer);
}

std::optional<bool> TCampos::Booleano(const char* Chave, bool Obrigatorio)
{
    return Ler<bool>(Chave, Obrigatorio, &nlohmann::json::is_boolean);
}

TRecusa TCampos::Recusa() const
{
    return ::Invalido(FProblema);
}

TResposta TCampos::Falha() const
{
    return ::Falha(Recusa());
}
