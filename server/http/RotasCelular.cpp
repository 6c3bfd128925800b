/*
 * Pairs phones with a company. Admins see a panel with the pairing key, its QR, the app download
 * and every device. They can also issue a new key and approve, refuse or revoke a device. A phone
 * asks for activation with the key, then polls its status with the token it got back.
 */
#include "Campos.h"
#include "Celulares.h"
#include "Rotas.h"
#include "Tempo.h"

namespace {
// A missing time becomes JSON null rather than an empty string.
nlohmann::json Momento(const std::optional<int64_t>& quando)
{
    return quando ? nlohmann::json(Iso(*quando)) : nlohmann::json(nullptr);
}

nlohmann::json CelularJson(const TCelular& c)
{
    return {{"id", c.Id}, {"modelo", c.Modelo}, {"versao", c.Versao}, {"status", c.Status},
        {"pedido_em", Iso(c.PedidoEm)}, {"resolvido_em", Momento(c.ResolvidoEm)}, {"resolvido_por", c.ResolvidoPor},
        {"ultimo_uso", Momento(c.UltimoUso)}};
}

nlohmann::json CelularesJson(const std::vector<TCelular>& lista)
{
    nlohmann::json j = nlohmann::json::array();
    for (const auto& c : lista)
        j.push_back(CelularJson(c));
    return j;
}

nlohmann::json PainelJson(const TPainelCelular& p)
{
    return {{"chave", p.Chave}, {"qr", p.Qr}, {"download_url", p.DownloadUrl},
        {"download_disponivel", p.DownloadDisponivel}, {"dispositivos", CelularesJson(p.Lista)}};
}

// Adds one route per decision at /celular/{id}/{acao}, capturing decisao by value. Each answers
// with the whole device list afterwards.
void RegistrarDecisao(TRoteador& rotas, const char* acao, TDecisaoCelular decisao)
{
    TAmbiente& a = rotas.Ambiente();
    rotas.Post(Api + R"(/celular/(\d{1,18})/)" + acao, TAcesso::Admin, [&a, decisao](TPedido& p) {
        return Responder(
            DecidirCelular(a, p.Sessao->EmpresaId, std::stoll(p.Parametro(1)), decisao, *p.Usuario), CelularesJson);
    });
}
} // namespace

void RegistrarRotasCelular(TRoteador& rotas)
{
    TAmbiente& a = rotas.Ambiente();

    rotas.Get(Api + "/celular", TAcesso::Admin,
        [&a](TPedido& p) { return Responder(PainelCelular(a, p.Sessao->EmpresaId), PainelJson); });

    // Replaces the key and answers with the refreshed panel.
    rotas.Post(Api + "/celular/chave", TAcesso::Admin,
        [&a](TPedido& p) { return Responder(TrocarChaveCelular(a, p.Sessao->EmpresaId), PainelJson); });

    RegistrarDecisao(rotas, "aprovar", TDecisaoCelular::Aprovar);
    RegistrarDecisao(rotas, "recusar", TDecisaoCelular::Recusar);
    RegistrarDecisao(rotas, "revogar", TDecisaoCelular::Revogar);

    // The phone's side: it has no session, only the key it was given; it keeps the token answered
    // here to ask how its request stands.
    rotas.Post(Api + "/celular/ativacao", TAcesso::Livre, [&a](TPedido& p) {
        TCampos campos(p.Corpo);
        // chave and modelo are required, versao is optional.
        TPedidoCelular pedido{campos.Texto("chave").value_or(""), campos.Texto("modelo").value_or(""),
            campos.Texto("versao", false).value_or("")};
        if (!campos.Ok())
            return campos.Falha();
        return Responder(
            PedirAtivacao(a, pedido),
            [](const TCelularPedido& feito) {
                return nlohmann::json{
                    {"id", feito.Celular.Id}, {"status", feito.Celular.Status}, {"token", feito.Token}};
            },
            201);
    });

    rotas.Get(Api + "/celular/situacao", TAcesso::Livre, [&a](TPedido& p) {
        // The token comes from the X-Celular-Token header; the answer reveals only the id and
        // status.
        return Responder(SituacaoDoCelular(a, p.Req.get_header_value("X-Celular-Token")), [](const TCelular& c) {
            return nlohmann::json{{"id", c.Id}, {"status", c.Status}};
        });
    });
}
