/*
 * Table tests for the Brazilian-format helpers: money written and read back, durations,
 * conversions between ISO and day/month/year dates, server timestamps read into local time, and
 * taxpayer numbers with their check digits and layout. Each test lists inputs beside the expected
 * outputs, and ConfereConversoes runs the text-to-text cases, printing the input that failed. The
 * file's own main fixes the time zone at UTC-3 before Qt starts, so the timestamp cases, which
 * shift by three hours, hold on any machine.
 */
#include "Rvx.Format.h"

#include <QCoreApplication>
#include <QDate>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

struct TCasoTexto {
    const char* Entrada;
    const char* Esperado;
};

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

// Runs each case through the given converter and, on a mismatch, prints the input in quotes so
// blank and whitespace inputs stay visible.
void ConfereConversoes(QString (*converter)(const QString&), std::initializer_list<TCasoTexto> casos)
{
    for (const TCasoTexto& caso : casos)
        EXPECT_EQ(converter(U(caso.Entrada)), U(caso.Esperado)) << '"' << caso.Entrada << '"';
}

// ---- money ----

TEST(FormatarMoeda, ValoresComMilharesCentavosESinal)
{
    // Halves round away from zero even when the double lies just below the half: 2.675 is stored
    // slightly under it and still gives 2,68; values of a thousand or more get '.' every three
    // digits.
    const struct {
        double Valor;
        const char* Esperado;
    } casos[] = {
        {0, "R$ 0,00"},
        {0.5, "R$ 0,50"},
        {1234.5, "R$ 1.234,50"},
        {1234.56, "R$ 1.234,56"},
        {999.999, "R$ 1.000,00"},
        {1234567.891, "R$ 1.234.567,89"},
        {-3, "R$ -3,00"},
        {-1234.5, "R$ -1.234,50"},
        {1.005, "R$ 1,01"}, // stored as 1.00499...; a cashier reads 1,005 and expects 1,01
        {0.285, "R$ 0,29"},
        {2.675, "R$ 2,68"},
        {-0.005, "R$ -0,01"}, // halves away from zero on the negative side too
        {-0.001, "R$ 0,00"}, // rounds to nothing: no lone minus sign
        {100, "R$ 100,00"},
        {100000, "R$ 100.000,00"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(FormatarMoeda(caso.Valor), U(caso.Esperado)) << caso.Valor;
}

TEST(FormatarMoeda, NoTextoOSimboloNaoSeSeparaDoValor)
{
    // A no-break space, U+00A0, after R$ keeps the symbol and the number on one line when the text
    // wraps.
    EXPECT_EQ(FormatarMoedaNoTexto(1234.5), U("R$\u00A01.234,50"));
    EXPECT_EQ(FormatarMoedaNoTexto(-3), U("R$\u00A0-3,00"));
}

TEST(LerMoeda, TextosAceitos)
{
    // Once a ',' is present it is the decimal mark and every '.' is dropped as thousands, so
    // "1,2.3" reads 1,23; without a ',' the '.' is the decimal mark, so "1.234" reads 1.234.
    const struct {
        const char* Texto;
        double Valor;
    } casos[] = {
        {"R$ 1.234,56", 1234.56}, {"r$1.234,56", 1234.56}, {"12,5", 12.5}, {"12.5", 12.5},
        {"1.234", 1.234}, // without "," the "." is the decimal mark
        {"  7,00 \t", 7}, {"R$ 0,00", 0}, {"1.234.567,8", 1234567.8}, {"\n3\r", 3},
        {"1,2.3", 1.23}, // every "." goes once there is a ","
    };
    for (const auto& caso : casos) {
        double valor = -1;
        EXPECT_TRUE(LerMoeda(U(caso.Texto), valor)) << caso.Texto;
        EXPECT_DOUBLE_EQ(valor, caso.Valor) << caso.Texto;
    }
}

TEST(LerMoeda, TextosRecusadosDeixamZero)
{
    // Negative amounts, a bare symbol, text, two commas, an inner space, trailing letters and
    // values outside the double range all fail, and the output is set to 0 even though it held 99.
    for (const char* texto :
        {"", "   ", "R$", "-5", "R$ -1,00", "abc", "12,5,3", "1 234", "12,5x", "inf", "nan", "1e999"}) {
        double valor = 99;
        EXPECT_FALSE(LerMoeda(U(texto), valor)) << texto;
        EXPECT_EQ(valor, 0) << texto;
    }
}

TEST(LerMoeda, LeDeVoltaOQueFormatarMoedaEscreve)
{
    // Whatever FormatarMoeda writes, including thousand separators, must read back to the same
    // value.
    for (double valor : {0.0, 0.01, 12.5, 1234.56, 98765432.1}) {
        double lido = -1;
        ASSERT_TRUE(LerMoeda(FormatarMoeda(valor), lido)) << valor;
        EXPECT_DOUBLE_EQ(lido, valor);
    }
}

// ---- durations ----

TEST(FormatarDuracao, FaixasDeMinutosHorasEDias)
{
    // Under 60 minutes shows minutes, under 1440 hours and two-digit minutes, then days and
    // two-digit hours, dropping the rest: 1499 min is 1 day 59 min and shows "1d 00h"; 4740 = 3 ×
    // 1440 + 420 gives "3d 07h"; negatives show "0 min".
    const struct {
        qint64 Minutos;
        const char* Esperado;
    } casos[] = {
        {-5, "0 min"},
        {0, "0 min"},
        {59, "59 min"},
        {60, "1h 00min"},
        {65, "1h 05min"},
        {1439, "23h 59min"},
        {1440, "1d 00h"},
        {1500, "1d 01h"},
        {1499, "1d 00h"},
        {4740, "3d 07h"},
        {14400 * 10, "100d 00h"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(FormatarDuracao(caso.Minutos), U(caso.Esperado)) << caso.Minutos;
}

// ---- dates ----

TEST(DataIsoParaBr, Casos)
{
    // An ISO date, with or without a time part, becomes day/month/year; any text not in that
    // shape, such as one with a one-digit day, comes back unchanged.
    ConfereConversoes(DataIsoParaBr,
        {{"2024-05-01", "01/05/2024"}, {"2024-05-01T10:00:00", "01/05/2024"},
            {"2024-12-31T23:59:59.123Z", "31/12/2024"}, {"", ""}, {"01/05/2024", "01/05/2024"},
            {"2024-05-1", "2024-05-1"}, // too short
            {"2024/05/01", "2024/05/01"}, {"abc", "abc"}});
}

TEST(DataBrParaIso, Casos)
{
    // Trims blanks and accepts one-digit day and month and a two-digit year; impossible dates
    // (31/02, 29/02 in a non-leap year, day or month 0 or 13) and any other shape give "".
    ConfereConversoes(DataBrParaIso,
        {{"01/05/2024", "2024-05-01"}, {"  01/05/2024 ", "2024-05-01"}, {"1/5/2024", "2024-05-01"},
            {"29/02/2024", "2024-02-29"}, {"31/12/1999", "1999-12-31"}, {"01/05/24", "2024-05-01"}, {"31/02/2024", ""},
            {"29/02/2023", ""}, {"13/13/2024", ""}, {"00/05/2024", ""}, {"2024-05-01", ""}, {"05/2024", ""},
            {"01/05/2024/1", ""}, {"a1/05/2024", ""}, {"01/05/20245", ""}, {"", ""}});
}

TEST(DataBrParaIso, AnoDeDoisDigitosCaiNosCemAnosQueComecamHaCinquenta)
{
    // With a current year ending in 25, "25" reads as that year and "75" as the year fifty years
    // before, the first year of the window.
    const int ano = QDate::currentDate().year();
    const int recente = ano % 100;
    const int antigo = (ano - 50) % 100; // the window's first year
    EXPECT_EQ(DataBrParaIso(QStringLiteral("01/01/%1").arg(recente, 2, 10, QLatin1Char('0'))),
        QStringLiteral("%1-01-01").arg(ano));
    EXPECT_EQ(DataBrParaIso(QStringLiteral("01/01/%1").arg(antigo, 2, 10, QLatin1Char('0'))),
        QStringLiteral("%1-01-01").arg(ano - 50));
}

// main() runs these at UTC-3 (fixed, no daylight saving).
TEST(LerDataHoraIso, SempreEmHoraLocal)
{
    const QDateTime meioDia(QDate(2024, 5, 1), QTime(12, 0));
    // Each text is 15:00 UTC in a different notation, so each must read as 12:00 local at UTC-3; a
    // text without an offset counts as UTC, and surrounding blanks are trimmed.
    for (const char* texto : {"2024-05-01T15:00:00Z", "2024-05-01T15:00:00", "2024-05-01T12:00:00-03:00",
             "2024-05-01T17:00:00+02:00", "2024-05-01T15:00:00.000Z", " 2024-05-01T15:00:00Z "}) {
        const QDateTime lido = LerDataHoraIso(U(texto));
        ASSERT_TRUE(lido.isValid()) << texto;
        EXPECT_EQ(lido.timeSpec(), Qt::LocalTime) << texto;
        EXPECT_EQ(lido.date(), meioDia.date()) << texto;
        EXPECT_EQ(lido.time(), meioDia.time()) << texto;
    }
}

TEST(LerDataHoraIso, GuardaOsMilissegundosEAtravessaOsDias)
{
    // 01:30 UTC minus three hours falls on the previous day, 22:30, keeping the 250 ms.
    const QDateTime lido = LerDataHoraIso(U("2024-05-01T01:30:00.250Z"));
    EXPECT_EQ(lido.date(), QDate(2024, 4, 30));
    EXPECT_EQ(lido.time(), QTime(22, 30, 0, 250));
}

TEST(LerDataHoraIso, TextoQueNaoLeDaDataVazia)
{
    // An empty text, a month 13, an hour 25 and the day/month/year form all give an invalid
    // date-time.
    for (const char* texto : {"", "abc", "2024-13-01T10:00:00Z", "2024-05-01T25:00:00", "01/05/2024 10:00"})
        EXPECT_FALSE(LerDataHoraIso(U(texto)).isValid()) << texto;
}

// The server's own form is read by hand; every text must read as Qt's ISO parser reads it.
TEST(LerDataHoraIso, LeituraDiretaIgualAoLeitorGeral)
{
    // Reference reader: it first tries the text with 'Z' appended, so a text without an offset
    // reads as UTC, then the text as given; a result still in local time is taken as UTC, and the
    // result is converted to local time.
    const auto peloQt = [](const QString& texto) {
        const QString limpo = texto.trimmed();
        QDateTime lido = QDateTime::fromString(limpo + QLatin1Char('Z'), Qt::ISODateWithMs);
        if (!lido.isValid())
            lido = QDateTime::fromString(limpo, Qt::ISODateWithMs);
        if (!lido.isValid())
            return QDateTime();
        if (lido.timeSpec() == Qt::LocalTime)
            lido = QDateTime(lido.date(), lido.time(), QTimeZone::utc());
        return lido.toLocalTime();
    };
    // Edge cases both readers must agree on: leap days, extreme years, hour 24, minute or second
    // 60, offsets past the limit, lowercase letters, a space instead of T, an offset without a
    // colon, one fractional digit, missing seconds or time, a signed year and trailing junk.
    for (const char* texto : {"2024-02-29T23:59:59-03:00", "2023-02-29T10:00:00Z", "2024-12-31T22:30:00-03:00",
             "1969-12-31T23:59:59Z", "0000-01-01T00:00:00Z", "9999-12-31T23:59:59+23:59", "2024-05-01T00:00:00-00:00",
             "2024-05-01T24:00:00Z", "2024-05-01T23:60:00", "2024-05-01T10:00:60", "2024-05-01T10:00:00+24:00",
             "2024-05-01T10:00:00+03:60", "2024-05-01t10:00:00z", "2024-05-01 10:00:00", "2024-05-01T10:00:00+0300",
             "2024-05-01T10:00:00.5Z", "2024-05-01T10:00", "2024-05-01", "+024-05-01T10:00:00Z",
             "2024-05-01T10:00:00*03:00", "2024-05-01T1a:00:00Z", "2024-05-01T10:00:00ZZ"}) {
        const QDateTime lido = LerDataHoraIso(U(texto));
        const QDateTime esperado = peloQt(U(texto));
        EXPECT_EQ(lido.isValid(), esperado.isValid()) << texto;
        if (esperado.isValid()) {
            // Compared as instants, so both readers must land on the same moment, not just print
            // alike.
            EXPECT_EQ(lido.toMSecsSinceEpoch(), esperado.toMSecsSinceEpoch()) << texto;
            EXPECT_EQ(lido.timeSpec(), Qt::LocalTime) << texto;
        }
    }
}

// ---- taxpayer numbers ----

TEST(SomenteDigitos, MantemSoOsAlgarismosEmOrdem)
{
    EXPECT_EQ(SomenteDigitos(U("123.456.789-09")), U("12345678909"));
    EXPECT_EQ(SomenteDigitos(U("a1b2 c3")), U("123"));
    EXPECT_EQ(SomenteDigitos(U("٣٤")), U("")); // other scripts' digits are not ours
    EXPECT_EQ(SomenteDigitos(U("")), U(""));
}

TEST(TodosIguais, Casos)
{
    // An empty text counts as all equal, as does a single digit.
    EXPECT_TRUE(TodosIguais(U("")));
    EXPECT_TRUE(TodosIguais(U("7")));
    EXPECT_TRUE(TodosIguais(U("1111")));
    EXPECT_FALSE(TodosIguais(U("1112")));
    EXPECT_FALSE(TodosIguais(U("2111")));
}

TEST(CpfValido, Casos)
{
    // Punctuation is ignored; eleven digits are required, both check digits must match, and a
    // single repeated digit is refused even when its check digits add up.
    const struct {
        const char* Texto;
        bool Valido;
    } casos[] = {
        {"529.982.247-25", true},
        {"52998224725", true},
        {"111.444.777-35", true},
        {"123.456.789-09", true},
        {"123.456.713-00", true}, // remainder 10 counts as check digit 0
        {"529.982.247-24", false}, // second check digit wrong
        {"529.982.247-15", false}, // first check digit wrong
        {"111.111.111-11", false}, // digits add up, but one repeated digit
        {"00000000000", false},
        {"5299822472", false},
        {"529982247250", false},
        {"", false},
        {"abc", false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(CpfValido(U(caso.Texto)), caso.Valido) << caso.Texto;
}

TEST(CnpjValido, Casos)
{
    // Fourteen digits with both check digits; wrong lengths, a single repeated digit and
    // CPF-shaped text are refused.
    const struct {
        const char* Texto;
        bool Valido;
    } casos[] = {
        {"11.222.333/0001-81", true},
        {"11222333000181", true},
        {"12.345.678/0001-95", true},
        {"11.222.333/0005-05", true}, // first check digit from a remainder below 2
        {"11.222.333/0001-80", false},
        {"11.222.333/0001-91", false},
        {"00.000.000/0000-00", false},
        {"11.111.111/1111-11", false},
        {"1122233300018", false},
        {"529.982.247-25", false},
        {"", false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(CnpjValido(U(caso.Texto)), caso.Valido) << caso.Texto;
}

TEST(FormatarCnpj, Casos)
{
    // Only texts with exactly 14 digits get the dotted layout; anything else comes back as given.
    ConfereConversoes(FormatarCnpj,
        {{"11222333000181", "11.222.333/0001-81"}, {"11.222.333/0001-81", "11.222.333/0001-81"},
            {"11 222 333 0001 81", "11.222.333/0001-81"}, {"abc", "abc"}, {"1122233300018", "1122233300018"},
            {"", ""}});
}

TEST(FormatarDocumento, Casos)
{
    // Chooses the layout by digit count, 11 for CPF and 14 for CNPJ; any other count gives just
    // the digits, so "12-3" gives "123" and "abc" gives "".
    ConfereConversoes(FormatarDocumento,
        {{"52998224725", "529.982.247-25"}, {"529.982.247-25", "529.982.247-25"},
            {"11222333000181", "11.222.333/0001-81"}, {"11.222.333/0001-81", "11.222.333/0001-81"}, {"123", "123"},
            {"12-3", "123"}, {"abc", ""}, {"", ""}});
}

} // namespace

int main(int argc, char** argv)
{
    // A fixed UTC-3 zone without daylight saving, as a workstation in Brasília today.
    setenv("TZ", "<-03>3", 1);
    // tzset makes the C library reread TZ, so local time is UTC-3 before the application and the
    // tests start.
    tzset();
    QCoreApplication aplicacao(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
