#pragma once
// What anyone may call unsigned (sign-in, reset codes) is counted per login and per address
// within a window; past a limit the caller waits for the window to pass. Counts older than the
// window are forgotten as new ones come, so random logins cannot grow the table without bound.
#include <optional>
#include <string>
#include <vector>

#include "Banco.h"

struct TLimite {
    std::string Chave; // what is counted, e.g. a login of a company or an address
    int64_t Maximo = 0;
};

// The counts one call took, one per limit.
using TVez = std::vector<int64_t>;

// Counts this call against each of them; nothing when any is past its maximum, and then the call's
// counts are taken back, so that a refused call does not lengthen the wait.
std::optional<TVez> OcuparVez(
    ITentativasLogin& contagens, const std::vector<TLimite>& limites, int64_t agora, int64_t janela);
// Takes back the counts of a call that turned out not to count (a sign-in that succeeded).
void DevolverVez(ITentativasLogin& contagens, const TVez& vez);
