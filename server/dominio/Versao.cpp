/*
 * Turns dotted version strings into lists of numbers so they can be ordered part by part, and
 * checks their written form with a regular expression.
 */
#include "Versao.h"

#include <algorithm>
#include <regex>
#include <sstream>
#include <vector>

namespace {
std::vector<long long> Partes(const std::string& texto)
{
    std::vector<long long> numeros;
    std::stringstream fluxo(texto);
    std::string parte;
    while (std::getline(fluxo, parte, '.')) {
        try {
            // An empty part or one with no leading digits counts as 0, as does one too large for
            // long long; stoll reads a leading number, so "1..3a" gives 1, 0, 3.
            numeros.push_back(parte.empty() ? 0 : std::stoll(parte));
        } catch (const std::exception&) {
            numeros.push_back(0);
        }
    }
    return numeros;
}
} // namespace

int CompararVersoes(const std::string& a, const std::string& b)
{
    const auto pa = Partes(a), pb = Partes(b);
    // The shorter list is padded with zeros, so "1.2" equals "1.2.0"; "1.10" against "1.9" differs
    // at the second part, 10 against 9, giving 1.
    for (size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const long long na = i < pa.size() ? pa[i] : 0;
        const long long nb = i < pb.size() ? pb[i] : 0;
        if (na != nb)
            return na < nb ? -1 : 1;
    }
    return 0;
}

bool VersaoValida(const std::string& texto)
{
    // Built once and shared by every call.
    static const std::regex formato(R"(\d{1,9}(\.\d{1,9}){0,3})");
    return std::regex_match(texto, formato);
}
