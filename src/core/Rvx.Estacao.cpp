#include "Rvx.Estacao.h"

#include <algorithm>
#include <cstdio>

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <unistd.h>

std::vector<TAdaptadorRede> ListarAdaptadores()
{
    std::vector<TAdaptadorRede> Lista;
    ifaddrs* Primeiro = nullptr;
    if (getifaddrs(&Primeiro) != 0)
        return Lista;
    for (ifaddrs* I = Primeiro; I; I = I->ifa_next) {
        if (!I->ifa_addr || I->ifa_addr->sa_family != AF_PACKET)
            continue;
        if (I->ifa_flags & IFF_LOOPBACK)
            continue;
        const auto* Enlace = reinterpret_cast<const sockaddr_ll*>(I->ifa_addr);
        const size_t Tamanho = std::min<size_t>(Enlace->sll_halen, sizeof(Enlace->sll_addr));
        Lista.push_back({I->ifa_name, std::vector<uint8_t>(Enlace->sll_addr, Enlace->sll_addr + Tamanho)});
    }
    freeifaddrs(Primeiro);
    return Lista;
}

std::string EscolherEnderecoMac(const std::vector<TAdaptadorRede>& Adaptadores)
{
    for (const auto& Adaptador : Adaptadores) {
        const auto& E = Adaptador.Endereco;
        // Virtual links (tunnels, some bridges) report a zero address: not an identity.
        if (E.size() != 6 || std::all_of(E.begin(), E.end(), [](uint8_t B) { return B == 0; }))
            continue;
        char Texto[13];
        std::snprintf(Texto, sizeof Texto, "%02X%02X%02X%02X%02X%02X", E[0], E[1], E[2], E[3], E[4], E[5]);
        return Texto;
    }
    return "";
}

std::string NomeComputador()
{
    char Nome[256] = {};
    if (gethostname(Nome, sizeof Nome - 1) != 0 || Nome[0] == '\0')
        return "PC";
    return std::string(Nome).substr(0, 15);
}

std::string EnderecoMac()
{
    return EscolherEnderecoMac(ListarAdaptadores());
}

std::string MontarCodigoEstacao(const std::string& Nome, const std::string& Mac)
{
    return Mac.empty() ? Nome : Nome + "-" + Mac;
}

const std::string& CodigoEstacao()
{
    static const std::string Codigo = MontarCodigoEstacao(NomeComputador(), EnderecoMac());
    return Codigo;
}
