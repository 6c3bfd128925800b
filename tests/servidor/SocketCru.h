/*
 * Gives a test a raw loopback TCP connection. The constructor connects once and records the
 * outcome in Conectada, and Enviar writes a whole string by looping over partial sends.
 * LerAteFechar collects replies until the peer closes or a quiet period passes, and it sets Fechou
 * only in the first case. The socket is closed with the object, and copying is disabled so only
 * one owner closes it.
 */
#pragma once
// A connection a test drives byte by byte, for what no well-behaved client sends.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

class TSocketCru {
public:
    explicit TSocketCru(int porta)
        : FSocket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_port = htons(static_cast<uint16_t>(porta));
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        Conectada = ::connect(FSocket, reinterpret_cast<sockaddr*>(&endereco), sizeof(endereco)) == 0;
    }
    ~TSocketCru() { ::close(FSocket); }
    TSocketCru(const TSocketCru&) = delete;
    TSocketCru& operator=(const TSocketCru&) = delete;

    bool Enviar(const std::string& texto)
    {
        size_t enviados = 0;
        while (enviados < texto.size()) {
            // MSG_NOSIGNAL turns a write to a closed peer into a false return instead of a
            // SIGPIPE.
            const auto n = ::send(FSocket, texto.data() + enviados, texto.size() - enviados, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            enviados += static_cast<size_t>(n);
        }
        return true;
    }

    // Everything received until the server closes, or until Espera passes with nothing new.
    std::string LerAteFechar(std::chrono::milliseconds espera = std::chrono::seconds(5))
    {
        std::string recebido;
        char bloco[4096];
        for (;;) {
            pollfd alvo{FSocket, POLLIN, 0};
            // Each poll waits the full espera afresh, so the total time can exceed it while data
            // keeps trickling in; a timeout returns what arrived and leaves Fechou unchanged.
            if (::poll(&alvo, 1, static_cast<int>(espera.count())) <= 0)
                return recebido;
            const auto n = ::recv(FSocket, bloco, sizeof(bloco), 0);
            if (n <= 0) {
                Fechou = true;
                return recebido;
            }
            recebido.append(bloco, static_cast<size_t>(n));
        }
    }

    bool Conectada = false;
    bool Fechou = false; // by the server, seen by LerAteFechar

private:
    int FSocket;
};
