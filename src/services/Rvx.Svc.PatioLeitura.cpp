#include "Rvx.Svc.PatioLeitura.h"

#include <algorithm>
#include <mutex>
#include <simdjson.h>
#include <string_view>

#include "Rvx.Format.h"
#include "Rvx.Json.h"

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// One parser for every call, with one padded copy of the body: both keep their buffers,
// sized for the largest reply so far (a fresh megabyte per refresh costs more in page faults
// than the parse itself), and yard loads run one at a time anyway.
std::mutex TravaLeitor;
simdjson::dom::parser& Leitor()
{
    static simdjson::dom::parser leitor;
    return leitor;
}

std::vector<char>& CopiaAlinhada(const std::string& corpo)
{
    static std::vector<char> copia;
    if (copia.size() < corpo.size() + simdjson::SIMDJSON_PADDING)
        copia.resize(corpo.size() + simdjson::SIMDJSON_PADDING);
    std::copy(corpo.begin(), corpo.end(), copia.begin());
    return copia;
}

// The value of an element already known to be of kind T.
template <typename T> T Valor(element elemento)
{
    T valor{};
    [[maybe_unused]] const simdjson::error_code erro = elemento.get(valor);
    return valor;
}

QString Texto(std::string_view texto)
{
    return QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()));
}

// JsonTexto's text of a value; false for the kinds whose text only the tree writes.
bool LerTexto(element valor, QString& destino)
{
    switch (valor.type()) {
    case element_type::STRING:
        destino = Texto(Valor<std::string_view>(valor));
        return true;
    case element_type::NULL_VALUE:
        destino.clear();
        return true;
    case element_type::BOOL:
        destino = Valor<bool>(valor) ? QStringLiteral("true") : QStringLiteral("false");
        return true;
    case element_type::INT64:
        destino = QString::number(Valor<int64_t>(valor));
        return true;
    case element_type::UINT64:
        destino = QString::number(Valor<uint64_t>(valor));
        return true;
    default:
        return false;
    }
}

// JsonInteiro: a decimal text or an integer number within 32 bits; anything else is 0.
int32_t LerInteiro(element valor)
{
    switch (valor.type()) {
    case element_type::STRING:
        return InteiroDoTexto(Valor<std::string_view>(valor), 0);
    case element_type::INT64: {
        const int64_t numero = Valor<int64_t>(valor);
        return numero >= INT32_MIN && numero <= INT32_MAX ? static_cast<int32_t>(numero) : 0;
    }
    default:
        return 0;
    }
}

// JsonBooleano: only the literals count.
bool LerBooleano(element valor)
{
    return valor.type() == element_type::BOOL && Valor<bool>(valor);
}

// False when the ticket needs the general reader.
bool LerTicket(simdjson::dom::object objeto, TTicketResumo& t)
{
    for (const auto [chave, valor] : objeto) {
        if (chave == "id") {
            t.Id = LerInteiro(valor);
        } else if (chave == "numero") {
            if (!LerTexto(valor, t.Numero))
                return false;
        } else if (chave == "placa") {
            if (!LerTexto(valor, t.Placa))
                return false;
        } else if (chave == "modelo") {
            if (!LerTexto(valor, t.Modelo))
                return false;
        } else if (chave == "cor") {
            if (!LerTexto(valor, t.Cor))
                return false;
        } else if (chave == "status") {
            if (!LerTexto(valor, t.Situacao))
                return false;
        } else if (chave == "is_mensalista") {
            t.Mensalista = LerBooleano(valor);
        } else if (chave == "tipo_ticket") {
            // No other kind's text can read "servico".
            t.SoServico = valor.type() == element_type::STRING
                && Valor<std::string_view>(valor) == std::string_view(TipoTicketServico);
        } else if (chave == "entrada") {
            if (valor.type() == element_type::STRING)
                t.Entrada = LerDataHoraIso(Texto(Valor<std::string_view>(valor)));
            else if (valor.type() == element_type::NULL_VALUE)
                t.Entrada = QDateTime();
            else
                return false;
        }
    }
    return true;
}

} // namespace

std::optional<std::vector<TTicketResumo>> LerPatioDireto(const std::string& corpo)
{
    std::lock_guard trava(TravaLeitor);
    element raiz;
    const std::vector<char>& copia = CopiaAlinhada(corpo);
    if (Leitor().parse(copia.data(), corpo.size(), false).get(raiz) != simdjson::SUCCESS
        || raiz.type() != element_type::OBJECT)
        return std::nullopt;
    bool ok = false;
    std::optional<element> dados;
    const auto envelope = Valor<simdjson::dom::object>(raiz);
    for (const auto [chave, valor] : envelope) {
        if (chave == "ok")
            ok = LerBooleano(valor);
        else if (chave == "data")
            dados = valor;
    }
    if (!ok || !dados || dados->type() != element_type::ARRAY)
        return std::nullopt;

    const auto lista = Valor<simdjson::dom::array>(*dados);
    std::vector<TTicketResumo> tickets;
    tickets.reserve(lista.size());
    for (const element item : lista) {
        if (item.type() != element_type::OBJECT)
            continue;
        TTicketResumo& t = tickets.emplace_back();
        if (!LerTicket(Valor<simdjson::dom::object>(item), t))
            return std::nullopt;
    }
    return tickets;
}
