/*
 * Keeps one tariff per company and weekday as JSON text in the tarifas table. Semana starts from
 * seven default tariffs, one per weekday index, and overlays each stored row through Ler. Salvar
 * encodes each given tariff through Escrever and upserts it. Ler and Escrever use the same keys,
 * converting money between integer centavos and reais and times between minutes and hh:mm text.
 */
#include "SqlTarifas.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

// The "dados" column holds one day's tariff as a JSON object: money in reais, times of
// day as "hh:mm", minutes as integers. Rows written by earlier versions carry extra
// keys (day names, derived tables); reading ignores them, and a value it cannot read
// keeps the default.
namespace {
// Fills the printf pattern with n; Chave("valor_%dh", 3) gives "valor_3h".
std::string Chave(const char* modelo, int n)
{
    char texto[24];
    std::snprintf(texto, sizeof texto, modelo, n);
    return texto;
}

std::string Horario(int minutos)
{
    char texto[8];
    // Hours wrap at 24: 1530 minutes gives "01:30".
    std::snprintf(texto, sizeof texto, "%02d:%02d", (minutos / 60) % 24, minutos % 60);
    return texto;
}

// Each reader writes destino only when the key exists with the expected JSON type, and otherwise
// leaves it unchanged.
struct TCodigo {
    const nlohmann::json& J;

    const nlohmann::json* Valor(const std::string& k) const
    {
        const auto it = J.find(k);
        return it == J.end() ? nullptr : &*it;
    }
    void Dinheiro(const std::string& k, int64_t& destino) const
    {
        if (const auto* v = Valor(k); v && v->is_number())
            destino = std::llround(v->get<double>() * 100.0);
    }
    void Inteiro(const std::string& k, int64_t& destino) const
    {
        // Only integer JSON values are taken; 15.0 stored as a float is ignored.
        if (const auto* v = Valor(k); v && v->is_number_integer())
            destino = v->get<int64_t>();
    }
    void Flag(const std::string& k, bool& destino) const
    {
        if (const auto* v = Valor(k); v && v->is_boolean())
            destino = v->get<bool>();
    }
    void Hora(const std::string& k, int& destino) const
    {
        int h = 0, m = 0;
        // Both parts must parse: "08:30" gives 510 minutes.
        if (const auto* v = Valor(k);
            v && v->is_string() && std::sscanf(v->get_ref<const std::string&>().c_str(), "%2d:%2d", &h, &m) == 2)
            destino = h * 60 + m;
    }
    void Texto(const std::string& k, std::string& destino) const
    {
        if (const auto* v = Valor(k); v && v->is_string())
            destino = v->get<std::string>();
    }
};

double Reais(int64_t centavos)
{
    return static_cast<double>(centavos) / 100.0;
}

void Ler(const nlohmann::json& j, TTarifa& t)
{
    // A discarded parse result, or any non-object value, leaves every default in place.
    if (!j.is_object())
        return;
    const TCodigo c{j};
    c.Inteiro("tolerancia", t.Tolerancia);
    c.Inteiro("tolerancia_horas", t.GracaHoras);
    c.Dinheiro("valor_30min", t.Valor30);
    c.Dinheiro("diaria", t.Diaria);
    c.Dinheiro("valor_noturno", t.Noturno);
    for (int n = 1; n <= 6; ++n) {
        c.Dinheiro(Chave("valor_%dh", n), t.Horas[static_cast<size_t>(n - 1)]);
        bool ativa = t.HoraAtiva[static_cast<size_t>(n - 1)];
        c.Flag(Chave("hora_%d_ativa", n), ativa);
        // The first hour is always active, whatever the stored flag says.
        t.HoraAtiva[static_cast<size_t>(n - 1)] = n == 1 || ativa;
    }
    c.Flag("tolerancia_ativa", t.ToleranciaAtiva);
    c.Flag("valor_30min_ativo", t.Valor30Ativo);
    c.Flag("funciona_24h", t.Funciona24h);
    c.Flag("diaria_ativa", t.DiariaAtiva);
    c.Flag("noturno_ativo", t.NoturnoAtivo);
    c.Hora("hora_abertura", t.Abertura);
    c.Hora("hora_fechamento", t.Fechamento);
    c.Hora("hora_fim_noturno", t.FimNoturno);
    c.Texto("mensagem_entrada", t.Mensagem);
}

std::string Escrever(const TTarifa& t)
{
    nlohmann::json j{{"tolerancia", t.Tolerancia}, {"tolerancia_horas", t.GracaHoras},
        {"valor_30min", Reais(t.Valor30)}, {"diaria", Reais(t.Diaria)}, {"valor_noturno", Reais(t.Noturno)},
        {"tolerancia_ativa", t.ToleranciaAtiva}, {"valor_30min_ativo", t.Valor30Ativo}, {"funciona_24h", t.Funciona24h},
        {"diaria_ativa", t.DiariaAtiva}, {"noturno_ativo", t.NoturnoAtivo}, {"hora_abertura", Horario(t.Abertura)},
        {"hora_fechamento", Horario(t.Fechamento)}, {"hora_fim_noturno", Horario(t.FimNoturno)},
        {"mensagem_entrada", t.Mensagem}};
    for (int n = 1; n <= 6; ++n) {
        j[Chave("valor_%dh", n)] = Reais(t.Horas[static_cast<size_t>(n - 1)]);
        j[Chave("hora_%d_ativa", n)] = t.HoraAtiva[static_cast<size_t>(n - 1)];
    }
    // The replace handler swaps invalid UTF-8 in strings for a replacement character instead of
    // throwing.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
} // namespace

std::array<TTarifa, 7> TSqlTarifas::Semana(int64_t empresaId)
{
    // Each default tariff gets its weekday index before any row is read, so days without a row
    // still come back set.
    std::array<TTarifa, 7> dias;
    for (int d = 0; d < 7; ++d)
        dias[static_cast<size_t>(d)].Dia = d;
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar("SELECT dia_semana, dados FROM tarifas WHERE empresa_id = ?");
    cmd.Ligar(empresaId);
    while (cmd.Passo())
        Ler(nlohmann::json::parse(cmd.Texto(1), nullptr, false), dias[static_cast<size_t>(cmd.Inteiro(0))]);
    return dias;
}

void TSqlTarifas::Salvar(int64_t empresaId, const std::vector<TTarifa>& dias)
{
    auto trava = FDb.Travar();
    // All days are written in one transaction; days missing from the vector keep their stored
    // rows.
    TTransacao tx(FDb);
    for (const auto& t : dias)
        FDb.Preparar("INSERT INTO tarifas (empresa_id, dia_semana, dados) VALUES (?, ?, ?) "
                     "ON CONFLICT (empresa_id, dia_semana) DO UPDATE SET dados = excluded.dados")
            .Ligar(empresaId, t.Dia, Escrever(t))
            .Executar();
    tx.Confirmar();
}
