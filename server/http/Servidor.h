#pragma once
// The HTTP server with every area's routes registered.
#include "Ambiente.h"
#include "Roteador.h"
#include "ServidorHttp.h"

class TServidor {
public:
    static constexpr size_t CorpoMaximoPadrao = 4 * 1024 * 1024;
    explicit TServidor(TAmbiente& ambiente, size_t corpoMaximo = CorpoMaximoPadrao);
    ~TServidor(); // stops first: no request may outlive the routes
    // Binds; port 0 picks a free one. Returns the port, or -1 when it cannot bind.
    int Ligar(const std::string& endereco, int porta);
    // HTTPS instead of HTTP, before Ouvir.
    void UsarTls(std::shared_ptr<const TContextoTls> tls) { FHttp.UsarTls(std::move(tls)); }
    // Serves until Parar(); blocks.
    bool Ouvir();
    // Returns once no request is in progress any more.
    void Parar();

private:
    TServidorHttp FHttp;
    TRoteador FRotas;
};
