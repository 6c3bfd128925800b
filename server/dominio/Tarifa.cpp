#include "Tarifa.h"

#include <cstdio>

int TTarifa::HorasAtivas() const
{
    int N = 1;
    while (N < 6 && HoraAtiva[N])
        ++N;
    return N;
}

int64_t TTarifa::ValorDaHora(int64_t N) const
{
    const int Ultima = HorasAtivas();
    return Horas[static_cast<size_t>(N < Ultima ? N : Ultima) - 1];
}

const char* NomeDia(int Dia)
{
    static const char* const Nomes[]
        = {"Domingo", "Segunda-feira", "Terça-feira", "Quarta-feira", "Quinta-feira", "Sexta-feira", "Sábado"};
    return Nomes[((Dia % 7) + 7) % 7];
}

const char* NomeDiaCurto(int Dia)
{
    static const char* const Nomes[] = {"Dom", "Seg", "Ter", "Qua", "Qui", "Sex", "Sáb"};
    return Nomes[((Dia % 7) + 7) % 7];
}

int LerHora(const std::string& Texto)
{
    int H = 0, M = 0;
    char Resto = 0;
    if (Texto.size() != 5 || std::sscanf(Texto.c_str(), "%2d:%2d%c", &H, &M, &Resto) != 2)
        return -1;
    if (H < 0 || H > 23 || M < 0 || M > 59)
        return -1;
    return H * 60 + M;
}

std::string EscreverHora(int Minutos)
{
    char Texto[8];
    std::snprintf(Texto, sizeof Texto, "%02d:%02d", (Minutos / 60) % 24, Minutos % 60);
    return Texto;
}

#include <cmath>

double EmReais(int64_t Centavos)
{
    return static_cast<double>(Centavos) / 100.0;
}

std::optional<int64_t> LerCentavos(const nlohmann::json& Valor)
{
    if (!Valor.is_number())
        return std::nullopt;
    const double Reais = Valor.get<double>();
    if (!std::isfinite(Reais) || Reais < 0 || Reais > 10'000'000)
        return std::nullopt;
    return std::llround(Reais * 100.0);
}

namespace {
std::string Chave(const char* Modelo, int N)
{
    char Texto[24];
    std::snprintf(Texto, sizeof Texto, Modelo, N);
    return Texto;
}
} // namespace

nlohmann::json TarifaJson(const TTarifa& T)
{
    nlohmann::json J{{"dia_semana", T.Dia}, {"nome_dia", NomeDia(T.Dia)}, {"tolerancia", T.Tolerancia},
        {"tolerancia_ativa", T.ToleranciaAtiva}, {"valor_30min", EmReais(T.Valor30)}};
    for (int N = 1; N <= 6; ++N) {
        J[Chave("valor_%dh", N)] = EmReais(T.Horas[static_cast<size_t>(N - 1)]);
        J[Chave("hora_%d_ativa", N)] = N == 1 || T.HoraAtiva[static_cast<size_t>(N - 1)];
    }
    J["valor_30min_ativo"] = T.Valor30Ativo;
    J["tolerancia_horas"] = T.GracaHoras;
    J["funciona_24h"] = T.Funciona24h;
    J["hora_abertura"] = EscreverHora(T.Abertura);
    J["hora_fechamento"] = EscreverHora(T.Fechamento);
    J["diaria"] = EmReais(T.Diaria);
    J["diaria_ativa"] = T.DiariaAtiva;
    J["valor_noturno"] = EmReais(T.Noturno);
    J["noturno_ativo"] = T.NoturnoAtivo;
    J["hora_fim_noturno"] = EscreverHora(T.FimNoturno);
    J["mensagem_entrada"] = T.Mensagem;
    J["horas_ativas"] = T.HorasAtivas();
    J["valor_hora_adicional"] = EmReais(T.ValorDaHora(T.HorasAtivas()));
    nlohmann::json Tabela = nlohmann::json::array();
    int64_t Acumulado = 0;
    for (int N = 1; N <= 6; ++N) {
        Acumulado += T.ValorDaHora(N);
        Tabela.push_back({{"hora", N}, {"acumulado", EmReais(Acumulado)}});
    }
    J["tabela_horas"] = Tabela;
    return J;
}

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
    const std::pair<const char*, int*> Horarios[]
        = {{"hora_abertura", &T.Abertura}, {"hora_fechamento", &T.Fechamento}, {"hora_fim_noturno", &T.FimNoturno}};
    for (const auto& [K, Destino] : Horarios)
        if (!Hora(K, *Destino))
            return Invalido(K);
    if (Tem("mensagem_entrada")) {
        if (!Corpo["mensagem_entrada"].is_string() || Corpo["mensagem_entrada"].get<std::string>().size() > 500)
            return Invalido("mensagem_entrada");
        T.Mensagem = Corpo["mensagem_entrada"].get<std::string>();
    }
    if (!T.Funciona24h && T.Fechamento <= T.Abertura)
        return "O horário de fechamento deve ser depois da abertura.";
    return std::nullopt;
}
