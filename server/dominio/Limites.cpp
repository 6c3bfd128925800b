#include "Limites.h"

std::optional<TVez> OcuparVez(
    ITentativasLogin& contagens, const std::vector<TLimite>& limites, int64_t agora, int64_t janela)
{
    contagens.Podar(agora - janela);
    // The count is written and committed first and only then are the counts read, never the other way:
    // the k-th count of a key, when it reads, sees the k - 1 before it (committed earlier, with smaller
    // ids) and its own, so at most Maximo calls per window pass, however they interleave across threads
    // and instances. Later counts are not read, so a burst on one key lets exactly its first Maximo through.
    TVez vez;
    bool esgotado = false;
    for (const auto& l : limites)
        vez.push_back(contagens.Registrar(l.Chave, agora));
    for (size_t i = 0; i < limites.size() && !esgotado; ++i)
        esgotado = contagens.ContarAte(limites[i].Chave, agora - janela, vez[i]) > limites[i].Maximo;
    if (!esgotado)
        return vez;
    DevolverVez(contagens, vez);
    return std::nullopt;
}

void DevolverVez(ITentativasLogin& contagens, const TVez& vez)
{
    for (const int64_t id : vez)
        contagens.Remover(id);
}
