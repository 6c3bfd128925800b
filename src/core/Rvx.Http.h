#pragma once

#include <QtGlobal>
#include <cstdint>
#include <optional>
#include <string>

#include "Rvx.Json.h"

class QIODevice;

// Outcome of one exchange with the server. A plain value: copy or move it.
class TApiResposta {
private:
    std::optional<TJson> FRaiz; // the reply body when it is a JSON object

public:
    bool Conectou = false; // a reply was received, whatever its status
    int32_t Status = 0; // HTTP status; 0 without a reply
    std::string Codigo; // "erro"."codigo" of a failure envelope
    std::string Mensagem; // text for the user; empty after a success
    std::string Corpo; // reply body (UTF-8)
    int64_t Milissegundos = 0;

    // Parses Corpo into the tree and fills Codigo/Mensagem from the envelope.
    void Interpretar();

    // Connected, status 2xx, and the envelope's "ok" is true.
    bool Sucesso() const;
    // The parsed reply object, or nullptr.
    const TJson* Raiz() const;
    // "data" when it is an object / an array, else nullptr. Point into this reply.
    const TJson* Dados() const;
    const TJson* Lista() const;
};

// Texts of the failures the client reports by itself.
inline constexpr char MsgSemConexao[] = "Sem conexão com o servidor. Verifique a internet e tente de novo.";
inline constexpr char MsgRespostaInesperada[] = "O servidor respondeu algo inesperado. Tente de novo em instantes.";
inline constexpr char MsgFalhaGenerica[] = "Não foi possível concluir. Tente de novo.";
inline constexpr char MsgFalhaDownload[] = "Não foi possível baixar o arquivo.";
inline constexpr char MsgArquivoNaoEncontrado[] = "Arquivo não encontrado no servidor.";

// The only way to the server. Each call is one blocking exchange on a fresh
// connection (call from pool threads); none throws. Rota begins with "/" and
// may carry a query; the URL is UrlBase() + Rota. TimeoutMs <= 0 means 30000;
// the connection phase is capped at 8000 ms. A 401 on a tokened request
// outside "/auth/" renews the access token once and retries once.
class TApi {
public:
    static TApiResposta Get(const std::string& rota, bool comToken = true, int timeoutMs = 0);
    // Get whose reply is left uninterpreted (Interpretar not called, no tree built), for a
    // reader that goes through a large body its own way and interprets it only when it cannot.
    static TApiResposta GetSemInterpretar(const std::string& rota);
    // Corpo null sends "{}". Idempotencia empty sends no "Idempotency-Key".
    static TApiResposta Post(const std::string& rota, const TJson& corpo = TJson(), bool comToken = true,
        int timeoutMs = 0, const std::string& idempotencia = "");
    static TApiResposta Put(const std::string& rota, const TJson& corpo = TJson(), bool comToken = true);
    static TApiResposta Delete(const std::string& rota, bool comToken = true);

    // GET whose body is written into Destino (already open for writing) as it
    // arrives, whatever the status. No limit on the whole transfer: it fails when
    // no byte arrives for 30 s. From Inicio > 0 only the rest is asked for (Range);
    // success is then Status 206, else 200. The envelope is not judged and tokens
    // are not renewed. A write failure on Destino ends the transfer as a failure
    // without reply, as does a transfer cut short.
    static TApiResposta Baixar(const std::string& rota, QIODevice& destino, qint64 inicio = 0);
};
