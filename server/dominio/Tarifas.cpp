/*
 * Validates a JSON body and applies it to a weekday tariff, then persists the day or copies it to
 * other days, and simulates a charge for a stay. AplicarTarifa writes into the TTarifa it is given
 * as it goes, so its callers work on a copy read from the week and save only after it returns no
 * problem. A simulation places the stay in a fixed reference week and hands the loaded week to
 * Cobrar.
 */
#include "Tarifas.h"

#include <cstdio>

#include "Texto.h"

namespace {
// Fills in a key template, e.g. "valor_%dh" with 3 gives "valor_3h".
std::string Chave(const char* modelo, int n)
{
    char texto[24];
    std::snprintf(texto, sizeof texto, modelo, n);
    return texto;
}

// A fixed week (2 March 2025 is a Sunday) so that a simulation never depends on today.
int64_t DiaDeReferencia(int dia)
{
    // The day of the week is added to the day of the month, so 0..6 gives 2..8 March, with Sunday
    // through Saturday matching NomeDia.
    return SegundosLocais(2025, 3, 2 + dia, 0, 0);
}

bool DiaDaSemanaValido(int64_t dia)
{
    return dia >= 0 && dia <= 6;
}
} // namespace

std::optional<std::string> AplicarTarifa(const nlohmann::json& corpo, TTarifa& t)
{
    const auto invalido = [](const std::string& k) { return "O campo \"" + k + "\" tem um valor inválido."; };
    // An absent key and a null key are treated alike, so sending null leaves the field unchanged.
    const auto Tem = [&](const std::string& k) { return corpo.contains(k) && !corpo[k].is_null(); };
    // Each reader returns true and leaves the destination untouched when the key is missing. It
    // returns false only when the value is present but of the wrong type or out of range.
    const auto dinheiro = [&](const std::string& k, int64_t& destino) -> bool {
        if (!Tem(k))
            return true;
        const auto v = LerCentavos(corpo[k]);
        if (v)
            destino = *v;
        return v.has_value();
    };
    const auto flag = [&](const std::string& k, bool& destino) -> bool {
        if (!Tem(k))
            return true;
        if (!corpo[k].is_boolean())
            return false;
        destino = corpo[k].get<bool>();
        return true;
    };
    const auto minutos = [&](const std::string& k, int64_t& destino) -> bool {
        if (!Tem(k))
            return true;
        // Durations must be whole minutes from 0 to 1440. A value such as 15.0 is not an integer,
        // so it is refused.
        if (!corpo[k].is_number_integer() || corpo[k].get<int64_t>() < 0 || corpo[k].get<int64_t>() > 1440)
            return false;
        destino = corpo[k].get<int64_t>();
        return true;
    };
    const auto hora = [&](const std::string& k, int& destino) -> bool {
        if (!Tem(k))
            return true;
        const int v = corpo[k].is_string() ? LerHora(corpo[k].get<std::string>()) : -1;
        if (v >= 0)
            destino = v;
        return v >= 0;
    };
    if (!minutos("tolerancia", t.Tolerancia))
        return invalido("tolerancia");
    if (!minutos("tolerancia_horas", t.GracaHoras))
        return invalido("tolerancia_horas");
    for (const char* k : {"valor_30min", "diaria", "valor_noturno"}) {
        int64_t& destino = std::string(k) == "valor_30min" ? t.Valor30
            : std::string(k) == "diaria"                   ? t.Diaria
                                                           : t.Noturno;
        if (!dinheiro(k, destino))
            return invalido(k);
    }
    for (int n = 1; n <= 6; ++n) {
        if (!dinheiro(Chave("valor_%dh", n), t.Horas[static_cast<size_t>(n - 1)]))
            return invalido(Chave("valor_%dh", n));
        bool ativa = t.HoraAtiva[static_cast<size_t>(n - 1)];
        if (!flag(Chave("hora_%d_ativa", n), ativa))
            return invalido(Chave("hora_%d_ativa", n));
        // The first band is forced on whatever the body says, which keeps HorasAtivas at least 1.
        t.HoraAtiva[static_cast<size_t>(n - 1)] = n == 1 || ativa;
    }
    const std::pair<const char*, bool*> flags[]
        = {{"tolerancia_ativa", &t.ToleranciaAtiva}, {"valor_30min_ativo", &t.Valor30Ativo},
            {"funciona_24h", &t.Funciona24h}, {"diaria_ativa", &t.DiariaAtiva}, {"noturno_ativo", &t.NoturnoAtivo}};
    // These flags are applied before the opening hours, so a funciona_24h sent in the same body
    // decides whether the opening-hours loop below reads or skips the opening and closing times.
    for (const auto& [K, Destino] : flags)
        if (!flag(K, *Destino))
            return invalido(K);
    // A lot that never closes has no opening hours: whatever the hidden boxes still hold is ignored.
    const std::pair<const char*, int*> horarios[]
        = {{"hora_abertura", &t.Abertura}, {"hora_fechamento", &t.Fechamento}, {"hora_fim_noturno", &t.FimNoturno}};
    for (const auto& [K, Destino] : horarios) {
        const bool deAbertura = Destino != &t.FimNoturno;
        // When the lot runs 24 hours, the opening and closing keys are never read, not even to
        // check them. The end of the night period is always validated.
        if (!(deAbertura && t.Funciona24h) && !hora(K, *Destino))
            return invalido(K);
    }
    if (Tem("mensagem_entrada")) {
        if (!corpo["mensagem_entrada"].is_string())
            return invalido("mensagem_entrada");
        const std::string mensagem = corpo["mensagem_entrada"].get<std::string>();
        if (auto problema = ProblemaDoTexto(mensagem, "mensagem_entrada", 500))
            return problema;
        t.Mensagem = mensagem;
    }
    // An overnight schedule such as 22:00 to 06:00 is refused; this check only applies to lots
    // that close.
    if (!t.Funciona24h && t.Fechamento <= t.Abertura)
        return "O horário de fechamento deve ser depois da abertura.";
    return std::nullopt;
}

TResultado<TTarifa> AlterarTarifa(TAmbiente& a, int64_t empresaId, int dia, const nlohmann::json& alteracoes)
{
    // The day's current values are the starting point, so keys left out of the body keep them. If
    // the body is refused, nothing is saved.
    TTarifa t = a.Banco.Tarifas().Semana(empresaId)[static_cast<size_t>(dia)];
    if (auto problema = AplicarTarifa(alteracoes, t))
        return Invalido(*problema);
    // Only the changed day is passed to Salvar.
    a.Banco.Tarifas().Salvar(empresaId, {t});
    return t;
}

TResultado<std::array<TTarifa, 7>> CopiarTarifa(
    TAmbiente& a, int64_t empresaId, int origem, const std::vector<int64_t>& para)
{
    // A week has seven days: a longer list is no copy anyone meant.
    if (para.empty() || para.size() > 7)
        return Invalido("Escolha os dias de destino.");
    const TTarifa modelo = a.Banco.Tarifas().Semana(empresaId)[static_cast<size_t>(origem)];
    std::vector<TTarifa> copias;
    // Each target day is checked before anything is saved, so a single invalid entry (such as the
    // -1 that marks a non-number) saves none of the copies.
    for (const int64_t dia : para) {
        if (!DiaDaSemanaValido(dia))
            return Invalido("Dia da semana inválido.");
        TTarifa t = modelo;
        t.Dia = static_cast<int>(dia);
        copias.push_back(t);
    }
    a.Banco.Tarifas().Salvar(empresaId, copias);
    // The week is read again after saving, so the answer shows all seven days as stored.
    return a.Banco.Tarifas().Semana(empresaId);
}

TResultado<TSimulacao> Simular(TAmbiente& a, int64_t empresaId, const TPedidoSimulacao& pedido)
{
    // An absent Hora means 08:00 (480 minutes). A malformed Hora gives -1, which the check below
    // refuses.
    const int hora = pedido.Hora ? LerHora(*pedido.Hora) : 8 * 60;
    // A stay can last at most 31 days (44640 minutes).
    if (!pedido.Dia || !DiaDaSemanaValido(*pedido.Dia) || !pedido.Minutos || *pedido.Minutos < 0
        || *pedido.Minutos > 60 * 24 * 31 || hora < 0)
        return Invalido("Informe o dia, a hora e a permanência.");
    TSimulacao s;
    // For example, Dia 1, Hora "10:30" and 90 minutes give an entry 37800 seconds after the
    // reference Monday, and an exit 5400 seconds after the entry.
    s.Entrada = DiaDeReferencia(static_cast<int>(*pedido.Dia)) + hora * 60;
    s.Saida = s.Entrada + *pedido.Minutos * 60;
    s.Cobranca = Cobrar(a.Banco.Tarifas().Semana(empresaId), s.Entrada, s.Saida, TModalidade::Avulso);
    return s;
}
