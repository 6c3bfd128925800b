#include "Carteiro.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {
// libcurl gives up on one message after this long, connection included.
const long EnvioMaximoSegundos = 30;
// Messages claimed per round, and how long they are held: long enough for every one of them to time
// out, so that a slow relay never lets another instance claim (and send) a message still being sent.
// A sender killed mid-round leaves its claim to run out, and then another instance sends them.
const int Lote = 10;
const int64_t ReservaSegundos = Lote * EnvioMaximoSegundos + 30;

struct TLeitura {
    std::string Texto;
    size_t Posicao = 0;
};

size_t LerMensagem(char* destino, size_t tamanho, size_t itens, void* dados)
{
    auto* l = static_cast<TLeitura*>(dados);
    const size_t n = std::min(tamanho * itens, l->Texto.size() - l->Posicao);
    std::memcpy(destino, l->Texto.data() + l->Posicao, n);
    l->Posicao += n;
    return n;
}

// Header lines must not let a stored value start a new header.
std::string SemQuebras(std::string texto)
{
    for (char& c : texto)
        if (c == '\r' || c == '\n')
            c = ' ';
    return texto;
}

// A relay on this machine (the local mail transfer agent) is reached without demanding TLS: the
// message does not leave the machine on that hop. Any other relay must use TLS.
bool RelayLocal(const std::string& url)
{
    const auto inicio = url.find("://");
    if (inicio == std::string::npos)
        return false;
    const std::string resto = url.substr(inicio + 3);
    const std::string host = resto.rfind("[::1]", 0) == 0 ? "[::1]" : resto.substr(0, resto.find_first_of(":/"));
    return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}
} // namespace

bool TCarteiro::RelayConfigurado()
{
    const auto url = FBanco.Ajustes().Ler("smtp_url");
    return url && !url->empty();
}

void PorNaFila(IBanco& banco, const TCofre& cofre, TEmail email)
{
    email.Corpo = cofre.Selar(email.Corpo);
    banco.Correio().Enfileirar(email);
}

namespace {
// A message queued before bodies were sealed holds plain text, never hex: it goes as it is.
std::optional<std::string> CorpoAberto(const TCofre& cofre, const std::string& corpo)
{
    if (auto aberto = cofre.Abrir(corpo))
        return aberto;
    if (corpo.find_first_not_of("0123456789abcdef") != std::string::npos)
        return corpo;
    return std::nullopt;
}
} // namespace

int TCarteiro::EntregarPendentes()
{
    if (!RelayConfigurado())
        return 0;
    int entregues = 0;
    const int64_t agora = FRelogio.Agora();
    for (auto email : FBanco.Correio().Reservar(Lote, agora, agora + ReservaSegundos)) {
        std::string erro;
        const auto corpo = CorpoAberto(FCofre, email.Corpo);
        if (!corpo) {
            FBanco.Correio().MarcarErro(email.Id, "mensagem selada com outra chave");
            continue;
        }
        email.Corpo = *corpo;
        if (Enviar(email, erro)) {
            FBanco.Correio().MarcarEnviado(email.Id, FRelogio.Agora());
            ++entregues;
        } else {
            FBanco.Correio().MarcarErro(email.Id, erro);
        }
    }
    return entregues;
}

bool TCarteiro::Enviar(const TEmail& email, std::string& erro)
{
    auto& a = FBanco.Ajustes();
    const std::string url = a.Ler("smtp_url").value_or("");
    const std::string usuario = a.Ler("smtp_usuario").value_or("");
    const std::string remetente = a.Ler("smtp_remetente").value_or(usuario);
    const std::string senha = FCofre.Abrir(a.Ler("smtp_senha").value_or("")).value_or("");

    TLeitura mensagem;
    mensagem.Texto = "From: " + SemQuebras(remetente) + "\r\nTo: " + SemQuebras(email.Destino)
        + "\r\nSubject: " + SemQuebras(email.Assunto)
        + "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n" + email.Corpo + "\r\n";

    CURL* curl = curl_easy_init();
    if (!curl) {
        erro = "curl indisponível";
        return false;
    }
    curl_slist* destinos = curl_slist_append(nullptr, ("<" + email.Destino + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(RelayLocal(url) ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    char detalhe[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detalhe);
    if (!usuario.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, usuario.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, senha.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, ("<" + remetente + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, destinos);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, LerMensagem);
    curl_easy_setopt(curl, CURLOPT_READDATA, &mensagem);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, EnvioMaximoSegundos);
    const CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(destinos);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) {
        erro = detalhe[0] ? detalhe : curl_easy_strerror(rc);
        return false;
    }
    return true;
}
