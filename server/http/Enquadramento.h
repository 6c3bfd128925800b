#pragma once
// Where a request ends, decided from its head before any body is read: the head read strictly
// (anything a proxy in front could read otherwise is refused), how its body is delimited, and
// the end of a chunked body followed as it arrives.
#include <httplib.h>

#include <optional>
#include <string_view>

struct TEnquadramento {
    enum class TTipo {
        SemCorpo,
        Tamanho, // Content-Length
        EmPedacos, // Transfer-Encoding: chunked
        Ambiguo, // two readings are possible: refused
    };
    TTipo Tipo = TTipo::SemCorpo;
    size_t Tamanho = 0; // the declared length, for Tamanho
};

// The request line and headers of a head that ends with its empty line. Null when a line is
// malformed: a bare CR or LF, a folded header, a name with spaces, a request line without
// three parts.
std::optional<httplib::Request> LerCabecalho(std::string_view cabecalho);

// Content-Length together with Transfer-Encoding, lengths that differ or are not plain digits, and
// any transfer coding but chunked alone are Ambiguo.
TEnquadramento EnquadramentoDe(const httplib::Headers& cabecalhos);

// Follows a chunked body as it arrives, without keeping it.
class TLeitorPedacos {
public:
    enum class TEstado { Incompleto, Completo, Invalido };
    // Corpo is everything received after the head so far; it only grows between calls.
    TEstado Avancar(std::string_view corpo);
    // The body's length, trailers included, once Completo.
    size_t Fim() const { return FPosicao; }

private:
    size_t FPosicao = 0; // the next chunk-size line, or trailer line after the last chunk
    bool FUltimoVisto = false; // the zero-size chunk went by: trailers up to an empty line follow
};
