#include "Patio.h"
#include "Rotas.h"

namespace {
nlohmann::json Semana(TAmbiente& A, int64_t Empresa)
{
    nlohmann::json Lista = nlohmann::json::array();
    for (const auto& T : A.Banco.Tarifas().Semana(Empresa))
        Lista.push_back(TarifaJson(T));
    return Lista;
}

// A fixed week (2 March 2025 is a Sunday) so that a simulation never depends on today.
int64_t DiaDeReferencia(int Dia)
{
    return SegundosLocais(2025, 3, 2 + Dia, 0, 0);
}

std::string Momento(int64_t Local)
{
    return std::string(NomeDiaCurto(DiaDaSemana(Local))) + " " + EscreverHora(static_cast<int>((Local % 86400) / 60));
}
} // namespace

void RegistrarRotasTarifas(TRoteador& Rotas)
{
    TAmbiente& A = Rotas.Ambiente();

    Rotas.Get(Api + "/tarifas", TAcesso::Sessao, [&A](TPedido& P) { return Ok(Semana(A, P.Sessao->EmpresaId)); });

    Rotas.Put(Api + "/tarifas/([0-6])", TAcesso::Admin, [&A](TPedido& P) {
        auto Dias = A.Banco.Tarifas().Semana(P.Sessao->EmpresaId);
        TTarifa T = Dias[static_cast<size_t>(std::stoi(P.Parametro(1)))];
        if (auto Problema = AplicarTarifa(P.Corpo, T))
            return Falha(422, "dados_invalidos", *Problema);
        A.Banco.Tarifas().Salvar(P.Sessao->EmpresaId, {T});
        return Ok(TarifaJson(T));
    });

    Rotas.Post(Api + "/tarifas/([0-6])/copiar", TAcesso::Admin, [&A](TPedido& P) {
        const auto Dias = A.Banco.Tarifas().Semana(P.Sessao->EmpresaId);
        const TTarifa& Origem = Dias[static_cast<size_t>(std::stoi(P.Parametro(1)))];
        if (!P.Corpo.contains("para") || !P.Corpo["para"].is_array() || P.Corpo["para"].empty()
            || P.Corpo["para"].size() > 7)
            return Falha(422, "dados_invalidos", "Escolha os dias de destino.");
        std::vector<TTarifa> Copias;
        for (const auto& D : P.Corpo["para"]) {
            if (!D.is_number_integer() || D.get<int64_t>() < 0 || D.get<int64_t>() > 6)
                return Falha(422, "dados_invalidos", "Dia da semana inválido.");
            TTarifa T = Origem;
            T.Dia = D.get<int>();
            Copias.push_back(T);
        }
        A.Banco.Tarifas().Salvar(P.Sessao->EmpresaId, Copias);
        return Ok(Semana(A, P.Sessao->EmpresaId));
    });

    Rotas.Post(Api + "/tarifas/simular", TAcesso::Sessao, [&A](TPedido& P) {
        const auto& C = P.Corpo;
        const bool DiaOk = C.contains("dia_semana") && C["dia_semana"].is_number_integer()
            && C["dia_semana"].get<int64_t>() >= 0 && C["dia_semana"].get<int64_t>() <= 6;
        const bool MinutosOk = C.contains("minutos") && C["minutos"].is_number_integer()
            && C["minutos"].get<int64_t>() >= 0 && C["minutos"].get<int64_t>() <= 60 * 24 * 31;
        const int Hora = C.contains("hora") && C["hora"].is_string() ? LerHora(C["hora"].get<std::string>())
            : C.contains("hora")                                     ? -1
                                                                     : 8 * 60;
        if (!DiaOk || !MinutosOk || Hora < 0)
            return Falha(422, "dados_invalidos", "Informe o dia, a hora e a permanência.");
        const int64_t Entrada = DiaDeReferencia(C["dia_semana"].get<int>()) + Hora * 60;
        const int64_t Saida = Entrada + C["minutos"].get<int64_t>() * 60;
        const TCobranca R = Cobrar(A.Banco.Tarifas().Semana(P.Sessao->EmpresaId), Entrada, Saida, TModalidade::Avulso);
        nlohmann::json Trechos = nlohmann::json::array();
        for (const auto& T : R.Trechos)
            Trechos.push_back({{"descricao", T.Descricao}, {"valor", EmReais(T.Valor)}});
        return Ok({{"valor", EmReais(R.Valor)}, {"permanencia", DuracaoTexto(R.Minutos)}, {"entrada", Momento(Entrada)},
            {"saida", Momento(Saida)}, {"trechos", Trechos}});
    });
}
