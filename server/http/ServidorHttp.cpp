#include "ServidorHttp.h"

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

TServidorHttp::TServidorHttp(const TLimitesConexao& Limites)
    : FLimites(Limites)
    , FTrabalhadores(QuantosTrabalhadores())
    , FPorteiro(
          [this](std::shared_ptr<TConexao> Conexao) { FTrabalhadores.enqueue([this, Conexao] { Atender(Conexao); }); })
{
    // The accepting thread only hands each new connection to the porter.
    new_task_queue = [] { return new httplib::ThreadPool(1); };
    set_payload_max_length(Limites.CorpoMaximo);
    // The library would inflate a compressed body past any limit: none is taken, and the body
    // left unread ends the connection.
    set_pre_routing_handler([](const httplib::Request& Req, httplib::Response& Res) {
        const std::string Codificacao = Req.get_header_value("Content-Encoding");
        if (Codificacao.empty() || Codificacao == "identity")
            return HandlerResponse::Unhandled;
        if (ConexaoAtual)
            ConexaoAtual->FecharDepois();
        Res.set_header("Connection", "close");
        Res.status = 415;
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

bool TServidorHttp::process_and_close_socket(socket_t Socket)
{
    FPorteiro.Aguardar(std::make_shared<TConexao>(Socket, FLimites));
    return true;
}

void TServidorHttp::Atender(const std::shared_ptr<TConexao>& Conexao)
{
    Conexao->IniciarPedido();
    const bool Ultimo = Conexao->Atendidos() >= FLimites.PedidosPorConexao;
    bool Fechada = false;
    ConexaoAtual = Conexao.get();
    const bool Ok = process_request(*Conexao, Ultimo, Fechada, nullptr);
    ConexaoAtual = nullptr;
    if (Ok && !Fechada && !Ultimo && !Conexao->Fechando() && is_running())
        FPorteiro.Aguardar(Conexao);
}
