#pragma once
// The HTTP library's server with our connection handling: the porter gathers each request whole,
// workers serve only requests that are ready, and every read keeps to the limits.
#include <httplib.h>

#include <functional>
#include <mutex>
#include <optional>

#include "Conexao.h"
#include "ContextoTls.h"
#include "Porteiro.h"

class TServidorHttp : public httplib::Server {
public:
    // Looks at a request's head before its body is waited for: a refusal is the reply, and the
    // body is never read. Runs on a worker.
    using TAdmissao = std::function<std::optional<TRecusaPedido>(const httplib::Request& cabecalho)>;

    explicit TServidorHttp(const TLimitesConexao& limites);
    ~TServidorHttp() override;
    // Stops accepting, closes the connections that wait and returns once the requests in
    // progress have finished. Any thread but a worker's, any number of times.
    void Parar();
    // Serves HTTPS with this certificate instead of HTTP; before listening.
    void UsarTls(std::shared_ptr<const TContextoTls> tls) { FTls = std::move(tls); }
    // Before listening.
    void AdmitirCom(TAdmissao admissao) { FAdmissao = std::move(admissao); }

private:
    // Called by the library for each accepted connection, which goes to the porter.
    bool process_and_close_socket(socket_t socket) override;
    // A worker's turn with a connection the porter handed over for this work.
    void Trabalhar(const std::shared_ptr<TConexao>& conexao, TConexao::TEstado trabalho);
    void Admitir(const std::shared_ptr<TConexao>& conexao);
    void Atender(const std::shared_ptr<TConexao>& conexao);

    TLimitesConexao FLimites;
    std::shared_ptr<const TContextoTls> FTls;
    TAdmissao FAdmissao;
    std::once_flag FParada;
    httplib::ThreadPool FTrabalhadores;
    TPorteiro FPorteiro;
};
