#pragma once
// The most recently used results of an expensive, pure computation, shared by every thread.
// Receipts of one workstation repeat their template, logo, codes and most of their lines, so a
// few entries spare most of a receipt's work. Least recently used entries go first.
#include <QHashFunctions> // std::hash of Qt's strings and byte arrays
#include <QMutex>
#include <QMutexLocker>

#include <cstddef>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>

template <class Chave, class Valor, class Hash = std::hash<Chave>>
class TRecentes {
public:
    explicit TRecentes(std::size_t capacidade)
        : FCapacidade(capacidade)
    {
    }

    // The value kept for chave, or calcular()'s, kept for next time. Calcular runs outside the
    // lock: two threads may compute one key at once, and the later one is simply kept.
    template <class Calcular>
    Valor Obter(const Chave& chave, Calcular&& calcular)
    {
        {
            QMutexLocker trava(&FTrava);
            if (const auto achado = FIndice.find(chave); achado != FIndice.end()) {
                FUso.splice(FUso.begin(), FUso, achado->second);
                return achado->second->second;
            }
        }
        Valor valor = std::invoke(std::forward<Calcular>(calcular));
        QMutexLocker trava(&FTrava);
        if (const auto achado = FIndice.find(chave); achado != FIndice.end()) {
            FUso.splice(FUso.begin(), FUso, achado->second);
            return valor;
        }
        FUso.emplace_front(chave, valor);
        FIndice.emplace(chave, FUso.begin());
        if (FUso.size() > FCapacidade) {
            FIndice.erase(FUso.back().first);
            FUso.pop_back();
        }
        return valor;
    }

private:
    using TUso = std::list<std::pair<Chave, Valor>>;
    const std::size_t FCapacidade;
    QMutex FTrava;
    TUso FUso; // most recent first
    std::unordered_map<Chave, typename TUso::iterator, Hash> FIndice;
};
