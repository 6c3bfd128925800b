#include "Configuracoes.h"

#include "Texto.h"

#include <algorithm>

namespace {
// The first problem of a body, fields read in the table's order.
class TLeitura {
public:
    explicit TLeitura(const nlohmann::json& Corpo)
        : FCorpo(Corpo)
    {
    }
    // The key's value when present and of the type; a present value of another type is a problem.
    template <typename T> std::optional<T> Ler(const char* Chave, bool (nlohmann::json::*DoTipo)() const noexcept)
    {
        const auto It = FCorpo.find(Chave);
        if (It == FCorpo.end() || It->is_null())
            return std::nullopt;
        if (!((*It).*DoTipo)()) {
            Recusar(std::string("O campo \"") + Chave + "\" tem um valor inválido.");
            return std::nullopt;
        }
        return It->get<T>();
    }
    void Recusar(const std::string& Mensagem)
    {
        if (FProblema.empty())
            FProblema = Mensagem;
    }
    const std::string& Problema() const { return FProblema; }

private:
    const nlohmann::json& FCorpo;
    std::string FProblema;
};

void AplicarCampos(TLeitura& L, TConfigEmpresa& Cfg)
{
    for (const auto& F : CamposTexto()) {
        if (!F.Gravavel)
            continue;
        const auto V = L.Ler<std::string>(F.Nome, &nlohmann::json::is_string);
        if (!V)
            continue;
        if (TemControle(*V))
            L.Recusar(std::string("O campo \"") + F.Nome + "\" tem caracteres de controle.");
        else if (!F.Permitidos.empty() && std::find(F.Permitidos.begin(), F.Permitidos.end(), *V) == F.Permitidos.end())
            L.Recusar(std::string("O campo \"") + F.Nome + "\" tem um valor inválido.");
        else if (V->size() > 300)
            L.Recusar(std::string("O campo \"") + F.Nome + "\" é longo demais.");
        else
            Cfg.*F.Membro = *V;
    }
    for (const auto& F : CamposInteiros()) {
        if (!F.Gravavel)
            continue;
        const auto V = L.Ler<int64_t>(F.Nome, &nlohmann::json::is_number_integer);
        if (!V)
            continue;
        if (*V < F.Minimo || *V > F.Maximo)
            L.Recusar(std::string("O campo \"") + F.Nome + "\" está fora do intervalo permitido.");
        else
            Cfg.*F.Membro = *V;
    }
    for (const auto& F : CamposBooleanos()) {
        if (!F.Gravavel)
            continue;
        if (const auto V = L.Ler<bool>(F.Nome, &nlohmann::json::is_boolean))
            Cfg.*F.Membro = *V;
    }
}

bool Vazio(const std::string& Texto)
{
    return Texto.find_first_not_of(" \t\r\n") == std::string::npos;
}
} // namespace

TResultado<TEmpresa> Configuracoes(TAmbiente& A, int64_t EmpresaId)
{
    auto E = A.Banco.Empresas().PorId(EmpresaId);
    if (!E)
        return TRecusa{TRecusa::TTipo::NaoEncontrado, "nao_encontrada", "Empresa não encontrada."};
    return *E;
}

TResultado<TEmpresa> AlterarConfiguracoes(TAmbiente& A, int64_t EmpresaId, const nlohmann::json& Corpo)
{
    auto Atual = Configuracoes(A, EmpresaId);
    if (!Atual.Ok())
        return Atual;
    TEmpresa E = Atual.Valor();
    TLeitura L(Corpo);
    AplicarCampos(L, E.Cfg);
    const auto Senha = L.Ler<std::string>("smtp_senha", &nlohmann::json::is_string);
    if (Vazio(E.Cfg.NomeFantasia))
        L.Recusar("Informe o nome fantasia.");
    if (!L.Problema().empty())
        return Invalido(L.Problema());
    if (Senha && !Vazio(*Senha))
        E.Cfg.SmtpSenhaCifrada = A.Cofre.Selar(*Senha);
    A.Banco.Empresas().SalvarConfig(E.Id, E.Cfg);
    return E;
}
