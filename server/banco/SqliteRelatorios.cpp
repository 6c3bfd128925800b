/*
 * Builds one company's management reports from the tickets, payments and cash drawer tables. Each
 * report takes a half-open window [de, ate) of UTC seconds and holds the database lock for all its
 * queries. Rows are grouped by the local day or hour that SQLite derives from the stored
 * timestamps. Reports built from several queries merge their rows in a std::map keyed by day or
 * operator, so their lists come out sorted by that key.
 */
#include "SqliteRelatorios.h"

#include <map>

namespace {
// The local day of a UTC seconds column, as "yyyy-mm-dd".
std::string DiaLocal(const std::string& coluna)
{
    // Returns SQL text, not a value: DiaLocal("saida") gives date(saida, 'unixepoch',
    // 'localtime'), so the argument must be a fixed column name.
    return "date(" + coluna + ", 'unixepoch', 'localtime')";
}
} // namespace

std::vector<TFaturamentoDia> TSqliteRelatorios::FaturamentoPorDia(int64_t empresaId, int64_t de, int64_t ate)
{
    auto Trava = FDb.Travar();
    // Only finished tickets count, each on its local exit day. Products and services share one
    // field, and days without exits are absent rather than zero.
    auto Cmd = FDb.Preparar("SELECT " + DiaLocal("saida")
        + " AS dia, COUNT(*), SUM(valor_estacionamento), SUM(valor_produtos + valor_servicos), SUM(desconto), "
          "SUM(valor_total) FROM tickets WHERE empresa_id = ? AND saida >= ? AND saida < ? "
          "AND status = 'finalizado' GROUP BY dia ORDER BY dia");
    Cmd.Ligar(empresaId, de, ate);
    std::vector<TFaturamentoDia> Dias;
    while (Cmd.Passo())
        Dias.push_back({Cmd.Texto(0), Cmd.Inteiro(1), Cmd.Inteiro(2), Cmd.Inteiro(3), Cmd.Inteiro(4), Cmd.Inteiro(5)});
    return Dias;
}

std::vector<TRecebidoForma> TSqliteRelatorios::RecebidoPorForma(int64_t empresaId, int64_t de, int64_t ate)
{
    auto Trava = FDb.Travar();
    // Payments are dated by their ticket's exit, not by their own creation time, and equal totals
    // are ordered by method name.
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

std::vector<TMovimentoDia> TSqliteRelatorios::MovimentoPorDia(int64_t empresaId, int64_t de, int64_t ate)
{
    auto Trava = FDb.Travar();
    // Keyed by "yyyy-mm-dd" text, so iteration runs in date order. A day found by only one query
    // keeps value-initialized fields from the other.
    std::map<std::string, TMovimentoDia> Dias;
    {
        // Counts by entry day, cancelled tickets included. The comparison yields 0 or 1, so its
        // sum is the number cancelled.
        auto Cmd = FDb.Preparar("SELECT " + DiaLocal("entrada")
            + " AS dia, COUNT(*), SUM(status = 'cancelado') FROM tickets "
              "WHERE empresa_id = ? AND entrada >= ? AND entrada < ? GROUP BY dia");
        Cmd.Ligar(empresaId, de, ate);
        while (Cmd.Passo()) {
            TMovimentoDia& Dia = Dias[Cmd.Texto(0)];
            Dia.Entradas = Cmd.Inteiro(1);
            Dia.Cancelados = Cmd.Inteiro(2);
        }
    }
    // A ticket crossing midnight adds an entry to one day and an exit to the next.
    // PermanenciaSegundos is the total stay of that day's exits, not an average.
    auto Cmd = FDb.Preparar("SELECT " + DiaLocal("saida")
        + " AS dia, COUNT(*), SUM(saida - entrada) FROM tickets "
          "WHERE empresa_id = ? AND saida >= ? AND saida < ? AND status = 'finalizado' GROUP BY dia");
    Cmd.Ligar(empresaId, de, ate);
    while (Cmd.Passo()) {
        TMovimentoDia& Dia = Dias[Cmd.Texto(0)];
        Dia.Saidas = Cmd.Inteiro(1);
        Dia.PermanenciaSegundos = Cmd.Inteiro(2);
    }
    std::vector<TMovimentoDia> Lista;
    for (auto& [Dia, Movimento] : Dias) {
        Movimento.Dia = Dia;
        Lista.push_back(Movimento);
    }
    return Lista;
}

std::array<int64_t, 24> TSqliteRelatorios::EntradasPorHora(int64_t empresaId, int64_t de, int64_t ate)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar(
        "SELECT CAST(strftime('%H', entrada, 'unixepoch', 'localtime') AS INTEGER) AS hora, COUNT(*) FROM tickets "
        "WHERE empresa_id = ? AND entrada >= ? AND entrada < ? GROUP BY hora");
    Cmd.Ligar(empresaId, de, ate);
    // Zero-filled, so hours without entries report 0; an entry at 14:35 local time lands in
    // Horas[14].
    std::array<int64_t, 24> Horas{};
    while (Cmd.Passo())
        if (const int64_t Hora = Cmd.Inteiro(0); Hora >= 0 && Hora < 24)
            Horas[static_cast<size_t>(Hora)] = Cmd.Inteiro(1);
    return Horas;
}

std::vector<TMovimentoOperador> TSqliteRelatorios::Operadores(int64_t empresaId, int64_t de, int64_t ate)
{
    auto Trava = FDb.Travar();
    // Names from entries, exits and drawer openings merge here, each matched against the window on
    // its own time column.
    std::map<std::string, TMovimentoOperador> Nomes;
    {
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
    for (auto& [Nome, Operador] : Nomes) {
        Operador.Operador = Nome;
        Lista.push_back(Operador);
    }
    return Lista;
}
