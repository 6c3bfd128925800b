#include "Limites.h"

bool AlgumEsgotado(ITentativasLogin& Contagens, const std::vector<TLimite>& Limites, int64_t Agora, int64_t Janela)
{
    for (const auto& L : Limites)
        if (Contagens.Contar(L.Chave, Agora - Janela) >= L.Maximo)
            return true;
    return false;
}

void Contar(ITentativasLogin& Contagens, const std::vector<TLimite>& Limites, int64_t Agora, int64_t Janela)
{
    Contagens.Podar(Agora - Janela);
    for (const auto& L : Limites)
        Contagens.Registrar(L.Chave, Agora);
}
