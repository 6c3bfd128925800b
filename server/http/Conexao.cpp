/*
 * Implements one connection as an httplib stream served from a buffer that is filled without
 * blocking. Receber, on the porter's thread, moves through the phases Aperto (TLS handshake
 * pending), Cabecalho, Corpo and Despedida, appending socket bytes to FEntrada. Avaliar then
 * decides whether the head is complete, how the body is framed, and whether the request is whole,
 * refused or awaiting admission. Workers call Apertar, AdmitirCorpo and IniciarPedido, then the
 * stream's read and write; read only hands out bytes already in FEntrada, up to FFimDoPedido.
 * AguardarPedido drops the served request before the next one, and Vencida applies each phase's
 * deadline.
 */
#include "Conexao.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <openssl/err.h>

#include "Resposta.h"

namespace {
const size_t BlocoLeitura = 16 * 1024;
const std::string_view FimDoCabecalho = "\r\n\r\n";
// Saying goodbye discards at most this much, for at most this long.
const size_t DescarteMaximo = 256 * 1024;
const std::chrono::seconds Despedida{1};

void EnderecoDe(const sockaddr_storage& endereco, std::string& ip, int& porta)
{
    char texto[NI_MAXHOST] = {};
    char servico[NI_MAXSERV] = {};
    // On failure ip and porta are left as the caller passed them.
    const auto tamanho = static_cast<socklen_t>(sizeof(endereco));
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&endereco), tamanho, texto, sizeof(texto), servico,
            sizeof(servico), NI_NUMERICHOST | NI_NUMERICSERV)
        == 0) {
        ip = texto;
        porta = std::atoi(servico);
    }
}

bool Bloqueou()
{
    // EINTR is grouped with would-block, so an interrupted call is retried later instead of
    // closing the connection.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}
} // namespace

TConexao::TConexao(socket_t socket, const TLimitesConexao& limites, SSL* tls)
    : FSocket(socket)
    , FTls(tls)
    , FFase(tls ? TFase::Aperto : TFase::Cabecalho)
    , FLimites(limites)
{
    // Nothing on the porter's thread may block, and a TLS read may need more than one socket read.
    ::fcntl(FSocket, F_SETFL, ::fcntl(FSocket, F_GETFL) | O_NONBLOCK);
    // This instant starts the handshake or head deadline that Vencida checks.
    FInicioEspera = TRelogio::now();
}

TConexao::~TConexao()
{
    if (FTls) {
        // The close notice is sent only once the handshake is over and only if it was not already
        // sent, for example by Despedir.
        if (FFase != TFase::Aperto && !(SSL_get_shutdown(FTls) & SSL_SENT_SHUTDOWN))
            SSL_shutdown(FTls); // the close notice, if the socket takes it now
        SSL_free(FTls);
    }
    ::shutdown(FSocket, SHUT_RDWR);
    ::close(FSocket);
}

void TConexao::AguardarPedido()
{
    // Erasing up to max(FLidos, FFimDoPedido) keeps a pipelined next request at the front of the
    // buffer. For example, with 500 bytes buffered and a request ending at 300, 200 bytes remain.
    // Body bytes the library did not read are dropped as well.
    FEntrada.erase(0, std::max(FLidos, FFimDoPedido));
    FLidos = 0;
    FTamanhoCabecalho = 0;
    FFimDoPedido = 0;
    FCabecalho.reset();
    FEnquadramento = {};
    FPedacos = {};
    FAdmitida = false;
    FFase = TFase::Cabecalho;
    FInicioEspera = TRelogio::now();
}

TConexao::TEstado TConexao::Receber()
{
    if (FFase == TFase::Despedida)
        return Descartar();
    if (FFase == TFase::Aperto) {
        // The handshake's cryptography is a worker's job; here only whether the caller sent anything.
        char espia;
        // MSG_PEEK leaves the byte in place for SSL_accept; a return of 0 means the caller closed,
        // which gives Encerrar.
        const auto n = ::recv(FSocket, &espia, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0)
            return TEstado::Apertar;
        return n < 0 && Bloqueou() ? TEstado::Incompleto : TEstado::Encerrar;
    }
    for (;;) {
        // Bytes already buffered, such as a pipelined request, are evaluated before any read, so
        // they are served without waiting on the socket.
        if (const auto estado = Avaliar(); estado != TEstado::Incompleto)
            return estado;
        // This catches a head whose terminator has not arrived yet, while Avaliar catches one that
        // is complete but too long.
        if (FFase == TFase::Cabecalho && FEntrada.size() > FLimites.CabecalhoMaximo)
            return TEstado::Encerrar;
        char bloco[BlocoLeitura];
        const auto recebidos = ReceberAgora(bloco, sizeof(bloco));
        if (recebidos > 0) {
            FEntrada.append(bloco, static_cast<size_t>(recebidos));
            continue;
        }
        if (recebidos < 0 && Bloqueou())
            return TEstado::Incompleto;
        return TEstado::Encerrar; // the caller closed or the connection broke
    }
}

TConexao::TEstado TConexao::Avaliar()
{
    if (FFase == TFase::Cabecalho) {
        const auto fim = FEntrada.find(FimDoCabecalho);
        if (fim == std::string::npos)
            return TEstado::Incompleto;
        // The position of the blank line is the head's length without it; a head past the limit
        // closes the connection even when it is complete.
        if (fim > FLimites.CabecalhoMaximo)
            return TEstado::Encerrar;
        return AoCompletarCabecalho(fim + FimDoCabecalho.size());
    }
    return SituacaoDoCorpo();
}

TConexao::TEstado TConexao::AoCompletarCabecalho(size_t tamanho)
{
    FTamanhoCabecalho = tamanho;
    // The request starts out ending at the head, which is its final end when there is no body.
    FFimDoPedido = tamanho;
    FFase = TFase::Corpo;
    FInicioCorpo = TRelogio::now();
    // The whole-request deadline counts from the moment the head completes.
    FPrazoPedido = FInicioCorpo + FLimites.PrazoPedido;
    FCabecalho = LerCabecalho(std::string_view(FEntrada).substr(0, tamanho));
    if (!FCabecalho)
        return Recusado(400, "requisicao_invalida", "O cabeçalho da requisição está mal formado.");
    FEnquadramento = EnquadramentoDe(FCabecalho->headers);
    // A proxy in front could take the body's end elsewhere and slip a request of its own after it.
    if (FEnquadramento.Tipo == TEnquadramento::TTipo::Ambiguo)
        return Recusado(400, "enquadramento_ambiguo",
            "O tamanho do corpo da requisição é ambíguo: informe só um Content-Length ou só Transfer-Encoding: "
            "chunked.");
    return SituacaoDoCorpo();
}

TConexao::TEstado TConexao::SituacaoDoCorpo()
{
    // A refusal already stored makes the request ready to answer without waiting for its body.
    if (FRecusa)
        return TEstado::Pronto;
    const std::string_view corpo = std::string_view(FEntrada).substr(FTamanhoCabecalho);
    bool completo = false;
    switch (FEnquadramento.Tipo) {
    case TEnquadramento::TTipo::SemCorpo:
        completo = true;
        break;
    case TEnquadramento::TTipo::Tamanho:
        completo = corpo.size() >= FEnquadramento.Tamanho;
        // Bytes past the declared length belong to the next request. For example, with a 200-byte
        // head, Content-Length 50 and 80 body bytes received, the request ends at 250 and 30 bytes
        // wait.
        FFimDoPedido = FTamanhoCabecalho + std::min(corpo.size(), FEnquadramento.Tamanho);
        break;
    case TEnquadramento::TTipo::EmPedacos:
        // FPedacos keeps its position between calls, so each call resumes where the last one
        // stopped.
        switch (FPedacos.Avancar(corpo)) {
        case TLeitorPedacos::TEstado::Invalido:
            return Recusado(400, "requisicao_invalida", "O corpo da requisição está mal formado.");
        case TLeitorPedacos::TEstado::Completo:
            completo = true;
            FFimDoPedido = FTamanhoCabecalho + FPedacos.Fim();
            break;
        case TLeitorPedacos::TEstado::Incompleto:
            break;
        }
        break;
    case TEnquadramento::TTipo::Ambiguo:
        break;
    }
    // Refused once that much has arrived, not at once for a declared length: a client that reads no
    // reply before it has sent its body still gets this one.
    if ((completo ? FFimDoPedido - FTamanhoCabecalho : corpo.size()) > FLimites.CorpoMaximo)
        return Recusado(413, "corpo_grande", "A requisição é grande demais.");
    if (completo)
        return TEstado::Pronto;
    // Admitir is returned only until AdmitirCorpo sets FAdmitida; after that an unfinished body is
    // just Incompleto.
    return FAdmitida ? TEstado::Incompleto : TEstado::Admitir;
}

TConexao::TEstado TConexao::Recusado(int status, const std::string& codigo, const std::string& mensagem)
{
    // The refusal is stored and Pronto returned, so a worker answers it and Fechando becomes true.
    Recusar({status, EscreverJson(Envelope(codigo, mensagem))});
    return TEstado::Pronto;
}

bool TConexao::Vencida(TRelogio::time_point agora) const
{
    switch (FFase) {
    case TFase::Aperto:
        return agora - FInicioEspera > FLimites.PrazoCabecalho;
    case TFase::Cabecalho:
        // An empty buffer is an idle kept-alive connection and gets Ocioso; the first byte
        // switches to PrazoCabecalho, both measured from FInicioEspera.
        return agora - FInicioEspera > (FEntrada.empty() ? FLimites.Ocioso : FLimites.PrazoCabecalho);
    case TFase::Corpo: {
        if (agora > FPrazoPedido)
            return true;
        const auto alem
            = std::chrono::duration_cast<std::chrono::milliseconds>(agora - FInicioCorpo - FLimites.ToleranciaCorpo);
        // Example with the defaults: 3 s after FInicioCorpo, alem is 2000 ms, so 2048 bytes are
        // due, and a shorter body is late. Within the tolerance alem is negative and nothing is
        // due.
        const auto devidos = static_cast<int64_t>(FLimites.CorpoPorSegundo) * alem.count() / 1000;
        return devidos > 0 && FEntrada.size() - FTamanhoCabecalho < static_cast<size_t>(devidos);
    }
    case TFase::Despedida:
        return agora - FInicioEspera > Despedida;
    }
    return true;
}

TConexao::TEstado TConexao::Apertar()
{
    // The error queue is cleared first, so SSL_get_error reflects only this call.
    ERR_clear_error();
    const int resultado = SSL_accept(FTls);
    if (resultado == 1) {
        // FInicioEspera is not reset here, so the head's deadline keeps counting from before the
        // handshake.
        FFase = TFase::Cabecalho;
        return TEstado::Incompleto;
    }
    const int erro = SSL_get_error(FTls, resultado);
    return erro == SSL_ERROR_WANT_READ || erro == SSL_ERROR_WANT_WRITE ? TEstado::Incompleto : TEstado::Encerrar;
}

void TConexao::AdmitirCorpo()
{
    FAdmitida = true;
    FInicioCorpo = TRelogio::now();
    const auto espera = FCabecalho->get_header_value("Expect");
    // The size test first means only the exact token matches, in any case; a longer value with
    // that prefix does not.
    if (espera.size() == 12 && strncasecmp(espera.c_str(), "100-continue", 12) == 0) {
        const std::string_view continuar = "HTTP/1.1 100 Continue\r\n\r\n";
        write(continuar.data(), continuar.size());
    }
}

void TConexao::Recusar(TRecusaPedido recusa)
{
    FRecusa = std::move(recusa);
}

void TConexao::IniciarPedido()
{
    // The library reads from the start of FEntrada; FAtendidos counts the requests served on this
    // connection.
    FLidos = 0;
    ++FAtendidos;
}

void TConexao::Despedir()
{
    if (FTls && FFase != TFase::Aperto)
        SSL_shutdown(FTls);
    ::shutdown(FSocket, SHUT_WR);
    FFase = TFase::Despedida;
    FEntrada.clear();
    FInicioEspera = TRelogio::now();
}

TConexao::TEstado TConexao::Descartar()
{
    // Raw bytes, TLS or not: nothing more is read from this caller.
    char bloco[BlocoLeitura];
    // At most DescarteMaximo bytes are drained, read from the raw socket since nothing is
    // decrypted any more.
    while (FDescartados < DescarteMaximo) {
        const auto recebidos = ::recv(FSocket, bloco, sizeof(bloco), MSG_DONTWAIT);
        if (recebidos < 0 && Bloqueou())
            return TEstado::Incompleto;
        // Zero means the caller closed; any other error also ends the drain.
        if (recebidos <= 0)
            break;
        FDescartados += static_cast<size_t>(recebidos);
    }
    return TEstado::Encerrar;
}

bool TConexao::AguardarSocket(short eventos) const
{
    pollfd alvo{FSocket, eventos, 0};
    int pronto;
    do
        pronto = ::poll(&alvo, 1, static_cast<int>(FLimites.LeituraEscrita.count()));
    while (pronto < 0 && errno == EINTR);
    return pronto > 0;
}

ssize_t TConexao::ReceberAgora(char* destino, size_t tamanho)
{
    // FEsperar is set before each attempt, because ResultadoTls may change it, for example when a
    // TLS read needs the socket writable.
    FEsperar = POLLIN;
    if (!FTls)
        return ::recv(FSocket, destino, tamanho, MSG_DONTWAIT);
    ERR_clear_error();
    // SSL_read takes an int length, so the size is capped at INT_MAX.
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
    // Readable means bytes of this request are still unread; no socket wait is needed, since the
    // whole request has already arrived.
    return FLidos < FFimDoPedido;
}

bool TConexao::is_writable() const
{
    return AguardarSocket(POLLOUT);
}

ssize_t TConexao::read(char* destino, size_t tamanho)
{
    // The request is in whole: its end is the end of what the library may read.
    const size_t entregues = std::min(tamanho, FFimDoPedido - FLidos);
    std::memcpy(destino, FEntrada.data() + FLidos, entregues);
    FLidos += entregues;
    return static_cast<ssize_t>(entregues);
}

ssize_t TConexao::write(const char* origem, size_t tamanho)
{
    size_t enviados = 0;
    while (enviados < tamanho) {
        const auto n = EnviarAgora(origem + enviados, tamanho - enviados);
        if (n > 0) {
            enviados += static_cast<size_t>(n);
            continue;
        }
        // Zero means closed, and any non-blocking error fails; EINTR loops at once, and
        // would-block waits up to LeituraEscrita for FEsperar.
        if (n == 0 || !Bloqueou())
            return -1;
        if (errno != EINTR && !AguardarSocket(FEsperar))
            return -1;
    }
    // The full size is returned only when every byte went out; a partial send that then fails
    // reports -1.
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
