#include "Conexao.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Resposta.h"

namespace {
const size_t BlocoLeitura = 16 * 1024;
const char FimDoCabecalho[] = "\r\n\r\n";

void EnderecoDe(const sockaddr_storage& Endereco, std::string& Ip, int& Porta)
{
    char Texto[NI_MAXHOST] = {};
    char Servico[NI_MAXSERV] = {};
    const auto Tamanho = static_cast<socklen_t>(sizeof(Endereco));
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&Endereco), Tamanho, Texto, sizeof(Texto), Servico,
            sizeof(Servico), NI_NUMERICHOST | NI_NUMERICSERV)
        == 0) {
        Ip = Texto;
        Porta = std::atoi(Servico);
    }
}
} // namespace

TConexao::TConexao(socket_t Socket, const TLimitesConexao& Limites)
    : FSocket(Socket)
    , FLimites(Limites)
{
    AguardarPedido();
}

TConexao::~TConexao()
{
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
    for (;;) {
        if (FEntrada.find(FimDoCabecalho, FLidos) != std::string::npos)
            return TCabecalho::Completo;
        if (FEntrada.size() - FLidos > FLimites.CabecalhoMaximo)
            return TCabecalho::Encerrar;
        char Bloco[BlocoLeitura];
        const auto Recebidos = ::recv(FSocket, Bloco, sizeof(Bloco), MSG_DONTWAIT);
        if (Recebidos > 0) {
            FEntrada.append(Bloco, static_cast<size_t>(Recebidos));
            continue;
        }
        if (Recebidos < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return TCabecalho::Incompleto;
        return TCabecalho::Encerrar; // the caller closed or the connection broke
    }
}

bool TConexao::Vencida(TRelogio::time_point Agora) const
{
    const auto Esperou = Agora - FInicioEspera;
    if (FEntrada.size() == FLidos)
        return Esperou > FLimites.Ocioso;
    return Esperou > FLimites.PrazoCabecalho;
}

void TConexao::IniciarPedido()
{
    const auto Fim = FEntrada.find(FimDoCabecalho, FLidos);
    const size_t Cabecalho = Fim == std::string::npos ? 0 : Fim + std::strlen(FimDoCabecalho) - FLidos;
    FRestamParaOPedido = Cabecalho + FLimites.CorpoMaximo;
    FPrazoPedido = TRelogio::now() + FLimites.PrazoPedido;
    ++FAtendidos;
}

bool TConexao::AguardarSocket(short Eventos) const
{
    // Reads also keep to the request's deadline; a long download only needs each write to move.
    int64_t Espera = FLimites.LeituraEscrita.count();
    if (Eventos == POLLIN)
        Espera = std::min<int64_t>(
            Espera, std::chrono::duration_cast<std::chrono::milliseconds>(FPrazoPedido - TRelogio::now()).count());
    if (Espera <= 0)
        return false;
    pollfd Alvo{FSocket, Eventos, 0};
    int Pronto;
    do
        Pronto = ::poll(&Alvo, 1, static_cast<int>(Espera));
    while (Pronto < 0 && errno == EINTR);
    return Pronto > 0;
}

bool TConexao::is_readable() const
{
    return FLidos < FEntrada.size() || AguardarSocket(POLLIN);
}

bool TConexao::is_writable() const
{
    return !FRecusada && AguardarSocket(POLLOUT);
}

ssize_t TConexao::read(char* Destino, size_t Tamanho)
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
        if (!AguardarSocket(POLLIN))
            return -1;
        FEntrada.resize(BlocoLeitura);
        ssize_t Recebidos;
        do
            Recebidos = ::recv(FSocket, FEntrada.data(), FEntrada.size(), 0);
        while (Recebidos < 0 && errno == EINTR);
        FEntrada.resize(static_cast<size_t>(std::max<ssize_t>(Recebidos, 0)));
        if (Recebidos <= 0)
            return Recebidos;
    }
    const size_t Entregues = std::min({Tamanho, FEntrada.size() - FLidos, FRestamParaOPedido});
    std::memcpy(Destino, FEntrada.data() + FLidos, Entregues);
    FLidos += Entregues;
    FRestamParaOPedido -= Entregues;
    return static_cast<ssize_t>(Entregues);
}

ssize_t TConexao::write(const char* Origem, size_t Tamanho)
{
    // After the refusal the library's own answer to the broken read goes nowhere.
    if (FRecusada)
        return static_cast<ssize_t>(Tamanho);
    size_t Enviados = 0;
    while (Enviados < Tamanho) {
        if (!AguardarSocket(POLLOUT))
            return -1;
        const auto N = ::send(FSocket, Origem + Enviados, Tamanho - Enviados, MSG_NOSIGNAL);
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            return -1;
        Enviados += static_cast<size_t>(N);
    }
    return static_cast<ssize_t>(Tamanho);
}

void TConexao::get_remote_ip_and_port(std::string& Ip, int& Porta) const
{
    sockaddr_storage Endereco{};
    socklen_t Tamanho = sizeof(Endereco);
    if (::getpeername(FSocket, reinterpret_cast<sockaddr*>(&Endereco), &Tamanho) == 0)
        EnderecoDe(Endereco, Ip, Porta);
}

void TConexao::get_local_ip_and_port(std::string& Ip, int& Porta) const
{
    sockaddr_storage Endereco{};
    socklen_t Tamanho = sizeof(Endereco);
    if (::getsockname(FSocket, reinterpret_cast<sockaddr*>(&Endereco), &Tamanho) == 0)
        EnderecoDe(Endereco, Ip, Porta);
}

void TConexao::RecusarCorpo()
{
    // The same envelope the router gives a declared length over the limit; the rest of the
    // body is never read, so the connection cannot carry another request.
    const std::string Corpo = EscreverJson(Envelope("corpo_grande", "A requisição é grande demais."));
    const std::string Resposta = "HTTP/1.1 413 Payload Too Large\r\n"
                                 "Content-Type: application/json; charset=utf-8\r\n"
                                 "Content-Length: "
        + std::to_string(Corpo.size()) + "\r\nConnection: close\r\n\r\n" + Corpo;
    write(Resposta.data(), Resposta.size());
    FRecusada = true;
    FFecharDepois = true;
    EncerrarComCalma();
}

void TConexao::EncerrarComCalma()
{
    // Closing with unread input would reset the connection and could destroy the answer before
    // the caller reads it: stop sending, then discard a little input, briefly.
    ::shutdown(FSocket, SHUT_WR);
    const auto Limite = TRelogio::now() + std::chrono::seconds(1);
    size_t Descartados = 0;
    char Bloco[BlocoLeitura];
    while (Descartados < 256 * 1024) {
        const auto Falta = std::chrono::duration_cast<std::chrono::milliseconds>(Limite - TRelogio::now()).count();
        pollfd Alvo{FSocket, POLLIN, 0};
        if (Falta <= 0 || ::poll(&Alvo, 1, static_cast<int>(Falta)) <= 0)
            break;
        const auto Recebidos = ::recv(FSocket, Bloco, sizeof(Bloco), MSG_DONTWAIT);
        if (Recebidos <= 0)
            break;
        Descartados += static_cast<size_t>(Recebidos);
    }
}
