#include "CobrancasPix.h"
#include "Rotas.h"
#include "Tarifa.h"
#include "Tempo.h"

namespace {
// A notice names a few payments; a bound keeps a hostile body from making the server ask the bank forever.
const size_t TxidsPorAviso = 100;

nlohmann::json EstadoJson(const TEstadoPix& e)
{
    const TCobrancaTicket& c = e.Cobranca;
    return {{"txid", c.Txid}, {"br_code", c.CopiaECola}, {"valor", EmReais(c.Valor)}, {"expira_em", Iso(c.ExpiraEm)},
        {"status", e.Status}, {"pago_em", c.PagoEm ? nlohmann::json(Iso(*c.PagoEm)) : nlohmann::json()},
        {"recebido_sem_baixa", c.SemBaixa}};
}

// The charges a notice names: only their txids are read, the rest is the bank's to say.
std::vector<std::string> TxidsDoAviso(const nlohmann::json& corpo)
{
    std::vector<std::string> txids;
    const auto pix = corpo.find("pix");
    if (pix == corpo.end() || !pix->is_array())
        return txids;
    for (const auto& item : *pix)
        if (item.is_object() && item.contains("txid") && item["txid"].is_string() && txids.size() < TxidsPorAviso)
            txids.push_back(item["txid"].get<std::string>());
    return txids;
}
} // namespace

void RegistrarRotasPix(TRoteador& rotas)
{
    TAmbiente& a = rotas.Ambiente();
    const std::string rota = Api + R"(/patio/(\d{1,18})/pix)";

    rotas.Post(rota, TAcesso::Sessao, [&a](TPedido& p) {
        const TPedidoPix pedido{p.Sessao->EmpresaId, std::stoll(p.Parametro(1)), p.Estacao};
        return Responder(CobrarPix(a, pedido), EstadoJson, 201);
    });

    rotas.Get(rota, TAcesso::Sessao, [&a](TPedido& p) {
        return Responder(ConsultarPix(a, p.Sessao->EmpresaId, std::stoll(p.Parametro(1))), EstadoJson);
    });

    rotas.Delete(rota, TAcesso::Sessao, [&a](TPedido& p) {
        return Responder(RemoverPix(a, p.Sessao->EmpresaId, std::stoll(p.Parametro(1))), EstadoJson);
    });

    // The bank adds "/pix" to the registered address; both are the same notice.
    rotas.Post(Api + R"(/pix/aviso/([A-Za-z0-9_-]{16,64})(?:/pix)?)", TAcesso::Livre, [&a](TPedido& p) {
        return Responder(ReceberAvisoPix(a, p.Parametro(1), TxidsDoAviso(p.Corpo)), [](int baixados) {
            return nlohmann::json{{"baixados", baixados}};
        });
    });
}
