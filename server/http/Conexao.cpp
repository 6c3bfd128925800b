#include "Conexao.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <climits>
#include <cstring>

#include <openssl/err.h>

#include "Resposta.h"

namespace {
const size_t BlocoLeitura = 16 * 1024;
const char FimDoCabecalho[] = "\r\n\r\n";

void EnderecoDe(const sockaddr_storage& endereco, std::string& ip, int& porta)
{
    char texto[NI_MAXHOST] = {};
    char servico[NI_MAXSERV] = {};
    const auto tamanho = static_cast<socklen_t>(sizeof(endereco));
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&endereco), tamanho, texto, sizeof(texto), servico,
            sizeof(servico), NI_NUMERICHOST | NI_NUMERICSERV)
        == 0) {
        ip = texto;
        porta = std::atoi(servico);
    }
}
} // namespace

TConexao::TConexao(socket_t socket, const TLimitesConexao& limites, SSL* tls)
    : FSocket(socket)
    , FTls(tls)
    , FLimites(limites)
{
    // A TLS read may need more than one socket read; none of them may block past the deadlines.
    if (FTls)
        ::fcntl(FSocket, F_SETFL, ::fcntl(FSocket, F_GETFL) | O_NONBLOCK);
    AguardarPedido();
}

TConexao::~TConexao()
{
    if (FTls) {
        if (FTlsPronto && !(SSL_get_shutdown(FTls) & SSL_SENT_SHUTDOWN))
            SSL_shutdown(FTls); // the close notice, if the socket takes it now
        SSL_free(FTls);
    }
    ::shutdown(FSocket, SHUT_RDWR);
    ::close(FSocket);
}

void TConexao::AguardarPedido()
{
    FEntrada.erase(0, FLidos);
    FLidos = 0;
    FInicioEspera = TRelogio::now();
}

TConexao::TCabecalho TConexao::Receber()
{
    if (FTls && !FTlsPronto) {
        ERR_clear_error();
        const int resultado = SSL_accept(FTls);
        if (resultado != 1) {
            const int erro = SSL_get_error(FTls, resultado);
            return erro == SSL_ERROR_WANT_READ || erro == SSL_ERROR_WANT_WRITE ? TCabecalho::Incompleto
                                                                               : TCabecalho::Encerrar;
        }
        FTlsPronto = true;
    }
    for (;;) {
        if (FEntrada.find(FimDoCabecalho, FLidos) != std::string::npos)
            return TCabecalho::Completo;
        if (FEntrada.size() - FLidos > FLimites.CabecalhoMaximo)
            return TCabecalho::Encerrar;
        char bloco[BlocoLeitura];
        const auto recebidos = ReceberAgora(bloco, sizeof(bloco));
        if (recebidos > 0) {
            FEntrada.append(bloco, static_cast<size_t>(recebidos));
            continue;
        }
        if (recebidos < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return TCabecalho::Incompleto;
        return TCabecalho::Encerrar; // the caller closed or the connection broke
    }
}

bool TConexao::Vencida(TRelogio::time_point agora) const
{
    const auto esperou = agora - FInicioEspera;
    if (FEntrada.size() == FLidos)
        return esperou > FLimites.Ocioso;
    return esperou > FLimites.PrazoCabecalho;
}

void TConexao::IniciarPedido()
{
    const auto fim = FEntrada.find(FimDoCabecalho, FLidos);
    const size_t cabecalho = fim == std::string::npos ? 0 : fim + std::strlen(FimDoCabecalho) - FLidos;
    FRestamParaOPedido = cabecalho + FLimites.CorpoMaximo;
    FPrazoPedido = TRelogio::now() + FLimites.PrazoPedido;
    ++FAtendidos;
}

bool TConexao::AguardarSocket(short eventos) const
{
    // Reads also keep to the request's deadline; a long download only needs each write to move.
    int64_t espera = FLimites.LeituraEscrita.count();
    if (eventos == POLLIN)
        espera = std::min<int64_t>(
            espera, std::chrono::duration_cast<std::chrono::milliseconds>(FPrazoPedido - TRelogio::now()).count());
    if (espera <= 0)
        return false;
    pollfd alvo{FSocket, eventos, 0};
    int pronto;
    do
        pronto = ::poll(&alvo, 1, static_cast<int>(espera));
    while (pronto < 0 && errno == EINTR);
    return pronto > 0;
}

ssize_t TConexao::ReceberAgora(char* destino, size_t tamanho)
{
    FEsperar = POLLIN;
    if (!FTls)
        return ::recv(FSocket, destino, tamanho, MSG_DONTWAIT);
    ERR_clear_error();
    return ResultadoTls(SSL_read(FTls, destino, static_cast<int>(std::min<size_t>(tamanho, INT_MAX))));
}

ssize_t TConexao::EnviarAgora(const char* origem, size_t tamanho)
{
    FEsperar = POLLOUT;
    if (!FTls)
        return ::send(FSocket, origem, tamanho, MSG_DONTWAIT | MSG_NOSIGNAL);
    ERR_clear_error();
    return ResultadoTls(SSL_write(FTls, origem, static_cast<int>(std::min<size_t>(tamanho, INT_MAX))));
}

ssize_t TConexao::ResultadoTls(int resultado)
{
    if (resultado > 0)
        return resultado;
    switch (SSL_get_error(FTls, resultado)) {
    case SSL_ERROR_WANT_READ:
        FEsperar = POLLIN;
        errno = EAGAIN;
        return -1;
    case SSL_ERROR_WANT_WRITE:
        FEsperar = POLLOUT;
        errno = EAGAIN;
        return -1;
    case SSL_ERROR_ZERO_RETURN:
        return 0;
    default:
        errno = ECONNRESET;
        return -1;
    }
}

bool TConexao::is_readable() const
{
    return FLidos < FEntrada.size() || (FTls && SSL_pending(FTls) > 0) || AguardarSocket(POLLIN);
}

bool TConexao::is_writable() const
{
    return !FRecusada && AguardarSocket(POLLOUT);
}

ssize_t TConexao::read(char* destino, size_t tamanho)
{
    if (FRecusada)
        return -1;
    if (FRestamParaOPedido == 0) {
        RecusarCorpo();
        return -1;
    }
    if (FLidos == FEntrada.size()) {
        FEntrada.clear();
        FLidos = 0;
        // Past the request's deadline nothing more is read, not even what has already arrived.
        if (TRelogio::now() >= FPrazoPedido)
            return -1;
        FEntrada.resize(BlocoLeitura);
        ssize_t recebidos;
        for (;;) {
            recebidos = ReceberAgora(FEntrada.data(), FEntrada.size());
            if (recebidos >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                break;
            if (errno != EINTR && !AguardarSocket(FEsperar)) {
                recebidos = -1;
                break;
            }
        }
        FEntrada.resize(static_cast<size_t>(std::max<ssize_t>(recebidos, 0)));
        if (recebidos <= 0)
            return recebidos;
    }
    const size_t entregues = std::min({tamanho, FEntrada.size() - FLidos, FRestamParaOPedido});
    std::memcpy(destino, FEntrada.data() + FLidos, entregues);
    FLidos += entregues;
    FRestamParaOPedido -= entregues;
    return static_cast<ssize_t>(entregues);
}

ssize_t TConexao::write(const char* origem, size_t tamanho)
{
    // After the refusal the library's own answer to the broken read goes nowhere.
    if (FRecusada)
        return static_cast<ssize_t>(tamanho);
    size_t enviados = 0;
    while (enviados < tamanho) {
        const auto n = EnviarAgora(origem + enviados, tamanho - enviados);
        if (n > 0) {
            enviados += static_cast<size_t>(n);
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return -1;
        if (errno != EINTR && !AguardarSocket(FEsperar))
            return -1;
    }
    return static_cast<ssize_t>(tamanho);
}

void TConexao::get_remote_ip_and_port(std::string& ip, int& porta) const
{
    sockaddr_storage endereco{};
    socklen_t tamanho = sizeof(endereco);
    if (::getpeername(FSocket, reinterpret_cast<sockaddr*>(&endereco), &tamanho) == 0)
        EnderecoDe(endereco, ip, porta);
}

void TConexao::get_local_ip_and_port(std::string& ip, int& porta) const
{
    sockaddr_storage endereco{};
    socklen_t tamanho = sizeof(endereco);
    if (::getsockname(FSocket, reinterpret_cast<sockaddr*>(&endereco), &tamanho) == 0)
        EnderecoDe(endereco, ip, porta);
}

void TConexao::RecusarCorpo()
{
    // The same envelope the router gives a declared length over the limit; the rest of the
    // body is never read, so the connection cannot carry another request.
    const std::string corpo = EscreverJson(Envelope("corpo_grande", "A requisição é grande demais."));
    const std::string resposta = "HTTP/1.1 413 Payload Too Large\r\n"
                                 "Content-Type: application/json; charset=utf-8\r\n"
                                 "Content-Length: "
        + std::to_string(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo;
    write(resposta.data(), resposta.size());
    FRecusada = true;
    FFecharDepois = true;
    EncerrarComCalma();
}

void TConexao::EncerrarComCalma()
{
    // Closing with unread input would reset the connection and could destroy the answer before
    // the caller reads it: stop sending, then discard a little input, briefly.
    if (FTls && FTlsPronto)
        SSL_shutdown(FTls);
    ::shutdown(FSocket, SHUT_WR);
    const auto limite = TRelogio::now() + std::chrono::seconds(1);
    size_t descartados = 0;
    char bloco[BlocoLeitura];
    while (descartados < 256 * 1024) {
        const auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - TRelogio::now()).count();
        pollfd alvo{FSocket, POLLIN, 0};
        if (falta <= 0 || ::poll(&alvo, 1, static_cast<int>(falta)) <= 0)
            break;
        const auto recebidos = ::recv(FSocket, bloco, sizeof(bloco), MSG_DONTWAIT);
        if (recebidos <= 0)
            break;
        descartados += static_cast<size_t>(recebidos);
    }
}
