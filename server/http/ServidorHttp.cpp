/*
 * Replaces the library's per-connection loop: each accepted socket goes to the porter, which hands
 * the connection to a worker whenever it is ready for a step (Apertar, head admission, or serving
 * a request). Admitir either records a refusal and serves it at once or lets the body be gathered.
 * Atender runs the library's request processing, then returns the connection to the porter for the
 * next request or for a closing drain. The thread-local current connection is how the pre-routing
 * handler sees a refusal or marks the connection for closing.
 */
#include "ServidorHttp.h"

#include <unistd.h>

#include <algorithm>
#include <thread>

namespace {
// The connection whose request this worker thread is serving.
thread_local TConexao* ConexaoAtual = nullptr;

// Twice the hardware threads, never fewer than 8: 4 cores give 8, 16 give 32, and a report of 0
// gives 8.
size_t QuantosTrabalhadores()
{
    return std::max(8u, 2 * std::thread::hardware_concurrency());
}
} // namespace

TServidorHttp::TServidorHttp(const TLimitesConexao& limites)
    : FLimites(limites)
    , FTrabalhadores(QuantosTrabalhadores())
    , FPorteiro([this](std::shared_ptr<TConexao> conexao, TConexao::TEstado trabalho) {
        // The lambda copies the shared_ptr, so the connection lives until the worker's task ends.
        FTrabalhadores.enqueue([this, conexao, trabalho] { Trabalhar(conexao, trabalho); });
    })
{
    // The accepting thread only hands each new connection to the porter.
    new_task_queue = [] { return new httplib::ThreadPool(1); };
    set_payload_max_length(limites.CorpoMaximo);
    set_keep_alive_max_count(static_cast<size_t>(limites.PedidosPorConexao));
    set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        // Outside Atender there is no current connection, and the request goes to routing
        // untouched.
        if (!ConexaoAtual)
            return HandlerResponse::Unhandled;
        // A refusal from Admitir is the whole reply; the body was never read, so the connection
        // must close after it.
        if (const auto& recusa = ConexaoAtual->Recusa()) {
            res.status = recusa->Status;
            res.set_header("Connection", "close");
            res.set_content(recusa->Json, "application/json; charset=utf-8");
            return HandlerResponse::Handled;
        }
        // The library would inflate a compressed body past any limit: none is taken.
        const std::string codificacao = req.get_header_value("Content-Encoding");
        if (codificacao.empty() || codificacao == "identity")
            return HandlerResponse::Unhandled;
        // Marks the connection as closing, so Atender sends it to Despedir instead of waiting for
        // another request.
        ConexaoAtual->FecharDepois();
        res.set_header("Connection", "close");
        res.status = 415;
        return HandlerResponse::Handled;
    });
}

TServidorHttp::~TServidorHttp()
{
    Parar();
}

void TServidorHttp::Parar()
{
    // call_once lets the destructor and explicit calls coexist; acceptance stops first, then the
    // porter's waiting connections, then the pool waits for running tasks.
    std::call_once(FParada, [this] {
        stop();
        FPorteiro.Parar();
        FTrabalhadores.shutdown();
    });
}

bool TServidorHttp::process_and_close_socket(socket_t socket)
{
    SSL* tls = nullptr;
    if (FTls && !(tls = FTls->NovaSessao(socket))) {
        ::close(socket);
        return true;
    }
    // A new connection always starts with the porter, so no worker blocks on a slow client.
    FPorteiro.Aguardar(std::make_shared<TConexao>(socket, FLimites, tls));
    return true;
}

void TServidorHttp::Trabalhar(const std::shared_ptr<TConexao>& conexao, TConexao::TEstado trabalho)
{
    switch (trabalho) {
    case TConexao::TEstado::Apertar:
        // Only an Incompleto result goes back to the porter to wait for more bytes.
        if (conexao->Apertar() == TConexao::TEstado::Incompleto)
            FPorteiro.Aguardar(conexao);
        break;
    case TConexao::TEstado::Admitir:
        Admitir(conexao);
        break;
    default:
        Atender(conexao);
        break;
    }
}

void TServidorHttp::Admitir(const std::shared_ptr<TConexao>& conexao)
{
    // With no admission callback every head is admitted; a refused one is answered through
    // Atender, where the pre-routing handler sends the refusal.
    if (auto recusa = FAdmissao ? FAdmissao(conexao->Cabecalho()) : std::nullopt) {
        conexao->Recusar(std::move(*recusa));
        Atender(conexao);
        return;
    }
    conexao->AdmitirCorpo();
    FPorteiro.Aguardar(conexao);
}

void TServidorHttp::Atender(const std::shared_ptr<TConexao>& conexao)
{
    conexao->IniciarPedido();
    // With PedidosPorConexao 100, the 100th request is the last, and the library is told so.
    const bool ultimo = conexao->Atendidos() >= FLimites.PedidosPorConexao;
    bool fechada = false;
    ConexaoAtual = conexao.get();
    const bool ok = process_request(*conexao, ultimo, fechada, nullptr);
    ConexaoAtual = nullptr;
    // After a stop the connection is not handed back; it ends with its last shared_ptr.
    if (!is_running())
        return;
    if (conexao->Fechando()) {
        // What is left of the body is unread: the porter takes the last bytes while the reply goes.
        conexao->Despedir();
        FPorteiro.Aguardar(conexao);
    } else if (ok && !fechada && !ultimo) {
        conexao->AguardarPedido();
        FPorteiro.Aguardar(conexao);
    }
}
