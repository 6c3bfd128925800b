/*
 * Applies a JSON body to a copy of the company's settings using the shared field tables, keeping
 * only the first problem found, and saves only when there is none. AlterarConfiguracoes loads the
 * current company, applies the writable keys, lets a support caller switch the plate look-up,
 * requires a non-blank trade name, then seals a non-blank SMTP password and saves. A key that is
 * absent or null leaves the stored value as it was.
 */
#include "Configuracoes.h"

#include "Texto.h"

#include <algorithm>

namespace {
// The first problem of a body, fields read in the table's order.
class TLeitura {
public:
    explicit TLeitura(const nlohmann::json& corpo)
        : FCorpo(corpo)
    {
    }
    // The key's value when present and of the type; a present value of another type is a problem.
    template <typename T> std::optional<T> Ler(const char* chave, bool (nlohmann::json::*doTipo)() const noexcept)
    {
        // Null counts the same as absent, so sending null cannot clear a field: {"cep": null}
        // keeps the stored CEP, while {"cep": 5} records a problem.
        const auto it = FCorpo.find(chave);
        if (it == FCorpo.end() || it->is_null())
            return std::nullopt;
        if (!((*it).*doTipo)()) {
            Recusar(std::string("O campo \"") + chave + "\" tem um valor inválido.");
            return std::nullopt;
        }
        return it->get<T>();
    }
    void Recusar(const std::string& mensagem)
    {
        // Later refusals are dropped, so the reply names a single field.
        if (FProblema.empty())
            FProblema = mensagem;
    }
    const std::string& Problema() const { return FProblema; }

private:
    const nlohmann::json& FCorpo;
    std::string FProblema;
};

// Values are still written to cfg after a problem is recorded; this is harmless because the caller
// checks Problema before saving and discards the copy when a problem exists.
void AplicarCampos(TLeitura& l, TConfigEmpresa& cfg)
{
    for (const auto& f : CamposTexto()) {
        if (!f.Gravavel)
            continue;
        const auto v = l.Ler<std::string>(f.Nome, &nlohmann::json::is_string);
        if (!v)
            continue;
        // ProblemaDoTexto judges each text with a limit of 300. A list of permitted words is
        // checked only after the text passes that test.
        if (const auto problema = ProblemaDoTexto(*v, f.Nome, 300))
            l.Recusar(*problema);
        else if (!f.Permitidos.empty() && std::find(f.Permitidos.begin(), f.Permitidos.end(), *v) == f.Permitidos.end())
            l.Recusar(std::string("O campo \"") + f.Nome + "\" tem um valor inválido.");
        else
            cfg.*f.Membro = *v;
    }
    for (const auto& f : CamposInteiros()) {
        if (!f.Gravavel)
            continue;
        const auto v = l.Ler<int64_t>(f.Nome, &nlohmann::json::is_number_integer);
        if (!v)
            continue;
        // For example, vagas_total 100001 is refused and leaves the stored value unchanged.
        if (*v < f.Minimo || *v > f.Maximo)
            l.Recusar(std::string("O campo \"") + f.Nome + "\" está fora do intervalo permitido.");
        else
            cfg.*f.Membro = *v;
    }
    for (const auto& f : CamposBooleanos()) {
        if (!f.Gravavel)
            continue;
        if (const auto v = l.Ler<bool>(f.Nome, &nlohmann::json::is_boolean))
            cfg.*f.Membro = *v;
    }
}

bool Vazio(const std::string& texto)
{
    // Only spaces, tabs, CR and LF count as blank, and the empty string is blank too.
    return texto.find_first_not_of(" \t\r\n") == std::string::npos;
}
} // namespace

TResultado<TEmpresa> Configuracoes(TAmbiente& a, int64_t empresaId)
{
    auto e = a.Banco.Empresas().PorId(empresaId);
    if (!e)
        return TRecusa{TRecusa::TTipo::NaoEncontrado, "nao_encontrada", "Empresa não encontrada."};
    return *e;
}

TResultado<TEmpresa> AlterarConfiguracoes(TAmbiente& a, int64_t empresaId, const nlohmann::json& corpo, bool suporte)
{
    auto atual = Configuracoes(a, empresaId);
    if (!atual.Ok())
        return atual;
    TEmpresa e = atual.Valor();
    TLeitura l(corpo);
    AplicarCampos(l, e.Cfg);
    if (suporte)
        if (const auto placa = l.Ler<bool>("consulta_placa_online", &nlohmann::json::is_boolean))
            e.Cfg.ConsultaPlaca = *placa;
    // The password is read before the final check but sealed only after it, so a refused body
    // never reaches the vault.
    const auto senha = l.Ler<std::string>("smtp_senha", &nlohmann::json::is_string);
    // This checks the merged result, so a body without nome_fantasia passes as long as the stored
    // name is not blank.
    if (Vazio(e.Cfg.NomeFantasia))
        l.Recusar("Informe o nome fantasia.");
    if (!l.Problema().empty())
        return Invalido(l.Problema());
    // A blank or absent password keeps the sealed one already stored.
    if (senha && !Vazio(*senha))
        e.Cfg.SmtpSenhaCifrada = a.Cofre.Selar(*senha);
    a.Banco.Empresas().SalvarConfig(e.Id, e.Cfg);
    return e;
}
