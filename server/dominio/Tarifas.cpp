#include "Tarifas.h"

#include <cstdio>

namespace {
std::string Chave(const char* Modelo, int N)
{
    char Texto[24];
    std::snprintf(Texto, sizeof Texto, Modelo, N);
    return Texto;
}

// A fixed week (2 March 2025 is a Sunday) so that a simulation never depends on today.
int64_t DiaDeReferencia(int Dia)
{
    return SegundosLocais(2025, 3, 2 + Dia, 0, 0);
}

bool DiaDaSemanaValido(int64_t Dia)
{
    return Dia >= 0 && Dia <= 6;
}
} // namespace

std::optional<std::string> AplicarTarifa(const nlohmann::json& Corpo, TTarifa& T)
{
    const auto Invalido = [](const std::string& K) { return "O campo \"" + K + "\" tem um valor inválido."; };
    const auto Tem = [&](const std::string& K) { return Corpo.contains(K) && !Corpo[K].is_null(); };
    const auto Dinheiro = [&](const std::string& K, int64_t& Destino) -> bool {
        if (!Tem(K))
            return true;
        const auto V = LerCentavos(Corpo[K]);
        if (V)
            Destino = *V;
        return V.has_value();
    };
    const auto Flag = [&](const std::string& K, bool& Destino) -> bool {
        if (!Tem(K))
            return true;
        if (!Corpo[K].is_boolean())
            return false;
        Destino = Corpo[K].get<bool>();
        return true;
    };
    const auto Minutos = [&](const std::string& K, int64_t& Destino) -> bool {
        if (!Tem(K))
            return true;
        if (!Corpo[K].is_number_integer() || Corpo[K].get<int64_t>() < 0 || Corpo[K].get<int64_t>() > 1440)
            return false;
        Destino = Corpo[K].get<int64_t>();
        return true;
    };
    const auto Hora = [&](const std::string& K, int& Destino) -> bool {
        if (!Tem(K))
            return true;
        const int V = Corpo[K].is_string() ? LerHora(Corpo[K].get<std::string>()) : -1;
        if (V >= 0)
            Destino = V;
        return V >= 0;
    };
    if (!Minutos("tolerancia", T.Tolerancia))
        return Invalido("tolerancia");
    if (!Minutos("tolerancia_horas", T.GracaHoras))
        return Invalido("tolerancia_horas");
    for (const char* K : {"valor_30min", "diaria", "valor_noturno"}) {
        int64_t& Destino = std::string(K) == "valor_30min" ? T.Valor30
            : std::string(K) == "diaria"                   ? T.Diaria
                                                           : T.Noturno;
        if (!Dinheiro(K, Destino))
            return Invalido(K);
    }
    for (int N = 1; N <= 6; ++N) {
        if (!Dinheiro(Chave("valor_%dh", N), T.Horas[static_cast<size_t>(N - 1)]))
            return Invalido(Chave("valor_%dh", N));
        bool Ativa = T.HoraAtiva[static_cast<size_t>(N - 1)];
        if (!Flag(Chave("hora_%d_ativa", N), Ativa))
            return Invalido(Chave("hora_%d_ativa", N));
        T.HoraAtiva[static_cast<size_t>(N - 1)] = N == 1 || Ativa;
    }
    const std::pair<const char*, bool*> Flags[]
        = {{"tolerancia_ativa", &T.ToleranciaAtiva}, {"valor_30min_ativo", &T.Valor30Ativo},
            {"funciona_24h", &T.Funciona24h}, {"diaria_ativa", &T.DiariaAtiva}, {"noturno_ativo", &T.NoturnoAtivo}};
    for (const auto& [K, Destino] : Flags)
        if (!Flag(K, *Destino))
            return Invalido(K);
    // A lot that never closes has no opening hours: whatever the hidden boxes still hold is ignored.
    const std::pair<const char*, int*> Horarios[]
        = {{"hora_abertura", &T.Abertura}, {"hora_fechamento", &T.Fechamento}, {"hora_fim_noturno", &T.FimNoturno}};
    for (const auto& [K, Destino] : Horarios) {
        const bool DeAbertura = Destino != &T.FimNoturno;
        if (!(DeAbertura && T.Funciona24h) && !Hora(K, *Destino))
            return Invalido(K);
    }
    if (Tem("mensagem_entrada")) {
        if (!Corpo["mensagem_entrada"].is_string() || Corpo["mensagem_entrada"].get<std::string>().size() > 500)
            return Invalido("mensagem_entrada");
        T.Mensagem = Corpo["mensagem_entrada"].get<std::string>();
    }
    if (!T.Funciona24h && T.Fechamento <= T.Abertura)
        return "O horário de fechamento deve ser depois da abertura.";
    return std::nullopt;
}

TResultado<TTarifa> AlterarTarifa(TAmbiente& A, int64_t EmpresaId, int Dia, const nlohmann::json& Alteracoes)
{
    TTarifa T = A.Banco.Tarifas().Semana(EmpresaId)[static_cast<size_t>(Dia)];
    if (auto Problema = AplicarTarifa(Alteracoes, T))
        return Invalido(*Problema);
    A.Banco.Tarifas().Salvar(EmpresaId, {T});
    return T;
}

TResultado<std::array<TTarifa, 7>> CopiarTarifa(
    TAmbiente& A, int64_t EmpresaId, int Origem, const std::vector<int64_t>& Para)
{
    // A week has seven days: a longer list is no copy anyone meant.
    if (Para.empty() || Para.size() > 7)
        return Invalido("Escolha os dias de destino.");
    const TTarifa Modelo = A.Banco.Tarifas().Semana(EmpresaId)[static_cast<size_t>(Origem)];
    std::vector<TTarifa> Copias;
    for (const int64_t Dia : Para) {
        if (!DiaDaSemanaValido(Dia))
            return Invalido("Dia da semana inválido.");
        TTarifa T = Modelo;
        T.Dia = static_cast<int>(Dia);
        Copias.push_back(T);
    }
    A.Banco.Tarifas().Salvar(EmpresaId, Copias);
    return A.Banco.Tarifas().Semana(EmpresaId);
}

TResultado<TSimulacao> Simular(TAmbiente& A, int64_t EmpresaId, const TPedidoSimulacao& Pedido)
{
    const int Hora = Pedido.Hora ? LerHora(*Pedido.Hora) : 8 * 60;
    if (!Pedido.Dia || !DiaDaSemanaValido(*Pedido.Dia) || !Pedido.Minutos || *Pedido.Minutos < 0
        || *Pedido.Minutos > 60 * 24 * 31 || Hora < 0)
        return Invalido("Informe o dia, a hora e a permanência.");
    TSimulacao S;
    S.Entrada = DiaDeReferencia(static_cast<int>(*Pedido.Dia)) + Hora * 60;
    S.Saida = S.Entrada + *Pedido.Minutos * 60;
    S.Cobranca = Cobrar(A.Banco.Tarifas().Semana(EmpresaId), S.Entrada, S.Saida, TModalidade::Avulso);
    return S;
}
