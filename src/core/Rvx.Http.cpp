/*
 * Sends JSON requests and file downloads to the server through libcurl, with a fresh easy handle
 * for each exchange. Trocar creates and times the handle; Enviar adds the identity headers, token
 * and body; Executar applies the URL, timeouts and TLS options and fills in the status.
 * EnviarComRenovacao sends once, and after a 401 on an authenticated route it renews the session
 * tokens under a shared mutex and resends once. TApiResposta::Interpretar reads the server's
 * {"ok", "data", "erro"} envelope, which Sucesso, Dados and Lista then query.
 */
#include "Rvx.Http.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

#include <QIODevice>
#include <curl/curl.h>

#include "Rvx.Config.h"
#include "Rvx.Estacao.h"
#include "Rvx.Session.h"

namespace {

// Default total limit for JSON calls, the longest time a download may send nothing, and the upper
// limit on the connect phase.
constexpr int TimeoutPadraoMs = 30000;
constexpr int SilencioMaximoDownloadS = 30;
constexpr int TetoConexaoMs = 8000;

// Serialises token renewal: of several requests that got 401 at once, only
// the first renews; the rest find a new token and just retry.
std::mutex TravaRenovacao;

// The field order is relied on by the brace initialisers in TApi and RenovarToken. Corpo does not
// own its JSON, and the caller's object must outlive the exchange.
struct TPedido {
    std::string Metodo;
    std::string Rota;
    const TJson* Corpo = nullptr;
    bool ComToken = false;
    int TimeoutMs = TimeoutPadraoMs;
    std::string Idempotencia;
    bool Interpretar = true;
};

void IniciarCurlUmaVez()
{
    static std::once_flag feito;
    // call_once makes simultaneous first requests on several pool threads run libcurl's global
    // setup only once.
    std::call_once(feito, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int TimeoutEfetivo(int timeoutMs)
{
    // Zero or a negative value falls back to 30000 ms for JSON calls; downloads bypass this and
    // pass 0 directly.
    return timeoutMs > 0 ? timeoutMs : TimeoutPadraoMs;
}

using TCurl = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using TCabecalhos = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

class TListaCabecalhos {
public:
    // The list is released before the append and re-owned afterwards, so the unique_ptr always
    // holds whatever head curl_slist_append returns.
    void Incluir(const std::string& linha) { FLista.reset(curl_slist_append(FLista.release(), linha.c_str())); }
    curl_slist* Lista() const { return FLista.get(); }

private:
    TCabecalhos FLista{nullptr, &curl_slist_free_all};
};

// Headers common to every request, in the order the server expects them.
void IncluirIdentificacao(TListaCabecalhos& cabecalhos, bool comAccept)
{
    cabecalhos.Incluir(std::string("User-Agent: ") + AgenteUsuario);
    // Downloads send no Accept at all, not even libcurl's "*/*".
    cabecalhos.Incluir(comAccept ? "Accept: application/json" : "Accept:");
    const std::string chave = ChaveEmpresa();
    if (!chave.empty())
        cabecalhos.Incluir("X-App-Key: " + chave);
    cabecalhos.Incluir("X-Estacao: " + CodigoEstacao());
}

void IncluirAutorizacao(TListaCabecalhos& cabecalhos, const std::string& token)
{
    if (!token.empty())
        cabecalhos.Incluir("Authorization: Bearer " + token);
}

using TGravador = size_t (*)(char*, size_t, size_t, void*);

// Runs one exchange on a configured handle; the reply gets the outcome but
// not the body, which each caller keeps its own way.
void Executar(CURL* curl, const std::string& rota, int timeoutMs, const TListaCabecalhos& cabecalhos,
    TGravador gravador, void* destino, TApiResposta& resposta)
{
    // The base URL is read on each request, so a DefinirUrlBase call takes effect from the next
    // exchange.
    const std::string url = UrlBase() + rota;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // requests run on pool threads
    // No total limit (downloads): the connection still has its own.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(timeoutMs, 0)));
    // The connect limit is the smaller of the total and 8000 ms: 5000 stays 5000, 30000 becomes
    // 8000, and 0 (a download) also gets 8000.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
        static_cast<long>(timeoutMs > 0 ? std::min(timeoutMs, TetoConexaoMs) : TetoConexaoMs));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // With no CA file, libcurl keeps its default trust store.
    if (const std::string ca = ArquivoCa(); !ca.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, cabecalhos.Lista());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, gravador);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, destino);
    // On any transport failure Conectou is not set, so callers and the retry logic treat the
    // exchange as having no reply at all.
    if (curl_easy_perform(curl) != CURLE_OK) {
        resposta.Mensagem = MsgSemConexao;
        return;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    resposta.Conectou = true;
    resposta.Status = static_cast<int32_t>(status);
}

size_t GuardarEmTexto(char* dados, size_t tamanho, size_t quantidade, void* destino)
{
    try { // nothing may unwind through libcurl
        // Returning a count different from the bytes offered makes libcurl abort the transfer,
        // which is how an allocation failure is reported.
        static_cast<std::string*>(destino)->append(dados, tamanho * quantidade);
        return tamanho * quantidade;
    } catch (...) {
        return 0;
    }
}

size_t GuardarEmDispositivo(char* dados, size_t tamanho, size_t quantidade, void* destino)
{
    const qint64 escrito = static_cast<QIODevice*>(destino)->write(dados, static_cast<qint64>(tamanho * quantidade));
    return escrito < 0 ? 0 : static_cast<size_t>(escrito); // a short count aborts the transfer
}

class TCronometro {
public:
    int64_t Decorrido() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - FInicio)
            .count();
    }

private:
    // A steady clock is used, so a change to the wall clock during a request does not distort the
    // measured time.
    std::chrono::steady_clock::time_point FInicio = std::chrono::steady_clock::now();
};

// Times the whole exchange, from building the handle to freeing it, and turns
// a handle that cannot be built into a failure without reply.
template <typename TTrabalho> TApiResposta Trocar(TTrabalho trabalho)
{
    TApiResposta resposta;
    const TCronometro cronometro;
    IniciarCurlUmaVez();
    {
        TCurl curl(curl_easy_init(), &curl_easy_cleanup);
        if (curl)
            trabalho(curl.get(), resposta);
        else
            resposta.Mensagem = MsgSemConexao;
    }
    // The handle's block has already closed here, so the time also covers its cleanup.
    resposta.Milissegundos = cronometro.Decorrido();
    return resposta;
}

TApiResposta Enviar(const TPedido& pedido)
{
    return Trocar([&pedido](CURL* curl, TApiResposta& resposta) {
        const bool comCorpo = pedido.Metodo == "POST" || pedido.Metodo == "PUT";
        // With no body, or a null JSON one, "{}" is prepared; it is sent only for POST and PUT.
        const std::string corpo = pedido.Corpo && !pedido.Corpo->is_null() ? JsonAscii(*pedido.Corpo) : "{}";
        TListaCabecalhos cabecalhos;
        IncluirIdentificacao(cabecalhos, /*ComAccept=*/true);
        if (pedido.ComToken)
            IncluirAutorizacao(cabecalhos, Sessao().AccessToken());
        // The idempotency key is attached only to POST; other methods ignore it.
        if (pedido.Metodo == "POST" && !pedido.Idempotencia.empty())
            cabecalhos.Incluir("Idempotency-Key: " + pedido.Idempotencia);
        if (comCorpo) {
            cabecalhos.Incluir("Content-Type: application/json");
            cabecalhos.Incluir("Expect:"); // no 100-continue round trip for larger bodies
            // libcurl does not copy POSTFIELDS; corpo lives in this lambda until Executar returns,
            // which keeps the pointer valid during the transfer.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, corpo.c_str());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo.size()));
            // POSTFIELDS turns the request into a POST; the custom verb then changes only the
            // method name to PUT.
            if (pedido.Metodo == "PUT")
                curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
        } else if (pedido.Metodo == "DELETE") {
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE");
        }
        std::string recebido;
        Executar(curl, pedido.Rota, TimeoutEfetivo(pedido.TimeoutMs), cabecalhos, &GuardarEmTexto, &recebido, resposta);
        // The body is kept only when a reply arrived; without Interpretar it stays as raw text for
        // the caller.
        if (resposta.Conectou) {
            resposta.Corpo = std::move(recebido);
            if (pedido.Interpretar)
                resposta.Interpretar();
        }
    });
}

bool RenovarToken(const std::string& tokenUsado)
{
    std::lock_guard guarda(TravaRenovacao);
    const std::string atual = Sessao().AccessToken();
    // The token changed after this request used it, so another thread has already renewed it (or
    // the session was cleared): report success only if a token is present.
    if (atual != tokenUsado)
        return !atual.empty();
    const std::string refresh = Sessao().RefreshToken();
    if (refresh.empty())
        return false;
    const TJson corpo = {{"refresh_token", refresh}};
    // Sent through Enviar, not EnviarComRenovacao, and without the token, so a failed renewal can
    // never trigger another renewal.
    const TApiResposta resposta = Enviar({"POST", "/auth/refresh", &corpo, false, TimeoutPadraoMs, ""});
    const std::string novoAccess = JsonTexto(resposta.Dados(), "access_token", "");
    if (!resposta.Sucesso() || novoAccess.empty())
        return false;
    const std::string novoRefresh = JsonTexto(resposta.Dados(), "refresh_token", "");
    // When the server sends no new refresh token, the old one is kept.
    Sessao().DefinirTokens(novoAccess, novoRefresh.empty() ? refresh : novoRefresh);
    return true;
}

TApiResposta EnviarComRenovacao(const TPedido& pedido)
{
    const std::string tokenUsado = Sessao().AccessToken();
    TApiResposta resposta = Enviar(pedido);
    // Routes under "/auth/" are excluded, so a 401 from sign-in or from refresh itself is returned
    // as it is. A request sent without a token is never retried.
    const bool renovar = pedido.ComToken && resposta.Conectou && resposta.Status == 401 && !tokenUsado.empty()
        && !pedido.Rota.starts_with("/auth/");
    if (renovar && RenovarToken(tokenUsado))
        return Enviar(pedido);
    return resposta;
}

bool EnvelopeOk(const TJson& raiz)
{
    return JsonBooleano(&raiz, "ok", false);
}

} // namespace

void TApiResposta::Interpretar()
{
    // A 204 carries no body on the wire, so the server's {"ok":true} for it can
    // never arrive: the status itself says the same thing.
    const bool semConteudo = Status == 204 && Corpo.empty();
    // A 204 with an empty body becomes {"ok": true}; any other body that is not a JSON object ends
    // as MsgRespostaInesperada.
    FRaiz = semConteudo ? std::optional<TJson>(TJson{{"ok", true}}) : JsonObjeto(Corpo);
    if (!FRaiz) {
        Mensagem = MsgRespostaInesperada;
        return;
    }
    // On ok the response's Codigo and Mensagem are left as they were.
    if (EnvelopeOk(*FRaiz))
        return;
    const TJson* erro = JsonFilho(&*FRaiz, "erro");
    // JsonTexto is given "" for the code and the generic failure message for the text as fallbacks
    // when the "erro" object or its fields are missing.
    Codigo = JsonTexto(erro, "codigo", "");
    Mensagem = JsonTexto(erro, "mensagem", MsgFalhaGenerica);
}

bool TApiResposta::Sucesso() const
{
    // All four must hold, so a 200 whose envelope says ok false, or whose body was never
    // interpreted, is not a success.
    return Conectou && Status >= 200 && Status <= 299 && FRaiz && EnvelopeOk(*FRaiz);
}

const TJson* TApiResposta::Raiz() const
{
    return FRaiz ? &*FRaiz : nullptr;
}

const TJson* TApiResposta::Dados() const
{
    return JsonFilho(Raiz(), "data");
}

const TJson* TApiResposta::Lista() const
{
    if (!FRaiz)
        return nullptr;
    // Lista returns "data" only when it is an array; Dados returns it whatever its type.
    const auto dado = FRaiz->find("data");
    return dado != FRaiz->end() && dado->is_array() ? &*dado : nullptr;
}

TApiResposta TApi::Get(const std::string& rota, bool comToken, int timeoutMs)
{
    return EnviarComRenovacao({"GET", rota, nullptr, comToken, timeoutMs, ""});
}

TApiResposta TApi::GetSemInterpretar(const std::string& rota)
{
    // Always sent with the token and the default timeout, and never parsed, so callers work from
    // Corpo and Status.
    return EnviarComRenovacao({"GET", rota, nullptr, true, TimeoutPadraoMs, "", false});
}

TApiResposta TApi::Post(
    const std::string& rota, const TJson& corpo, bool comToken, int timeoutMs, const std::string& idempotencia)
{
    return EnviarComRenovacao({"POST", rota, &corpo, comToken, timeoutMs, idempotencia});
}

TApiResposta TApi::Put(const std::string& rota, const TJson& corpo, bool comToken)
{
    return EnviarComRenovacao({"PUT", rota, &corpo, comToken, TimeoutPadraoMs, ""});
}

TApiResposta TApi::Delete(const std::string& rota, bool comToken)
{
    return EnviarComRenovacao({"DELETE", rota, nullptr, comToken, TimeoutPadraoMs, ""});
}

TApiResposta TApi::Baixar(const std::string& Rota, QIODevice& destino, qint64 inicio)
{
    // Downloads skip the 401 renewal and the envelope: the bytes go straight to the device, and
    // only the status is judged.
    return Trocar([&](CURL* curl, TApiResposta& resposta) {
        TListaCabecalhos cabecalhos;
        IncluirIdentificacao(cabecalhos, /*ComAccept=*/false);
        IncluirAutorizacao(cabecalhos, Sessao().AccessToken());
        // A large build over a slow line takes as long as it takes; only a silent one fails.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(SilencioMaximoDownloadS));
        if (inicio > 0)
            curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(inicio));
        Executar(curl, Rota, 0, cabecalhos, &GuardarEmDispositivo, &destino, resposta);
        // A resumed download must get 206 Partial Content. A plain 200 there means the server sent
        // the whole file again, and that is reported as a failure.
        const int32_t esperado = inicio > 0 ? 206 : 200;
        // A transport failure keeps MsgSemConexao from Executar; a 404 gets its own message, and
        // any other unexpected status gets the generic download failure.
        if (resposta.Conectou && resposta.Status == 404)
            resposta.Mensagem = MsgArquivoNaoEncontrado;
        else if (resposta.Conectou && resposta.Status != esperado)
            resposta.Mensagem = MsgFalhaDownload;
    });
}
