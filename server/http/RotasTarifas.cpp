#include "Rotas.h"
#include "TarifaJson.h"
#include "Tarifas.h"

namespace {
nlohmann::json SemanaJson(const std::array<TTarifa, 7>& Dias)
{
    nlohmann::json Lista = nlohmann::json::array();
    for (const auto& T : Dias)
        Lista.push_back(TarifaJson(T));
    return Lista;
}

int Dia(TPedido& P)
{
    return std::stoi(P.Parametro(1));
}

// The target days as they came; what is not a number stands as -1.
std::vector<int64_t> LerDestinos(const nlohmann::json& Corpo)
{
    std::vector<int64_t> Dias;
    if (Corpo.contains("para") && Corpo["para"].is_array())
        for (const auto& D : Corpo["para"])
            Dias.push_back(D.is_number_integer() ? D.get<int64_t>() : -1);
    return Dias;
}

TPedidoSimulacao LerSimulacao(const nlohmann::json& C)
{
    const auto Inteiro = [&C](const char* K) {
        return C.contains(K) && C[K].is_number_integer() ? std::optional(C[K].get<int64_t>()) : std::nullopt;
    };
    TPedidoSimulacao S{Inteiro("dia_semana"), Inteiro("minutos"), std::nullopt};
    if (C.contains("hora"))
        S.Hora = C["hora"].is_string() ? C["hora"].get<std::string>() : "";
    return S;
}

std::string Momento(int64_t Local)
{
    return std::string(NomeDiaCurto(DiaDaSemana(Local))) + " " + EscreverHora(static_cast<int>((Local % 86400) / 60));
}

nlohmann::json SimulacaoJson(const TSimulacao& S)
{
    nlohmann::json Trechos = nlohmann::json::array();
    for (const auto& T : S.Cobranca.Trechos)
        Trechos.push_back({{"descricao", T.Descricao}, {"valor", EmReais(T.Valor)}});
    return {{"valor", EmReais(S.Cobranca.Valor)}, {"permanencia", DuracaoTexto(S.Cobranca.Minutos)},
        {"entrada", Momento(S.Entrada)}, {"saida", Momento(S.Saida)}, {"trechos", Trechos}};
}
} // namespace

void RegistrarRotasTarifas(TRoteador& Rotas)
{
    TAmbiente& A = Rotas.Ambiente();

    Rotas.Get(Api + "/tarifas", TAcesso::Sessao,
        [&A](TPedido& P) { return Ok(SemanaJson(A.Banco.Tarifas().Semana(P.Sessao->EmpresaId))); });

    Rotas.Put(Api + "/tarifas/([0-6])", TAcesso::Admin,
        [&A](TPedido& P) { return Responder(AlterarTarifa(A, P.Sessao->EmpresaId, Dia(P), P.Corpo), TarifaJson); });

    Rotas.Post(Api + "/tarifas/([0-6])/copiar", TAcesso::Admin, [&A](TPedido& P) {
        return Responder(CopiarTarifa(A, P.Sessao->EmpresaId, Dia(P), LerDestinos(P.Corpo)), SemanaJson);
    });

    Rotas.Post(Api + "/tarifas/simular", TAcesso::Sessao,
        [&A](TPedido& P) { return Responder(Simular(A, P.Sessao->EmpresaId, LerSimulacao(P.Corpo)), SimulacaoJson); });
}
