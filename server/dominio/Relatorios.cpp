/*
 * Produces the management reports. GerarRelatorio looks up the requested kind, turns the two dates
 * into a period bounded by local midnights, and calls that kind's generator. Each generator starts
 * from Novo with its columns and fills one row per item from storage queries over [Inicio, Fim).
 * It then adds labelled summary lines and, for some kinds, a chart. Money arrives in centavos and
 * goes into rows as reais through EmReais, while summary values are ready-made text from Moeda,
 * Quantidade and Duracao. The kind is checked before the dates, so an unknown kind is reported as
 * not found even with a bad period.
 */
#include "Relatorios.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "Mensalistas.h"
#include "Produtos.h"
#include "Tarifa.h"
#include "Tempo.h"

namespace {
// 366 lets a full leap year through.
constexpr int64_t MaximoDeDias = 366;

struct TPeriodo {
    std::string De, Ate;
    int64_t Inicio = 0, Fim = 0; // UTC seconds of local midnights, Fim excluded
};

// A day that mktime would roll over ("2025-02-30") is not a day.
std::optional<int64_t> DiaExato(const std::string& data)
{
    // This is a round-trip check: the midnight written back by Iso must start with the very text
    // given. That refuses "2025-02-30", which mktime moves into March, and also a date without
    // zero padding such as "2025-2-3".
    const auto Inicio = InicioDoDia(data);
    if (!Inicio || Iso(*Inicio).substr(0, 10) != data)
        return std::nullopt;
    return Inicio;
}

TResultado<TPeriodo> LerPeriodo(const std::string& de, const std::string& ate)
{
    const auto Inicio = DiaExato(de);
    const auto Fim = DiaExato(ate);
    if (!Inicio || !Fim)
        return Invalido("Informe um período válido.", "periodo_invalido");
    if (*Fim < *Inicio)
        return Invalido("A data inicial não pode ser depois da final.", "periodo_invalido");
    // The next local midnight, not 24 hours later: the last day may be a daylight-saving change.
    const auto Seguinte = InicioDoDia(Iso(*Fim + 86400 + 3 * 3600).substr(0, 10));
    const TPeriodo Periodo{de, ate, *Inicio, Seguinte.value_or(*Fim + 86400)};
    // The length is checked on the built bounds, so the excluded end is counted: 2024-01-01 to
    // 2024-12-31 is 366 days and passes, and one more day is refused.
    if (auto Recusa = PeriodoLongoDemais(Periodo.Inicio, Periodo.Fim))
        return *Recusa;
    return Periodo;
}

} // namespace

std::optional<TRecusa> PeriodoLongoDemais(int64_t inicio, int64_t fim)
{
    // Rounded: a day of a daylight-saving change is 23 or 25 hours long.
    if (std::llround(static_cast<double>(fim - inicio) / 86400.0) > MaximoDeDias)
        return Invalido("O período pode ter no máximo 366 dias.", "periodo_invalido");
    return std::nullopt;
}

namespace {
std::string Quantidade(int64_t n)
{
    // A dot goes before each digit that has a multiple of three digits after it: 1234567 gives
    // "1.234.567" and -1000 gives "-1.000".
    const std::string Digitos = std::to_string(n < 0 ? -n : n);
    std::string Texto = n < 0 ? "-" : "";
    for (size_t I = 0; I < Digitos.size(); ++I) {
        if (I > 0 && (Digitos.size() - I) % 3 == 0)
            Texto += '.';
        Texto += Digitos[I];
    }
    return Texto;
}

std::string Duracao(int64_t segundos)
{
    // Leftover seconds are dropped and negative spans read 0 min. Examples: 125 minutes gives "2h
    // 05min", and 1500 minutes gives "1d 01h".
    const int64_t Minutos = std::max<int64_t>(0, segundos / 60);
    if (Minutos < 60)
        return std::to_string(Minutos) + " min";
    char Texto[32];
    if (Minutos < 24 * 60)
        std::snprintf(Texto, sizeof Texto, "%lldh %02lldmin", static_cast<long long>(Minutos / 60),
            static_cast<long long>(Minutos % 60));
    else
        std::snprintf(Texto, sizeof Texto, "%lldd %02lldh", static_cast<long long>(Minutos / 1440),
            static_cast<long long>(Minutos % 1440 / 60));
    return Texto;
}

// "2025-05-01" -> "01/05".
std::string DiaEMes(const std::string& dia)
{
    // Any text that is not ten characters long is shown unchanged.
    return dia.size() == 10 ? dia.substr(8, 2) + "/" + dia.substr(5, 2) : dia;
}

std::string Momento(std::optional<int64_t> utc)
{
    return utc ? DataBr(*utc) + " " + HoraBr(*utc) : std::string();
}

nlohmann::json Reais(std::optional<int64_t> centavos)
{
    // An absent amount becomes JSON null, so a drawer still open shows blank expected, counted and
    // difference cells.
    return centavos ? nlohmann::json(EmReais(*centavos)) : nlohmann::json();
}

TRelatorioGerado Novo(const std::string& titulo, const TPeriodo& periodo, std::vector<TColunaRelatorio> colunas)
{
    TRelatorioGerado R;
    R.Titulo = titulo;
    R.De = periodo.De;
    R.Ate = periodo.Ate;
    R.Colunas = std::move(colunas);
    return R;
}

TRelatorioGerado Faturamento(TAmbiente& A, int64_t empresaId, const TPeriodo& periodo)
{
    TRelatorioGerado R = Novo("Faturamento", periodo,
        {{"dia", "Data", "data"}, {"tickets", "Tickets", "numero"}, {"estacionamento", "Estacionamento", "moeda"},
            {"produtos", "Produtos e serviços", "moeda"}, {"descontos", "Descontos", "moeda"},
            {"total", "Total", "moeda"}});
    TGraficoRelatorio Grafico{"Faturamento por dia", "barras", {}, {}};
    // The average ticket is integer division in centavos: 1000 over 3 tickets gives 333.
    int64_t Tickets = 0, Total = 0, Descontos = 0;
    for (const TFaturamentoDia& D : A.Banco.Relatorios().FaturamentoPorDia(empresaId, periodo.Inicio, periodo.Fim)) {
        R.Linhas.push_back({{"dia", D.Dia}, {"tickets", D.Tickets}, {"estacionamento", EmReais(D.Estacionamento)},
            {"produtos", EmReais(D.ProdutosServicos)}, {"descontos", EmReais(D.Descontos)},
            {"total", EmReais(D.Total)}});
        Grafico.Rotulos.push_back(DiaEMes(D.Dia));
        Grafico.Valores.push_back(EmReais(D.Total));
        Tickets += D.Tickets;
        Total += D.Total;
        Descontos += D.Descontos;
    }
    R.Resumo = {{"Tickets fechados", Quantidade(Tickets)}, {"Faturamento", Moeda(Total)},
        {"Ticket médio", Moeda(Tickets > 0 ? Total / Tickets : 0)}, {"Descontos concedidos", Moeda(Descontos)}};
    // Each payment method the period received in adds one summary line after the four fixed ones.
    for (const TRecebidoForma& F : A.Banco.Relatorios().RecebidoPorForma(empresaId, periodo.Inicio, periodo.Fim))
        R.Resumo.push_back({"Recebido em " + F.Forma, Moeda(F.Valor)});
    // The chart is attached only when at least one day returned a row.
    if (!Grafico.Rotulos.empty())
        R.Grafico = std::move(Grafico);
    return R;
}

TRelatorioGerado MovimentoDoPatio(TAmbiente& A, int64_t empresaId, const TPeriodo& periodo)
{
    TRelatorioGerado R = Novo("Movimento do pátio", periodo,
        {{"dia", "Data", "data"}, {"entradas", "Entradas", "numero"}, {"saidas", "Saídas", "numero"},
            {"cancelados", "Cancelados", "numero"}, {"permanencia", "Permanência média", "texto"}});
    int64_t Entradas = 0, Saidas = 0, Cancelados = 0, Permanencia = 0;
    for (const TMovimentoDia& D : A.Banco.Relatorios().MovimentoPorDia(empresaId, periodo.Inicio, periodo.Fim)) {
        R.Linhas.push_back(
            {{"dia", D.Dia}, {"entradas", D.Entradas}, {"saidas", D.Saidas}, {"cancelados", D.Cancelados},
                {"permanencia", D.Saidas > 0 ? Duracao(D.PermanenciaSegundos / D.Saidas) : std::string("-")}});
        Entradas += D.Entradas;
        Saidas += D.Saidas;
        Cancelados += D.Cancelados;
        Permanencia += D.PermanenciaSegundos;
    }
    const auto Horas = A.Banco.Relatorios().EntradasPorHora(empresaId, periodo.Inicio, periodo.Fim);
    R.Resumo = {{"Entradas", Quantidade(Entradas)}, {"Saídas", Quantidade(Saidas)},
        {"Cancelamentos", Quantidade(Cancelados)},
        {"Permanência média", Saidas > 0 ? Duracao(Permanencia / Saidas) : std::string("-")}};
    // Who let in the tickets an administrator later cancelled, day by day: many for one cashier is the
    // pattern of a stay charged and not booked.
    for (const TCanceladosOperador& C :
        A.Banco.Relatorios().CanceladosPorOperador(empresaId, periodo.Inicio, periodo.Fim))
        R.Resumo.push_back(
            {"Cancelados em " + DiaEMes(C.Dia) + " de " + (C.Operador.empty() ? std::string("(sem nome)") : C.Operador),
                Quantidade(C.Quantidade)});
    if (Entradas > 0) {
        // max_element takes the earliest hour among ties, and the hour shown is the peak's
        // position in Horas, so position 0 reads "00h".
        const auto Pico = std::max_element(Horas.begin(), Horas.end());
        char Hora[8];
        std::snprintf(Hora, sizeof Hora, "%02dh", static_cast<int>(Pico - Horas.begin()));
        R.Resumo.push_back({"Hora de mais entradas", std::string(Hora) + " (" + Quantidade(*Pico) + ")"});
        TGraficoRelatorio Grafico{"Entradas por hora do dia", "barras", {}, {}};
        for (size_t H = 0; H < Horas.size(); ++H) {
            std::snprintf(Hora, sizeof Hora, "%02zuh", H);
            Grafico.Rotulos.push_back(Hora);
            Grafico.Valores.push_back(static_cast<double>(Horas[H]));
        }
        R.Grafico = std::move(Grafico);
    }
    return R;
}

TRelatorioGerado Caixas(TAmbiente& A, int64_t empresaId, const TPeriodo& periodo)
{
    TRelatorioGerado R = Novo("Caixa", periodo,
        {{"numero", "Nº", "texto"}, {"estacao", "Estação", "texto"}, {"aberto_em", "Aberto em", "texto"},
            {"aberto_por", "Aberto por", "texto"}, {"fechado_em", "Fechado em", "texto"},
            {"fechado_por", "Fechado por", "texto"}, {"abertura", "Fundo", "moeda"}, {"esperado", "Esperado", "moeda"},
            {"contado", "Contado", "moeda"}, {"diferenca", "Diferença", "moeda"}});
    auto Lista = A.Banco.Caixas().Listar(empresaId, periodo.Inicio, periodo.Fim);
    // Reversed so the rows run oldest first, as the days go.
    std::reverse(Lista.begin(), Lista.end()); // oldest first, as the days go
    int64_t Abertos = 0, Sobras = 0, Faltas = 0;
    // A workstation is named as its users call it; its machine code only when it has no row.
    std::map<std::string, std::string> Nomes;
    // try_emplace first stores the code as its own name. Only the first time a code is seen is the
    // workstation looked up, and its nickname replaces the code when it is non-empty.
    const auto NomeDaEstacao = [&](const std::string& Codigo) {
        auto [Posicao, Novo] = Nomes.try_emplace(Codigo, Codigo);
        if (Novo)
            if (const auto E = A.Banco.Estacoes().PorCodigo(empresaId, Codigo); E && !E->Apelido.empty())
                Posicao->second = E->Apelido;
        return Posicao->second;
    };
    for (const TCaixa& X : Lista) {
        R.Linhas.push_back({{"numero", std::to_string(X.Id)}, {"estacao", NomeDaEstacao(X.Estacao)},
            {"aberto_em", Momento(X.AbertoEm)}, {"aberto_por", X.AbertoPor}, {"fechado_em", Momento(X.FechadoEm)},
            {"fechado_por", X.FechadoPor}, {"abertura", EmReais(X.Abertura)}, {"esperado", Reais(X.Calculado)},
            {"contado", Reais(X.Informado)}, {"diferenca", Reais(X.Diferenca)}});
        Abertos += X.Status == "aberto" ? 1 : 0;
        // A drawer with no difference yet counts as 0. Positive amounts go to Sobras and the rest
        // to Faltas, so Faltas is never above zero and the total is a plain sum.
        const int64_t Diferenca = X.Diferenca.value_or(0);
        (Diferenca > 0 ? Sobras : Faltas) += Diferenca;
    }
    R.Resumo = {{"Caixas no período", Quantidade(static_cast<int64_t>(Lista.size()))},
        {"Ainda abertos", Quantidade(Abertos)}, {"Sobras", Moeda(Sobras)}, {"Faltas", Moeda(Faltas)},
        {"Diferença total", Moeda(Sobras + Faltas)}};
    return R;
}

TRelatorioGerado Operadores(TAmbiente& A, int64_t empresaId, const TPeriodo& periodo)
{
    TRelatorioGerado R = Novo("Operadores", periodo,
        {{"operador", "Operador", "texto"}, {"entradas", "Entradas", "numero"}, {"saidas", "Saídas", "numero"},
            {"recebido", "Recebido", "moeda"}, {"caixas", "Caixas abertos", "numero"},
            {"sangrias", "Sangrias", "moeda"}, {"suprimentos", "Suprimentos", "moeda"}});
    int64_t Recebido = 0;
    const auto Lista = A.Banco.Relatorios().Operadores(empresaId, periodo.Inicio, periodo.Fim);
    for (const TMovimentoOperador& O : Lista) {
        R.Linhas.push_back({{"operador", O.Operador.empty() ? std::string("(sem nome)") : O.Operador},
            {"entradas", O.Entradas}, {"saidas", O.Saidas}, {"recebido", EmReais(O.Recebido)}, {"caixas", O.Caixas},
            {"sangrias", EmReais(O.Sangrias)}, {"suprimentos", EmReais(O.Suprimentos)}});
        // The summary total is the sum of the rows' received amounts; each operator's entries and
        // exits are not totalled.
        Recebido += O.Recebido;
    }
    R.Resumo = {{"Operadores com movimento", Quantidade(static_cast<int64_t>(Lista.size()))},
        {"Total recebido", Moeda(Recebido)}};
    return R;
}

// Only entries that keep a stock have one to show; the others answer null, which reads "-".
nlohmann::json Milesimos(const TProduto& produto, int64_t milesimos)
{
    // The stock is kept in thousandths; EmUnidades turns 2500 into 2.5.
    return produto.ControlaEstoque ? nlohmann::json(EmUnidades(milesimos)) : nlohmann::json();
}

std::string SituacaoDoEstoque(const TProduto& produto)
{
    if (!produto.ControlaEstoque)
        return "";
    // The empty case is tested first, so stock 0 against a minimum of 5 reads "Sem estoque", not
    // "Abaixo do mínimo".
    if (produto.Estoque <= 0)
        return "Sem estoque";
    return produto.Estoque < produto.EstoqueMinimo ? "Abaixo do mínimo" : "Normal";
}

// What sold on the tickets closed in the period, so that its total is the "produtos" of the revenue
// report, and the stock of every active entry that keeps one, sold or not: the stock is today's.
TRelatorioGerado ProdutosEServicos(TAmbiente& A, int64_t empresaId, const TPeriodo& periodo)
{
    TRelatorioGerado R = Novo("Produtos e serviços", periodo,
        {{"produto", "Produto ou serviço", "texto"}, {"tipo", "Tipo", "texto"}, {"quantidade", "Quantidade", "numero"},
            {"valor", "Vendido", "moeda"}, {"estoque", "Estoque", "numero"}, {"minimo", "Estoque mínimo", "numero"},
            {"situacao", "Situação do estoque", "texto"}});
    std::map<int64_t, TVendaProduto> Vendas;
    // Sales are keyed by product id; a later row for the same id replaces an earlier one.
    for (const TVendaProduto& V : A.Banco.Relatorios().VendasPorProduto(empresaId, periodo.Inicio, periodo.Fim))
        Vendas[V.ProdutoId] = V;
    struct TLinha {
        TProduto Produto;
        TVendaProduto Venda;
    };
    std::vector<TLinha> Linhas;
    // The listing includes inactive entries. An entry that sold in the period appears whatever its
    // kind or status. Unsold entries appear only while active and keeping stock, so an unsold
    // service never shows.
    for (const TProduto& P : A.Banco.Produtos().Listar(empresaId, true)) {
        const auto Venda = Vendas.find(P.Id);
        if (Venda != Vendas.end())
            Linhas.push_back({P, Venda->second});
        else if (P.Ativo && P.ControlaEstoque)
            Linhas.push_back({P, TVendaProduto{P.Id, 0, 0}});
    }
    // stable_sort keeps the catalogue order among equal sold values, as among all the unsold rows.
    std::stable_sort(
        Linhas.begin(), Linhas.end(), [](const TLinha& a, const TLinha& b) { return a.Venda.Valor > b.Venda.Valor; });
    int64_t Produtos = 0, Servicos = 0, AbaixoDoMinimo = 0, SemEstoque = 0;
    for (const auto& [P, Venda] : Linhas) {
        const bool Servico = P.Tipo == "S";
        const std::string Estoque = SituacaoDoEstoque(P);
        R.Linhas.push_back({{"produto", P.Descricao}, {"tipo", Servico ? "Serviço" : "Produto"},
            {"quantidade", EmUnidades(Venda.Quantidade)}, {"valor", EmReais(Venda.Valor)},
            {"estoque", Milesimos(P, P.Estoque)}, {"minimo", Milesimos(P, P.EstoqueMinimo)}, {"situacao", Estoque}});
        (Servico ? Servicos : Produtos) += Venda.Valor;
        AbaixoDoMinimo += Estoque == "Abaixo do mínimo" ? 1 : 0;
        SemEstoque += Estoque == "Sem estoque" ? 1 : 0;
    }
    R.Resumo = {{"Produtos vendidos", Moeda(Produtos)}, {"Serviços prestados", Moeda(Servicos)},
        {"Total vendido", Moeda(Produtos + Servicos)}, {"Abaixo do estoque mínimo", Quantidade(AbaixoDoMinimo)},
        {"Sem estoque", Quantidade(SemEstoque)}};
    return R;
}

std::string SituacaoDoContrato(const std::string& situacao)
{
    static const std::map<std::string, std::string> Textos{
        {"em_dia", "Em dia"}, {"vencendo", "Vencendo"}, {"vencido", "Vencido"}, {"inativo", "Inativo"}};
    const auto Achado = Textos.find(situacao);
    // A situation without a text is shown as it came.
    return Achado != Textos.end() ? Achado->second : situacao;
}

// Every active contract, and an inactive one that still paid in the period. The situation is
// today's, as the customers' list shows it; the fees are those received in the period.
TRelatorioGerado Mensalistas(TAmbiente& A, int64_t empresaId, const TPeriodo& periodo)
{
    TRelatorioGerado R = Novo("Mensalistas", periodo,
        {{"mensalista", "Mensalista", "texto"}, {"placas", "Placas", "texto"}, {"valor", "Mensalidade", "moeda"},
            {"vencimento", "Dia de vencimento", "numero"}, {"valido_ate", "Válido até", "data"},
            {"situacao", "Situação", "texto"}, {"mensalidades", "Mensalidades no período", "numero"},
            {"recebido", "Recebido no período", "moeda"}});
    std::map<int64_t, TMensalidadesRecebidas> Recebidas;
    for (const auto& M : A.Banco.Relatorios().MensalidadesPorMensalista(empresaId, periodo.Inicio, periodo.Fim))
        Recebidas[M.MensalistaId] = M;
    const std::string Dia = Hoje(A);
    std::map<std::string, int64_t> PorSituacao;
    int64_t Ativos = 0, Previsto = 0, Mensalidades = 0, Recebido = 0;
    for (const TMensalista& M : A.Banco.Mensalistas().Listar(empresaId)) {
        const auto Achada = Recebidas.find(M.Id);
        const TMensalidadesRecebidas Pago = Achada != Recebidas.end() ? Achada->second : TMensalidadesRecebidas{};
        // An inactive contract is skipped only when it received no fee in the period.
        if (!M.Ativo && Pago.Quantidade == 0)
            continue;
        std::string Placas;
        for (const TVeiculoMensalista& V : M.Veiculos)
            Placas += (Placas.empty() ? "" : ", ") + V.Placa;
        const std::string Estado = Situacao(M, Dia);
        R.Linhas.push_back({{"mensalista", M.Nome}, {"placas", Placas}, {"valor", EmReais(M.Valor)},
            {"vencimento", M.DiaVencimento}, {"valido_ate", M.ValidoAte}, {"situacao", SituacaoDoContrato(Estado)},
            {"mensalidades", Pago.Quantidade}, {"recebido", EmReais(Pago.Valor)}});
        // Every row shown is counted by situation, inactive ones included. The summary's
        // operator[] reads 0 for a situation no row had.
        ++PorSituacao[Estado];
        Ativos += M.Ativo ? 1 : 0;
        // The expected monthly sum counts only active contracts, while the received sum includes
        // inactive ones that paid.
        Previsto += M.Ativo ? M.Valor : 0;
        Mensalidades += Pago.Quantidade;
        Recebido += Pago.Valor;
    }
    R.Resumo = {{"Contratos ativos", Quantidade(Ativos)}, {"Em dia", Quantidade(PorSituacao["em_dia"])},
        {"Vencendo", Quantidade(PorSituacao["vencendo"])}, {"Vencidos", Quantidade(PorSituacao["vencido"])},
        {"Mensalidades dos contratos ativos", Moeda(Previsto)}, {"Mensalidades recebidas", Quantidade(Mensalidades)},
        {"Total recebido", Moeda(Recebido)}};
    return R;
}

using TGerador = std::function<TRelatorioGerado(TAmbiente&, int64_t, const TPeriodo&)>;

// Every kind the client offers.
const std::map<std::string, TGerador>& Geradores()
{
    // The keys are the values of tipo that GerarRelatorio accepts; any other value is answered as
    // an unknown report.
    static const std::map<std::string, TGerador> Lista{{"faturamento", Faturamento}, {"patio", MovimentoDoPatio},
        {"produtos", ProdutosEServicos}, {"mensalistas", Mensalistas}, {"caixa", Caixas}, {"operadores", Operadores}};
    return Lista;
}
} // namespace

TResultado<TRelatorioGerado> GerarRelatorio(
    TAmbiente& A, int64_t empresaId, const std::string& tipo, const std::string& de, const std::string& ate)
{
    const auto Achado = Geradores().find(tipo);
    if (Achado == Geradores().end())
        return NaoEncontrado("Relatório desconhecido.");
    const auto Periodo = LerPeriodo(de, ate);
    if (!Periodo.Ok())
        return Periodo.Recusa();
    // The period passed on already holds the excluded end midnight and has passed the length
    // check.
    return Achado->second(A, empresaId, Periodo.Valor());
}
