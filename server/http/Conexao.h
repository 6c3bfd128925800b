#pragma once
// One accepted connection as the HTTP library reads and writes it. The request head is
// gathered first, without a worker (Receber, non-blocking); the worker then reads the
// rest with time-outs and a deadline, and never more body than the limit allows. Over TLS the
// handshake is part of gathering the head, and every byte goes through the connection's session.
#include <httplib.h>
#include <openssl/ssl.h>

#include <poll.h>

#include <chrono>
#include <string>

struct TLimitesConexao {
    size_t CorpoMaximo = 4 * 1024 * 1024; // body bytes as sent, chunk framing included
    size_t CabecalhoMaximo = 16 * 1024; // request line and headers
    std::chrono::milliseconds PrazoCabecalho{10'000}; // from the first wait to the complete head
    std::chrono::milliseconds Ocioso{5'000}; // a kept-alive connection with nothing sent
    std::chrono::milliseconds LeituraEscrita{5'000}; // each read or write once the head is in
    std::chrono::milliseconds PrazoPedido{60'000}; // the body read whole, from the head on
    int PedidosPorConexao = 20;
};

class TConexao : public httplib::Stream {
public:
    using TRelogio = std::chrono::steady_clock;
    enum class TCabecalho { Incompleto, Completo, Encerrar };

    // Tls, when given, is a server session on Socket whose handshake is still to come; the
    // connection owns it.
    TConexao(socket_t socket, const TLimitesConexao& limites, SSL* tls = nullptr);
    ~TConexao() override;
    TConexao(const TConexao&) = delete;
    TConexao& operator=(const TConexao&) = delete;

    // Starts waiting for the next request's head; the deadlines count from here.
    void AguardarPedido();
    // Takes what has arrived without blocking: Completo once the whole head is in, Encerrar when
    // the caller left, sent too much head or missed a deadline.
    TCabecalho Receber();
    bool Vencida(TRelogio::time_point agora) const;
    // Starts reading the request whose head is in: the body limit and deadline apply from here.
    void IniciarPedido();
    // After this request the connection closes: its body was refused, or left unread.
    void FecharDepois() { FFecharDepois = true; }
    bool Fechando() const { return FFecharDepois; }
    int Atendidos() const { return FAtendidos; }

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* destino, size_t tamanho) override;
    ssize_t write(const char* origem, size_t tamanho) override;
    void get_remote_ip_and_port(std::string& ip, int& porta) const override;
    void get_local_ip_and_port(std::string& ip, int& porta) const override;
    socket_t socket() const override { return FSocket; }

private:
    bool AguardarSocket(short eventos) const;
    // One read or write that never blocks: bytes moved, 0 when the caller closed, or -1 with
    // errno EAGAIN when the socket must first become ready for FEsperar.
    ssize_t ReceberAgora(char* destino, size_t tamanho);
    ssize_t EnviarAgora(const char* origem, size_t tamanho);
    ssize_t ResultadoTls(int resultado);
    void RecusarCorpo();
    void EncerrarComCalma();

    socket_t FSocket;
    SSL* FTls;
    bool FTlsPronto = false; // the handshake is over
    short FEsperar = POLLIN; // what the last operation that could not move waits for
    const TLimitesConexao& FLimites;
    std::string FEntrada; // received, not yet read by the library
    size_t FLidos = 0; // of FEntrada
    size_t FRestamParaOPedido = 0; // bytes the current request may still read: head plus body limit
    TRelogio::time_point FInicioEspera;
    TRelogio::time_point FPrazoPedido;
    bool FRecusada = false; // the body went past the limit and the refusal was sent
    bool FFecharDepois = false;
    int FAtendidos = 0;
};
