/*
 * Keeps connections that are waiting for more bytes on one thread. Aguardar queues them under a
 * lock and writes to a pipe. Vigiar polls that pipe together with every waiting socket, calls
 * Receber on those with input, hands ready ones to FEntregar, and releases the rest when they end
 * or pass their deadline. Parar must finish before the pipe is closed, which the destructor keeps.
 */
#include "Porteiro.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace {
// Deadlines are checked at least this often while nothing arrives.
const int IntervaloMs = 100;
} // namespace

TPorteiro::TPorteiro(TEntregar entregar)
    : FEntregar(std::move(entregar))
{
    // The pipe is non-blocking so that Acordar's write and the drain loop never stall, and the
    // thread starts only after the pipe exists.
    if (::pipe2(FAviso, O_NONBLOCK | O_CLOEXEC) != 0)
        throw std::runtime_error("não foi possível criar o aviso do porteiro");
    FThread = std::thread([this] { Vigiar(); });
}

TPorteiro::~TPorteiro()
{
    Parar();
    ::close(FAviso[0]);
    ::close(FAviso[1]);
}

void TPorteiro::Aguardar(std::shared_ptr<TConexao> conexao)
{
    {
        std::lock_guard trava(FTrava);
        // After Parar the connection is not queued; it is released when this call returns.
        if (FParado)
            return;
        FNovas.push_back(std::move(conexao));
    }
    Acordar();
}

void TPorteiro::Parar()
{
    {
        std::lock_guard trava(FTrava);
        if (FParado)
            return;
        FParado = true;
        // Connections queued but not yet taken by the thread are released here; Vigiar releases
        // its own list when it returns.
        FNovas.clear();
    }
    Acordar();
    FThread.join();
}

void TPorteiro::Acordar()
{
    const char sinal = 1;
    [[maybe_unused]] const auto escritos = ::write(FAviso[1], &sinal, 1); // a full pipe wakes it all the same
}

void TPorteiro::Vigiar()
{
    std::vector<std::shared_ptr<TConexao>> esperando;
    std::vector<pollfd> alvos;
    for (;;) {
        size_t novas = 0;
        {
            std::lock_guard trava(FTrava);
            if (FParado)
                return;
            novas = FNovas.size();
            for (auto& conexao : FNovas)
                esperando.push_back(std::move(conexao));
            FNovas.clear();
        }
        alvos.assign(1, pollfd{FAviso[0], POLLIN, 0});
        for (const auto& conexao : esperando)
            alvos.push_back(pollfd{conexao->socket(), POLLIN, 0});
        // A connection back from a worker may have its next bytes already read (a kept-alive
        // request's head, the start of a body, TLS records): look at new ones at once.
        const int pronto = novas > 0 ? 0 : ::poll(alvos.data(), alvos.size(), IntervaloMs);
        if (pronto < 0 && errno != EINTR)
            continue;
        char descarte[64];
        // Drains every wake-up byte until the non-blocking read finds none, so the next poll does
        // not return at once.
        while (::read(FAviso[0], descarte, sizeof(descarte)) > 0) { }
        const auto agora = TConexao::TRelogio::now();
        size_t mantidas = 0;
        for (size_t i = 0; i < esperando.size(); ++i) {
            auto& conexao = esperando[i];
            // New connections were appended last, so the final novas entries are this round's, and
            // they are read without waiting for poll.
            const bool nova = i + novas >= esperando.size();
            auto estado = TConexao::TEstado::Incompleto;
            // alvos[0] is the pipe, so connection i is alvos[i+1]. In a round with new connections
            // poll was skipped, so older ones keep revents 0.
            if (nova || alvos[i + 1].revents != 0)
                estado = conexao->Receber();
            // Any state other than Incompleto or Encerrar is work for a worker, and it is handed
            // over on this thread.
            if (estado != TConexao::TEstado::Incompleto && estado != TConexao::TEstado::Encerrar)
                FEntregar(std::move(conexao), estado);
            else if (estado == TConexao::TEstado::Incompleto && !conexao->Vencida(agora)) {
                // Kept connections are compacted to the front in their order; Encerrar and overdue
                // ones are released.
                if (mantidas != i)
                    esperando[mantidas] = std::move(conexao);
                ++mantidas;
            }
        }
        esperando.resize(mantidas);
    }
}
