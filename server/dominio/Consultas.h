#pragma once
// CNPJ and CEP look-ups in the public registries, through the provider whose address the
// operator set ("consulta_url", a BrasilAPI-compatible base such as https://brasilapi.com.br/api).
// What the provider did not say stays empty: nothing is ever made up.
#include <string>

#include "Ambiente.h"
#include "Resultado.h"

// Refusal code when there is no provider or it did not answer; the HTTP layer answers 503.
inline constexpr char CodigoConsultaIndisponivel[] = "consulta_indisponivel";

struct TCadastro {
    std::string RazaoSocial, NomeFantasia, Situacao, Logradouro, Numero, Complemento, Bairro, Cidade, Estado, Cep,
        Telefone, Email;
};

TResultado<TCadastro> ConsultarCnpj(TAmbiente& a, const std::string& cnpj);
TResultado<TCadastro> ConsultarCep(TAmbiente& a, const std::string& cep);
