/*
 * Parses a "nome = valor" configuration file line by line into a map, trimming each part. It stops
 * at the first bad line, putting the file name and line number in the error.
 */
#include "ArquivoConfiguracao.h"

#include <fstream>

namespace {

// Carriage return is trimmed too, so files with CRLF line ends read the same. A line of only
// blanks comes back empty.
std::string Aparado(const std::string& texto)
{
    const auto inicio = texto.find_first_not_of(" \t\r");
    if (inicio == std::string::npos)
        return "";
    return texto.substr(inicio, texto.find_last_not_of(" \t\r") - inicio + 1);
}

} // namespace

std::optional<TOpcoesArquivo> LerArquivoConfiguracao(const std::string& caminho, std::string& erro)
{
    std::ifstream arquivo(caminho);
    if (!arquivo) {
        erro = "Não foi possível ler o arquivo de configuração " + caminho + ".";
        return std::nullopt;
    }
    TOpcoesArquivo opcoes;
    int numero = 0;
    for (std::string linha; std::getline(arquivo, linha);) {
        ++numero;
        const std::string conteudo = Aparado(linha);
        if (conteudo.empty() || conteudo.front() == '#')
            continue;
        // Only the first '=' splits, so "a = b = c" gives a the value "b = c". A line with no '='
        // yields an empty name and is refused; an empty value is accepted.
        const auto igual = conteudo.find('=');
        const std::string nome = igual == std::string::npos ? "" : Aparado(conteudo.substr(0, igual));
        const std::string onde = caminho + ", linha " + std::to_string(numero) + ": ";
        if (nome.empty() || nome.find_first_of(" \t") != std::string::npos) {
            erro = onde + "use nome = valor.";
            return std::nullopt;
        }
        if (!opcoes.emplace(nome, Aparado(conteudo.substr(igual + 1))).second) {
            erro = onde + nome + " aparece mais de uma vez.";
            return std::nullopt;
        }
    }
    return opcoes;
}
