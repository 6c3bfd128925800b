#include "ServidorHttp.h"

#include <unistd.h>

#include <algorithm>
#include <thread>

namespace {
// The connection whose request this worker thread is serving.
thread_local TConexao* ConexaoAtual = nullptr;

size_t QuantosTrabalhadores()
{
    return std::max(8u, 2 * std::thread::hardware_concurrency());
}
} // namespace

TServidorHttp::TServidorHttp(const TLimitesConexao& limites)
    : FLimites(limites)
    , FTrabalhadores(QuantosTrabalhadores())
    , FPorteiro(
          [this](std::shared_ptr<TConexao> conexao) { FTrabalhadores.enqueue([this, conexao] { Atender(conexao); }); })
{
    // The accepting thread only hands each new connection to the porter.
    new_task_queue = [] { return new httplib::ThreadPool(1); };
    set_payload_max_length(limites.CorpoMaximo);
    // The library would inflate a compressed body past any limit: none is taken, and the body
    // left unread ends the connection.
    set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        const std::string codificacao = req.get_header_value("Content-Encoding");
        if (codificacao.empty() || codificacao == "identity")
            return HandlerResponse::Unhandled;
        if (ConexaoAtual)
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
    FPorteiro.Aguardar(std::make_shared<TConexao>(socket, FLimites, tls));
    return true;
}

void TServidorHttp::Atender(const std::shared_ptr<TConexao>& conexao)
{
    conexao->IniciarPedido();
    const bool ultimo = conexao->Atendidos() >= FLimites.PedidosPorConexao;
    bool fechada = false;
    ConexaoAtual = conexao.get();
    const bool ok = process_request(*conexao, ultimo, fechada, nullptr);
    ConexaoAtual = nullptr;
    if (ok && !fechada && !ultimo && !conexao->Fechando() && is_running())
        FPorteiro.Aguardar(conexao);
}
