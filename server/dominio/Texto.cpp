/*
 * Finds control characters in text and refuses text fields that contain them or that exceed a byte
 * limit.
 */
#include "Texto.h"

bool TemControle(const std::string& texto)
{
    for (size_t i = 0; i < texto.size(); ++i) {
        const auto c = static_cast<unsigned char>(texto[i]);
        if (c < 0x20 || c == 0x7F)
            return true;
        // In UTF-8, the C1 controls U+0080..U+009F are the byte 0xC2 followed by 0x80..0x9F.
        if (c == 0xC2 && i + 1 < texto.size() && static_cast<unsigned char>(texto[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

std::optional<std::string> ProblemaDoTexto(const std::string& texto, const std::string& campo, size_t maximo)
{
    if (TemControle(texto))
        return "O campo \"" + campo + "\" tem caracteres de controle.";
    if (texto.size() > maximo)
        return "O campo \"" + campo + "\" é longo demais.";
    return std::nullopt;
}
