#pragma once
// What a rule answers: the value it produced, or why it refused. The kind of refusal is
// for the caller to map (HTTP status); the code and the text travel as they are.
#include <string>
#include <utility>
#include <variant>

struct TRecusa {
    enum class TTipo { NaoEncontrado, Conflito, Invalido, Proibido, NaoAutorizado, MuitasTentativas, Externo };
    TTipo Tipo = TTipo::Invalido;
    std::string Codigo, Mensagem;
};

inline TRecusa NaoEncontrado(const std::string& mensagem, const std::string& codigo = "nao_encontrado")
{
    return {TRecusa::TTipo::NaoEncontrado, codigo, mensagem};
}
inline TRecusa Conflito(const std::string& codigo, const std::string& mensagem)
{
    return {TRecusa::TTipo::Conflito, codigo, mensagem};
}
inline TRecusa Invalido(const std::string& mensagem, const std::string& codigo = "dados_invalidos")
{
    return {TRecusa::TTipo::Invalido, codigo, mensagem};
}

inline TRecusa Proibido(const std::string& mensagem)
{
    return {TRecusa::TTipo::Proibido, "sem_permissao", mensagem};
}
// Who is asking is not known or no longer valid (a wrong password, an expired session).
inline TRecusa NaoAutorizado(const std::string& codigo, const std::string& mensagem)
{
    return {TRecusa::TTipo::NaoAutorizado, codigo, mensagem};
}
// Too many attempts within the window; the caller waits before trying again.
inline TRecusa MuitasTentativas(const std::string& mensagem)
{
    return {TRecusa::TTipo::MuitasTentativas, "muitas_tentativas", mensagem};
}

// An outside party (the bank) failed or refused: not the caller's fault, and nothing was done.
inline TRecusa FalhaExterna(const std::string& codigo, const std::string& mensagem)
{
    return {TRecusa::TTipo::Externo, codigo, mensagem};
}

template <typename T> class TResultado {
public:
    TResultado(T valor)
        : FDado(std::move(valor))
    {
    }
    TResultado(TRecusa recusa)
        : FDado(std::move(recusa))
    {
    }
    bool Ok() const { return std::holds_alternative<T>(FDado); }
    const T& Valor() const { return std::get<T>(FDado); }
    const TRecusa& Recusa() const { return std::get<TRecusa>(FDado); }
    const T* operator->() const { return &Valor(); }

private:
    std::variant<T, TRecusa> FDado;
};
