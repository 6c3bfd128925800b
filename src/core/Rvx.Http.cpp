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

constexpr int TimeoutPadraoMs = 30000;
constexpr int TetoConexaoMs = 8000;

// Serialises token renewal: of several requests that got 401 at once, only
// the first renews; the rest find a new token and just retry.
std::mutex TravaRenovacao;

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
    static std::once_flag Feito;
    std::call_once(Feito, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int TimeoutEfetivo(int TimeoutMs)
{
    return TimeoutMs > 0 ? TimeoutMs : TimeoutPadraoMs;
}

using TCurl = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using TCabecalhos = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

class TListaCabecalhos {
public:
    void Incluir(const std::string& Linha) { FLista.reset(curl_slist_append(FLista.release(), Linha.c_str())); }
    curl_slist* Lista() const { return FLista.get(); }

private:
    TCabecalhos FLista{nullptr, &curl_slist_free_all};
};

// Headers common to every request, in the order the server expects them.
void IncluirIdentificacao(TListaCabecalhos& Cabecalhos, bool ComAccept)
{
    Cabecalhos.Incluir(std::string("User-Agent: ") + AgenteUsuario);
    // Downloads send no Accept at all, not even libcurl's "*/*".
    Cabecalhos.Incluir(ComAccept ? "Accept: application/json" : "Accept:");
    const std::string Chave = ChaveEmpresa();
    if (!Chave.empty())
        Cabecalhos.Incluir("X-App-Key: " + Chave);
    Cabecalhos.Incluir("X-Estacao: " + CodigoEstacao());
}

void IncluirAutorizacao(TListaCabecalhos& Cabecalhos, const std::string& Token)
{
    if (!Token.empty())
        Cabecalhos.Incluir("Authorization: Bearer " + Token);
}

using TGravador = size_t (*)(char*, size_t, size_t, void*);

// Runs one exchange on a configured handle; the reply gets the outcome but
// not the body, which each caller keeps its own way.
void Executar(CURL* Curl, const std::string& Rota, int TimeoutMs, const TListaCabecalhos& Cabecalhos,
    TGravador Gravador, void* Destino, TApiResposta& Resposta)
{
    const std::string Url = UrlBase() + Rota;
    curl_easy_setopt(Curl, CURLOPT_URL, Url.c_str());
    curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L); // requests run on pool threads
    curl_easy_setopt(Curl, CURLOPT_TIMEOUT_MS, static_cast<long>(TimeoutMs));
    curl_easy_setopt(Curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min(TimeoutMs, TetoConexaoMs)));
    curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(Curl, CURLOPT_HTTPHEADER, Cabecalhos.Lista());
    curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, Gravador);
    curl_easy_setopt(Curl, CURLOPT_WRITEDATA, Destino);
    if (curl_easy_perform(Curl) != CURLE_OK) {
        Resposta.Mensagem = MsgSemConexao;
        return;
    }
    long Status = 0;
    curl_easy_getinfo(Curl, CURLINFO_RESPONSE_CODE, &Status);
    Resposta.Conectou = true;
    Resposta.Status = static_cast<int32_t>(Status);
}

size_t GuardarEmTexto(char* Dados, size_t Tamanho, size_t Quantidade, void* Destino)
{
    try { // nothing may unwind through libcurl
        static_cast<std::string*>(Destino)->append(Dados, Tamanho * Quantidade);
        return Tamanho * Quantidade;
    } catch (...) {
        return 0;
    }
}

size_t GuardarEmDispositivo(char* Dados, size_t Tamanho, size_t Quantidade, void* Destino)
{
    const qint64 Escrito = static_cast<QIODevice*>(Destino)->write(Dados, static_cast<qint64>(Tamanho * Quantidade));
    return Escrito < 0 ? 0 : static_cast<size_t>(Escrito); // a short count aborts the transfer
}

class TCronometro {
public:
    int64_t Decorrido() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - FInicio)
            .count();
    }

private:
    std::chrono::steady_clock::time_point FInicio = std::chrono::steady_clock::now();
};

// Times the whole exchange, from building the handle to freeing it, and turns
// a handle that cannot be built into a failure without reply.
template <typename TTrabalho> TApiResposta Trocar(TTrabalho Trabalho)
{
    TApiResposta Resposta;
    const TCronometro Cronometro;
    IniciarCurlUmaVez();
    {
        TCurl Curl(curl_easy_init(), &curl_easy_cleanup);
        if (Curl)
            Trabalho(Curl.get(), Resposta);
        else
            Resposta.Mensagem = MsgSemConexao;
    }
    Resposta.Milissegundos = Cronometro.Decorrido();
    return Resposta;
}

TApiResposta Enviar(const TPedido& Pedido)
{
    return Trocar([&Pedido](CURL* Curl, TApiResposta& Resposta) {
        const bool ComCorpo = Pedido.Metodo == "POST" || Pedido.Metodo == "PUT";
        const std::string Corpo = Pedido.Corpo && !Pedido.Corpo->is_null() ? JsonAscii(*Pedido.Corpo) : "{}";
        TListaCabecalhos Cabecalhos;
        IncluirIdentificacao(Cabecalhos, /*ComAccept=*/true);
        if (Pedido.ComToken)
            IncluirAutorizacao(Cabecalhos, Sessao().AccessToken());
        if (Pedido.Metodo == "POST" && !Pedido.Idempotencia.empty())
            Cabecalhos.Incluir("Idempotency-Key: " + Pedido.Idempotencia);
        if (ComCorpo) {
            Cabecalhos.Incluir("Content-Type: application/json");
            Cabecalhos.Incluir("Expect:"); // no 100-continue round trip for larger bodies
            curl_easy_setopt(Curl, CURLOPT_POSTFIELDS, Corpo.c_str());
            curl_easy_setopt(Curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Corpo.size()));
            if (Pedido.Metodo == "PUT")
                curl_easy_setopt(Curl, CURLOPT_CUSTOMREQUEST, "PUT");
        } else if (Pedido.Metodo == "DELETE") {
            curl_easy_setopt(Curl, CURLOPT_CUSTOMREQUEST, "DELETE");
        }
        std::string Recebido;
        Executar(Curl, Pedido.Rota, TimeoutEfetivo(Pedido.TimeoutMs), Cabecalhos, &GuardarEmTexto, &Recebido, Resposta);
        if (Resposta.Conectou) {
            Resposta.Corpo = std::move(Recebido);
            if (Pedido.Interpretar)
                Resposta.Interpretar();
        }
    });
}

bool RenovarToken(const std::string& TokenUsado)
{
    std::lock_guard Guarda(TravaRenovacao);
    const std::string Atual = Sessao().AccessToken();
    if (Atual != TokenUsado)
        return !Atual.empty();
    const std::string Refresh = Sessao().RefreshToken();
    if (Refresh.empty())
        return false;
    const TJson Corpo = {{"refresh_token", Refresh}};
    const TApiResposta Resposta = Enviar({"POST", "/auth/refresh", &Corpo, false, TimeoutPadraoMs, ""});
    const std::string NovoAccess = JsonTexto(Resposta.Dados(), "access_token", "");
    if (!Resposta.Sucesso() || NovoAccess.empty())
        return false;
    const std::string NovoRefresh = JsonTexto(Resposta.Dados(), "refresh_token", "");
    Sessao().DefinirTokens(NovoAccess, NovoRefresh.empty() ? Refresh : NovoRefresh);
    return true;
}

TApiResposta EnviarComRenovacao(const TPedido& Pedido)
{
    const std::string TokenUsado = Sessao().AccessToken();
    TApiResposta Resposta = Enviar(Pedido);
    const bool Renovar = Pedido.ComToken && Resposta.Conectou && Resposta.Status == 401 && !TokenUsado.empty()
        && !Pedido.Rota.starts_with("/auth/");
    if (Renovar && RenovarToken(TokenUsado))
        return Enviar(Pedido);
    return Resposta;
}

bool EnvelopeOk(const TJson& Raiz)
{
    return JsonBooleano(&Raiz, "ok", false);
}

} // namespace

void TApiResposta::Interpretar()
{
    // A 204 carries no body on the wire, so the server's {"ok":true} for it can
    // never arrive: the status itself says the same thing.
    const bool SemConteudo = Status == 204 && Corpo.empty();
    FRaiz = SemConteudo ? std::optional<TJson>(TJson{{"ok", true}}) : JsonObjeto(Corpo);
    if (!FRaiz) {
        Mensagem = MsgRespostaInesperada;
        return;
    }
    if (EnvelopeOk(*FRaiz))
        return;
    const TJson* Erro = JsonFilho(&*FRaiz, "erro");
    Codigo = JsonTexto(Erro, "codigo", "");
    Mensagem = JsonTexto(Erro, "mensagem", MsgFalhaGenerica);
}

bool TApiResposta::Sucesso() const
{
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
    const auto Dado = FRaiz->find("data");
    return Dado != FRaiz->end() && Dado->is_array() ? &*Dado : nullptr;
}

TApiResposta TApi::Get(const std::string& Rota, bool ComToken, int TimeoutMs)
{
    return EnviarComRenovacao({"GET", Rota, nullptr, ComToken, TimeoutMs, ""});
}

TApiResposta TApi::GetSemInterpretar(const std::string& Rota)
{
    return EnviarComRenovacao({"GET", Rota, nullptr, true, TimeoutPadraoMs, "", false});
}

TApiResposta TApi::Post(
    const std::string& Rota, const TJson& Corpo, bool ComToken, int TimeoutMs, const std::string& Idempotencia)
{
    return EnviarComRenovacao({"POST", Rota, &Corpo, ComToken, TimeoutMs, Idempotencia});
}

TApiResposta TApi::Put(const std::string& Rota, const TJson& Corpo, bool ComToken)
{
    return EnviarComRenovacao({"PUT", Rota, &Corpo, ComToken, TimeoutPadraoMs, ""});
}

TApiResposta TApi::Delete(const std::string& Rota, bool ComToken)
{
    return EnviarComRenovacao({"DELETE", Rota, nullptr, ComToken, TimeoutPadraoMs, ""});
}

TApiResposta TApi::Baixar(const std::string& Rota, QIODevice& Destino, int TimeoutMs)
{
    return Trocar([&](CURL* Curl, TApiResposta& Resposta) {
        TListaCabecalhos Cabecalhos;
        IncluirIdentificacao(Cabecalhos, /*ComAccept=*/false);
        IncluirAutorizacao(Cabecalhos, Sessao().AccessToken());
        Executar(Curl, Rota, TimeoutEfetivo(TimeoutMs), Cabecalhos, &GuardarEmDispositivo, &Destino, Resposta);
        if (Resposta.Conectou && Resposta.Status == 404)
            Resposta.Mensagem = MsgArquivoNaoEncontrado;
        else if (Resposta.Conectou && Resposta.Status != 200)
            Resposta.Mensagem = MsgFalhaDownload;
    });
}
