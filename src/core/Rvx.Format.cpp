#include "Rvx.Format.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <QTimeZone>

#include <array>
#include <cmath>

namespace {

// Blanks and control characters, as typed or pasted around a value.
QString SemBrancosNasPontas(const QString& texto)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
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
    return !texto.isEmpty();
}

// A two-digit year falls in the hundred years that start fifty years ago.
int AnoPorExtenso(int ano, qsizetype digitos)
{
    if (digitos > 2)
        return ano;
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
    return resto < 2 ? 0 : 11 - resto;
}

} // namespace

QString FormatarMoeda(double valor)
{
    // Through a fixed 6-decimal text so that 1.005 (stored as 1.00499...) still rounds up.
    const double centavos = std::round(QString::number(std::fabs(valor) * 100.0, 'f', 6).toDouble());
    QString digitos = QString::number(centavos, 'f', 0).rightJustified(3, QLatin1Char('0'));
    const QString inteiro = AgruparMilhares(digitos.left(digitos.size() - 2));
    const QString sinal = (valor < 0 && centavos > 0) ? QStringLiteral("-") : QString();
    return QStringLiteral("R$ ") + sinal + inteiro + QLatin1Char(',') + digitos.right(2);
}

bool LerMoeda(const QString& texto, double& valor)
{
    valor = 0;
    QString limpo = texto;
    limpo.remove(QStringLiteral("R$"), Qt::CaseInsensitive);
    limpo = SemBrancosNasPontas(limpo);
    const qsizetype virgula = limpo.indexOf(QLatin1Char(','));
    if (virgula >= 0) {
        limpo.remove(QLatin1Char('.'));
        limpo.replace(limpo.indexOf(QLatin1Char(',')), 1, QLatin1Char('.'));
    }
    QLocale leitor = QLocale::c();
    leitor.setNumberOptions(QLocale::RejectGroupSeparator);
    bool leu = false;
    const double lido = leitor.toDouble(limpo, &leu);
    if (!leu || !std::isfinite(lido) || lido < 0)
        return false;
    valor = lido;
    return true;
}

QString FormatarDuracao(qint64 minutos)
{
    if (minutos < 0)
        minutos = 0;
    if (minutos < 60)
        return QStringLiteral("%1 min").arg(minutos);
    if (minutos < 1440)
        return QStringLiteral("%1h %2min").arg(minutos / 60).arg(minutos % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1d %2h").arg(minutos / 1440).arg(minutos % 1440 / 60, 2, 10, QLatin1Char('0'));
}

QString DataIsoParaBr(const QString& texto)
{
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
    if (!SoDigitos(dia) || !SoDigitos(mes) || !SoDigitos(ano) || dia.size() > 2 || mes.size() > 2 || ano.size() > 4)
        return QString();
    const QDate data(AnoPorExtenso(ano.toInt(), ano.size()), mes.toInt(), dia.toInt());
    if (!data.isValid())
        return QString();
    return QStringLiteral("%1-%2-%3")
        .arg(data.year(), 4, 10, QLatin1Char('0'))
        .arg(data.month(), 2, 10, QLatin1Char('0'))
        .arg(data.day(), 2, 10, QLatin1Char('0'));
}

QDateTime LerDataHoraIso(const QString& texto)
{
    // Without a zone the server meant UTC, not this workstation's time. Reading it with "Z"
    // appended keeps a local daylight-saving gap from bending the clock time.
    const QString limpo = SemBrancosNasPontas(texto);
    QDateTime lido = QDateTime::fromString(limpo + QLatin1Char('Z'), Qt::ISODateWithMs);
    if (!lido.isValid())
        lido = QDateTime::fromString(limpo, Qt::ISODateWithMs);
    if (!lido.isValid())
        return QDateTime();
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
    return DigitoCnpj(d, pesos1, 12) == Digito(d, 12) && DigitoCnpj(d, pesos2.data(), 13) == Digito(d, 13);
}

QString FormatarCnpj(const QString& texto)
{
    const QString d = SomenteDigitos(texto);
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
