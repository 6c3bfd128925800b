#include <algorithm>

#include "Campos.h"
#include "PatioJson.h"
#include "Rotas.h"
#include "Tempo.h"

namespace {
const char* const ModelosPadrao[] = {"Gol", "Onix", "HB20", "Argo", "Kwid", "Mobi", "Polo", "Strada", "Corolla",
    "Civic", "Compass", "Renegade", "T-Cross", "Creta", "Kicks", "Toro", "Hilux"};
const char* const CoresPadrao[] = {"Branco", "Preto", "Prata", "Cinza", "Vermelho", "Azul", "Marrom", "Bege", "Verde",
    "Amarelo", "Dourado", "Laranja", "Vinho"};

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

nlohmann::json Detalhe(TAmbiente& A, const TTicket& T)
{
    return DetalheJson(EnderecoPublico(A.Banco.Ajustes()), Detalhar(A, T));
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

// Corrections are recorded with who made them; only closed tickets are corrected.
std::optional<TResposta> Corrigivel(const std::optional<TTicket>& T)
{
    if (!T)
        return NaoEncontrado();
    if (T->Status != "finalizado")
        return Falha(409, "ticket_aberto", "Somente tickets fechados podem ser corrigidos.");
    return std::nullopt;
}

TCorrecao Correcao(TAmbiente& A, TPedido& P, const TTicket& T, const char* Campo)
{
    TCorrecao C;
    C.EmpresaId = T.EmpresaId;
    C.TicketId = T.Id;
    C.UsuarioId = P.Usuario->Id;
    C.Campo = Campo;
    C.Quando = A.Relogio.Agora();
    return C;
}

nlohmann::json PagamentosJson(TAmbiente& A, int64_t Empresa, int64_t Ticket)
{
    nlohmann::json L = nlohmann::json::array();
    for (const auto& Pg : A.Banco.Tickets().Pagamentos(Empresa, Ticket))
        L.push_back({{"id", Pg.Id}, {"forma_pagamento_id", Pg.FormaId}, {"forma", Pg.Forma}, {"tipo", Pg.Tipo},
            {"valor", EmReais(Pg.Valor)}, {"pix_integrado", Pg.PixIntegrado},
            {"caixa_id", Pg.CaixaId ? nlohmann::json(*Pg.CaixaId) : nlohmann::json()},
            {"caixa_fechado", Pg.CaixaFechado}});
    return L;
}
} // namespace

void RegistrarRotasPatio(TRoteador& Rotas)
{
    TAmbiente& A = Rotas.Ambiente();
    const std::string Id = R"((\d{1,18}))";

    Rotas.Get(Api + "/patio", TAcesso::Sessao,
        [&A](TPedido& P) { return Ok(Lista(A, A.Banco.Tickets().Abertos(P.Sessao->EmpresaId))); });

    Rotas.Get(Api + "/patio/buscar", TAcesso::Sessao, [&A](TPedido& P) {
        const std::string Termo = Aparado(P.Req.get_param_value("q"), 20);
        if (Termo.empty())
            return Ok(nlohmann::json::array());
        const std::string Placa = NormalizarPlaca(Termo);
        return Ok(Lista(A, A.Banco.Tickets().Buscar(P.Sessao->EmpresaId, Placa.empty() ? Termo : Placa, 200)));
    });

    Rotas.Get(Api + "/patio/fechados", TAcesso::Sessao, [&A](TPedido& P) {
        const auto De = InicioDoDia(P.Req.get_param_value("de"));
        const auto Ate = InicioDoDia(P.Req.get_param_value("ate"));
        if (!De || !Ate || *Ate < *De)
            return Falha(422, "periodo_invalido", "Informe um período válido.");
        if (*Ate - *De > 366 * 86400)
            return Falha(422, "periodo_invalido", "O período pode ter no máximo um ano.");
        return Ok(Lista(A, A.Banco.Tickets().Fechados(P.Sessao->EmpresaId, *De, *Ate + 86400)));
    });

    Rotas.Get(Api + "/patio/" + Id, TAcesso::Sessao, [&A](TPedido& P) {
        const auto T = Ticket(A, P);
        return T ? Ok(Detalhe(A, *T)) : NaoEncontrado();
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
        return T ? Ok(PagamentosJson(A, T->EmpresaId, T->Id)) : NaoEncontrado();
    });

    Rotas.Put(Api + "/patio/" + Id + "/pagamentos/" + Id + "/forma", TAcesso::Admin, [&A](TPedido& P) {
        const auto T = Ticket(A, P);
        if (auto Recusa = Corrigivel(T))
            return *Recusa;
        TCampos C(P.Corpo);
        const auto FormaId = C.Inteiro("forma_pagamento_id");
        const std::string Obs = Aparado(C.Texto("observacao", false).value_or(""), 300);
        if (!C.Ok())
            return C.Falha();
        const auto Pagamentos = A.Banco.Tickets().Pagamentos(T->EmpresaId, T->Id);
        const int64_t PagamentoId = std::stoll(P.Parametro(2));
        const auto Pg = std::find_if(
            Pagamentos.begin(), Pagamentos.end(), [&](const TPagamento& X) { return X.Id == PagamentoId; });
        if (Pg == Pagamentos.end())
            return Falha(404, "nao_encontrado", "Pagamento não encontrado.");
        if (Pg->PixIntegrado)
            return Falha(409, "pix_integrado", "Um pagamento Pix confirmado pelo banco não pode mudar de forma.");
        const auto Forma = A.Banco.FormasPagamento().PorId(T->EmpresaId, *FormaId);
        if (!Forma || !Forma->Ativo)
            return Falha(422, "forma_invalida", "Forma de pagamento não encontrada.");
        TCorrecao Cor = Correcao(A, P, *T, "forma_pagamento");
        Cor.Antes = Pg->Forma;
        Cor.Depois = Forma->Nome;
        Cor.Observacao = Obs;
        A.Banco.Tickets().TrocarForma(PagamentoId, *Forma, Cor);
        return Ok(PagamentosJson(A, T->EmpresaId, T->Id));
    });

    Rotas.Put(Api + "/patio/" + Id + "/valor", TAcesso::Admin, [&A](TPedido& P) {
        const auto T = Ticket(A, P);
        if (auto Recusa = Corrigivel(T))
            return *Recusa;
        const int64_t Valor = P.Corpo.contains("valor") ? LerCentavos(P.Corpo["valor"]).value_or(-1) : -1;
        TCampos C(P.Corpo);
        const std::string Motivo = Aparado(C.Texto("motivo", false).value_or(""), 200);
        const std::string Obs = Aparado(C.Texto("observacao", false).value_or(""), 300);
        const auto FormaId = C.Inteiro("forma_pagamento_id", false);
        if (Valor < 0)
            C.Recusar("Informe um valor válido.");
        if (Motivo.empty())
            C.Recusar("Informe o motivo da alteração.");
        if (!C.Ok())
            return C.Falha();
        for (const auto& Pg : A.Banco.Tickets().Pagamentos(T->EmpresaId, T->Id))
            if (Pg.PixIntegrado)
                return Falha(
                    409, "pix_integrado", "Um ticket pago por Pix confirmado pelo banco não pode mudar de valor.");
        if (FormaId) {
            const auto Forma = A.Banco.FormasPagamento().PorId(T->EmpresaId, *FormaId);
            if (!Forma || !Forma->Ativo)
                return Falha(422, "forma_invalida", "Forma de pagamento não encontrada.");
        }
        TCorrecao Cor = Correcao(A, P, *T, "valor");
        Cor.Antes = Moeda(T->ValorTotal);
        Cor.Depois = Moeda(Valor);
        Cor.Motivo = Motivo;
        Cor.Observacao = Obs;
        A.Banco.Tickets().AjustarValor(Valor, FormaId, Cor);
        return Ok(Detalhe(A, *A.Banco.Tickets().PorId(T->EmpresaId, T->Id)));
    });

    Rotas.Put(Api + "/patio/" + Id + "/documento", TAcesso::Admin, [&A](TPedido& P) {
        const auto T = Ticket(A, P);
        if (auto Recusa = Corrigivel(T))
            return *Recusa;
        TCampos C(P.Corpo);
        const auto Documento = C.Texto("documento");
        if (!C.Ok())
            return C.Falha();
        const std::string Novo = Aparado(*Documento, 20);
        TCorrecao Cor = Correcao(A, P, *T, "documento");
        Cor.Antes = T->Documento;
        Cor.Depois = Novo;
        A.Banco.Tickets().AlterarDocumento(Novo, Cor);
        return Ok({{"cpf_cliente", Novo}});
    });

    Rotas.Get(Api + "/placas/([^/]{1,40})", TAcesso::Sessao, [&A](TPedido& P) {
        const std::string Placa = NormalizarPlaca(P.Parametro(1));
        nlohmann::json Dados{{"placa", Placa}, {"origem", ""}, {"marca", ""}, {"modelo", ""}, {"cor", ""},
            {"ja_no_patio", nullptr}, {"mensalista", nullptr}};
        if (const auto T = A.Banco.Tickets().UltimoDaPlaca(P.Sessao->EmpresaId, Placa)) {
            Dados["origem"] = "cadastro";
            Dados["marca"] = T->Marca;
            Dados["modelo"] = T->Modelo;
            Dados["cor"] = T->Cor;
            if (T->Status == "aberto")
                Dados["ja_no_patio"]
                    = {{"id", T->Id}, {"numero", std::to_string(T->Numero)}, {"entrada", Iso(T->Entrada)}};
        }
        return Ok(Dados);
    });

    const auto Sugestoes = [&A](const char* Coluna, const auto& Padrao) {
        return [&A, Coluna, &Padrao](TPedido& P) {
            std::vector<std::string> Lista = A.Banco.Tickets().Sugestoes(P.Sessao->EmpresaId, Coluna);
            for (const char* Item : Padrao)
                if (std::find(Lista.begin(), Lista.end(), Item) == Lista.end())
                    Lista.push_back(Item);
            return Ok(Lista);
        };
    };
    Rotas.Get(Api + "/modelos", TAcesso::Sessao, Sugestoes("modelo", ModelosPadrao));
    Rotas.Get(Api + "/cores", TAcesso::Sessao, Sugestoes("cor", CoresPadrao));
}
