/*
 * Runs a scripted HTTP server on loopback with cpp-httplib, listening on its own thread. Each
 * connection is read through a stream that keeps every raw byte, so the handler can rebuild the
 * method, route, query and headers exactly as sent, record them, and answer from the queue
 * scripted for "METHOD route" or from the default answer. TImpl owns the server, its thread and
 * one mutex that guards the script, the default, the records and the stop flag. The constructor
 * returns only once the loop runs. The destructor raises the flag, wakes delayed answers, stops
 * and joins.
 */
#include "ServidorFalso.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Rvx.Config.h"

namespace {

// Stripped from recorded paths and appended to UrlBase; `sizeof Prefixo - 1` is its length without
// the terminating zero (7).
constexpr char Prefixo[] = "/api/v1";
// A read waits at most this long for data; after that `read` returns -1 and httplib gives up on
// the request.
constexpr int EsperaLeituraMs = 5000;

bool MesmoNome(const std::string& a, const std::string& b)
{
    // Sizes are compared first so `std::equal` never reads past the end of `b`; e.g.
    // "content-type" matches "Content-Type".
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// Leading blanks and tabs are cut, and also trailing carriage returns: " text/plain\r" gives
// "text/plain"; all blanks give "".
std::string Aparado(const std::string& texto)
{
    const size_t inicio = texto.find_first_not_of(" \t");
    if (inicio == std::string::npos)
        return "";
    return texto.substr(inicio, texto.find_last_not_of(" \t\r") - inicio + 1);
}

// Socket stream that keeps every byte it reads, so the request can be
// recorded exactly as it came over the wire (header order included).
class TFluxoGravado : public httplib::Stream {
public:
    explicit TFluxoGravado(int socket)
        : FSocket(socket)
    {
    }

    bool is_readable() const override
    {
        pollfd espera{FSocket, POLLIN, 0};
        return poll(&espera, 1, EsperaLeituraMs) > 0;
    }
    bool is_writable() const override { return true; }
    // Only bytes actually received are kept (a result of 0 or -1 adds nothing), so `Bruto` is
    // exactly what came over the socket.
    ssize_t read(char* destino, size_t tamanho) override
    {
        if (!is_readable())
            return -1;
        const ssize_t lidos = recv(FSocket, destino, tamanho, 0);
        if (lidos > 0)
            FBruto.append(destino, static_cast<size_t>(lidos));
        return lidos;
    }
    // MSG_NOSIGNAL makes a write to a client that already hung up fail with an error instead of
    // raising SIGPIPE, which would end the test program.
    ssize_t write(const char* origem, size_t tamanho) override { return send(FSocket, origem, tamanho, MSG_NOSIGNAL); }
    void get_remote_ip_and_port(std::string& ip, int& porta) const override { Endereco(&getpeername, ip, porta); }
    void get_local_ip_and_port(std::string& ip, int& porta) const override { Endereco(&getsockname, ip, porta); }
    socket_t socket() const override { return FSocket; }

    const std::string& Bruto() const { return FBruto; }

private:
    // Fills the IPv4 text and port of either end, depending on whether `getpeername` or
    // `getsockname` is passed.
    void Endereco(int (*consultar)(int, sockaddr*, socklen_t*), std::string& ip, int& porta) const
    {
        sockaddr_in local{};
        socklen_t tamanho = sizeof local;
        consultar(FSocket, reinterpret_cast<sockaddr*>(&local), &tamanho);
        char texto[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &local.sin_addr, texto, sizeof texto);
        ip = texto;
        porta = ntohs(local.sin_port);
    }

    int FSocket;
    std::string FBruto;
};

// httplib runs each connection's handler on the thread that reads it, so the handler finds its own
// connection's stream here; it is set only while `process_request` runs.
thread_local TFluxoGravado* FluxoAtual = nullptr;

// One request per connection, read through the recording stream.
class TServidorGravador : public httplib::Server {
private:
    // Replaces httplib's keep-alive loop: exactly one request is served, then both directions are
    // shut and the socket is closed.
    bool process_and_close_socket(socket_t socket) override
    {
        TFluxoGravado fluxo(socket);
        FluxoAtual = &fluxo;
        bool fechada = false;
        const bool ok = process_request(fluxo, /*close_connection=*/true, fechada, {});
        FluxoAtual = nullptr;
        shutdown(socket, SHUT_RDWR);
        close(socket);
        return ok;
    }
};

// The head is everything before the first blank line. The first line is split at its first and
// last space: "GET /api/v1/patio?x=1 HTTP/1.1" gives Metodo "GET", Consulta "x=1", Caminho
// "/patio".
TRequisicaoFalsa LerRequisicao(const std::string& bruto, const std::string& corpo)
{
    TRequisicaoFalsa requisicao;
    const std::string cabeca = bruto.substr(0, bruto.find("\r\n\r\n"));
    size_t inicio = 0;
    bool primeiraLinha = true;
    // `<=` lets the last header line, which has no CRLF after it, be read; the loop ends once
    // `inicio` passes the end by two.
    while (inicio <= cabeca.size()) {
        size_t fim = cabeca.find("\r\n", inicio);
        if (fim == std::string::npos)
            fim = cabeca.size();
        const std::string linha = cabeca.substr(inicio, fim - inicio);
        inicio = fim + 2;
        if (primeiraLinha) {
            primeiraLinha = false;
            const size_t espaco1 = linha.find(' ');
            const size_t espaco2 = linha.rfind(' ');
            requisicao.Metodo = linha.substr(0, espaco1);
            std::string alvo = linha.substr(espaco1 + 1, espaco2 - espaco1 - 1);
            const size_t interrogacao = alvo.find('?');
            if (interrogacao != std::string::npos) {
                requisicao.Consulta = alvo.substr(interrogacao + 1);
                alvo.resize(interrogacao);
            }
            // The prefix is removed only at the start of the path; any other path is recorded
            // whole.
            if (alvo.rfind(Prefixo, 0) == 0)
                alvo.erase(0, sizeof Prefixo - 1);
            requisicao.Caminho = alvo;
            continue;
        }
        // Lines without a colon are skipped rather than recorded with an empty value.
        const size_t doisPontos = linha.find(':');
        if (doisPontos == std::string::npos)
            continue;
        requisicao.Cabecalhos.emplace_back(linha.substr(0, doisPontos), Aparado(linha.substr(doisPontos + 1)));
    }
    requisicao.Corpo = corpo;
    return requisicao;
}

} // namespace

class TServidorFalso::TImpl {
public:
    TImpl()
    {
        // Every method on every path reaches the same handler, so routing happens only in the
        // script.
        const auto atender
            = [this](const httplib::Request& pedido, httplib::Response& resposta) { Responder(pedido, resposta); };
        FServidor.Get(".*", atender);
        FServidor.Post(".*", atender);
        FServidor.Put(".*", atender);
        FServidor.Patch(".*", atender);
        FServidor.Delete(".*", atender);
        // Lets the OS pick a free port on loopback, so parallel test programs do not clash.
        FPorta = FServidor.bind_to_any_port("127.0.0.1");
        FLaco = std::thread([this] { FServidor.listen_after_bind(); });
        // stop() is a no-op until the loop runs; a server destroyed before that would never end.
        while (!FServidor.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~TImpl()
    {
        {
            // The flag is set under the lock before notifying, so a handler waiting out a delay
            // sees it and stops waiting instead of holding up `stop` and `join`.
            std::lock_guard guarda(FTrava);
            FParando = true;
        }
        FAcordar.notify_all();
        FServidor.stop();
        FLaco.join();
    }

    int Porta() const { return FPorta; }

    void Roteirizar(const std::string& metodo, const std::string& caminho, TRespostaFalsa resposta)
    {
        std::lock_guard guarda(FTrava);
        FRoteiro[metodo + " " + caminho].push_back(std::move(resposta));
    }

    void DefinirPadrao(TRespostaFalsa resposta)
    {
        std::lock_guard guarda(FTrava);
        FPadrao = std::move(resposta);
    }

    std::vector<TRequisicaoFalsa> Gravadas() const
    {
        std::lock_guard guarda(FTrava);
        return FGravadas;
    }

private:
    void Responder(const httplib::Request& pedido, httplib::Response& resposta)
    {
        // The answer is chosen and the request recorded before any delay, so a test sees the
        // request while its answer is still pending.
        TRequisicaoFalsa gravada = LerRequisicao(FluxoAtual ? FluxoAtual->Bruto() : std::string(), pedido.body);
        TRespostaFalsa roteiro = ProximaResposta(gravada.Metodo + " " + gravada.Caminho);
        {
            std::lock_guard guarda(FTrava);
            FGravadas.push_back(std::move(gravada));
        }
        if (roteiro.Atraso.count() > 0) {
            std::unique_lock guarda(FTrava);
            // The predicate cuts the wait short once the server is stopping.
            FAcordar.wait_for(guarda, roteiro.Atraso, [this] { return FParando; });
        }
        // Shutting the socket leaves httplib nothing to write to, so the client gets no status
        // line at all.
        if (roteiro.Derrubar && FluxoAtual) {
            shutdown(FluxoAtual->socket(), SHUT_RDWR);
            return;
        }
        resposta.status = roteiro.Status;
        // The whole body's size is announced, but only the first CortarApos bytes are sent. E.g. a
        // 100-byte Corpo with CortarApos 40 announces 100 and sends 40. Returning false then ends
        // the response, so the client sees a cut body.
        if (roteiro.CortarApos > 0) {
            const std::string parte = roteiro.Corpo.substr(0, roteiro.CortarApos);
            resposta.set_content_provider(roteiro.Corpo.size(), roteiro.TipoConteudo.c_str(),
                [parte](size_t posicao, size_t, httplib::DataSink& saida) {
                    if (posicao >= parte.size())
                        return false;
                    saida.write(parte.data() + posicao, parte.size() - posicao);
                    return true;
                });
            return;
        }
        resposta.set_content(roteiro.Corpo, roteiro.TipoConteudo.c_str());
    }

    // The front answer is served, and it is popped only while others follow, so the last scripted
    // answer keeps being served.
    TRespostaFalsa ProximaResposta(const std::string& rota)
    {
        std::lock_guard guarda(FTrava);
        const auto fila = FRoteiro.find(rota);
        if (fila == FRoteiro.end() || fila->second.empty())
            return FPadrao;
        TRespostaFalsa resposta = fila->second.front();
        if (fila->second.size() > 1)
            fila->second.pop_front();
        return resposta;
    }

    TServidorGravador FServidor;
    std::thread FLaco;
    int FPorta = 0;
    mutable std::mutex FTrava;
    std::condition_variable FAcordar;
    bool FParando = false;
    std::map<std::string, std::deque<TRespostaFalsa>> FRoteiro;
    // Served to every route with no queue, until DefinirPadrao replaces it.
    TRespostaFalsa FPadrao{404, EnvelopeErro("nao_encontrado", "Rota sem roteiro no servidor falso.")};
    std::vector<TRequisicaoFalsa> FGravadas;
};

std::string TRequisicaoFalsa::Cabecalho(const std::string& nome) const
{
    for (const auto& [Chave, Valor] : Cabecalhos)
        if (MesmoNome(Chave, nome))
            return Valor;
    return "";
}

bool TRequisicaoFalsa::TemCabecalho(const std::string& nome) const
{
    for (const auto& par : Cabecalhos)
        if (MesmoNome(par.first, nome))
            return true;
    return false;
}

std::vector<std::string> TRequisicaoFalsa::NomesCabecalhos() const
{
    std::vector<std::string> nomes;
    for (const auto& par : Cabecalhos)
        nomes.push_back(par.first);
    return nomes;
}

TServidorFalso::TServidorFalso()
    : FImpl(std::make_unique<TImpl>())
{
}

TServidorFalso::~TServidorFalso() = default;

std::string TServidorFalso::UrlBase() const
{
    return "http://127.0.0.1:" + std::to_string(FImpl->Porta()) + Prefixo;
}

void TServidorFalso::Roteirizar(const std::string& metodo, const std::string& caminho, TRespostaFalsa resposta)
{
    FImpl->Roteirizar(metodo, caminho, std::move(resposta));
}

void TServidorFalso::DefinirRespostaPadrao(TRespostaFalsa resposta)
{
    FImpl->DefinirPadrao(std::move(resposta));
}

std::vector<TRequisicaoFalsa> TServidorFalso::Requisicoes() const
{
    return FImpl->Gravadas();
}

// Filters a copy of the records, so it needs exact method and path matches, in the order they
// arrived.
std::vector<TRequisicaoFalsa> TServidorFalso::Requisicoes(const std::string& metodo, const std::string& caminho) const
{
    std::vector<TRequisicaoFalsa> filtradas;
    for (auto& requisicao : FImpl->Gravadas())
        if (requisicao.Metodo == metodo && requisicao.Caminho == caminho)
            filtradas.push_back(std::move(requisicao));
    return filtradas;
}

void ApontarClientePara(const TServidorFalso& servidor)
{
    DefinirUrlBase(servidor.UrlBase());
}

std::string EnvelopeOk(const std::string& dadosJson)
{
    // `dadosJson` is inserted verbatim; it must already be valid JSON.
    return R"({"ok":true,"data":)" + dadosJson + "}";
}

std::string EnvelopeErro(const std::string& codigo, const std::string& mensagem)
{
    // nlohmann builds the text, so quotes or accents in the code or message are escaped.
    return nlohmann::json{{"ok", false}, {"erro", {{"codigo", codigo}, {"mensagem", mensagem}}}}.dump();
}
