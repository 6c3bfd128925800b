#pragma once
// The bank as the Pix rules see it: the Central Bank's standard Pix API (v2), spoken over mutual
// TLS with the company's certificate after an OAuth2 client-credentials token. The exchange itself
// lives outside the domain (externos/); tests put a fake bank speaking the same API behind it.
#include <cstdint>
#include <string>
#include <vector>

// What one exchange with the bank needs: where, which credentials, which certificate.
struct TAcessoPix {
    std::string Base; // the environment's base address
    std::string TokenUrl;
    std::string ClientId, ClientSecret;
    std::string CertificadoPem, ChavePem;
    std::string CaArquivo; // empty: the system's trusted authorities
};

// An immediate charge as the server asks for it. Money is centavos, times UTC seconds.
struct TPedidoCobrancaPix {
    std::string Txid, Chave, Solicitacao;
    int64_t Valor = 0;
    int64_t Expiracao = 0; // seconds from its creation
};

// One payment the bank received (an entry of "pix" in its answers and notices).
struct TPixRecebido {
    std::string EndToEndId, Txid;
    int64_t Valor = 0;
    int64_t Horario = 0;
};

// A charge as the bank tells it.
struct TCobrancaPix {
    std::string Txid;
    std::string Status; // ATIVA, CONCLUIDA, REMOVIDA_PELO_USUARIO_RECEBEDOR, REMOVIDA_PELO_PSP
    int64_t Valor = 0;
    std::string CopiaECola; // pixCopiaECola: the text the QR code carries
    int64_t Criacao = 0, Expiracao = 0;
    std::vector<TPixRecebido> Pix;
};

// Erro is empty on success; otherwise the bank's own reason or the connection's, in Portuguese.
// NaoEncontrada tells a charge the bank does not know from any other refusal.
template <typename T> struct TRespostaBanco {
    T Valor{};
    std::string Erro;
    bool NaoEncontrada = false;
    bool Ok() const { return Erro.empty(); }
};
struct TNada { };

class IBancoPix {
public:
    virtual ~IBancoPix() = default;
    // Asks for an access token (the connection test); the token itself stays inside.
    virtual TRespostaBanco<TNada> Conectar(const TAcessoPix& acesso) = 0;
    // PUT /webhook/{chave}: where the bank is to post its payment notices.
    virtual TRespostaBanco<TNada> RegistrarAviso(
        const TAcessoPix& acesso, const std::string& chavePix, const std::string& url)
        = 0;
    // PUT /cob/{txid}
    virtual TRespostaBanco<TCobrancaPix> CriarCobranca(const TAcessoPix& acesso, const TPedidoCobrancaPix& pedido) = 0;
    // GET /cob/{txid}
    virtual TRespostaBanco<TCobrancaPix> ConsultarCobranca(const TAcessoPix& acesso, const std::string& txid) = 0;
    // PATCH /cob/{txid} to REMOVIDA_PELO_USUARIO_RECEBEDOR
    virtual TRespostaBanco<TNada> RemoverCobranca(const TAcessoPix& acesso, const std::string& txid) = 0;
    // GET /pix?inicio&fim: what was received in the period, every page of it.
    virtual TRespostaBanco<std::vector<TPixRecebido>> Recebidos(const TAcessoPix& acesso, int64_t de, int64_t ate) = 0;
};
