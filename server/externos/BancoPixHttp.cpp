/*
 * Speaks a bank's Pix API over HTTPS with the company's client certificate. Each public method
 * builds a route and JSON body, and Chamar adds a bearer token and runs one libcurl request
 * through Trocar. The reply becomes a TRespostaBanco holding a parsed charge, a list of received
 * payments, or the bank's reason for refusing. Tokens live in FTokens under FTrava, keyed by the
 * credentials and kept until 30 seconds before the bank's expiry. A 401 on an API call drops the
 * token and retries once with a new one.
 */
#include "BancoPixHttp.h"

#include <curl/curl.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>

using nlohmann::json;

// Conectou is set only when libcurl finished the exchange, whatever the HTTP status; Erro then
// stays empty and Status holds the code. When it is false, Erro says why.
struct TBancoPixHttp::TTroca {
    bool Conectou = false;
    long Status = 0;
    std::string Corpo;
    std::string Erro;
};

namespace {
// A token is dropped this long before the bank's own expiry, so that none dies in flight.
const auto MargemDoToken = std::chrono::seconds(30);
// The standard lists received payments a page at a time; a bound keeps a misbehaving bank from looping us.
const int PaginasMaximas = 100;

struct TLiberaCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct TLiberaLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// libcurl's write callback: appends each chunk to the string passed as WRITEDATA. Returning the
// full size lets the transfer go on; any other value would abort it.
size_t Juntar(char* dados, size_t tamanho, size_t quantos, void* destino)
{
    static_cast<std::string*>(destino)->append(dados, tamanho * quantos);
    return tamanho * quantos;
}

// These readers answer empty text, 0 or an empty object when the key is missing or of another
// type, so a reply missing a field never throws.
std::string TextoDe(const json& objeto, const char* chave)
{
    const auto it = objeto.find(chave);
    return it != objeto.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int64_t NumeroDe(const json& objeto, const char* chave)
{
    const auto it = objeto.find(chave);
    return it != objeto.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}

// The static empty object lets lookups be chained, as in ObjetoDe(ObjetoDe(j, "parametros"),
// "paginacao").
const json& ObjetoDe(const json& objeto, const char* chave)
{
    static const json vazio = json::object();
    const auto it = objeto.find(chave);
    return it != objeto.end() && it->is_object() ? *it : vazio;
}

// "12.34" as the standard writes amounts; -1 when it is not one.
int64_t Centavos(const std::string& texto)
{
    // sscanf must fill both numbers and consume the whole text, and the point must be third from
    // the end, so "12.34" gives 1234, while "12.3" and "12" give -1.
    long long reais = 0;
    int centavos = 0, lidos = 0;
    if (std::sscanf(texto.c_str(), "%lld.%2d%n", &reais, &centavos, &lidos) != 2 || lidos != int(texto.size())
        || texto.size() < 4 || texto[texto.size() - 3] != '.' || reais < 0)
        return -1;
    return reais * 100 + centavos;
}

std::string EmReaisTexto(int64_t centavos)
{
    // 1234 becomes "12.34" and 5 becomes "0.05", the form Centavos reads back.
    char texto[32];
    std::snprintf(texto, sizeof texto, "%lld.%02lld", static_cast<long long>(centavos / 100),
        static_cast<long long>(centavos % 100));
    return texto;
}

// RFC 3339 ("2020-09-09T20:15:00.358Z", "...-03:00") in UTC seconds; 0 when unreadable.
int64_t Momento(const std::string& texto)
{
    // strptime reads up to the seconds; fractions are skipped, timegm reads the fields as UTC, and
    // an offset is then undone: "2020-09-09T10:00:00-03:00" gives 10:00 plus 3 hours, 13:00 UTC.
    // "Z" or no suffix leaves the time as read.
    std::tm t{};
    const char* resto = strptime(texto.c_str(), "%Y-%m-%dT%H:%M:%S", &t);
    if (!resto)
        return 0;
    while (*resto == '.' || (*resto >= '0' && *resto <= '9'))
        ++resto;
    int64_t segundos = timegm(&t);
    int horas = 0, minutos = 0;
    if ((*resto == '+' || *resto == '-') && std::sscanf(resto + 1, "%d:%d", &horas, &minutos) == 2)
        segundos -= (*resto == '-' ? -1 : 1) * (horas * 3600 + minutos * 60);
    return segundos;
}

// UTC seconds written as "YYYY-MM-DDTHH:MM:SSZ", the form the received-payments query asks for.
std::string Rfc3339(int64_t utc)
{
    const auto t = static_cast<std::time_t>(utc);
    std::tm dia{};
    gmtime_r(&t, &dia);
    char texto[32];
    std::strftime(texto, sizeof texto, "%Y-%m-%dT%H:%M:%SZ", &dia);
    return texto;
}

TPixRecebido LerPix(const json& j)
{
    return {
        TextoDe(j, "endToEndId"), TextoDe(j, "txid"), Centavos(TextoDe(j, "valor")), Momento(TextoDe(j, "horario"))};
}

// Missing fields stay empty: an absent amount gives Valor -1, an absent expiry 0, and entries of
// "pix" that are not objects are skipped.
TCobrancaPix LerCobranca(const json& j)
{
    TCobrancaPix c;
    c.Txid = TextoDe(j, "txid");
    c.Status = TextoDe(j, "status");
    c.CopiaECola = TextoDe(j, "pixCopiaECola");
    c.Valor = Centavos(TextoDe(ObjetoDe(j, "valor"), "original"));
    c.Criacao = Momento(TextoDe(ObjetoDe(j, "calendario"), "criacao"));
    c.Expiracao = NumeroDe(ObjetoDe(j, "calendario"), "expiracao");
    if (const auto pix = j.find("pix"); pix != j.end() && pix->is_array())
        for (const auto& p : *pix)
            if (p.is_object())
                c.Pix.push_back(LerPix(p));
    return c;
}

std::string Escapar(const std::string& texto)
{
    // A handle made only for escaping, so a key or txid holding "/" or "@" stays one
    // percent-encoded path or query part; a failed escape gives empty text.
    std::unique_ptr<CURL, TLiberaCurl> curl(curl_easy_init());
    char* escapado = curl_easy_escape(curl.get(), texto.c_str(), static_cast<int>(texto.size()));
    std::string resultado = escapado ? escapado : "";
    curl_free(escapado);
    return resultado;
}

// The bank's reason for a refusal, as its API writes it (OAuth2 or the Pix API's problem form).
std::string MotivoDoBanco(long status, const std::string& corpo)
{
    // Parsed without exceptions; the first non-empty key in the list wins, else the first 200
    // bytes of the body. A 401 with {"error":"invalid_client"} gives "O banco recusou (HTTP 401):
    // invalid_client"; an empty 502 gives "O banco recusou (HTTP 502).".
    const auto j = json::parse(corpo, nullptr, false);
    std::string motivo;
    if (j.is_object())
        for (const char* chave : {"error_description", "detail", "title", "message", "mensagem", "error"})
            if (motivo = TextoDe(j, chave); !motivo.empty())
                break;
    if (motivo.empty())
        motivo = corpo.substr(0, 200);
    std::string texto = "O banco recusou (HTTP " + std::to_string(status) + ")";
    return motivo.empty() ? texto + "." : texto + ": " + motivo;
}

// One request over mutual TLS with the company's certificate.
TBancoPixHttp::TTroca Trocar(const TAcessoPix& acesso, const std::string& metodo, const std::string& url,
    const std::string& corpo, const std::vector<std::string>& cabecalhos, bool autenticarCliente)
{
    TBancoPixHttp::TTroca t;
    std::unique_ptr<CURL, TLiberaCurl> curl(curl_easy_init());
    if (!curl) {
        t.Erro = "Não foi possível preparar a conexão com o banco.";
        return t;
    }
    // Each append takes the list back from the unique_ptr and returns the longer one to it, so it
    // is freed when Trocar returns.
    std::unique_ptr<curl_slist, TLiberaLista> lista;
    for (const auto& c : cabecalhos)
        lista.reset(curl_slist_append(lista.release(), c.c_str()));
    char erro[CURL_ERROR_SIZE] = {};
    // With CURL_BLOB_COPY libcurl copies the PEM bytes when the option is set.
    curl_blob cert{const_cast<char*>(acesso.CertificadoPem.data()), acesso.CertificadoPem.size(), CURL_BLOB_COPY};
    curl_blob chave{const_cast<char*>(acesso.ChavePem.data()), acesso.ChavePem.size(), CURL_BLOB_COPY};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // Only https is allowed, so a base written with another scheme fails before any certificate or
    // secret is sent.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, metodo.c_str());
    // GET goes without a body; other methods send corpo with its size given.
    if (metodo != "GET") {
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, corpo.c_str());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(corpo.size()));
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista.get());
    curl_easy_setopt(c, CURLOPT_SSLCERT_BLOB, &cert);
    curl_easy_setopt(c, CURLOPT_SSLCERTTYPE, "PEM");
    curl_easy_setopt(c, CURLOPT_SSLKEY_BLOB, &chave);
    curl_easy_setopt(c, CURLOPT_SSLKEYTYPE, "PEM");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // When no CA file is set, libcurl's default bundle checks the bank.
    if (!acesso.CaArquivo.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, acesso.CaArquivo.c_str());
    // Only the token request sends client id and secret, as basic authentication; API calls carry
    // the bearer token instead.
    if (autenticarCliente) {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(c, CURLOPT_USERNAME, acesso.ClientId.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, acesso.ClientSecret.c_str());
    }
    // Ten seconds to connect, forty for the whole exchange; NOSIGNAL keeps libcurl's timeouts from
    // using signals, which threads cannot share.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 40L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Juntar);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t.Corpo);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    const CURLcode r = curl_easy_perform(c);
    if (r != CURLE_OK) {
        // curl's error buffer is more specific than the generic text for the code, so it is
        // preferred when filled.
        t.Erro = std::string("Não foi possível falar com o banco: ") + (erro[0] ? erro : curl_easy_strerror(r));
        return t;
    }
    t.Conectou = true;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &t.Status);
    return t;
}

// Only a finished exchange with a 2xx status counts as success.
bool Sucesso(const TBancoPixHttp::TTroca& t)
{
    return t.Conectou && t.Status >= 200 && t.Status <= 299;
}

// Whose token it is: the same credentials at the same bank with the same certificate.
std::string ChaveDoToken(const TAcessoPix& acesso)
{
    // A change to any of the four values gives another key, so the old token is not reused for it.
    return acesso.TokenUrl + '\n' + acesso.ClientId + '\n' + acesso.ClientSecret + '\n' + acesso.CertificadoPem;
}

// NaoEncontrada is set only when the bank itself answered 404; a failed connection is an error,
// not a missing charge.
template <typename T> TRespostaBanco<T> Falhou(const TBancoPixHttp::TTroca& t)
{
    TRespostaBanco<T> r;
    r.Erro = t.Conectou ? MotivoDoBanco(t.Status, t.Corpo) : t.Erro;
    r.NaoEncontrada = t.Conectou && t.Status == 404;
    return r;
}

// A 2xx reply is accepted only as an object with non-empty txid and status.
TRespostaBanco<TCobrancaPix> CobrancaLida(const TBancoPixHttp::TTroca& t)
{
    if (!Sucesso(t))
        return Falhou<TCobrancaPix>(t);
    const auto j = json::parse(t.Corpo, nullptr, false);
    TRespostaBanco<TCobrancaPix> r;
    if (!j.is_object() || TextoDe(j, "txid").empty() || TextoDe(j, "status").empty())
        r.Erro = "O banco respondeu uma cobrança ilegível.";
    else
        r.Valor = LerCobranca(j);
    return r;
}
} // namespace

// The lock covers only the lookup and the store, never the request, so two callers missing at once
// each ask the bank and the later store wins.
std::string TBancoPixHttp::Token(const TAcessoPix& acesso, std::string& erro, bool novo)
{
    const std::string chave = ChaveDoToken(acesso);
    if (!novo) {
        std::lock_guard trava(FTrava);
        const auto it = FTokens.find(chave);
        if (it != FTokens.end() && it->second.Validade > std::chrono::steady_clock::now())
            return it->second.Token;
    }
    const TTroca t = Trocar(acesso, "POST", acesso.TokenUrl, "grant_type=client_credentials",
        {"Content-Type: application/x-www-form-urlencoded", "Accept: application/json"}, true);
    if (!Sucesso(t)) {
        erro = t.Conectou ? MotivoDoBanco(t.Status, t.Corpo) : t.Erro;
        return {};
    }
    const auto j = json::parse(t.Corpo, nullptr, false);
    const std::string token = j.is_object() ? TextoDe(j, "access_token") : std::string();
    if (token.empty()) {
        erro = "O banco respondeu sem o token de acesso.";
        return {};
    }
    // A missing expires_in, or one of 30 seconds or less, gives a token that is used but not kept;
    // 3600 keeps it 3570 seconds.
    const auto validade = std::chrono::seconds(NumeroDe(j, "expires_in"));
    if (validade > MargemDoToken) {
        std::lock_guard trava(FTrava);
        FTokens[chave] = {token, std::chrono::steady_clock::now() + validade - MargemDoToken};
    }
    return token;
}

void TBancoPixHttp::Esquecer(const TAcessoPix& acesso)
{
    std::lock_guard trava(FTrava);
    FTokens.erase(ChaveDoToken(acesso));
}

TBancoPixHttp::TTroca TBancoPixHttp::Chamar(
    const TAcessoPix& acesso, const std::string& metodo, const std::string& rota, const std::string& corpo)
{
    // A 401 on the first try forgets the token and loops, so Token fetches a fresh one; the second
    // reply is returned whatever it is.
    for (int tentativa = 0;; ++tentativa) {
        TTroca t;
        const std::string token = Token(acesso, t.Erro, false);
        if (token.empty()) {
            // The token's own refusal is the answer: say it as the bank did.
            return t;
        }
        t = Trocar(acesso, metodo, acesso.Base + rota, corpo,
            {"Content-Type: application/json", "Accept: application/json", "Authorization: Bearer " + token}, false);
        if (!(t.Conectou && t.Status == 401) || tentativa > 0)
            return t;
        Esquecer(acesso);
    }
}

// Novo skips the kept token, yet a token received is kept; an empty Erro means the bank gave one.
TRespostaBanco<TNada> TBancoPixHttp::Conectar(const TAcessoPix& acesso)
{
    // A connection test asks the bank again: a kept token proves nothing about it now.
    TRespostaBanco<TNada> r;
    Token(acesso, r.Erro, true);
    return r;
}

TRespostaBanco<TNada> TBancoPixHttp::RegistrarAviso(
    const TAcessoPix& acesso, const std::string& chavePix, const std::string& url)
{
    // Sets the address the bank notifies for the given Pix key.
    const TTroca t = Chamar(acesso, "PUT", "/webhook/" + Escapar(chavePix), json{{"webhookUrl", url}}.dump());
    return Sucesso(t) ? TRespostaBanco<TNada>{} : Falhou<TNada>(t);
}

TRespostaBanco<TCobrancaPix> TBancoPixHttp::CriarCobranca(const TAcessoPix& acesso, const TPedidoCobrancaPix& p)
{
    // Valor in centavos is sent as text, 1234 as "12.34"; the txid is chosen by the caller and the
    // PUT creates the charge under it.
    const json corpo{{"calendario", {{"expiracao", p.Expiracao}}}, {"valor", {{"original", EmReaisTexto(p.Valor)}}},
        {"chave", p.Chave}, {"solicitacaoPagador", p.Solicitacao}};
    return CobrancaLida(Chamar(acesso, "PUT", "/cob/" + Escapar(p.Txid), corpo.dump()));
}

TRespostaBanco<TCobrancaPix> TBancoPixHttp::ConsultarCobranca(const TAcessoPix& acesso, const std::string& txid)
{
    return CobrancaLida(Chamar(acesso, "GET", "/cob/" + Escapar(txid), ""));
}

TRespostaBanco<TNada> TBancoPixHttp::RemoverCobranca(const TAcessoPix& acesso, const std::string& txid)
{
    // Removal is a status change asked with PATCH.
    const TTroca t
        = Chamar(acesso, "PATCH", "/cob/" + Escapar(txid), json{{"status", "REMOVIDA_PELO_USUARIO_RECEBEDOR"}}.dump());
    return Sucesso(t) ? TRespostaBanco<TNada>{} : Falhou<TNada>(t);
}

// Pages are numbered from 0; a failure or unreadable page discards the pages already read.
TRespostaBanco<std::vector<TPixRecebido>> TBancoPixHttp::Recebidos(const TAcessoPix& acesso, int64_t de, int64_t ate)
{
    TRespostaBanco<std::vector<TPixRecebido>> r;
    for (int pagina = 0; pagina < PaginasMaximas; ++pagina) {
        const TTroca t = Chamar(acesso, "GET",
            "/pix?inicio=" + Escapar(Rfc3339(de)) + "&fim=" + Escapar(Rfc3339(ate))
                + "&paginacao.paginaAtual=" + std::to_string(pagina),
            "");
        if (!Sucesso(t))
            return Falhou<std::vector<TPixRecebido>>(t);
        const auto j = json::parse(t.Corpo, nullptr, false);
        if (!j.is_object()) {
            r.Erro = "O banco respondeu uma lista ilegível.";
            return r;
        }
        if (const auto pix = j.find("pix"); pix != j.end() && pix->is_array())
            for (const auto& p : *pix)
                if (p.is_object())
                    r.Valor.push_back(LerPix(p));
        // With quantidadeDePaginas 3, pages 0, 1 and 2 are read and the loop stops when 3 reaches
        // 3; a reply with no count stops after the first page.
        if (pagina + 1 >= NumeroDe(ObjetoDe(ObjetoDe(j, "parametros"), "paginacao"), "quantidadeDePaginas"))
            break;
    }
    return r;
}
