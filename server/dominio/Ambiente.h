#pragma once
// Everything a route needs besides the request itself.
#include <atomic>
#include <cstdint>
#include <string>

#include "Banco.h"
#include "BancoPix.h"
#include "Cripto.h"
#include "Relogio.h"

class IConsultas; // Consultas.h

struct TPrazos {
    int64_t Access = 15 * 60; // access token
    int64_t Refresh = 7 * 24 * 3600; // refresh token, renewed at each rotation
    int64_t Suporte = 2 * 3600; // a support session never lasts longer
    int64_t Retomada = 10 * 60; // resume code
    int64_t CodigoSenha = 15 * 60; // forgotten-password code
    int64_t TentativasCodigo = 5; // wrong codes before the code dies
    int64_t FalhasLogin = 5; // failed sign-ins per login within the window
    int64_t FalhasPorEndereco = 20; // failed sign-ins per address within the window, whatever the login
    int64_t PedidosCodigo = 3; // reset codes asked per login within the window
    int64_t PedidosCodigoPorEndereco = 10; // reset codes asked per address within the window
    int64_t EscritasSemSessaoPorEndereco = 10; // other unsigned writes (phones asking to pair) per address
    int64_t ChavesErradasPorEndereco = 20; // unknown company keys checked per address within the window
    int64_t JanelaFalhas = 15 * 60;
};

struct TAmbiente {
    IBanco& Banco;
    const IRelogio& Relogio;
    const TSenhas& Senhas;
    const TCofre& Cofre;
    IBancoPix& BancoPix;
    TPrazos Prazos;
    std::string PastaVersoes; // where published builds are kept
    std::atomic<bool> SchemaPronto{false};
    IConsultas* Consultas = nullptr; // the outside registries; none: every look-up is unavailable
};
