#pragma once
// Conversions between the values the server exchanges and the texts users read and type:
// money in reais, stay durations, dates, server date-times, CPF and CNPJ.
// Stateless; safe on any thread. QtCore only.

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// "R$ 1.234,56", "R$ 0,50", "R$ -3,00": two decimals, halves away from zero.
QString FormatarMoeda(double valor);
// The same amount for running text: a non-breaking space keeps "R$" on the line of its figures.
QString FormatarMoedaNoTexto(double valor);

// Reads "R$ 1.234,56", "12,5", "12.5" (with no "," the "." is the decimal mark).
// False, with `valor` 0, for anything unreadable or negative (an empty text too).
bool LerMoeda(const QString& texto, double& valor);

// "59 min", "1h 05min", "3d 07h"; a negative count shows as "0 min".
QString FormatarDuracao(qint64 minutos);

// "2024-05-01..." -> "01/05/2024"; any other text comes back unchanged.
QString DataIsoParaBr(const QString& texto);

// Typed "dd/mm/yyyy" (one-digit day/month and two-digit years accepted) -> "yyyy-mm-dd";
// empty text when it is not a real date.
QString DataBrParaIso(const QString& texto);

// ISO 8601 date-time from the server, as local time. "Z" and a missing zone both mean UTC.
// An invalid QDateTime (no date) when the text does not read.
QDateTime LerDataHoraIso(const QString& texto);

QString SomenteDigitos(const QString& texto);

// True when every character equals the first (true for texts shorter than 2).
bool TodosIguais(const QString& texto);

// Check digits of the taxpayer numbers; punctuation is ignored, one repeated digit is invalid.
bool CpfValido(const QString& texto);
bool CnpjValido(const QString& texto);

// "12.345.678/0001-95" when the text holds exactly 14 digits, else the text unchanged.
QString FormatarCnpj(const QString& texto);

// 11 digits -> "123.456.789-09", 14 digits -> punctuated CNPJ, otherwise the digits alone.
QString FormatarDocumento(const QString& texto);
