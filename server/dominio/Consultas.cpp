/*
 * Checks CNPJ and CEP digits locally, then forwards the request to the attached IConsultas with
 * the base stored in the "consulta_url" setting, which is empty when unset. If no IConsultas is
 * attached, both look-ups are refused as unavailable. ProvedorDePlaca builds the plate provider's
 * URL and unsealed token from settings, but only for a company that has the plate look-up switched
 * on.
 */
#include "Consultas.h"

#include <algorithm>
#include <cctype>

namespace {
bool SoDigitos(const std::string& texto, size_t tamanho)
{
    // The length must match exactly and only digits are allowed: "12345678" passes as a CEP, while
    // "12345-678" fails.
    return texto.size() == tamanho
        && std::all_of(texto.begin(), texto.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string BaseDosCadastros(TAmbiente& a)
{
    return a.Banco.Ajustes().Ler("consulta_url").value_or("");
}

TRecusa SemConsultas()
{
    return ConsultaIndisponivel("o servidor não tem um provedor de consultas configurado");
}
} // namespace

TRecusa ConsultaIndisponivel(const std::string& motivo)
{
    return Conflito(CodigoConsultaIndisponivel, "Consulta indisponível: " + motivo + ". Preencha os dados à mão.");
}

TResultado<TCadastro> ConsultarCnpj(TAmbiente& a, const std::string& cnpj)
{
    if (!SoDigitos(cnpj, 14))
        return Invalido("Informe o CNPJ com 14 dígitos.", "cnpj_invalido");
    if (!a.Consultas)
        return SemConsultas();
    return a.Consultas->Cnpj(BaseDosCadastros(a), cnpj);
}

TResultado<TCadastro> ConsultarCep(TAmbiente& a, const std::string& cep)
{
    if (!SoDigitos(cep, 8))
        return Invalido("Informe o CEP com 8 dígitos.", "cep_invalido");
    if (!a.Consultas)
        return SemConsultas();
    return a.Consultas->Cep(BaseDosCadastros(a), cep);
}

std::optional<TProvedorPlaca> ProvedorDePlaca(TAmbiente& a, int64_t empresaId)
{
    const auto empresa = a.Banco.Empresas().PorId(empresaId);
    // Each of these conditions alone (no IConsultas, an unknown company, or the flag off) yields
    // nothing.
    if (!a.Consultas || !empresa || !empresa->Cfg.ConsultaPlaca)
        return std::nullopt;
    TProvedorPlaca provedor;
    provedor.Url = a.Banco.Ajustes().Ler("consulta_placa_url").value_or("");
    if (provedor.Url.empty())
        return std::nullopt;
    // The token is kept sealed, as every secret the server must read back.
    if (const auto selado = a.Banco.Ajustes().Ler("consulta_placa_token"); selado && !selado->empty())
        provedor.Token = a.Cofre.Abrir(*selado).value_or("");
    return provedor;
}
