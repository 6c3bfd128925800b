#pragma once
// What a rule answers: the value it produced, or why it refused. The kind of refusal is
// for the caller to map (HTTP status); the code and the text travel as they are.
#include <string>
#include <utility>
#include <variant>

struct TRecusa {
    enum class TTipo { NaoEncontrado, Conflito, Invalido, Proibido };
    TTipo Tipo = TTipo::Invalido;
    std::string Codigo, Mensagem;
};

inline TRecusa NaoEncontrado(const std::string& Mensagem, const std::string& Codigo = "nao_encontrado")
{
    return {TRecusa::TTipo::NaoEncontrado, Codigo, Mensagem};
}
inline TRecusa Conflito(const std::string& Codigo, const std::string& Mensagem)
{
    return {TRecusa::TTipo::Conflito, Codigo, Mensagem};
}
inline TRecusa Invalido(const std::string& Mensagem, const std::string& Codigo = "dados_invalidos")
{
    return {TRecusa::TTipo::Invalido, Codigo, Mensagem};
}

inline TRecusa Proibido(const std::string& Mensagem)
{
    return {TRecusa::TTipo::Proibido, "sem_permissao", Mensagem};
}

template <typename T> class TResultado {
public:
    TResultado(T Valor)
        : FDado(std::move(Valor))
    {
    }
    TResultado(TRecusa Recusa)
        : FDado(std::move(Recusa))
    {
    }
    bool Ok() const { return std::holds_alternative<T>(FDado); }
    const T& Valor() const { return std::get<T>(FDado); }
    const TRecusa& Recusa() const { return std::get<TRecusa>(FDado); }
    const T* operator->() const { return &Valor(); }

private:
    std::variant<T, TRecusa> FDado;
};
