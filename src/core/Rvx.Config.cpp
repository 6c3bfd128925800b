#include "Rvx.Config.h"

#include <cstdlib>
#include <mutex>

namespace {

std::string SemBarraFinal(std::string Url)
{
    while (!Url.empty() && Url.back() == '/')
        Url.pop_back();
    return Url;
}

std::string UrlInicial()
{
    const char* Ambiente = std::getenv("TARVOLA_URL_BASE");
    if (Ambiente && *Ambiente)
        return SemBarraFinal(Ambiente);
    return SemBarraFinal(TARVOLA_URL_BASE_PADRAO);
}

struct TConfigProcesso {
    std::mutex Trava;
    std::string Url = UrlInicial();
    std::string Chave;
};

TConfigProcesso& Config()
{
    static TConfigProcesso Unica;
    return Unica;
}

} // namespace

std::string UrlBase()
{
    std::lock_guard Guarda(Config().Trava);
    return Config().Url;
}

void DefinirUrlBase(const std::string& Url)
{
    std::lock_guard Guarda(Config().Trava);
    Config().Url = SemBarraFinal(Url);
}

std::string ChaveEmpresa()
{
    std::lock_guard Guarda(Config().Trava);
    return Config().Chave;
}

void DefinirChaveEmpresa(const std::string& Chave)
{
    std::lock_guard Guarda(Config().Trava);
    Config().Chave = Chave;
}
