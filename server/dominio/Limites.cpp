#include "Limites.h"

bool AlgumEsgotado(ITentativasLogin& contagens, const std::vector<TLimite>& limites, int64_t agora, int64_t janela)
{
    for (const auto& l : limites)
        if (contagens.Contar(l.Chave, agora - janela) >= l.Maximo)
            return true;
    return false;
}

void Contar(ITentativasLogin& contagens, const std::vector<TLimite>& limites, int64_t agora, int64_t janela)
{
    contagens.Podar(agora - janela);
    for (const auto& l : limites)
        contagens.Registrar(l.Chave, agora);
}
