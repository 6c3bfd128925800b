#pragma once
// CNPJ and CEP look-ups in the public registries, and the plate look-up of a company that
// subscribed to a plate provider. The registries are asked at a public, key-free provider unless
// the operator named another ("consulta_url", a BrasilAPI-compatible base), so they work on a fresh
// install; what a provider did not say stays empty: nothing is ever made up.
#include <optional>
#include <string>

#include "Ambiente.h"
#include "Resultado.h"

// Refusal code when there is no provider or it did not answer; the HTTP layer answers 503 with
// the message, which tells the user to fill the fields by hand.
inline constexpr char CodigoConsultaIndisponivel[] = "consulta_indisponivel";

struct TCadastro {
    std::string RazaoSocial, NomeFantasia, Situacao, Logradouro, Numero, Complemento, Bairro, Cidade, Estado, Cep,
        Telefone, Email;
};

// What a plate provider told of a vehicle.
struct TVeiculoConsultado {
    std::string Marca, Modelo, Cor;
};

// A plate provider: asked with a GET of Url + "/" + plate, the token as a bearer credential.
struct TProvedorPlaca {
    std::string Url, Token;
};

// The outside parties behind the look-ups, implemented outside the domain. Each call ends within
// its own time limit.
class IConsultas {
public:
    virtual ~IConsultas() = default;
    // Base is the provider the operator set (BrasilAPI's form); empty for the default one.
    virtual TResultado<TCadastro> Cnpj(const std::string& base, const std::string& cnpj) = 0;
    virtual TResultado<TCadastro> Cep(const std::string& base, const std::string& cep) = 0;
    // Nothing when the provider does not know the plate, did not answer or answered nonsense: an
    // entry goes on without it.
    virtual std::optional<TVeiculoConsultado> Placa(const TProvedorPlaca& provedor, const std::string& placa) = 0;
};

// The refusal of a look-up that could not be made.
TRecusa ConsultaIndisponivel(const std::string& motivo);

TResultado<TCadastro> ConsultarCnpj(TAmbiente& a, const std::string& cnpj);
TResultado<TCadastro> ConsultarCep(TAmbiente& a, const std::string& cep);
// The company's plate provider, when the company subscribed and the operator set one up.
std::optional<TProvedorPlaca> ProvedorDePlaca(TAmbiente& a, int64_t empresaId);
