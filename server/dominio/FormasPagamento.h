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
    TAmbiente& a, int64_t empresaId, bool todas, const TUsuario& quem);

// Values left out keep the method's.
struct TAlteracaoForma {
    std::optional<std::string> Nome, Tipo;
    std::optional<bool> Agrupa, PermiteTroco;
    std::optional<int64_t> Ordem;
    std::optional<bool> Ativo;
};
TResultado<TFormaPagamento> CriarForma(TAmbiente& a, int64_t empresaId, const TResultado<TAlteracaoForma>& dados);
// Dados is the body as read; a refusal there is reported once the method is found.
TResultado<TFormaPagamento> AlterarForma(
    TAmbiente& a, int64_t empresaId, int64_t formaId, const TResultado<TAlteracaoForma>& dados);
