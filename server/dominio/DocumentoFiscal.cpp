/*
 * Validates and formats Brazilian taxpayer numbers. DocumentoFiscal keeps the digits, allows only
 * blanks, dots, slashes and hyphens between them, and checks the mod-11 check digits by length: 11
 * digits for a CPF, 14 for a CNPJ. DocumentoDoCliente turns its empty optional into a refusal, and
 * DocumentoComMascara adds the separators back for printing.
 */
#include "DocumentoFiscal.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace {
int Digito(const std::string& digitos, size_t posicao)
{
    // Only called on strings already made of ASCII digits.
    return digitos[posicao] - '0';
}

// The check digit after the first pesos.size() digits, as both numbers compute it.
template <size_t N> int DigitoVerificador(const std::string& digitos, const std::array<int, N>& pesos)
{
    int soma = 0;
    for (size_t i = 0; i < N; ++i)
        soma += Digito(digitos, i) * pesos[i];
    const int resto = soma % 11;
    // Remainders 0 and 1 give check digit 0. Example: the CPF 529.982.247-25 weighs its first nine
    // digits to 295; 295 % 11 = 9, and 11 - 9 = 2 is its tenth digit.
    return resto < 2 ? 0 : 11 - resto;
}

bool Confere(const std::string& digitos)
{
    // Numbers of one repeated digit pass the arithmetic but were never issued.
    if (std::all_of(digitos.begin(), digitos.end(), [&](char c) { return c == digitos[0]; }))
        return false;
    if (digitos.size() == 11)
        return DigitoVerificador(digitos, std::array{10, 9, 8, 7, 6, 5, 4, 3, 2}) == Digito(digitos, 9)
            && DigitoVerificador(digitos, std::array{11, 10, 9, 8, 7, 6, 5, 4, 3, 2}) == Digito(digitos, 10);
    if (digitos.size() == 14)
        return DigitoVerificador(digitos, std::array{5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) == Digito(digitos, 12)
            && DigitoVerificador(digitos, std::array{6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) == Digito(digitos, 13);
    // Lengths other than 11 and 14 never pass.
    return false;
}
} // namespace

std::optional<std::string> DocumentoFiscal(const std::string& texto)
{
    std::string digitos;
    for (const char c : texto) {
        // Any character outside the digits and " ./-" refuses the whole text, so letters are never
        // dropped silently.
        if (c >= '0' && c <= '9')
            digitos += c;
        else if (std::string_view(" ./-").find(c) == std::string_view::npos)
            return std::nullopt;
    }
    // A text of only separators or blanks counts as no document.
    if (digitos.empty())
        return digitos;
    if (!Confere(digitos))
        return std::nullopt;
    return digitos;
}

TResultado<std::string> DocumentoDoCliente(const std::string& texto)
{
    if (auto documento = DocumentoFiscal(texto))
        return *documento;
    return Invalido("Informe um CPF ou CNPJ válido, ou deixe em branco.", "documento_invalido");
}

std::string DocumentoComMascara(const std::string& digitos)
{
    // Stored values that are not all digits come back exactly as stored.
    if (!std::all_of(digitos.begin(), digitos.end(), [](unsigned char c) { return std::isdigit(c); }))
        return digitos;
    if (digitos.size() == 11)
        return digitos.substr(0, 3) + "." + digitos.substr(3, 3) + "." + digitos.substr(6, 3) + "-" + digitos.substr(9);
    if (digitos.size() == 14)
        return digitos.substr(0, 2) + "." + digitos.substr(2, 3) + "." + digitos.substr(5, 3) + "/"
            + digitos.substr(8, 4) + "-" + digitos.substr(12);
    return digitos;
}
