#pragma once
// The bank port over the wire: libcurl with the company's client certificate, the peer always
// verified. An access token is kept until shortly before the bank said it expires, one per
// credentials, so that a charge and its checks do not each cost a token request.
#include <chrono>
#include <map>
#include <mutex>

#include "BancoPix.h"

class TBancoPixHttp : public IBancoPix {
public:
    struct TTroca; // one request's outcome
    TRespostaBanco<TNada> Conectar(const TAcessoPix& acesso) override;
    TRespostaBanco<TNada> RegistrarAviso(
        const TAcessoPix& acesso, const std::string& chavePix, const std::string& url) override;
    TRespostaBanco<TCobrancaPix> CriarCobranca(const TAcessoPix& acesso, const TPedidoCobrancaPix& pedido) override;
    TRespostaBanco<TCobrancaPix> ConsultarCobranca(const TAcessoPix& acesso, const std::string& txid) override;
    TRespostaBanco<TNada> RemoverCobranca(const TAcessoPix& acesso, const std::string& txid) override;
    TRespostaBanco<std::vector<TPixRecebido>> Recebidos(const TAcessoPix& acesso, int64_t de, int64_t ate) override;

private:
    struct TTokenGuardado {
        std::string Token;
        std::chrono::steady_clock::time_point Validade;
    };
    // The kept token (unless Novo), or a new one, kept; Erro filled when the bank would not give one.
    std::string Token(const TAcessoPix& acesso, std::string& erro, bool novo);
    void Esquecer(const TAcessoPix& acesso);
    // One call of the API with the bearer token; asked again once with a fresh token when the bank
    // says the kept one is no longer good (401).
    TTroca Chamar(
        const TAcessoPix& acesso, const std::string& metodo, const std::string& rota, const std::string& corpo);

    std::mutex FTrava;
    std::map<std::string, TTokenGuardado> FTokens;
};
