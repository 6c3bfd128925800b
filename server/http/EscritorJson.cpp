#include "EscritorJson.h"

#include <charconv>

namespace {
const char Substituto[] = "\xEF\xBF\xBD"; // U+FFFD

bool Continuacao(unsigned char c)
{
    return c >= 0x80 && c <= 0xBF;
}

// Length of the valid UTF-8 sequence at texto[i], or 0 when it is invalid; then Lidos is how many
// bytes it held before the one that broke it. Those become one U+FFFD and the breaking byte is read
// again as a start, which is how the tree's dump replaces them.
size_t SequenciaValida(std::string_view texto, size_t i, size_t& lidos)
{
    const auto c = static_cast<unsigned char>(texto[i]);
    size_t tamanho = 0;
    unsigned char minimo = 0x80, maximo = 0xBF; // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        tamanho = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        tamanho = 3;
        if (c == 0xE0)
            minimo = 0xA0; // overlong
        else if (c == 0xED)
            maximo = 0x9F; // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        tamanho = 4;
        if (c == 0xF0)
            minimo = 0x90; // overlong
        else if (c == 0xF4)
            maximo = 0x8F; // beyond U+10FFFF
    }
    lidos = 1;
    if (tamanho == 0)
        return 0;
    for (; lidos < tamanho; ++lidos) {
        if (i + lidos >= texto.size())
            return 0;
        const auto proximo = static_cast<unsigned char>(texto[i + lidos]);
        const bool cabe = lidos == 1 ? proximo >= minimo && proximo <= maximo : Continuacao(proximo);
        if (!cabe)
            return 0;
    }
    return tamanho;
}
} // namespace

void TEscritorJson::AntesDoValor()
{
    if (FVirgula)
        FSaida += ',';
    FVirgula = true;
}

TEscritorJson& TEscritorJson::AbrirObjeto()
{
    AntesDoValor();
    FSaida += '{';
    FVirgula = false;
    return *this;
}

TEscritorJson& TEscritorJson::FecharObjeto()
{
    FSaida += '}';
    FVirgula = true;
    return *this;
}

TEscritorJson& TEscritorJson::AbrirLista()
{
    AntesDoValor();
    FSaida += '[';
    FVirgula = false;
    return *this;
}

TEscritorJson& TEscritorJson::FecharLista()
{
    FSaida += ']';
    FVirgula = true;
    return *this;
}

TEscritorJson& TEscritorJson::Chave(std::string_view nome)
{
    AntesDoValor();
    Escapado(nome);
    FSaida += ':';
    FVirgula = false;
    return *this;
}

TEscritorJson& TEscritorJson::Texto(std::string_view texto)
{
    AntesDoValor();
    Escapado(texto);
    return *this;
}

TEscritorJson& TEscritorJson::Inteiro(int64_t numero)
{
    AntesDoValor();
    char digitos[24];
    const auto fim = std::to_chars(digitos, digitos + sizeof digitos, numero).ptr;
    FSaida.append(digitos, fim);
    return *this;
}

TEscritorJson& TEscritorJson::Booleano(bool valor)
{
    AntesDoValor();
    FSaida += valor ? "true" : "false";
    return *this;
}

TEscritorJson& TEscritorJson::Nulo()
{
    AntesDoValor();
    FSaida += "null";
    return *this;
}

TEscritorJson& TEscritorJson::Reais(int64_t centavos)
{
    // Below 2^46 reais two amounts a centavo apart are different doubles, so the shortest decimal
    // of centavos / 100.0 is the amount itself: whole reais with ".0", else up to two decimals.
    AntesDoValor();
    const uint64_t absoluto = centavos < 0 ? 0 - static_cast<uint64_t>(centavos) : static_cast<uint64_t>(centavos);
    if (centavos < 0)
        FSaida += '-';
    char digitos[24];
    const auto fim = std::to_chars(digitos, digitos + sizeof digitos, absoluto / 100).ptr;
    FSaida.append(digitos, fim);
    const auto fracao = static_cast<unsigned>(absoluto % 100);
    FSaida += '.';
    FSaida += static_cast<char>('0' + fracao / 10);
    if (fracao % 10 != 0)
        FSaida += static_cast<char>('0' + fracao % 10);
    return *this;
}

std::string TEscritorJson::Tirar()
{
    FVirgula = false;
    return std::move(FSaida);
}

void TEscritorJson::Escapado(std::string_view texto)
{
    static const char Hex[] = "0123456789abcdef";
    FSaida += '"';
    size_t trecho = 0; // start of the run of bytes copied as they are
    size_t i = 0;
    while (i < texto.size()) {
        const auto c = static_cast<unsigned char>(texto[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            size_t lidos = 0;
            if (const size_t tamanho = SequenciaValida(texto, i, lidos)) {
                i += tamanho;
                continue;
            }
            FSaida.append(texto.data() + trecho, i - trecho);
            FSaida += Substituto;
            i += lidos; // the byte that broke the sequence is read again as a start
            trecho = i;
            continue;
        }
        FSaida.append(texto.data() + trecho, i - trecho);
        switch (c) {
        case '"':
            FSaida += "\\\"";
            break;
        case '\\':
            FSaida += "\\\\";
            break;
        case '\b':
            FSaida += "\\b";
            break;
        case '\f':
            FSaida += "\\f";
            break;
        case '\n':
            FSaida += "\\n";
            break;
        case '\r':
            FSaida += "\\r";
            break;
        case '\t':
            FSaida += "\\t";
            break;
        default:
            FSaida += "\\u00";
            FSaida += Hex[c >> 4];
            FSaida += Hex[c & 0xF];
            break;
        }
        trecho = ++i;
    }
    FSaida.append(texto.data() + trecho, i - trecho);
    FSaida += '"';
}
