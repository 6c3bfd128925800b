/*
 * Exposes generated reports through a single admin route. The report name from the path and the
 * de/ate query strings go to GerarRelatorio. RelatorioJson then turns the result into columns, raw
 * rows, label/value summary pairs and an optional chart.
 */
#include "Relatorios.h"
#include "Rotas.h"

namespace {
nlohmann::json RelatorioJson(const TRelatorioGerado& R)
{
    nlohmann::json Colunas = nlohmann::json::array();
    for (const TColunaRelatorio& C : R.Colunas)
        Colunas.push_back({{"chave", C.Chave}, {"titulo", C.Titulo}, {"tipo", C.Tipo}});
    nlohmann::json Resumo = nlohmann::json::array();
    for (const auto& [Rotulo, Valor] : R.Resumo)
        Resumo.push_back({{"rotulo", Rotulo}, {"valor", Valor}});
    nlohmann::json Dados{{"titulo", R.Titulo}, {"periodo", {{"de", R.De}, {"ate", R.Ate}}}, {"colunas", Colunas},
        {"linhas", R.Linhas}, {"resumo", Resumo}};
    // When there is no chart, the grafico key is left out entirely rather than sent as null.
    if (R.Grafico)
        Dados["grafico"] = {{"titulo", R.Grafico->Titulo}, {"tipo", R.Grafico->Tipo}, {"rotulos", R.Grafico->Rotulos},
            {"valores", R.Grafico->Valores}};
    return Dados;
}
} // namespace

void RegistrarRotasRelatorios(TRoteador& Rotas)
{
    TAmbiente& A = Rotas.Ambiente();
    // The report name is limited to 1 to 20 lowercase letters before it ever reaches
    // GerarRelatorio.
    Rotas.Get(Api + "/relatorios/([a-z]{1,20})", TAcesso::Admin, [&A](TPedido& P) {
        return Responder(GerarRelatorio(A, P.Sessao->EmpresaId, P.Parametro(1), P.Req.get_param_value("de"),
                             P.Req.get_param_value("ate")),
            RelatorioJson);
    });
}
