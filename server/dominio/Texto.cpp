#include "Texto.h"

bool TemControle(const std::string& Texto)
{
    for (size_t I = 0; I < Texto.size(); ++I) {
        const auto C = static_cast<unsigned char>(Texto[I]);
        if (C < 0x20 || C == 0x7F)
            return true;
        if (C == 0xC2 && I + 1 < Texto.size() && static_cast<unsigned char>(Texto[I + 1]) <= 0x9F)
            return true;
    }
    return false;
}
