#include "ProvedoresPix.h"

#include <curl/curl.h>

#include <memory>
#include <nlohmann/json.hpp>

namespace {
bool EnderecoSeguro(const std::string& endereco)
{
    return endereco.rfind("https://", 0) == 0 && endereco.size() > 8
        && endereco.find_first_of(" \t\r\n\"") == std::string::npos;
}

std::string SemBarraFinal(std::string endereco)
{
    while (!endereco.empty() && endereco.back() == '/')
        endereco.pop_back();
    return endereco;
}

std::string TextoDe(const nlohmann::json& objeto, const char* chave)
{
    const auto it = objeto.find(chave);
    return it != objeto.end() && it->is_string() ? it->get<std::string>() : std::string();
}

struct TLiberaCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct TLiberaLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

size_t Juntar(char* dados, size_t tamanho, size_t quantos, void* destino)
{
    static_cast<std::string*>(destino)->append(dados, tamanho * quantos);
    return tamanho * quantos;
}

struct TTroca {
    bool Conectou = false;
    long Status = 0;
    std::string Corpo;
    std::string Erro;
};

// The bank's reason for a refusal, as its API writes it (OAuth2 or the Pix API's problem form).
std::string MotivoDoBanco(const TTroca& t)
{
    const auto j = nlohmann::json::parse(t.Corpo, nullptr, false);
    std::string motivo;
    if (j.is_object())
        for (const char* chave : {"error_description", "detail", "title", "message", "mensagem", "error"})
            if (motivo = TextoDe(j, chave); !motivo.empty())
                break;
    if (motivo.empty())
        motivo = t.Corpo.substr(0, 200);
    std::string texto = "O banco recusou (HTTP " + std::to_string(t.Status) + ")";
    return motivo.empty() ? texto + "." : texto + ": " + motivo;
}

// One request over mutual TLS with the company's certificate; the peer is always verified.
TTroca Trocar(const TAcessoPix& acesso, const std::string& metodo, const std::string& url, const std::string& corpo,
    const std::vector<std::string>& cabecalhos, bool autenticarCliente)
{
    TTroca t;
    std::unique_ptr<CURL, TLiberaCurl> curl(curl_easy_init());
    if (!curl) {
        t.Erro = "Não foi possível preparar a conexão com o banco.";
        return t;
    }
    std::unique_ptr<curl_slist, TLiberaLista> lista;
    for (const auto& c : cabecalhos)
        lista.reset(curl_slist_append(lista.release(), c.c_str()));
    char erro[CURL_ERROR_SIZE] = {};
    curl_blob cert{const_cast<char*>(acesso.CertificadoPem.data()), acesso.CertificadoPem.size(), CURL_BLOB_COPY};
    curl_blob chave{const_cast<char*>(acesso.ChavePem.data()), acesso.ChavePem.size(), CURL_BLOB_COPY};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, metodo.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, corpo.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(corpo.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista.get());
    curl_easy_setopt(c, CURLOPT_SSLCERT_BLOB, &cert);
    curl_easy_setopt(c, CURLOPT_SSLCERTTYPE, "PEM");
    curl_easy_setopt(c, CURLOPT_SSLKEY_BLOB, &chave);
    curl_easy_setopt(c, CURLOPT_SSLKEYTYPE, "PEM");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!acesso.CaArquivo.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, acesso.CaArquivo.c_str());
    if (autenticarCliente) {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(c, CURLOPT_USERNAME, acesso.ClientId.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, acesso.ClientSecret.c_str());
    }
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 40L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Juntar);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t.Corpo);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    const CURLcode r = curl_easy_perform(c);
    if (r != CURLE_OK) {
        t.Erro = std::string("Não foi possível falar com o banco: ") + (erro[0] ? erro : curl_easy_strerror(r));
        return t;
    }
    t.Conectou = true;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &t.Status);
    return t;
}
} // namespace

std::optional<std::vector<TProvedorPix>> LerProvedoresPix(const std::string& texto, std::string& erro)
{
    const auto j = nlohmann::json::parse(texto, nullptr, false);
    if (!j.is_array()) {
        erro = "pix_provedores deve ser uma lista JSON de bancos.";
        return std::nullopt;
    }
    std::vector<TProvedorPix> lista;
    for (const auto& item : j) {
        if (!item.is_object()) {
            erro = "Cada banco de pix_provedores deve ser um objeto.";
            return std::nullopt;
        }
        TProvedorPix p{TextoDe(item, "nome"), TextoDe(item, "rotulo"), SemBarraFinal(TextoDe(item, "sandbox")),
            SemBarraFinal(TextoDe(item, "producao")), TextoDe(item, "token")};
        if (p.Nome.empty() || p.Rotulo.empty()) {
            erro = "Cada banco de pix_provedores precisa de \"nome\" e \"rotulo\".";
            return std::nullopt;
        }
        if (!EnderecoSeguro(p.Sandbox) || !EnderecoSeguro(p.Producao)
            || (!p.Token.empty() && !EnderecoSeguro(p.Token))) {
            erro = "Os endereços do banco " + p.Nome + " devem começar com https:// e não ter espaços.";
            return std::nullopt;
        }
        lista.push_back(std::move(p));
    }
    return lista;
}

std::vector<TProvedorPix> ProvedoresPix(IAjustes& ajustes)
{
    std::string erro;
    return LerProvedoresPix(ajustes.Ler("pix_provedores").value_or("[]"), erro).value_or(std::vector<TProvedorPix>{});
}

TRespostaPix PedirTokenPix(const TAcessoPix& acesso)
{
    TRespostaPix r;
    const TTroca t = Trocar(acesso, "POST", acesso.TokenUrl, "grant_type=client_credentials",
        {"Content-Type: application/x-www-form-urlencoded", "Accept: application/json"}, true);
    if (!t.Conectou) {
        r.Erro = t.Erro;
        return r;
    }
    if (t.Status != 200) {
        r.Erro = MotivoDoBanco(t);
        return r;
    }
    const auto j = nlohmann::json::parse(t.Corpo, nullptr, false);
    r.AccessToken = j.is_object() ? TextoDe(j, "access_token") : std::string();
    if (r.AccessToken.empty())
        r.Erro = "O banco respondeu sem o token de acesso.";
    return r;
}

TRespostaPix RegistrarWebhookPix(const TAcessoPix& acesso, const std::string& chavePix, const std::string& url)
{
    TRespostaPix r = PedirTokenPix(acesso);
    if (!r.Erro.empty())
        return r;
    std::unique_ptr<CURL, TLiberaCurl> escapador(curl_easy_init());
    char* chaveNaRota = curl_easy_escape(escapador.get(), chavePix.c_str(), static_cast<int>(chavePix.size()));
    const std::string rota = acesso.Base + "/webhook/" + (chaveNaRota ? chaveNaRota : "");
    curl_free(chaveNaRota);
    const TTroca t = Trocar(acesso, "PUT", rota, nlohmann::json{{"webhookUrl", url}}.dump(),
        {"Content-Type: application/json", "Authorization: Bearer " + r.AccessToken}, false);
    if (!t.Conectou)
        r.Erro = t.Erro;
    else if (t.Status < 200 || t.Status > 299)
        r.Erro = MotivoDoBanco(t);
    return r;
}
