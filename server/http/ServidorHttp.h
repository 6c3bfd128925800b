#pragma once
// The HTTP library's server with our connection handling: the porter gathers each request's
// head, workers serve only requests that are ready, and every read keeps to the limits.
#include <httplib.h>

#include <mutex>

#include "Conexao.h"
#include "ContextoTls.h"
#include "Porteiro.h"

class TServidorHttp : public httplib::Server {
public:
    explicit TServidorHttp(const TLimitesConexao& limites);
    ~TServidorHttp() override;
    // Stops accepting, closes the connections that wait and returns once the requests in
    // progress have finished. Any thread but a worker's, any number of times.
    void Parar();
    // Serves HTTPS with this certificate instead of HTTP; before listening.
    void UsarTls(std::shared_ptr<const TContextoTls> tls) { FTls = std::move(tls); }

private:
    // Called by the library for each accepted connection, which goes to the porter.
    bool process_and_close_socket(socket_t socket) override;
    void Atender(const std::shared_ptr<TConexao>& conexao);

    TLimitesConexao FLimites;
    std::shared_ptr<const TContextoTls> FTls;
    std::once_flag FParada;
    httplib::ThreadPool FTrabalhadores;
    TPorteiro FPorteiro;
};
