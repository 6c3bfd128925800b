#pragma once
// The HTTP server with every area's routes registered.
#include <httplib.h>

#include "Ambiente.h"
#include "Roteador.h"

class TServidor {
public:
    static constexpr size_t CorpoMaximoPadrao = 4 * 1024 * 1024;
    explicit TServidor(TAmbiente& Ambiente, size_t CorpoMaximo = CorpoMaximoPadrao);
    // Binds; port 0 picks a free one. Returns the port, or -1 when it cannot bind.
    int Ligar(const std::string& Endereco, int Porta);
    // Serves until Parar(); blocks.
    bool Ouvir();
    void Parar();

private:
    httplib::Server FHttp;
    TRoteador FRotas;
};
