#pragma once
// A few expensive computations at once (reading certificates, decoding images): the others wait
// their turn instead of taking every core and the memory each one needs, and a caller that would
// wait past the deadline is told to come back instead of holding a worker.
#include <chrono>
#include <cstddef>
#include <optional>
#include <semaphore>

class TVagas {
public:
    TVagas(std::ptrdiff_t vagas, std::chrono::milliseconds espera)
        : FSemaforo(vagas)
        , FEspera(espera)
    {
    }

    // What Calculo answers, or nothing when no place freed up in time.
    template <typename TCalculo> auto Ocupar(TCalculo calculo) -> std::optional<decltype(calculo())>
    {
        if (!FSemaforo.try_acquire_for(FEspera))
            return std::nullopt;
        struct TLiberar {
            std::counting_semaphore<>& Semaforo;
            ~TLiberar() { Semaforo.release(); }
        } liberar{FSemaforo};
        return calculo();
    }

private:
    std::counting_semaphore<> FSemaforo;
    std::chrono::milliseconds FEspera;
};
