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

TPorteiro::TPorteiro(TEntregar Entregar)
    : FEntregar(std::move(Entregar))
{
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

void TPorteiro::Aguardar(std::shared_ptr<TConexao> Conexao)
{
    Conexao->AguardarPedido();
    {
        std::lock_guard Trava(FTrava);
        if (FParado)
            return;
        FNovas.push_back(std::move(Conexao));
    }
    Acordar();
}

void TPorteiro::Parar()
{
    {
        std::lock_guard Trava(FTrava);
        if (FParado)
            return;
        FParado = true;
        FNovas.clear();
    }
    Acordar();
    FThread.join();
}

void TPorteiro::Acordar()
{
    const char Sinal = 1;
    [[maybe_unused]] const auto Escritos = ::write(FAviso[1], &Sinal, 1); // a full pipe wakes it all the same
}

void TPorteiro::Vigiar()
{
    std::vector<std::shared_ptr<TConexao>> Esperando;
    std::vector<pollfd> Alvos;
    for (;;) {
        size_t Novas = 0;
        {
            std::lock_guard Trava(FTrava);
            if (FParado)
                return;
            Novas = FNovas.size();
            for (auto& Conexao : FNovas)
                Esperando.push_back(std::move(Conexao));
            FNovas.clear();
        }
        Alvos.assign(1, pollfd{FAviso[0], POLLIN, 0});
        for (const auto& Conexao : Esperando)
            Alvos.push_back(pollfd{Conexao->socket(), POLLIN, 0});
        // A kept-alive connection may bring its next head already read: look at new ones at once.
        const int Pronto = Novas > 0 ? 0 : ::poll(Alvos.data(), Alvos.size(), IntervaloMs);
        if (Pronto < 0 && errno != EINTR)
            continue;
        char Descarte[64];
        while (::read(FAviso[0], Descarte, sizeof(Descarte)) > 0) { }
        const auto Agora = TConexao::TRelogio::now();
        size_t Mantidas = 0;
        for (size_t I = 0; I < Esperando.size(); ++I) {
            auto& Conexao = Esperando[I];
            const bool Nova = I + Novas >= Esperando.size();
            auto Estado = TConexao::TCabecalho::Incompleto;
            if (Nova || Alvos[I + 1].revents != 0)
                Estado = Conexao->Receber();
            if (Estado == TConexao::TCabecalho::Completo)
                FEntregar(std::move(Conexao));
            else if (Estado == TConexao::TCabecalho::Incompleto && !Conexao->Vencida(Agora)) {
                if (Mantidas != I)
                    Esperando[Mantidas] = std::move(Conexao);
                ++Mantidas;
            }
        }
        Esperando.resize(Mantidas);
    }
}
