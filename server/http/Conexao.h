#pragma once
// One accepted connection as the HTTP library reads and writes it. The whole request — head,
// then body — is gathered without a worker (Receber, non-blocking, on the porter's thread), so a
// worker only ever reads what has already arrived; before waiting for a body a worker looks at the
// head once (admission), so a refused request's body is never read. Over TLS the handshake comes
// first (Apertar), and every byte goes through the connection's session.
#include <httplib.h>
#include <openssl/ssl.h>

#include <poll.h>

#include <chrono>
#include <optional>
#include <string>

#include "Enquadramento.h"

struct TLimitesConexao {
    size_t CorpoMaximo = 4 * 1024 * 1024; // body bytes as sent, chunk framing included
    size_t CabecalhoMaximo = 16 * 1024; // request line and headers
    std::chrono::milliseconds PrazoCabecalho{10'000}; // from the first wait to the complete head (and handshake)
    std::chrono::milliseconds Ocioso{5'000}; // a kept-alive connection with nothing sent
    std::chrono::milliseconds LeituraEscrita{5'000}; // each write of a reply
    std::chrono::milliseconds PrazoPedido{60'000}; // the body received whole, from the head on
    // After its first second (Tolerancia) a body must keep arriving at this rate on average.
    size_t CorpoPorSegundo = 1024;
    std::chrono::milliseconds ToleranciaCorpo{1'000};
    int PedidosPorConexao = 100; // announced in every reply that keeps the connection (Keep-Alive: max=)
};

// A reply decided before the request reaches its route; the connection closes after it.
struct TRecusaPedido {
    int Status = 400;
    std::string Json; // the envelope
};

class TConexao : public httplib::Stream {
public:
    using TRelogio = std::chrono::steady_clock;
    enum class TEstado {
        Incompleto, // keep waiting
        Apertar, // TLS bytes arrived before the handshake is over: a worker moves it on
        Admitir, // the head is in and a body is still to come: a worker looks at the head first
        Pronto, // the request is in whole, or refused: a worker serves it
        Encerrar, // the caller left, sent too much head, sent a malformed body or drained out
    };

    // Tls, when given, is a server session on Socket whose handshake is still to come; the
    // connection owns it.
    TConexao(socket_t socket, const TLimitesConexao& limites, SSL* tls = nullptr);
    ~TConexao() override;
    TConexao(const TConexao&) = delete;
    TConexao& operator=(const TConexao&) = delete;

    // Starts waiting for the next request; what is left of the last one is dropped and the
    // deadlines count from here.
    void AguardarPedido();
    // Takes what has arrived without blocking, on the porter's thread.
    TEstado Receber();
    bool Vencida(TRelogio::time_point agora) const;
    // A worker's step of the TLS handshake; Incompleto while it waits for the caller.
    TEstado Apertar();
    // The head of the request waiting for admission.
    const httplib::Request& Cabecalho() const { return *FCabecalho; }
    // The head was accepted: the body's time starts now, and a caller who waits for it is told
    // to send it.
    void AdmitirCorpo();
    // The request is answered with this instead of reaching a route.
    void Recusar(TRecusaPedido recusa);
    const std::optional<TRecusaPedido>& Recusa() const { return FRecusa; }
    // Starts reading the request that is in whole.
    void IniciarPedido();
    // After this request the connection closes: its body was refused, or left unread.
    void FecharDepois() { FFecharDepois = true; }
    bool Fechando() const { return FFecharDepois || FRecusa.has_value(); }
    // Stops sending and discards what the caller still sends for a moment, on the porter's
    // thread, so that closing with unread input does not destroy the reply before it is read.
    void Despedir();
    int Atendidos() const { return FAtendidos; }

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* destino, size_t tamanho) override;
    ssize_t write(const char* origem, size_t tamanho) override;
    void get_remote_ip_and_port(std::string& ip, int& porta) const override;
    void get_local_ip_and_port(std::string& ip, int& porta) const override;
    socket_t socket() const override { return FSocket; }

private:
    enum class TFase { Aperto, Cabecalho, Corpo, Despedida };

    bool AguardarSocket(short eventos) const;
    // One read or write that never blocks: bytes moved, 0 when the caller closed, or -1 with
    // errno EAGAIN when the socket must first become ready for FEsperar.
    ssize_t ReceberAgora(char* destino, size_t tamanho);
    ssize_t EnviarAgora(const char* origem, size_t tamanho);
    ssize_t ResultadoTls(int resultado);
    // What the bytes gathered so far make of the request.
    TEstado Avaliar();
    TEstado AoCompletarCabecalho(size_t tamanho);
    TEstado SituacaoDoCorpo();
    TEstado Recusado(int status, const std::string& codigo, const std::string& mensagem);
    TEstado Descartar();

    socket_t FSocket;
    SSL* FTls;
    TFase FFase;
    short FEsperar = POLLIN; // what the last operation that could not move waits for
    const TLimitesConexao& FLimites;
    std::string FEntrada; // received; the current request starts at its beginning
    size_t FLidos = 0; // of FEntrada, by the library
    size_t FTamanhoCabecalho = 0; // once the head is in
    size_t FFimDoPedido = 0; // once the request is in whole: the library reads no further
    std::optional<httplib::Request> FCabecalho;
    TEnquadramento FEnquadramento;
    TLeitorPedacos FPedacos;
    bool FAdmitida = false;
    std::optional<TRecusaPedido> FRecusa;
    TRelogio::time_point FInicioEspera;
    TRelogio::time_point FInicioCorpo;
    TRelogio::time_point FPrazoPedido;
    size_t FDescartados = 0; // while saying goodbye
    bool FFecharDepois = false;
    int FAtendidos = 0;
};
