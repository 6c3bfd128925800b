#pragma once
// The company's payment methods: the kinds there are, who sees the inactive ones and
// what a method may hold.
#include <optional>
#include <string>
#include <vector>

#include "Ambiente.h"
#include "Resultado.h"

struct TTipoForma {
    const char* Tipo;
    const char* Nome;
};
const std::vector<TTipoForma>& TiposDeForma();

// Inactive methods too when Todas, which only an administrator may ask for.
TResultado<std::vector<TFormaPagamento>> ListarFormas(
    TAmbiente& A, int64_t EmpresaId, bool Todas, const TUsuario& Quem);

// Values left out keep the method's.
struct TAlteracaoForma {
    std::optional<std::string> Nome, Tipo;
    std::optional<bool> Agrupa, PermiteTroco;
    std::optional<int64_t> Ordem;
    std::optional<bool> Ativo;
};
TResultado<TFormaPagamento> CriarForma(TAmbiente& A, int64_t EmpresaId, const TResultado<TAlteracaoForma>& Dados);
// Dados is the body as read; a refusal there is reported once the method is found.
TResultado<TFormaPagamento> AlterarForma(
    TAmbiente& A, int64_t EmpresaId, int64_t FormaId, const TResultado<TAlteracaoForma>& Dados);
