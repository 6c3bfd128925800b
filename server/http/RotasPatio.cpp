/*
 * Registers the yard's HTTP routes: open, searched and closed ticket lists, a ticket's detail,
 * vehicle entry and closing, payment listing, admin corrections and cancellation, plate lookup and
 * model and colour suggestions. Every read is scoped by the session's company id, and the ticket
 * id comes from the path's first capture group. The readers in the anonymous namespace turn the
 * JSON body into a TResultado that is handed to the domain call even when it holds a refusal.
 * Responder then turns the outcome into a reply through a JSON writer, and PedidoCorrecao bundles
 * company, ticket, user, data and workstation for the admin routes.
 */
#include "Campos.h"
#include "Correcoes.h"
#include "MensalistasJson.h"
#include "PatioJson.h"
#include "Rotas.h"
#include "Tempo.h"
#include "Veiculos.h"

namespace {
TResposta NaoEncontrado()
{
    // Used whenever the id lookup, which is limited to the caller's company, returns nothing.
    return Falha(404, "nao_encontrado", "Ticket não encontrado.");
}

// Lists run to thousands of tickets: written straight into the reply, without a tree.
TResposta Lista(TAmbiente& a, const std::vector<TTicket>& tickets)
{
    // The public address is read once per list and reused for every ticket's link.
    const std::string endereco = EnderecoPublico(a.Banco.Ajustes());
    return OkEscrito([&](TEscritorJson& e) {
        e.AbrirLista();
        for (const auto& t : tickets)
            EscreverTicket(e, t, LinkPublico(endereco, t));
        e.FecharLista();
    });
}

// Looks the id up only among the session company's tickets, so another company's id reads as
// absent. std::stoll cannot overflow here because the route's capture allows at most 18 digits.
std::optional<TTicket> Ticket(TAmbiente& a, TPedido& p)
{
    return a.Banco.Tickets().PorId(p.Sessao->EmpresaId, std::stoll(p.Parametro(1)));
}

// The closing's body: the payments as they came and the customer's document.
TResultado<TDadosFechamento> LerFechamento(const nlohmann::json& corpo)
{
    // Only pagamentos is required to have the right shape; cpf is optional and becomes an empty
    // string when absent.
    if (!corpo.contains("pagamentos") || !corpo["pagamentos"].is_array())
        return Invalido("Informe os pagamentos.");
    TCampos c(corpo);
    TDadosFechamento dados;
    dados.Documento = c.Texto("cpf", false).value_or("");
    if (!c.Ok())
        return c.Recusa();
    for (const auto& item : corpo["pagamentos"]) {
        // Each array element yields one payment even when it is malformed: a missing or
        // non-integer forma_pagamento_id leaves FormaId at its default, and an unreadable valor
        // becomes 0. The list is passed on in the order it came.
        TPagamentoInformado pg;
        if (item.is_object() && item.contains("forma_pagamento_id") && item["forma_pagamento_id"].is_number_integer())
            pg.FormaId = item["forma_pagamento_id"].get<int64_t>();
        // Amounts arrive in reais; rounding to the centavo absorbs what floating point adds.
        if (item.is_object() && item.contains("valor"))
            pg.Valor = LerCentavos(item["valor"]).value_or(0);
        dados.Pagamentos.push_back(pg);
    }
    return dados;
}

// Dados is moved through unchanged, whether it holds data or a refusal, so the correction call
// sees the reader's outcome.
template <typename TDados> TPedidoCorrecao<TDados> PedidoCorrecao(TPedido& p, TResultado<TDados> dados)
{
    return {p.Sessao->EmpresaId, std::stoll(p.Parametro(1)), *p.Usuario, std::move(dados), p.Estacao};
}

TResultado<TNovaForma> LerNovaForma(TPedido& p)
{
    TCampos c(p.Corpo);
    TNovaForma nova;
    // The second capture of the .../pagamentos/<id>/forma route is the payment id; the first is
    // the ticket.
    nova.PagamentoId = std::stoll(p.Parametro(2));
    // Unlike the fields read with false, this one is read as required; the 0 only fills the slot
    // when c already holds a refusal.
    nova.FormaId = c.Inteiro("forma_pagamento_id").value_or(0);
    nova.Observacao = c.Texto("observacao", false).value_or("");
    if (!c.Ok())
        return c.Recusa();
    return nova;
}

TResultado<TNovoValor> LerNovoValor(const nlohmann::json& corpo)
{
    TNovoValor novo;
    // -1 marks a valor that is absent or unreadable, keeping it apart from an explicit 0.
    novo.Valor = corpo.contains("valor") ? LerCentavos(corpo["valor"]).value_or(-1) : -1;
    TCampos c(corpo);
    novo.Motivo = c.Texto("motivo", false).value_or("");
    novo.Observacao = c.Texto("observacao", false).value_or("");
    // FormaId stays an optional, so a value correction may leave the payment form unchanged.
    novo.FormaId = c.Inteiro("forma_pagamento_id", false);
    if (!c.Ok())
        return c.Recusa();
    return novo;
}

// A corrected or cancelled ticket is answered as its detail.
auto ComoDetalhe(TAmbiente& a)
{
    // The public address is read at reply time, after the correction has run.
    return [&a](const TTicketCalculado& d) { return DetalheJson(EnderecoPublico(a.Banco.Ajustes()), d); };
}

TResultado<TCancelamento> LerCancelamento(const nlohmann::json& corpo)
{
    TCampos c(corpo);
    TCancelamento cancelamento;
    cancelamento.Motivo = c.Texto("motivo", false).value_or("");
    cancelamento.Observacao = c.Texto("observacao", false).value_or("");
    if (!c.Ok())
        return c.Recusa();
    return cancelamento;
}

TResultado<std::string> LerDocumento(const nlohmann::json& corpo)
{
    TCampos c(corpo);
    // Read as required; it is dereferenced only after c.Ok() confirms it was present.
    const auto documento = c.Texto("documento");
    if (!c.Ok())
        return c.Recusa();
    return *documento;
}

nlohmann::json PagamentosJson(const std::vector<TPagamento>& pagamentos)
{
    nlohmann::json l = nlohmann::json::array();
    for (const auto& pg : pagamentos)
        l.push_back({{"id", pg.Id}, {"forma_pagamento_id", pg.FormaId}, {"forma", pg.Forma}, {"tipo", pg.Tipo},
            {"valor", EmReais(pg.Valor)}, {"pix_integrado", pg.PixIntegrado},
            {"caixa_id", pg.CaixaId ? nlohmann::json(*pg.CaixaId) : nlohmann::json()},
            {"caixa_fechado", pg.CaixaFechado}, {"ajuste", pg.Ajuste}});
    return l;
}

nlohmann::json PlacaJson(const TConsultaPlaca& c)
{
    nlohmann::json dados{{"placa", c.Placa}, {"origem", c.Origem}, {"marca", c.Marca}, {"modelo", c.Modelo},
        {"cor", c.Cor}, {"ja_no_patio", nullptr}, {"mensalista", PortariaJson(c.Mensalista)}};
    // ja_no_patio stays null unless the plate already has an open ticket; the ticket number is
    // sent as a string.
    if (c.NoPatio)
        dados["ja_no_patio"] = {
            {"id", c.NoPatio->Id}, {"numero", std::to_string(c.NoPatio->Numero)}, {"entrada", Iso(c.NoPatio->Entrada)}};
    return dados;
}
} // namespace

void RegistrarRotasPatio(TRoteador& rotas)
{
    TAmbiente& a = rotas.Ambiente();
    // One to 18 digits keeps every std::stoll on this capture within int64_t.
    const std::string id = R"((\d{1,18}))";

    rotas.Get(Api + "/patio", TAcesso::Sessao,
        [&a](TPedido& p) { return Lista(a, a.Banco.Tickets().Abertos(p.Sessao->EmpresaId)); });

    rotas.Get(Api + "/patio/buscar", TAcesso::Sessao,
        [&a](TPedido& p) { return Lista(a, BuscarNoPatio(a, p.Sessao->EmpresaId, p.Req.get_param_value("q"))); });

    rotas.Get(Api + "/patio/fechados", TAcesso::Sessao, [&a](TPedido& p) {
        const auto fechados
            = FechadosNoPeriodo(a, p.Sessao->EmpresaId, p.Req.get_param_value("de"), p.Req.get_param_value("ate"));
        // A refusal from the period parsing becomes the error reply instead of a list.
        return fechados.Ok() ? Lista(a, fechados.Valor()) : Falha(fechados.Recusa());
    });

    rotas.Get(Api + "/patio/" + id, TAcesso::Sessao, [&a](TPedido& p) {
        const auto t = Ticket(a, p);
        // The detail is computed by Detalhar before serialising.
        return t ? Ok(DetalheJson(EnderecoPublico(a.Banco.Ajustes()), Detalhar(a, *t))) : NaoEncontrado();
    });

    rotas.Post(Api + "/patio", TAcesso::Sessao, [&a](TPedido& p) {
        TCampos c(p.Corpo);
        TNovaEntrada nova;
        nova.EmpresaId = p.Sessao->EmpresaId;
        // placa is the only required field of an entry; marca, modelo and cor default to empty
        // strings.
        nova.Placa = c.Texto("placa").value_or("");
        nova.Marca = c.Texto("marca", false).value_or("");
        nova.Modelo = c.Texto("modelo", false).value_or("");
        nova.Cor = c.Texto("cor", false).value_or("");
        // tipo_ticket stays nullopt when absent rather than becoming an empty string.
        nova.Tipo = c.Texto("tipo_ticket", false);
        if (!c.Ok())
            return c.Falha();
        // The workstation and operator are filled only after validation; under Sessao access the
        // router has already ensured Usuario is set.
        nova.Estacao = p.Estacao;
        nova.Operador = *p.Usuario;
        return Responder(
            Entrar(a, nova),
            [&a](const TEntradaFeita& e) {
                return nlohmann::json{
                    {"ticket", TicketJson(e.Ticket, LinkPublico(EnderecoPublico(a.Banco.Ajustes()), e.Ticket))},
                    {"imprimir", e.Imprimir}};
            },
            201);
    });

    rotas.Post(Api + "/patio/" + id + "/fechar", TAcesso::Sessao, [&a](TPedido& p) {
        TPedidoFechamento pedido;
        pedido.EmpresaId = p.Sessao->EmpresaId;
        pedido.TicketId = std::stoll(p.Parametro(1));
        pedido.Estacao = p.Estacao;
        pedido.Operador = *p.Usuario;
        // The body's outcome is stored as is, refusal included, and goes to Fechar with the rest
        // of the request.
        pedido.Dados = LerFechamento(p.Corpo);
        return Responder(Fechar(a, pedido), [&a](const TTicketFechado& f) {
            nlohmann::json dados = DetalheJson(EnderecoPublico(a.Banco.Ajustes()), f.Fechado);
            // Change owed is converted from centavos to reais for the reply.
            dados["troco"] = EmReais(f.Troco);
            dados["imprimir"] = f.Imprimir;
            return dados;
        });
    });

    rotas.Get(Api + "/patio/" + id + "/pagamentos", TAcesso::Sessao, [&a](TPedido& p) {
        const auto t = Ticket(a, p);
        // Payments are fetched with the found ticket's own company and id.
        return t ? Ok(PagamentosJson(a.Banco.Tickets().Pagamentos(t->EmpresaId, t->Id))) : NaoEncontrado();
    });

    // Admin only; this path has two id captures, the ticket first and the payment second.
    rotas.Put(Api + "/patio/" + id + "/pagamentos/" + id + "/forma", TAcesso::Admin,
        [&a](TPedido& p) { return Responder(CorrigirForma(a, PedidoCorrecao(p, LerNovaForma(p))), PagamentosJson); });

    rotas.Put(Api + "/patio/" + id + "/valor", TAcesso::Admin, [&a](TPedido& p) {
        return Responder(CorrigirValor(a, PedidoCorrecao(p, LerNovoValor(p.Corpo))), ComoDetalhe(a));
    });

    rotas.Post(Api + "/patio/" + id + "/cancelar", TAcesso::Admin, [&a](TPedido& p) {
        return Responder(CancelarTicket(a, PedidoCorrecao(p, LerCancelamento(p.Corpo))), ComoDetalhe(a));
    });

    rotas.Put(Api + "/patio/" + id + "/documento", TAcesso::Admin, [&a](TPedido& p) {
        return Responder(
            CorrigirDocumento(a, PedidoCorrecao(p, LerDocumento(p.Corpo))), [](const std::string& documento) {
                return nlohmann::json{{"cpf_cliente", documento}};
            });
    });

    // A plate is any 1 to 40 characters without a slash.
    rotas.Get(Api + "/placas/([^/]{1,40})", TAcesso::Sessao,
        [&a](TPedido& p) { return Ok(PlacaJson(ConsultarPlaca(a, p.Sessao->EmpresaId, p.Parametro(1)))); });

    rotas.Get(Api + "/modelos", TAcesso::Sessao,
        [&a](TPedido& p) { return Ok(Sugestoes(a, p.Sessao->EmpresaId, TAtributoVeiculo::Modelo)); });
    rotas.Get(Api + "/cores", TAcesso::Sessao,
        [&a](TPedido& p) { return Ok(Sugestoes(a, p.Sessao->EmpresaId, TAtributoVeiculo::Cor)); });
}
