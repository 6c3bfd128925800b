#pragma once
// The receipt templates built into the program, used when the template folder has none.
#include <QByteArray>
#include <QString>

#include <optional>

// "entrada_80", "saida_80" or "fechamento_80" (letter case ignored): the template
// text (UTF-8); any other name gives nothing.
std::optional<QByteArray> TemplatePadrao(const QString& nome);
