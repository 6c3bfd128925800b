#pragma once
#include <optional>
#include <string>

// NUL, line breaks and escape sequences (which a receipt printer would obey) have no place in a
// field: true when the text holds a C0 or C1 control character or DEL.
bool TemControle(const std::string& texto);

// Why a text field is refused, naming the field: control characters, or more than maximo bytes.
// Every field that can reach a receipt goes through here; none of them is multi-line, as the
// receipt lays out and breaks its lines itself.
std::optional<std::string> ProblemaDoTexto(
    const std::string& texto, const std::string& campo, size_t maximo = std::string::npos);
