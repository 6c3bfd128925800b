/*
 * Builds the workstation code from the host name plus the first usable hardware address among the
 * kernel's network interfaces. Listing, choosing and formatting are separate steps, so the choice
 * can be run on any adapter list, not only a live one. CodigoEstacao computes the code once and
 * keeps it for the life of the process.
 */
#include "Rvx.Estacao.h"

#include <algorithm>
#include <cstdio>

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <unistd.h>

std::vector<TAdaptadorRede> ListarAdaptadores()
{
    std::vector<TAdaptadorRede> lista;
    ifaddrs* primeiro = nullptr;
    if (getifaddrs(&primeiro) != 0)
        return lista;
    for (ifaddrs* i = primeiro; i; i = i->ifa_next) {
        // Only link-layer (AF_PACKET) entries carry a hardware address; getifaddrs lists each
        // interface again for every IP family, and those entries are skipped here.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_PACKET)
            continue;
        if (i->ifa_flags & IFF_LOOPBACK)
            continue;
        const auto* enlace = reinterpret_cast<const sockaddr_ll*>(i->ifa_addr);
        // sll_halen is clamped to the size of the sll_addr array, so a reported length larger than
        // the array cannot read past its end.
        const size_t tamanho = std::min<size_t>(enlace->sll_halen, sizeof(enlace->sll_addr));
        lista.push_back({i->ifa_name, std::vector<uint8_t>(enlace->sll_addr, enlace->sll_addr + tamanho)});
    }
    freeifaddrs(primeiro);
    return lista;
}

std::string EscolherEnderecoMac(const std::vector<TAdaptadorRede>& adaptadores)
{
    for (const auto& adaptador : adaptadores) {
        const auto& e = adaptador.Endereco;
        // Virtual links (tunnels, some bridges) report a zero address: not an identity.
        if (e.size() != 6 || std::all_of(e.begin(), e.end(), [](uint8_t b) { return b == 0; }))
            continue;
        char texto[13];
        std::snprintf(texto, sizeof texto, "%02X%02X%02X%02X%02X%02X", e[0], e[1], e[2], e[3], e[4], e[5]);
        return texto;
    }
    return "";
}

std::string NomeComputador()
{
    char nome[256] = {};
    // One byte is held back, so the zeroed buffer stays terminated even if gethostname truncates a
    // long name without writing a terminator.
    if (gethostname(nome, sizeof nome - 1) != 0 || nome[0] == '\0')
        return "PC";
    return std::string(nome).substr(0, 15);
}

std::string EnderecoMac()
{
    return EscolherEnderecoMac(ListarAdaptadores());
}

std::string MontarCodigoEstacao(const std::string& nome, const std::string& mac)
{
    return mac.empty() ? nome : nome + "-" + mac;
}

const std::string& CodigoEstacao()
{
    static const std::string codigo = MontarCodigoEstacao(NomeComputador(), EnderecoMac());
    return codigo;
}
