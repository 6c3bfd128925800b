/*
 * Builds the period reports, each over the half-open range from de up to but not including ate,
 * under the connection's lock. Per-day and per-hour reports have SQL group rows by 900-second
 * quarter, then place each quarter on its local day or hour in C++ and add it into a map. Maps
 * keyed by ISO date text come out in date order, so EmOrdem turns them into lists that are already
 * sorted.
 */
#include "SqlRelatorios.h"

#include <ctime>
#include <map>

namespace {
// Rows are summed by UTC quarter hour in SQL, which is cheap, and the quarters are then put on
// the local day or hour they fall in: every time zone is a whole number of quarter hours off UTC.
constexpr int64_t Quarto = 900;

// Turns a quarter index back into seconds and breaks it into local calendar fields; quarter
// 1,900,000 is second 1,710,000,000.
std::tm Local(int64_t quarto)
{
    const std::time_t instante = static_cast<std::time_t>(quarto * Quarto);
    std::tm partes{};
    localtime_r(&instante, &partes);
    return partes;
}

// The yyyy-mm-dd text sorts in date order as a plain string, which the map keys rely on.
std::string DiaLocal(int64_t quarto)
{
    const std::tm partes = Local(quarto);
    char texto[16];
    std::strftime(texto, sizeof texto, "%Y-%m-%d", &partes);
    return texto;
}

// Writes each key into its entry's Dia field. Only days that had rows appear; days with nothing
// are not filled with zeros.
template <typename TDia> std::vector<TDia> EmOrdem(std::map<std::string, TDia>& dias)
{
    std::vector<TDia> lista;
    for (auto& [dia, soma] : dias) {
        soma.Dia = dia;
        lista.push_back(soma);
    }
    return lista;
}
} // namespace

std::vector<TFaturamentoDia> TSqlRelatorios::FaturamentoPorDia(int64_t empresaId, int64_t de, int64_t ate)
{
    auto Trava = FDb.Travar();
    // Only finalized tickets count, placed on the day of their exit; integer division truncates
    // each exit time to its quarter.
    auto Cmd = FDb.Preparar(
        "SELECT saida / 900 AS quarto, COUNT(*), SUM(valor_estacionamento), SUM(valor_produtos + valor_servicos), "
        "SUM(desconto), SUM(valor_total) FROM tickets WHERE empresa_id = ? AND saida >= ? AND saida < ? "
        "AND status = 'finalizado' GROUP BY quarto");
    Cmd.Ligar(empresaId, de, ate);
    std::map<std::string, TFaturamentoDia> Dias;
    while (Cmd.Passo()) {
        // Several quarters of one local day land on the same entry, so each column is added rather
        // than assigned.
        TFaturamentoDia& Dia = Dias[DiaLocal(Cmd.Inteiro(0))];
        Dia.Tickets += Cmd.Inteiro(1);
        Dia.Estacionamento += Cmd.Inteiro(2);
        Dia.ProdutosServicos += Cmd.Inteiro(3);
        Dia.Descontos += Cmd.Inteiro(4);
        Dia.Total += Cmd.Inteiro(5);
    }
    return EmOrdem(Dias);
}

std::vector<TRecebidoForma> TSqlRelatorios::RecebidoPorForma(int64_t empresaId, int64_t de, int64_t ate)
{
    auto Trava = FDb.Travar();
    auto Cmd
        = FDb.Preparar("SELECT p.forma, SUM(p.valor) AS total FROM pagamentos p JOIN tickets t ON t.id = p.ticket_id "
                       "WHERE t.empresa_id = ? AND t.saida >= ? AND t.saida < ? AND t.status = 'finalizado' "
                       "GROUP BY p.forma ORDER BY total DESC, p.forma");
    Cmd.Ligar(empresaId, de, ate);
    std::vector<TRecebidoForma> Formas;
    while (Cmd.Passo())
        Formas.push_back({Cmd.Texto(0), Cmd.Inteiro(1)});
    return Formas;
}

std::vector<TMovimentoDia> TSqlRelatorios::MovimentoPorDia(int64_t empresaId, int64_t de, int64_t ate)
{
    auto Trava = FDb.Travar();
    std::map<std::string, TMovimentoDia> Dias;
    {
        // Entries and cancellations are counted by entry time, and exits later by exit time, so a
        // day may hold only one of the two kinds.
        auto Cmd = FDb.Preparar("SELECT entrada / 900 AS quarto, COUNT(*), SUM(CASE WHEN status = 'cancelado' THEN 1 "
                                "ELSE 0 END) FROM tickets "
                                "WHERE empresa_id = ? AND entrada >= ? AND entrada < ? GROUP BY quarto");
        Cmd.Ligar(empresaId, de, ate);
        while (Cmd.Passo()) {
            TMovimentoDia& Dia = Dias[DiaLocal(Cmd.Inteiro(0))];
            Dia.Entradas += Cmd.Inteiro(1);
            Dia.Cancelados += Cmd.Inteiro(2);
        }
    }
    // Only finalized tickets count as exits; the stay sum is in seconds.
    auto Cmd = FDb.Preparar("SELECT saida / 900 AS quarto, COUNT(*), SUM(saida - entrada) FROM tickets "
                            "WHERE empresa_id = ? AND saida >= ? AND saida < ? AND status = 'finalizado' "
                            "GROUP BY quarto");
    Cmd.Ligar(empresaId, de, ate);
    while (Cmd.Passo()) {
        TMovimentoDia& Dia = Dias[DiaLocal(Cmd.Inteiro(0))];
        Dia.Saidas += Cmd.Inteiro(1);
        Dia.PermanenciaSegundos += Cmd.Inteiro(2);
    }
    return EmOrdem(Dias);
}

std::array<int64_t, 24> TSqlRelatorios::EntradasPorHora(int64_t empresaId, int64_t de, int64_t ate)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar("SELECT entrada / 900 AS quarto, COUNT(*) FROM tickets "
                            "WHERE empresa_id = ? AND entrada >= ? AND entrada < ? GROUP BY quarto");
    Cmd.Ligar(empresaId, de, ate);
    std::array<int64_t, 24> Horas{};
    while (Cmd.Passo())
        Horas[static_cast<size_t>(Local(Cmd.Inteiro(0)).tm_hour % 24)] += Cmd.Inteiro(1);
    return Horas;
}

std::vector<TCanceladosOperador> TSqlRelatorios::CanceladosPorOperador(int64_t empresaId, int64_t de, int64_t ate)
{
    auto Trava = FDb.Travar();
    // A cancellation is counted by when it happened but against the operator who registered the
    // entry.
    auto Cmd = FDb.Preparar("SELECT cancelado_em / 900 AS quarto, operador_entrada, COUNT(*) FROM tickets "
                            "WHERE empresa_id = ? AND cancelado_em >= ? AND cancelado_em < ? "
                            "GROUP BY quarto, operador_entrada");
    Cmd.Ligar(empresaId, de, ate);
    std::map<std::pair<std::string, std::string>, int64_t> Contagem;
    while (Cmd.Passo())
        Contagem[{DiaLocal(Cmd.Inteiro(0)), Cmd.Texto(1)}] += Cmd.Inteiro(2);
    std::vector<TCanceladosOperador> Lista;
    for (const auto& [Chave, Quantidade] : Contagem)
        Lista.push_back({Chave.first, Chave.second, Quantidade});
    return Lista;
}

std::vector<TMovimentoOperador> TSqlRelatorios::Operadores(int64_t empresaId, int64_t de, int64_t ate)
{
    auto Trava = FDb.Travar();
    std::map<std::string, TMovimentoOperador> Nomes;
    {
        // Each query groups by operator name, so a name is assigned once per query and the three
        // queries merge into one map by name.
        auto Cmd = FDb.Preparar("SELECT operador_entrada, COUNT(*) FROM tickets "
                                "WHERE empresa_id = ? AND entrada >= ? AND entrada < ? GROUP BY operador_entrada");
        Cmd.Ligar(empresaId, de, ate);
        while (Cmd.Passo())
            Nomes[Cmd.Texto(0)].Entradas = Cmd.Inteiro(1);
    }
    {
        auto Cmd = FDb.Preparar("SELECT operador_saida, COUNT(*), SUM(valor_total) FROM tickets "
                                "WHERE empresa_id = ? AND saida >= ? AND saida < ? AND status = 'finalizado' "
                                "GROUP BY operador_saida");
        Cmd.Ligar(empresaId, de, ate);
        while (Cmd.Passo()) {
            TMovimentoOperador& Operador = Nomes[Cmd.Texto(0)];
            Operador.Saidas = Cmd.Inteiro(1);
            Operador.Recebido = Cmd.Inteiro(2);
        }
    }
    {
        // A drawer's withdrawals and supplies count for whoever opened it, whenever they were made.
        auto Cmd
            = FDb.Preparar("SELECT c.aberto_por, COUNT(DISTINCT c.id), "
                           "COALESCE(SUM(CASE WHEN m.tipo = 'sangria' THEN m.valor END), 0), "
                           "COALESCE(SUM(CASE WHEN m.tipo = 'suprimento' THEN m.valor END), 0) "
                           "FROM caixas c LEFT JOIN caixa_movimentos m ON m.caixa_id = c.id "
                           "WHERE c.empresa_id = ? AND c.aberto_em >= ? AND c.aberto_em < ? GROUP BY c.aberto_por");
        Cmd.Ligar(empresaId, de, ate);
        while (Cmd.Passo()) {
            TMovimentoOperador& Operador = Nomes[Cmd.Texto(0)];
            Operador.Caixas = Cmd.Inteiro(1);
            Operador.Sangrias = Cmd.Inteiro(2);
            Operador.Suprimentos = Cmd.Inteiro(3);
        }
    }
    std::vector<TMovimentoOperador> Lista;
    // An operator missing from one query keeps that query's fields as constructed; the list is
    // sorted by name.
    for (auto& [Nome, Operador] : Nomes) {
        Operador.Operador = Nome;
        Lista.push_back(Operador);
    }
    return Lista;
}

std::vector<TVendaProduto> TSqlRelatorios::VendasPorProduto(int64_t empresaId, int64_t de, int64_t ate)
{
    auto Trava = FDb.Travar();
    // Quantities and totals of items on tickets finalized in the range, one row per product.
    auto Cmd = FDb.Preparar("SELECT i.produto_id, SUM(i.quantidade), SUM(i.valor_total) "
                            "FROM tickets t JOIN ticket_itens i ON i.ticket_id = t.id "
                            "WHERE t.empresa_id = ? AND t.saida >= ? AND t.saida < ? AND t.status = 'finalizado' "
                            "GROUP BY i.produto_id");
    Cmd.Ligar(empresaId, de, ate);
    std::vector<TVendaProduto> Vendas;
    while (Cmd.Passo())
        Vendas.push_back({Cmd.Inteiro(0), Cmd.Inteiro(1), Cmd.Inteiro(2)});
    return Vendas;
}

std::vector<TMensalidadesRecebidas> TSqlRelatorios::MensalidadesPorMensalista(
    int64_t empresaId, int64_t de, int64_t ate)
{
    auto Trava = FDb.Travar();
    // Receipts are grouped by customer and filtered by when they were received.
    auto Cmd = FDb.Preparar("SELECT mensalista_id, COUNT(*), SUM(valor) FROM mensalidades "
                            "WHERE empresa_id = ? AND recebido_em >= ? AND recebido_em < ? GROUP BY mensalista_id");
    Cmd.Ligar(empresaId, de, ate);
    std::vector<TMensalidadesRecebidas> Recebidas;
    while (Cmd.Passo())
        Recebidas.push_back({Cmd.Inteiro(0), Cmd.Inteiro(1), Cmd.Inteiro(2)});
    return Recebidas;
}
