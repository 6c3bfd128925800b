/*
 * Holds the process-wide server URL, trusted CA file path and company key behind one mutex,
 * seeding the URL and CA path from the environment the first time any of them is touched. Each
 * getter returns a copy taken under the lock, so a pool thread never reads a string while another
 * thread assigns it.
 */
#include "Rvx.Config.h"

#include <cstdlib>
#include <mutex>

namespace {

std::string SemBarraFinal(std::string url)
{
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

std::string UrlInicial()
{
    const char* ambiente = std::getenv("TARVOLA_URL_BASE");
    // A variable that is set but empty counts as unset and falls back to the built-in default.
    if (ambiente && *ambiente)
        return SemBarraFinal(ambiente);
    return SemBarraFinal(TARVOLA_URL_BASE_PADRAO);
}

std::string ArquivoCaInicial()
{
    const char* ambiente = std::getenv("TARVOLA_CA_ARQUIVO");
    return ambiente ? ambiente : "";
}

struct TConfigProcesso {
    std::mutex Trava;
    std::string Url = UrlInicial();
    std::string Ca = ArquivoCaInicial();
    std::string Chave;
};

TConfigProcesso& Config()
{
    // A function-local static is built once, on the first call, with thread-safe initialisation,
    // so the environment is read then and not at program start.
    static TConfigProcesso unica;
    return unica;
}

} // namespace

std::string UrlBase()
{
    std::lock_guard guarda(Config().Trava);
    return Config().Url;
}

void DefinirUrlBase(const std::string& url)
{
    std::lock_guard guarda(Config().Trava);
    Config().Url = SemBarraFinal(url);
}

std::string ArquivoCa()
{
    std::lock_guard guarda(Config().Trava);
    return Config().Ca;
}

void DefinirArquivoCa(const std::string& caminho)
{
    std::lock_guard guarda(Config().Trava);
    Config().Ca = caminho;
}

std::string ChaveEmpresa()
{
    std::lock_guard guarda(Config().Trava);
    return Config().Chave;
}

void DefinirChaveEmpresa(const std::string& chave)
{
    std::lock_guard guarda(Config().Trava);
    Config().Chave = chave;
}
