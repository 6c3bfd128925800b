/*
 * Runs a loopback SMTP sink on its own thread. The constructor binds port 0, reads back the port
 * the system chose and starts Atender, which serves one connection at a time through Conversar.
 * Conversar answers each command line with a fixed reply, stores the DATA text in FMensagens under
 * FTrava, and refuses RCPT lines containing RecusarDestino. The destructor shuts the listening
 * socket so accept fails and the thread ends. PortaFechada binds a socket and closes it at once to
 * get a port with no listener.
 */
#pragma once
// An SMTP relay on 127.0.0.1 for the mail tests, and a port where no relay answers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Just enough SMTP to take one message at a time: records what arrives, refuses a recipient
// when told to.
class TSmtpFalso {
public:
    TSmtpFalso()
    {
        FEscuta = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(FEscuta, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
        listen(FEscuta, 4);
        socklen_t tam = sizeof endereco;
        // getsockname after a bind to port 0 is what reveals the port the system chose.
        getsockname(FEscuta, reinterpret_cast<sockaddr*>(&endereco), &tam);
        Porta = ntohs(endereco.sin_port);
        FThread = std::thread([this] { Atender(); });
    }
    ~TSmtpFalso()
    {
        // shutdown makes the pending accept in Atender fail so the thread returns; if a
        // conversation is in progress, join waits until that client closes.
        shutdown(FEscuta, SHUT_RDWR);
        close(FEscuta);
        FThread.join();
    }
    std::vector<std::string> Mensagens()
    {
        std::lock_guard l(FTrava);
        return FMensagens;
    }
    // The serving thread reads this without the lock, so set it before any mail is sent.
    std::string RecusarDestino; // RCPT of this address gets a 550
    int Porta = 0;

private:
    static void Enviar(int c, const std::string& linha) { (void)!write(c, linha.data(), linha.size()); }
    // One line (without CR LF), or nothing when the peer closed.
    static std::optional<std::string> Linha(int c, std::string& pendente)
    {
        for (;;) {
            // Bytes after the CR LF stay in pendente for the next call, so commands that arrive in
            // one read are not lost.
            const auto fim = pendente.find("\r\n");
            if (fim != std::string::npos) {
                std::string l = pendente.substr(0, fim);
                pendente.erase(0, fim + 2);
                return l;
            }
            char bloco[4096];
            const ssize_t n = read(c, bloco, sizeof bloco);
            if (n <= 0)
                return std::nullopt;
            pendente.append(bloco, static_cast<size_t>(n));
        }
    }
    void Atender()
    {
        for (;;) {
            const int c = accept(FEscuta, nullptr, nullptr);
            if (c < 0)
                return;
            Conversar(c);
            close(c);
        }
    }
    void Conversar(int c)
    {
        std::string pendente;
        Enviar(c, "220 sink ESMTP\r\n");
        while (auto l = Linha(c, pendente)) {
            // Commands are matched on their first four characters; anything else, MAIL included,
            // gets "250 ok".
            const std::string verbo = l->substr(0, 4);
            if (verbo == "EHLO" || verbo == "HELO")
                Enviar(c, "250 sink\r\n");
            else if (verbo == "RCPT" && !RecusarDestino.empty() && l->find(RecusarDestino) != std::string::npos)
                Enviar(c, "550 5.1.1 Mailbox unavailable\r\n");
            else if (verbo == "DATA") {
                Enviar(c, "354 go on\r\n");
                std::string texto;
                while (auto d = Linha(c, pendente)) {
                    // A lone "." ends the message; stored lines end in "\n" instead of CR LF, and
                    // a peer that closes mid-DATA still has its partial text recorded.
                    if (*d == ".")
                        break;
                    texto += *d + "\n";
                }
                {
                    std::lock_guard g(FTrava);
                    FMensagens.push_back(texto);
                }
                Enviar(c, "250 queued\r\n");
            } else if (verbo == "QUIT") {
                Enviar(c, "221 bye\r\n");
                return;
            } else
                Enviar(c, "250 ok\r\n");
        }
    }
    int FEscuta = -1;
    std::thread FThread;
    std::mutex FTrava;
    std::vector<std::string> FMensagens;
};

// A port with nobody behind it.
inline int PortaFechada()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
    socklen_t tam = sizeof endereco;
    getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tam);
    // Closing frees the port, so connections to it are refused unless something else binds it.
    close(s);
    return ntohs(endereco.sin_port);
}
