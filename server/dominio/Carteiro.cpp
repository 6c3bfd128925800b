#include "Carteiro.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

namespace {
struct TLeitura {
    std::string Texto;
    size_t Posicao = 0;
};

size_t LerMensagem(char* Destino, size_t Tamanho, size_t Itens, void* Dados)
{
    auto* L = static_cast<TLeitura*>(Dados);
    const size_t N = std::min(Tamanho * Itens, L->Texto.size() - L->Posicao);
    std::memcpy(Destino, L->Texto.data() + L->Posicao, N);
    L->Posicao += N;
    return N;
}

// Header lines must not let a stored value start a new header.
std::string SemQuebras(std::string Texto)
{
    for (char& C : Texto)
        if (C == '\r' || C == '\n')
            C = ' ';
    return Texto;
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
    const auto Url = FBanco.Ajustes().Ler("smtp_url");
    return Url && !Url->empty();
}

int TCarteiro::EntregarPendentes()
{
    if (!RelayConfigurado())
        return 0;
    int Entregues = 0;
    for (const auto& Email : FBanco.Correio().Pendentes(20)) {
        std::string Erro;
        if (Enviar(Email, Erro)) {
            FBanco.Correio().MarcarEnviado(Email.Id, FRelogio.Agora());
            ++Entregues;
        } else {
            FBanco.Correio().MarcarErro(Email.Id, Erro);
        }
    }
    return Entregues;
}

bool TCarteiro::Enviar(const TEmail& Email, std::string& Erro)
{
    auto& A = FBanco.Ajustes();
    const std::string Url = A.Ler("smtp_url").value_or("");
    const std::string Usuario = A.Ler("smtp_usuario").value_or("");
    const std::string Remetente = A.Ler("smtp_remetente").value_or(Usuario);
    const std::string Senha = FCofre.Abrir(A.Ler("smtp_senha").value_or("")).value_or("");

    TLeitura Mensagem;
    Mensagem.Texto = "From: " + SemQuebras(Remetente) + "\r\nTo: " + SemQuebras(Email.Destino)
        + "\r\nSubject: " + SemQuebras(Email.Assunto)
        + "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n" + Email.Corpo + "\r\n";

    CURL* Curl = curl_easy_init();
    if (!Curl) {
        Erro = "curl indisponível";
        return false;
    }
    curl_slist* Destinos = curl_slist_append(nullptr, ("<" + Email.Destino + ">").c_str());
    curl_easy_setopt(Curl, CURLOPT_URL, Url.c_str());
    curl_easy_setopt(Curl, CURLOPT_USE_SSL, static_cast<long>(RelayLocal(Url) ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    char Detalhe[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, Detalhe);
    if (!Usuario.empty()) {
        curl_easy_setopt(Curl, CURLOPT_USERNAME, Usuario.c_str());
        curl_easy_setopt(Curl, CURLOPT_PASSWORD, Senha.c_str());
    }
    curl_easy_setopt(Curl, CURLOPT_MAIL_FROM, ("<" + Remetente + ">").c_str());
    curl_easy_setopt(Curl, CURLOPT_MAIL_RCPT, Destinos);
    curl_easy_setopt(Curl, CURLOPT_READFUNCTION, LerMensagem);
    curl_easy_setopt(Curl, CURLOPT_READDATA, &Mensagem);
    curl_easy_setopt(Curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(Curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(Curl, CURLOPT_TIMEOUT, 30L);
    const CURLcode Rc = curl_easy_perform(Curl);
    curl_slist_free_all(Destinos);
    curl_easy_cleanup(Curl);
    if (Rc != CURLE_OK) {
        Erro = Detalhe[0] ? Detalhe : curl_easy_strerror(Rc);
        return false;
    }
    return true;
}
