#pragma once
// What every service does with a reply: read texts and date-times of the data into its
// record, and fill the record's base when the reply was not a success.

#include <QDateTime>
#include <QString>

#include "Rvx.Format.h"
#include "Rvx.Http.h"
#include "Rvx.Json.h"
#include "Rvx.Svc.Resultado.h"

// A key's text (empty when absent) for a record field.
inline QString LerTexto(const TJson* obj, const char* chave)
{
    return QString::fromStdString(JsonTexto(obj, chave));
}

inline QString LerTexto(const TJson& obj, const char* chave)
{
    return LerTexto(&obj, chave);
}

// A server date-time in local time; invalid when absent or unreadable.
inline QDateTime LerDataHora(const TJson* obj, const char* chave)
{
    return LerDataHoraIso(LerTexto(obj, chave));
}

// Fills the base of a record when the reply was not a success; true then. The record's own
// fields are left as they are.
inline bool Falhou(TResultadoBase& registro, const TApiResposta& resposta, const char* textoPadrao)
{
    if (resposta.Sucesso())
        return false;
    registro = FalhaDe(resposta, QString::fromUtf8(textoPadrao));
    return true;
}
