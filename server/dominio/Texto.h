#pragma once
#include <string>

// NUL, line breaks and escape sequences (which a receipt printer would obey) have no place in a
// field: true when the text holds a C0 or C1 control character or DEL.
bool TemControle(const std::string& texto);
