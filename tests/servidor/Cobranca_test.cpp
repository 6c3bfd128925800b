// The charge engine over a table of stays on a week with two tariffs for
// 24-hour days and opening hours on Monday and Tuesday.
#include <gtest/gtest.h>

#include "Cobranca.h"

#include <tuple>

namespace {
TSemana Semana()
{
    TSemana s;
    for (int d = 0; d < 7; ++d) {
        TTarifa& t = s[static_cast<size_t>(d)];
        t.Dia = d;
        t.Tolerancia = 10;
        t.ToleranciaAtiva = true;
        t.Valor30 = 500;
        t.Horas = {1000, 500, 500, 9999, 9999, 9999};
        t.HoraAtiva = {true, true, true, false, false, false};
        t.GracaHoras = 10;
        t.Diaria = 4000;
        t.DiariaAtiva = true;
        t.Noturno = 2000;
        t.NoturnoAtivo = true;
    }
    s[0].Horas = {2000, 800, 800, 0, 0, 0}; // Sunday is dearer
    s[0].Diaria = 5000;
    for (int d : {1, 2}) {
        s[static_cast<size_t>(d)].Funciona24h = false;
        s[static_cast<size_t>(d)].Abertura = 8 * 60;
        s[static_cast<size_t>(d)].Fechamento = 18 * 60;
    }
    return s;
}

// 1 March 2025 is a Saturday.
int64_t Em(int dia, int hora, int minuto)
{
    return SegundosLocais(2025, 3, dia, hora, minuto);
}
} // namespace

TEST(Cobranca, TabelaDePermanencias)
{
    struct TCaso {
        const char* Nome;
        int64_t Entrada, Saida;
        int64_t Valor;
        size_t Trechos;
    };
    const TCaso casos[] = {
        {"dentro da tolerância", Em(1, 14, 0), Em(1, 14, 10), 0, 1},
        {"um minuto além da tolerância", Em(1, 14, 0), Em(1, 14, 11), 500, 1},
        {"30 minutos", Em(1, 14, 0), Em(1, 14, 30), 500, 1},
        {"31 minutos já é uma hora", Em(1, 14, 0), Em(1, 14, 31), 1000, 1},
        {"graça antes da segunda hora", Em(1, 14, 0), Em(1, 15, 10), 1000, 1},
        {"passou da graça", Em(1, 14, 0), Em(1, 15, 11), 1500, 1},
        {"três faixas", Em(1, 10, 0), Em(1, 13, 0), 2000, 1},
        {"além da última faixa repete a última", Em(1, 10, 0), Em(1, 15, 0), 3000, 1},
        {"diária é o teto do dia", Em(1, 8, 0), Em(1, 18, 0), 4000, 1},
        // Saturday's first hour, then Sunday's second hour; no night (gone before 06:00).
        {"meia-noite para outro dia", Em(1, 23, 0), Em(2, 1, 0), 1800, 2},
        // The half-hour price covers the whole run, charged on Saturday's side.
        {"meia hora atravessando a meia-noite", Em(1, 23, 50), Em(2, 0, 10), 500, 2},
        {"41 minutos atravessando a meia-noite", Em(1, 23, 40), Em(2, 0, 21), 1000, 2},
        // Saturday 4h, the night, then Sunday hours 5..12 capped by Sunday's daily rate.
        {"pernoite em dias de 24 horas", Em(1, 20, 0), Em(2, 8, 0), 2500 + 2000 + 5000, 3},
        // Monday's hour before closing, the night, Tuesday's first half hour.
        {"quem dorme paga os dois dias e a noite", Em(3, 17, 0), Em(4, 8, 30), 1000 + 2000 + 500, 3},
        {"entrou com o pátio fechado", Em(3, 5, 0), Em(3, 9, 0), 1000, 1},
        {"entrou e saiu com o pátio fechado", Em(3, 19, 0), Em(3, 19, 40), 0, 0},
    };
    const TSemana s = Semana();
    for (const auto& c : casos) {
        const TCobranca r = Cobrar(s, c.Entrada, c.Saida, TModalidade::Avulso);
        int64_t soma = 0;
        for (const auto& t : r.Trechos)
            soma += t.Valor;
        EXPECT_EQ(r.Valor, c.Valor) << c.Nome;
        EXPECT_EQ(soma, r.Valor) << c.Nome << ": os trechos somam o total";
        EXPECT_EQ(r.Trechos.size(), c.Trechos) << c.Nome;
    }
}

// Without tolerance and half-hour price, any stay pays its first hour, even one of seconds that
// crosses midnight.
TEST(Cobranca, SegundosSemToleranciaPagamAPrimeiraHora)
{
    TSemana s = Semana();
    for (TTarifa& t : s) {
        t.ToleranciaAtiva = false;
        t.Valor30Ativo = false;
    }
    for (const auto& [Nome, Entrada, Saida] : {std::tuple{"dentro do dia", Em(1, 14, 0), Em(1, 14, 0) + 50},
             std::tuple{"atravessando a meia-noite", Em(2, 0, 0) - 30, Em(2, 0, 0) + 20}}) {
        const TCobranca r = Cobrar(s, Entrada, Saida, TModalidade::Avulso);
        EXPECT_EQ(r.Valor, 1000) << Nome;
    }
    EXPECT_EQ(Cobrar(s, Em(1, 14, 0), Em(1, 14, 0), TModalidade::Avulso).Valor, 0) << "no time, nothing owed";
}

TEST(Cobranca, TrechosDescrevemDiaHorarioEDiaria)
{
    const auto r = Cobrar(Semana(), Em(1, 20, 0), Em(2, 8, 0), TModalidade::Avulso);
    ASSERT_EQ(r.Trechos.size(), 3u);
    EXPECT_EQ(r.Trechos[0].Descricao, "Sáb 01/03 20:00-00:00 (4h00)");
    EXPECT_EQ(r.Trechos[1].Descricao, "Pernoite Sáb/Dom");
    EXPECT_EQ(r.Trechos[2].Descricao, "Dom 02/03 00:00-08:00 (8h00) diária");
    EXPECT_EQ(r.Minutos, 12 * 60);
    EXPECT_EQ(r.DiaTarifa, 6);
}

TEST(Cobranca, MensalistaCortesiaEServicoNaoPagamEstadia)
{
    for (auto m : {TModalidade::Mensalista, TModalidade::Cortesia, TModalidade::Servico}) {
        const auto r = Cobrar(Semana(), Em(1, 8, 0), Em(2, 20, 0), m);
        EXPECT_EQ(r.Valor, 0);
        ASSERT_EQ(r.Trechos.size(), 1u);
        EXPECT_EQ(r.Trechos[0].Valor, 0);
    }
}

TEST(Cobranca, DiasDaSemanaEDuracao)
{
    EXPECT_EQ(DiaDaSemana(Em(1, 12, 0)), 6);
    EXPECT_EQ(DiaDaSemana(Em(2, 0, 0)), 0);
    EXPECT_EQ(DiaDaSemana(Em(3, 23, 59)), 1);
    EXPECT_EQ(DuracaoTexto(45), "45 min");
    EXPECT_EQ(DuracaoTexto(125), "2h05");
    EXPECT_EQ(DuracaoTexto(1440 + 200), "1d 3h20");
}
