/*
 * Maps the server's phone endpoints into TResultadoCelular records. Painel and TrocarChave share
 * LerPainel, which requires a data object with a non-empty "chave" and then reads the key, QR
 * text, download fields and, when present, the device array. Aprovar, Recusar and Revogar share
 * Decidir, which posts to a per-phone action route and reads the array the reply carries. Both
 * readers set TemLista and Ok only after the parsing they need has succeeded, so Ok alone tells an
 * answered call from a failed one.
 */
#include "Rvx.Svc.Celular.h"

#include <string>

#include "Rvx.Svc.Resposta.h"

namespace {

// The status text goes through CelularStatusDe, so a missing or unknown status becomes csRevogado
// rather than an error.
TCelular LerCelular(const TJson& o)
{
    TCelular c;
    c.Id = JsonInteiro(o, "id");
    c.Modelo = LerTexto(o, "modelo");
    c.Versao = LerTexto(o, "versao");
    c.Status = CelularStatusDe(LerTexto(o, "status"));
    c.PedidoEm = LerDataHora(&o, "pedido_em");
    c.ResolvidoEm = LerDataHora(&o, "resolvido_em");
    c.ResolvidoPor = LerTexto(o, "resolvido_por");
    c.UltimoUso = LerDataHora(&o, "ultimo_uso");
    return c;
}

// The object elements of an array, in its order; other elements are skipped.
std::vector<TCelular> LerCelulares(const TJson& lista)
{
    std::vector<TCelular> celulares;
    for (const TJson& elemento : lista)
        if (elemento.is_object())
            celulares.push_back(LerCelular(elemento));
    return celulares;
}

// A reply without a key is a failure even when the rest of its fields are present; a reply without
// devices is still a success.
TResultadoCelular LerPainel(const TApiResposta& resposta)
{
    TResultadoCelular r;
    if (Falhou(r, resposta, MsgFalhaGenerica))
        return r;
    const TJson* dados = resposta.Dados();
    if (!dados || JsonTexto(dados, "chave").empty()) {
        r.Mensagem = QString::fromUtf8("O servidor devolveu a chave do celular em formato inesperado.");
        return r;
    }
    r.Chave = LerTexto(dados, "chave");
    r.Qr = LerTexto(dados, "qr");
    r.DownloadUrl = LerTexto(dados, "download_url");
    r.DownloadDisponivel = JsonBooleano(dados, "download_disponivel");
    // An absent or non-array "dispositivos" leaves Lista empty, yet TemLista is still set below.
    if (const auto lista = dados->find("dispositivos"); lista != dados->end() && lista->is_array())
        r.Lista = LerCelulares(*lista);
    r.TemLista = true;
    r.Ok = true;
    return r;
}

// For id 42 and acao "aprovar" the route is "/celular/42/aprovar"; the reply must be an array,
// returned whole in Lista.
TResultadoCelular Decidir(int32_t id, const char* acao)
{
    const TApiResposta resposta = TApi::Post("/celular/" + std::to_string(id) + "/" + acao);
    TResultadoCelular r;
    if (Falhou(r, resposta, MsgFalhaGenerica))
        return r;
    // No array in the reply means Ok stays false with a format message, even though the server
    // accepted the request.
    const TJson* lista = resposta.Lista();
    if (!lista) {
        r.Mensagem = QString::fromUtf8("O servidor devolveu a lista de celulares em formato inesperado.");
        return r;
    }
    r.Lista = LerCelulares(*lista);
    r.TemLista = true;
    r.Ok = true;
    return r;
}

} // namespace

// Matching is exact and case-sensitive: "Pendente", "revogado" and the empty string all end at
// csRevogado.
TCelularStatus CelularStatusDe(const QString& texto)
{
    if (texto == QLatin1String("pendente"))
        return TCelularStatus::csPendente;
    if (texto == QLatin1String("aprovado"))
        return TCelularStatus::csAprovado;
    if (texto == QLatin1String("recusado"))
        return TCelularStatus::csRecusado;
    return TCelularStatus::csRevogado;
}

// csRevogado, and any value outside the four listed, falls out of the switch to "Bloqueado".
QString TextoDoStatus(TCelularStatus status)
{
    switch (status) {
    case TCelularStatus::csPendente:
        return QStringLiteral("Aguardando");
    case TCelularStatus::csAprovado:
        return QStringLiteral("Liberado");
    case TCelularStatus::csRecusado:
        return QStringLiteral("Recusado");
    case TCelularStatus::csRevogado:
        break;
    }
    return QStringLiteral("Bloqueado");
}

TResultadoCelular TCelularService::Painel()
{
    return LerPainel(TApi::Get("/celular"));
}

TResultadoCelular TCelularService::TrocarChave()
{
    // Rotating the key is a POST, but its reply has the same shape as the panel, so it is parsed
    // by the same reader.
    return LerPainel(TApi::Post("/celular/chave"));
}

TResultadoCelular TCelularService::Aprovar(int32_t id)
{
    return Decidir(id, "aprovar");
}

TResultadoCelular TCelularService::Recusar(int32_t id)
{
    return Decidir(id, "recusar");
}

TResultadoCelular TCelularService::Revogar(int32_t id)
{
    return Decidir(id, "revogar");
}
