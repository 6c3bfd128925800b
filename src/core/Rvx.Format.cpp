/*
 * Converts between the server's raw values and the texts shown or typed in the interface. Money is
 * formatted by way of an integer count of cents. Typed money and dates are cleaned first, then
 * checked strictly, and give false or an empty text on failure. Server date-times go through a
 * hand-written fast reader first and fall back to Qt's ISO parser for any other shape. CPF and
 * CNPJ are validated by recomputing both check digits from the digits alone.
 */
#include "Rvx.Format.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <QTimeZone>

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// Blanks and control characters, as typed or pasted around a value.
QString SemBrancosNasPontas(const QString& texto)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    // Any code point up to 32 is trimmed: space, tab, CR, LF and the other C0 controls. A
    // non-breaking space (0xA0) is kept.
    while (inicio < fim && texto.at(inicio).unicode() <= 32)
        ++inicio;
    while (fim > inicio && texto.at(fim - 1).unicode() <= 32)
        --fim;
    return texto.mid(inicio, fim - inicio);
}

// Groups the integer digits in threes with ".".
QString AgruparMilhares(const QString& digitos)
{
    QString resultado;
    const qsizetype total = digitos.size();
    for (qsizetype i = 0; i < total; ++i) {
        // A dot goes before each position whose remaining length is a multiple of three: "1234567"
        // becomes "1.234.567".
        if (i > 0 && (total - i) % 3 == 0)
            resultado += QLatin1Char('.');
        resultado += digitos.at(i);
    }
    return resultado;
}

bool SoDigitos(const QString& texto)
{
    for (QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // An empty text is rejected, so an empty day, month or year part never passes as digits.
    return !texto.isEmpty();
}

// A two-digit year falls in the hundred years that start fifty years ago.
int AnoPorExtenso(int ano, qsizetype digitos)
{
    if (digitos > 2)
        return ano;
    // With a window that starts at 1975, "80" gives 1980; "30" gives 1930, which is below the
    // start, so it becomes 2030.
    const int inicioDaJanela = QDate::currentDate().year() - 50;
    int completo = ano + inicioDaJanela / 100 * 100;
    if (completo < inicioDaJanela)
        completo += 100;
    return completo;
}

int Digito(const QString& digitos, qsizetype posicao)
{
    return digitos.at(posicao).digitValue();
}

int DigitoCnpj(const QString& digitos, const int* pesos, int quantos)
{
    int soma = 0;
    for (int i = 0; i < quantos; ++i)
        soma += Digito(digitos, i) * pesos[i];
    const int resto = soma % 11;
    // The CNPJ rule: a remainder of 0 or 1 gives the digit 0, otherwise 11 minus the remainder;
    // for example, a sum of 123 leaves 2 and gives 9.
    return resto < 2 ? 0 : 11 - resto;
}

} // namespace

QString FormatarMoeda(double valor)
{
    // Through a fixed 6-decimal text so that 1.005 (stored as 1.00499...) still rounds up.
    const double centavos = std::round(QString::number(std::fabs(valor) * 100.0, 'f', 6).toDouble());
    // Padding to three digits keeps at least one integer digit: 5 cents becomes "005", which
    // splits into "0" and "05".
    QString digitos = QString::number(centavos, 'f', 0).rightJustified(3, QLatin1Char('0'));
    const QString inteiro = AgruparMilhares(digitos.left(digitos.size() - 2));
    // The sign depends on the rounded cents, so -0.004 shows as "R$ 0,00" and not "R$ -0,00".
    const QString sinal = (valor < 0 && centavos > 0) ? QStringLiteral("-") : QString();
    return QStringLiteral("R$ ") + sinal + inteiro + QLatin1Char(',') + digitos.right(2);
}

QString FormatarMoedaNoTexto(double valor)
{
    return FormatarMoeda(valor).replace(QLatin1Char(' '), QChar(0x00A0));
}

bool LerMoeda(const QString& texto, double& valor)
{
    valor = 0;
    QString limpo = texto;
    // The removal is case-insensitive, so "r$" is also dropped before trimming.
    limpo.remove(QStringLiteral("R$"), Qt::CaseInsensitive);
    limpo = SemBrancosNasPontas(limpo);
    const qsizetype virgula = limpo.indexOf(QLatin1Char(','));
    // When there is a comma it is the decimal mark and every dot is grouping: "1.234,56" becomes
    // "1234.56". A second comma is left in place, and the parse below then fails.
    if (virgula >= 0) {
        limpo.remove(QLatin1Char('.'));
        limpo.replace(limpo.indexOf(QLatin1Char(',')), 1, QLatin1Char('.'));
    }
    QLocale leitor = QLocale::c();
    // In the C locale a comma is the group separator; rejecting it makes a leftover comma, as in
    // "1.2,3", fail the parse instead of being skipped.
    leitor.setNumberOptions(QLocale::RejectGroupSeparator);
    bool leu = false;
    const double lido = leitor.toDouble(limpo, &leu);
    // NaN, infinity and negative amounts are refused, and valor keeps the 0 it was given at the
    // start.
    if (!leu || !std::isfinite(lido) || lido < 0)
        return false;
    valor = lido;
    return true;
}

QString FormatarDuracao(qint64 minutos)
{
    // Written in one go: the yard grid formats one of these per row on every refresh.
    if (minutos < 0)
        minutos = 0;
    const auto m = static_cast<long long>(minutos);
    char texto[48];
    int tamanho = 0;
    // 125 minutes gives "2h 05min"; 1500 minutes gives 1500/1440 = 1 day and the remaining 60
    // minutes as 1 hour, "1d 01h", with leftover minutes dropped.
    if (m < 60)
        tamanho = std::snprintf(texto, sizeof texto, "%lld min", m);
    else if (m < 1440)
        tamanho = std::snprintf(texto, sizeof texto, "%lldh %02lldmin", m / 60, m % 60);
    else
        tamanho = std::snprintf(texto, sizeof texto, "%lldd %02lldh", m / 1440, m % 1440 / 60);
    return QString::fromLatin1(texto, tamanho);
}

QString DataIsoParaBr(const QString& texto)
{
    // Only the two hyphen positions are checked, not the digits. Anything after the first ten
    // characters, such as a time, is dropped.
    if (texto.size() > 9 && texto.at(4) == QLatin1Char('-') && texto.at(7) == QLatin1Char('-'))
        return texto.mid(8, 2) + QLatin1Char('/') + texto.mid(5, 2) + QLatin1Char('/') + texto.left(4);
    return texto;
}

QString DataBrParaIso(const QString& texto)
{
    const QStringList partes = SemBrancosNasPontas(texto).split(QLatin1Char('/'));
    if (partes.size() != 3)
        return QString();
    const QString& dia = partes.at(0);
    const QString& mes = partes.at(1);
    const QString& ano = partes.at(2);
    // Length limits keep "123/4/2020" or a five-digit year out before toInt runs.
    if (!SoDigitos(dia) || !SoDigitos(mes) || !SoDigitos(ano) || dia.size() > 2 || mes.size() > 2 || ano.size() > 4)
        return QString();
    // QDate rejects impossible days such as 31/02, so only real calendar dates come out, with the
    // year zero-padded to four digits.
    const QDate data(AnoPorExtenso(ano.toInt(), ano.size()), mes.toInt(), dia.toInt());
    if (!data.isValid())
        return QString();
    return QStringLiteral("%1-%2-%3")
        .arg(data.year(), 4, 10, QLatin1Char('0'))
        .arg(data.month(), 2, 10, QLatin1Char('0'))
        .arg(data.day(), 2, 10, QLatin1Char('0'));
}

namespace {

// Digits at texto[inicio..inicio+quantos) as a number; -1 when any is not an ASCII digit.
int Algarismos(QStringView texto, qsizetype inicio, qsizetype quantos)
{
    int valor = 0;
    for (qsizetype i = inicio; i < inicio + quantos; ++i) {
        const char16_t c = texto[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        valor = valor * 10 + (c - u'0');
    }
    return valor;
}

// The form the server writes, "yyyy-MM-ddTHH:mm:ss" with nothing, "Z" or "±HH:mm" after it,
// read without Qt's general ISO parser (the yard reads thousands of them per refresh). Anything
// else, valid or not, is nothing here and left to that parser.
std::optional<QDateTime> LerDataHoraDoServidor(QStringView t)
{
    // The three lengths are a bare timestamp (19), one with "Z" (20) and one with a "±HH:mm"
    // offset (25).
    if (t.size() != 19 && t.size() != 20 && t.size() != 25)
        return std::nullopt;
    if (t[4] != u'-' || t[7] != u'-' || t[10] != u'T' || t[13] != u':' || t[16] != u':')
        return std::nullopt;
    const int ano = Algarismos(t, 0, 4), mes = Algarismos(t, 5, 2), dia = Algarismos(t, 8, 2);
    const int hora = Algarismos(t, 11, 2), minuto = Algarismos(t, 14, 2), segundo = Algarismos(t, 17, 2);
    if (ano < 0 || mes < 0 || dia < 0 || hora < 0 || hora > 23 || minuto < 0 || minuto > 59 || segundo < 0
        || segundo > 59)
        return std::nullopt;
    const QDate data(ano, mes, dia);
    if (!data.isValid())
        return std::nullopt;
    int desvio = 0;
    if (t.size() == 20 && t[19] != u'Z')
        return std::nullopt;
    if (t.size() == 25) {
        const int horas = Algarismos(t, 20, 2), minutos = Algarismos(t, 23, 2);
        if ((t[19] != u'+' && t[19] != u'-') || t[22] != u':' || horas < 0 || horas > 23 || minutos < 0 || minutos > 59)
            return std::nullopt;
        // The offset is subtracted below, so "+02:00" gives a desvio of 7200 and 12:00 local
        // becomes 10:00 UTC.
        desvio = (t[19] == u'-' ? -1 : 1) * (horas * 3600 + minutos * 60);
    }
    // Epoch seconds are computed by hand from the Julian day count, which avoids building a zoned
    // QDateTime for each value.
    const qint64 segundos
        = (data.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400 + hora * 3600 + minuto * 60 + segundo - desvio;
    // Built from milliseconds since the epoch, so the result is already the workstation's local
    // time for that instant.
    return QDateTime::fromMSecsSinceEpoch(segundos * 1000, Qt::LocalTime);
}

} // namespace

QDateTime LerDataHoraIso(const QString& texto)
{
    // Without a zone the server meant UTC, not this workstation's time. Reading it with "Z"
    // appended keeps a local daylight-saving gap from bending the clock time.
    const QString limpo = SemBrancosNasPontas(texto);
    if (const std::optional<QDateTime> lido = LerDataHoraDoServidor(limpo))
        return *lido;
    // Appending "Z" fails on a text that already has a zone, and that case is retried as typed.
    QDateTime lido = QDateTime::fromString(limpo + QLatin1Char('Z'), Qt::ISODateWithMs);
    if (!lido.isValid())
        lido = QDateTime::fromString(limpo, Qt::ISODateWithMs);
    if (!lido.isValid())
        return QDateTime();
    // A value that Qt still read as zone-less local time is taken as UTC instead, as the header
    // promises.
    if (lido.timeSpec() == Qt::LocalTime)
        lido = QDateTime(lido.date(), lido.time(), QTimeZone::utc());
    return lido.toLocalTime();
}

QString SomenteDigitos(const QString& texto)
{
    QString digitos;
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos += c;
    return digitos;
}

bool TodosIguais(const QString& texto)
{
    // at(0) is reached only inside the loop, so an empty text returns true without indexing.
    for (QChar c : texto)
        if (c != texto.at(0))
            return false;
    return true;
}

bool CpfValido(const QString& texto)
{
    const QString d = SomenteDigitos(texto);
    if (d.size() != 11 || TodosIguais(d))
        return false;
    // Pass p=10 weighs the first 9 digits by 10 down to 2 and checks digit 10; pass p=11 weighs
    // the first 10 digits by 11 down to 2 and checks digit 11. A remainder of 10 counts as 0.
    for (int p = 10; p <= 11; ++p) {
        int soma = 0;
        for (int i = 1; i <= p - 1; ++i)
            soma += Digito(d, i - 1) * (p - i + 1);
        int resto = soma * 10 % 11;
        if (resto == 10)
            resto = 0;
        if (resto != Digito(d, p - 1))
            return false;
    }
    return true;
}

bool CnpjValido(const QString& texto)
{
    static constexpr std::array<int, 13> pesos2{6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    const int* pesos1 = pesos2.data() + 1; // 5, 4, 3, 2, 9, ... 2
    const QString d = SomenteDigitos(texto);
    if (d.size() != 14 || TodosIguais(d))
        return false;
    // The first check digit uses 12 digits with pesos1 (the same table without its leading 6); the
    // second uses 13 digits with the full table.
    return DigitoCnpj(d, pesos1, 12) == Digito(d, 12) && DigitoCnpj(d, pesos2.data(), 13) == Digito(d, 13);
}

QString FormatarCnpj(const QString& texto)
{
    const QString d = SomenteDigitos(texto);
    // The original text comes back unchanged, punctuation included, unlike FormatarDocumento,
    // which returns only the digits.
    if (d.size() != 14)
        return texto;
    return d.mid(0, 2) + QLatin1Char('.') + d.mid(2, 3) + QLatin1Char('.') + d.mid(5, 3) + QLatin1Char('/')
        + d.mid(8, 4) + QLatin1Char('-') + d.mid(12, 2);
}

QString FormatarDocumento(const QString& texto)
{
    const QString d = SomenteDigitos(texto);
    if (d.size() == 11)
        return d.mid(0, 3) + QLatin1Char('.') + d.mid(3, 3) + QLatin1Char('.') + d.mid(6, 3) + QLatin1Char('-')
            + d.mid(9, 2);
    if (d.size() == 14)
        return FormatarCnpj(d);
    return d;
}
