#pragma once
// What anyone may call unsigned (sign-in, reset codes) is counted per login and per address
// within a window; past a limit the caller waits for the window to pass. Counts older than the
// window are forgotten as new ones come, so random logins cannot grow the table without bound.
#include <string>
#include <vector>

#include "Banco.h"

struct TLimite {
    std::string Chave; // what is counted, e.g. a login of a company or an address
    int64_t Maximo = 0;
};

// True when any of them already reached its maximum within the window.
bool AlgumEsgotado(ITentativasLogin& contagens, const std::vector<TLimite>& limites, int64_t agora, int64_t janela);
// Counts one more call for each of them.
void Contar(ITentativasLogin& contagens, const std::vector<TLimite>& limites, int64_t agora, int64_t janela);
