#pragma once
// Holds connections while they wait for their caller — the TLS handshake's next bytes, a request's
// head, its body, the last bytes after a refusal — on one thread and without a worker, so that
// slow or idle callers never keep a worker from a request that is ready. Connections past their
// deadline, or that send too much head, are closed.
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Conexao.h"

class TPorteiro {
public:
    using TEntregar = std::function<void(std::shared_ptr<TConexao>, TConexao::TEstado)>;
    // Entregar receives each connection that has work for a worker, with that work (Apertar,
    // Admitir or Pronto), on the porter's thread.
    explicit TPorteiro(TEntregar entregar);
    ~TPorteiro();
    TPorteiro(const TPorteiro&) = delete;
    TPorteiro& operator=(const TPorteiro&) = delete;

    // Waits for the connection's caller, as the connection stands; after Parar it is just closed.
    void Aguardar(std::shared_ptr<TConexao> conexao);
    // Closes every waiting connection and ends the thread.
    void Parar();

private:
    void Vigiar();
    void Acordar();

    TEntregar FEntregar;
    std::mutex FTrava;
    std::vector<std::shared_ptr<TConexao>> FNovas;
    bool FParado = false;
    int FAviso[2] = {-1, -1}; // a pipe that wakes the thread for new connections and for Parar
    std::thread FThread;
};
