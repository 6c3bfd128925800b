#include "Versao.h"

#include <algorithm>
#include <regex>
#include <sstream>
#include <vector>

namespace {
std::vector<long long> Partes(const std::string& Texto)
{
    std::vector<long long> Numeros;
    std::stringstream Fluxo(Texto);
    std::string Parte;
    while (std::getline(Fluxo, Parte, '.')) {
        try {
            Numeros.push_back(Parte.empty() ? 0 : std::stoll(Parte));
        } catch (const std::exception&) {
            Numeros.push_back(0);
        }
    }
    return Numeros;
}
} // namespace

int CompararVersoes(const std::string& A, const std::string& B)
{
    const auto Pa = Partes(A), Pb = Partes(B);
    for (size_t I = 0; I < std::max(Pa.size(), Pb.size()); ++I) {
        const long long Na = I < Pa.size() ? Pa[I] : 0;
        const long long Nb = I < Pb.size() ? Pb[I] : 0;
        if (Na != Nb)
            return Na < Nb ? -1 : 1;
    }
    return 0;
}

bool VersaoValida(const std::string& Texto)
{
    static const std::regex Formato(R"(\d{1,9}(\.\d{1,9}){0,3})");
    return std::regex_match(Texto, Formato);
}
