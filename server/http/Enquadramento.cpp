/*
 * Reads a request head strictly and decides how its body is delimited. LerCabecalho refuses any
 * bare CR or LF, then splits CRLF lines: the request line first, then name-value headers up to the
 * empty line. EnquadramentoDe returns Ambiguo for any Transfer-Encoding and Content-Length mix
 * with two readings. TLeitorPedacos::Avancar walks chunk-size lines and data over a body that only
 * grows, keeping its position between calls.
 */
#include "Enquadramento.h"

#include <algorithm>
#include <cctype>

namespace {
const std::string_view FimDeLinha = "\r\n";
// A chunk-size line (size and extensions) longer than this is not a client's honest one.
const size_t LinhaDePedacoMaxima = 1024;

bool MesmoTexto(std::string_view a, std::string_view b)
{
    // The comparison ignores ASCII case; bytes go through unsigned char so that tolower stays
    // defined for every value.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

std::string_view SemEspacos(std::string_view texto)
{
    // Only spaces and tabs are trimmed; an all-blank text gives an empty view.
    const auto inicio = texto.find_first_not_of(" \t");
    if (inicio == std::string_view::npos)
        return {};
    return texto.substr(inicio, texto.find_last_not_of(" \t") - inicio + 1);
}

bool SoDigitos(std::string_view texto)
{
    // The 18-digit cap keeps std::stoull below within range, since 18 digits stay under 2^64.
    return !texto.empty() && texto.size() <= 18
        && std::all_of(texto.begin(), texto.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A CR only before LF and every LF after a CR: the lines split the same for every reader.
bool QuebrasDeLinhaLimpas(std::string_view texto)
{
    for (size_t i = 0; i < texto.size(); ++i) {
        // For example, "a\nb" and a text ending in a lone CR are refused, while "a\r\nb" passes.
        if (texto[i] == '\r' && (i + 1 == texto.size() || texto[i + 1] != '\n'))
            return false;
        if (texto[i] == '\n' && (i == 0 || texto[i - 1] != '\r'))
            return false;
    }
    return true;
}

bool LerLinhaDePedido(std::string_view linha, httplib::Request& req)
{
    const auto espaco1 = linha.find(' ');
    const auto espaco2 = espaco1 == std::string_view::npos ? espaco1 : linha.find(' ', espaco1 + 1);
    // Exactly two spaces are required. "GET / HTTP/1.1" passes, "GET /a b HTTP/1.1" fails, and a
    // double space leaves an empty part that the next check refuses.
    if (espaco2 == std::string_view::npos || linha.find(' ', espaco2 + 1) != std::string_view::npos)
        return false;
    req.method = std::string(linha.substr(0, espaco1));
    req.target = std::string(linha.substr(espaco1 + 1, espaco2 - espaco1 - 1));
    req.version = std::string(linha.substr(espaco2 + 1));
    if (req.method.empty() || req.target.empty() || req.version.rfind("HTTP/1.", 0) != 0)
        return false;
    // Only the part before '?' is percent-decoded into the path.
    req.path = httplib::detail::decode_url(req.target.substr(0, req.target.find('?')), false);
    return true;
}

// Reads a hexadecimal chunk size, extensions after ';' ignored; nothing on failure.
std::optional<size_t> TamanhoDoPedaco(std::string_view linha)
{
    const std::string_view digitos = SemEspacos(linha.substr(0, linha.find(';')));
    // At most 15 hex digits means at most 60 bits, so tamanho * 16 cannot overflow a 64-bit
    // size_t.
    if (digitos.empty() || digitos.size() > 15)
        return std::nullopt;
    size_t tamanho = 0;
    for (const unsigned char c : digitos) {
        if (!std::isxdigit(c))
            return std::nullopt;
        // For example, "1A" gives 1 * 16 + 10 = 26.
        tamanho = tamanho * 16 + static_cast<size_t>(std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    return tamanho;
}
} // namespace

std::optional<httplib::Request> LerCabecalho(std::string_view cabecalho)
{
    if (!QuebrasDeLinhaLimpas(cabecalho))
        return std::nullopt;
    httplib::Request req;
    size_t inicio = 0;
    for (bool primeira = true;; primeira = false) {
        const auto fim = cabecalho.find(FimDeLinha, inicio);
        // A head without its closing empty line fails here.
        if (fim == std::string_view::npos)
            return std::nullopt;
        const std::string_view linha = cabecalho.substr(inicio, fim - inicio);
        inicio = fim + FimDeLinha.size();
        if (primeira) {
            if (!LerLinhaDePedido(linha, req))
                return std::nullopt;
            continue;
        }
        // The empty line ends the head, and nothing after it is looked at.
        if (linha.empty())
            return req;
        const auto doisPontos = linha.find(':');
        if (doisPontos == 0 || doisPontos == std::string_view::npos)
            return std::nullopt;
        const std::string_view nome = linha.substr(0, doisPontos);
        // Whitespace in a name is refused, which also catches a folded continuation line starting
        // with a space.
        if (nome.find_first_of(" \t") != std::string_view::npos)
            return std::nullopt;
        // Repeated headers are kept, so EnquadramentoDe can count them.
        req.headers.emplace(std::string(nome), std::string(SemEspacos(linha.substr(doisPontos + 1))));
    }
}

TEnquadramento EnquadramentoDe(const httplib::Headers& cabecalhos)
{
    const auto [inicioTe, fimTe] = cabecalhos.equal_range("Transfer-Encoding");
    const auto [inicioTamanho, fimTamanho] = cabecalhos.equal_range("Content-Length");
    const auto transferencias = std::distance(inicioTe, fimTe);
    const auto tamanhos = std::distance(inicioTamanho, fimTamanho);
    if (transferencias > 0) {
        // For example, "gzip, chunked", two Transfer-Encoding lines, or chunked plus
        // Content-Length all give Ambiguo.
        if (transferencias == 1 && tamanhos == 0 && MesmoTexto(inicioTe->second, "chunked"))
            return {TEnquadramento::TTipo::EmPedacos};
        return {TEnquadramento::TTipo::Ambiguo};
    }
    if (tamanhos == 0)
        return {};
    for (auto i = inicioTamanho; i != fimTamanho; ++i)
        if (!SoDigitos(i->second) || std::stoull(i->second) != std::stoull(inicioTamanho->second))
            return {TEnquadramento::TTipo::Ambiguo};
    return {TEnquadramento::TTipo::Tamanho, static_cast<size_t>(std::stoull(inicioTamanho->second))};
}

TLeitorPedacos::TEstado TLeitorPedacos::Avancar(std::string_view corpo)
{
    for (;;) {
        const auto fimDaLinha = corpo.find(FimDeLinha, FPosicao);
        if (fimDaLinha == std::string_view::npos)
            return corpo.size() - FPosicao > LinhaDePedacoMaxima ? TEstado::Invalido : TEstado::Incompleto;
        const std::string_view linha = corpo.substr(FPosicao, fimDaLinha - FPosicao);
        if (linha.size() > LinhaDePedacoMaxima)
            return TEstado::Invalido;
        if (FUltimoVisto) {
            // Trailer lines are skipped; the empty line completes the body with FPosicao past it,
            // so Fim counts trailers and the final CRLF.
            FPosicao = fimDaLinha + FimDeLinha.size();
            if (linha.empty())
                return TEstado::Completo;
            continue;
        }
        const auto tamanho = TamanhoDoPedaco(linha);
        if (!tamanho)
            return TEstado::Invalido;
        if (*tamanho == 0) {
            FUltimoVisto = true;
            FPosicao = fimDaLinha + FimDeLinha.size();
            continue;
        }
        const size_t fimDosDados = fimDaLinha + FimDeLinha.size() + *tamanho;
        // The data and its CRLF must both be present before moving on; otherwise FPosicao stays on
        // the size line to be read again. For "5\r\nhello\r\n" at 0, the data ends at 8 and 10
        // bytes are needed.
        if (corpo.size() < fimDosDados + FimDeLinha.size())
            return TEstado::Incompleto;
        // The data must be followed by exactly CRLF.
        if (corpo.substr(fimDosDados, FimDeLinha.size()) != FimDeLinha)
            return TEstado::Invalido;
        FPosicao = fimDosDados + FimDeLinha.size();
    }
}
