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
    return Falha(404, "nao_encontrado", "Ticket não encontrado.");
}

nlohmann::json Lista(TAmbiente& A, const std::vector<TTicket>& Tickets)
{
    const std::string Endereco = EnderecoPublico(A.Banco.Ajustes());
    nlohmann::json L = nlohmann::json::array();
    for (const auto& T : Tickets)
        L.push_back(TicketJson(T, LinkPublico(Endereco, T)));
    return L;
}

std::optional<TTicket> Ticket(TAmbiente& A, TPedido& P)
{
    return A.Banco.Tickets().PorId(P.Sessao->EmpresaId, std::stoll(P.Parametro(1)));
}

// The closing's body: the payments as they came and the customer's document.
TResultado<TDadosFechamento> LerFechamento(const nlohmann::json& Corpo)
{
    if (!Corpo.contains("pagamentos") || !Corpo["pagamentos"].is_array())
        return Invalido("Informe os pagamentos.");
    TCampos C(Corpo);
    TDadosFechamento Dados;
    Dados.Documento = C.Texto("cpf", false).value_or("");
    if (!C.Ok())
        return C.Recusa();
    for (const auto& Item : Corpo["pagamentos"]) {
        TPagamentoInformado Pg;
        if (Item.is_object() && Item.contains("forma_pagamento_id") && Item["forma_pagamento_id"].is_number_integer())
            Pg.FormaId = Item["forma_pagamento_id"].get<int64_t>();
        // Amounts arrive in reais; rounding to the centavo absorbs what floating point adds.
        if (Item.is_object() && Item.contains("valor"))
            Pg.Valor = LerCentavos(Item["valor"]).value_or(0);
        Dados.Pagamentos.push_back(Pg);
    }
    return Dados;
}

template <typename TDados> TPedidoCorrecao<TDados> PedidoCorrecao(TPedido& P, TResultado<TDados> Dados)
{
    return {P.Sessao->EmpresaId, std::stoll(P.Parametro(1)), *P.Usuario, std::move(Dados), P.Estacao};
}

TResultado<TNovaForma> LerNovaForma(TPedido& P)
{
    TCampos C(P.Corpo);
    TNovaForma Nova;
    Nova.PagamentoId = std::stoll(P.Parametro(2));
    Nova.FormaId = C.Inteiro("forma_pagamento_id").value_or(0);
    Nova.Observacao = C.Texto("observacao", false).value_or("");
    if (!C.Ok())
        return C.Recusa();
    return Nova;
}

TResultado<TNovoValor> LerNovoValor(const nlohmann::json& Corpo)
{
    TNovoValor Novo;
    Novo.Valor = Corpo.contains("valor") ? LerCentavos(Corpo["valor"]).value_or(-1) : -1;
    TCampos C(Corpo);
    Novo.Motivo = C.Texto("motivo", false).value_or("");
    Novo.Observacao = C.Texto("observacao", false).value_or("");
    Novo.FormaId = C.Inteiro("forma_pagamento_id", false);
    if (!C.Ok())
        return C.Recusa();
    return Novo;
}

TResultado<std::string> LerDocumento(const nlohmann::json& Corpo)
{
    TCampos C(Corpo);
    const auto Documento = C.Texto("documento");
    if (!C.Ok())
        return C.Recusa();
    return *Documento;
}

nlohmann::json PagamentosJson(const std::vector<TPagamento>& Pagamentos)
{
    nlohmann::json L = nlohmann::json::array();
    for (const auto& Pg : Pagamentos)
        L.push_back({{"id", Pg.Id}, {"forma_pagamento_id", Pg.FormaId}, {"forma", Pg.Forma}, {"tipo", Pg.Tipo},
            {"valor", EmReais(Pg.Valor)}, {"pix_integrado", Pg.PixIntegrado},
            {"caixa_id", Pg.CaixaId ? nlohmann::json(*Pg.CaixaId) : nlohmann::json()},
            {"caixa_fechado", Pg.CaixaFechado}, {"ajuste", Pg.Ajuste}});
    return L;
}

nlohmann::json PlacaJson(const TConsultaPlaca& C)
{
    nlohmann::json Dados{{"placa", C.Placa}, {"origem", C.Origem}, {"marca", C.Marca}, {"modelo", C.Modelo},
        {"cor", C.Cor}, {"ja_no_patio", nullptr}, {"mensalista", PortariaJson(C.Mensalista)}};
    if (C.NoPatio)
        Dados["ja_no_patio"] = {
            {"id", C.NoPatio->Id}, {"numero", std::to_string(C.NoPatio->Numero)}, {"entrada", Iso(C.NoPatio->Entrada)}};
    return Dados;
}
} // namespace

void RegistrarRotasPatio(TRoteador& Rotas)
{
    TAmbiente& A = Rotas.Ambiente();
    const std::string Id = R"((\d{1,18}))";

    Rotas.Get(Api + "/patio", TAcesso::Sessao,
        [&A](TPedido& P) { return Ok(Lista(A, A.Banco.Tickets().Abertos(P.Sessao->EmpresaId))); });

    Rotas.Get(Api + "/patio/buscar", TAcesso::Sessao,
        [&A](TPedido& P) { return Ok(Lista(A, BuscarNoPatio(A, P.Sessao->EmpresaId, P.Req.get_param_value("q")))); });

    Rotas.Get(Api + "/patio/fechados", TAcesso::Sessao, [&A](TPedido& P) {
        return Responder(
            FechadosNoPeriodo(A, P.Sessao->EmpresaId, P.Req.get_param_value("de"), P.Req.get_param_value("ate")),
            [&A](const std::vector<TTicket>& Tickets) { return Lista(A, Tickets); });
    });

    Rotas.Get(Api + "/patio/" + Id, TAcesso::Sessao, [&A](TPedido& P) {
        const auto T = Ticket(A, P);
        return T ? Ok(DetalheJson(EnderecoPublico(A.Banco.Ajustes()), Detalhar(A, *T))) : NaoEncontrado();
    });

    Rotas.Post(Api + "/patio", TAcesso::Sessao, [&A](TPedido& P) {
        TCampos C(P.Corpo);
        TNovaEntrada Nova;
        Nova.EmpresaId = P.Sessao->EmpresaId;
        Nova.Placa = C.Texto("placa").value_or("");
        Nova.Marca = C.Texto("marca", false).value_or("");
        Nova.Modelo = C.Texto("modelo", false).value_or("");
        Nova.Cor = C.Texto("cor", false).value_or("");
        Nova.Tipo = C.Texto("tipo_ticket", false);
        if (!C.Ok())
            return C.Falha();
        Nova.Estacao = P.Estacao;
        Nova.Operador = *P.Usuario;
        return Responder(
            Entrar(A, Nova),
            [&A](const TEntradaFeita& E) {
                return nlohmann::json{
                    {"ticket", TicketJson(E.Ticket, LinkPublico(EnderecoPublico(A.Banco.Ajustes()), E.Ticket))},
                    {"imprimir", E.Imprimir}};
            },
            201);
    });

    Rotas.Post(Api + "/patio/" + Id + "/fechar", TAcesso::Sessao, [&A](TPedido& P) {
        TPedidoFechamento Pedido;
        Pedido.EmpresaId = P.Sessao->EmpresaId;
        Pedido.TicketId = std::stoll(P.Parametro(1));
        Pedido.Estacao = P.Estacao;
        Pedido.Operador = *P.Usuario;
        Pedido.Dados = LerFechamento(P.Corpo);
        return Responder(Fechar(A, Pedido), [&A](const TTicketFechado& F) {
            nlohmann::json Dados = DetalheJson(EnderecoPublico(A.Banco.Ajustes()), F.Fechado);
            Dados["troco"] = EmReais(F.Troco);
            Dados["imprimir"] = F.Imprimir;
            return Dados;
        });
    });

    Rotas.Get(Api + "/patio/" + Id + "/pagamentos", TAcesso::Sessao, [&A](TPedido& P) {
        const auto T = Ticket(A, P);
        return T ? Ok(PagamentosJson(A.Banco.Tickets().Pagamentos(T->EmpresaId, T->Id))) : NaoEncontrado();
    });

    Rotas.Put(Api + "/patio/" + Id + "/pagamentos/" + Id + "/forma", TAcesso::Admin,
        [&A](TPedido& P) { return Responder(CorrigirForma(A, PedidoCorrecao(P, LerNovaForma(P))), PagamentosJson); });

    Rotas.Put(Api + "/patio/" + Id + "/valor", TAcesso::Admin, [&A](TPedido& P) {
        return Responder(CorrigirValor(A, PedidoCorrecao(P, LerNovoValor(P.Corpo))),
            [&A](const TTicketCalculado& D) { return DetalheJson(EnderecoPublico(A.Banco.Ajustes()), D); });
    });

    Rotas.Put(Api + "/patio/" + Id + "/documento", TAcesso::Admin, [&A](TPedido& P) {
        return Responder(
            CorrigirDocumento(A, PedidoCorrecao(P, LerDocumento(P.Corpo))), [](const std::string& Documento) {
                return nlohmann::json{{"cpf_cliente", Documento}};
            });
    });

    Rotas.Get(Api + "/placas/([^/]{1,40})", TAcesso::Sessao,
        [&A](TPedido& P) { return Ok(PlacaJson(ConsultarPlaca(A, P.Sessao->EmpresaId, P.Parametro(1)))); });

    Rotas.Get(Api + "/modelos", TAcesso::Sessao,
        [&A](TPedido& P) { return Ok(Sugestoes(A, P.Sessao->EmpresaId, TAtributoVeiculo::Modelo)); });
    Rotas.Get(Api + "/cores", TAcesso::Sessao,
        [&A](TPedido& P) { return Ok(Sugestoes(A, P.Sessao->EmpresaId, TAtributoVeiculo::Cor)); });
}
