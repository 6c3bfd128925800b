#include <algorithm>
#include <cctype>

#include "Campos.h"
#include "Patio.h"
#include "Rotas.h"
#include "Tempo.h"

namespace {
const char* const ModelosPadrao[] = {"Gol", "Onix", "HB20", "Argo", "Kwid", "Mobi", "Polo", "Strada", "Corolla",
    "Civic", "Compass", "Renegade", "T-Cross", "Creta", "Kicks", "Toro", "Hilux"};
const char* const CoresPadrao[] = {"Branco", "Preto", "Prata", "Cinza", "Vermelho", "Azul", "Marrom", "Bege", "Verde",
    "Amarelo", "Dourado", "Laranja", "Vinho"};

// Plates are kept in capitals without separators ("ABC-1D23" is "ABC1D23").
std::string NormalizarPlaca(const std::string& Texto)
{
    std::string Placa;
    for (unsigned char C : Texto)
        if (std::isalnum(C))
            Placa += static_cast<char>(std::toupper(C));
    return Placa;
}

std::string Aparado(std::string Texto, size_t Maximo)
{
    const auto Inicio = Texto.find_first_not_of(" \t\r\n");
    if (Inicio == std::string::npos)
        return {};
    Texto = Texto.substr(Inicio, Texto.find_last_not_of(" \t\r\n") - Inicio + 1);
    return Texto.substr(0, Maximo);
}

TResposta NaoEncontrado()
{
    return Falha(404, "nao_encontrado", "Ticket não encontrado.");
}

std::string Politica(const TConfigEmpresa& Cfg, const TTicket& T, bool Saida)
{
    if (Saida)
        return T.Mensalista ? Cfg.ImpMensalistaSaida : Cfg.ImpAvulsoSaida;
    return T.Mensalista ? Cfg.ImpMensalistaEntrada : Cfg.ImpAvulsoEntrada;
}

nlohmann::json Lista(const httplib::Request& Req, const std::vector<TTicket>& Tickets)
{
    nlohmann::json L = nlohmann::json::array();
    for (const auto& T : Tickets)
        L.push_back(TicketJson(T, LinkPublico(Req, T)));
    return L;
}

std::optional<TTicket> Ticket(TAmbiente& A, TPedido& P)
{
    return A.Banco.Tickets().PorId(P.Sessao->EmpresaId, std::stoll(P.Parametro(1)));
}

nlohmann::json Detalhe(TAmbiente& A, TPedido& P, const TTicket& T)
{
    return {{"ticket", TicketJson(T, LinkPublico(P.Req, T))},
        {"calculo", CalculoJson(T, Calcular(A, T, A.Relogio.Agora()))}};
}

// Spreads the change over the payments that allow it, last first; false when they cannot hold it.
bool DescontarTroco(std::vector<TPagamento>& Pagamentos, const std::vector<bool>& PermiteTroco, int64_t Troco)
{
    for (size_t I = Pagamentos.size(); I-- > 0 && Troco > 0;) {
        if (!PermiteTroco[I])
            continue;
        const int64_t Parte = std::min(Troco, Pagamentos[I].Valor);
        Pagamentos[I].Valor -= Parte;
        Troco -= Parte;
    }
    return Troco == 0;
}

TResposta Fechar(TAmbiente& A, TPedido& P)
{
    const auto T = Ticket(A, P);
    if (!T)
        return NaoEncontrado();
    if (T->Status != "aberto")
        return Falha(409, "ticket_fechado", "Este ticket já foi fechado.");
    const auto Empresa = A.Banco.Empresas().PorId(T->EmpresaId);
    if (Empresa->Cfg.ExigirCaixaAberto && !A.Banco.Caixas().Aberto(T->EmpresaId, P.Estacao))
        return Falha(409, "caixa_fechado", "Abra o caixa antes de registrar a saída.");
    if (!P.Corpo.contains("pagamentos") || !P.Corpo["pagamentos"].is_array())
        return Falha(422, "dados_invalidos", "Informe os pagamentos.");
    TCampos C(P.Corpo);
    const std::string Documento = Aparado(C.Texto("cpf", false).value_or(""), 20);
    if (!C.Ok())
        return C.Falha();

    TFechamento F;
    F.EmpresaId = T->EmpresaId;
    F.TicketId = T->Id;
    F.Saida = A.Relogio.Agora();
    F.Estacao = P.Estacao;
    F.Operador = P.Usuario->Nome.empty() ? P.Usuario->Login : P.Usuario->Nome;
    F.Documento = Documento.empty() ? T->Documento : Documento;
    const TCalculo Calculo = Calcular(A, *T, F.Saida);
    F.ValorEstacionamento = Calculo.Cobranca.Valor;
    F.ValorTotal = Calculo.Total;

    std::vector<bool> PermiteTroco;
    int64_t Pago = 0;
    for (const auto& Item : P.Corpo["pagamentos"]) {
        const int64_t FormaId
            = Item.is_object() && Item.contains("forma_pagamento_id") && Item["forma_pagamento_id"].is_number_integer()
            ? Item["forma_pagamento_id"].get<int64_t>()
            : 0;
        // Amounts arrive in reais; rounding to the centavo absorbs what floating point adds.
        const auto Valor = Item.is_object() && Item.contains("valor") ? LerCentavos(Item["valor"]) : std::nullopt;
        const int64_t Centavos = Valor.value_or(0);
        if (FormaId <= 0 || Centavos <= 0)
            return Falha(422, "dados_invalidos", "Pagamento inválido.");
        const auto Forma = A.Banco.FormasPagamento().PorId(T->EmpresaId, FormaId);
        if (!Forma || !Forma->Ativo)
            return Falha(422, "forma_invalida", "Forma de pagamento não encontrada.");
        TPagamento Pg;
        Pg.FormaId = Forma->Id;
        Pg.Forma = Forma->Nome;
        Pg.Tipo = Forma->Tipo;
        Pg.Valor = Pg.Recebido = Centavos;
        F.Pagamentos.push_back(Pg);
        PermiteTroco.push_back(Forma->PermiteTroco);
        Pago += Centavos;
    }
    if (Pago < F.ValorTotal)
        return Falha(422, "pagamento_insuficiente", "Os pagamentos não cobrem o total de " + Moeda(F.ValorTotal) + ".");
    const int64_t Troco = Pago - F.ValorTotal;
    if (!DescontarTroco(F.Pagamentos, PermiteTroco, Troco))
        return Falha(422, "troco_invalido", "Troco só pode ser dado em forma de pagamento que permite troco.");
    if (A.Banco.Tickets().Fechar(F) == TDesfecho::Conflito)
        return Falha(409, "ticket_fechado", "Este ticket já foi fechado.");
    const auto Fechado = A.Banco.Tickets().PorId(T->EmpresaId, T->Id);
    nlohmann::json Dados = Detalhe(A, P, *Fechado);
    Dados["troco"] = EmReais(Troco);
    Dados["imprimir"] = Politica(Empresa->Cfg, *Fechado, true);
    return Ok(Dados);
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
        [&A](TPedido& P) { return Ok(Lista(P.Req, A.Banco.Tickets().Abertos(P.Sessao->EmpresaId))); });

    Rotas.Get(Api + "/patio/buscar", TAcesso::Sessao, [&A](TPedido& P) {
        const std::string Termo = Aparado(P.Req.get_param_value("q"), 20);
        if (Termo.empty())
            return Ok(nlohmann::json::array());
        const std::string Placa = NormalizarPlaca(Termo);
        return Ok(Lista(P.Req, A.Banco.Tickets().Buscar(P.Sessao->EmpresaId, Placa.empty() ? Termo : Placa, 200)));
    });

    Rotas.Get(Api + "/patio/fechados", TAcesso::Sessao, [&A](TPedido& P) {
        const auto De = InicioDoDia(P.Req.get_param_value("de"));
        const auto Ate = InicioDoDia(P.Req.get_param_value("ate"));
        if (!De || !Ate || *Ate < *De)
            return Falha(422, "periodo_invalido", "Informe um período válido.");
        if (*Ate - *De > 366 * 86400)
            return Falha(422, "periodo_invalido", "O período pode ter no máximo um ano.");
        return Ok(Lista(P.Req, A.Banco.Tickets().Fechados(P.Sessao->EmpresaId, *De, *Ate + 86400)));
    });

    Rotas.Get(Api + "/patio/" + Id, TAcesso::Sessao, [&A](TPedido& P) {
        const auto T = Ticket(A, P);
        return T ? Ok(Detalhe(A, P, *T)) : NaoEncontrado();
    });

    Rotas.Post(Api + "/patio", TAcesso::Sessao, [&A](TPedido& P) {
        TCampos C(P.Corpo);
        TTicket T;
        T.EmpresaId = P.Sessao->EmpresaId;
        T.Placa = NormalizarPlaca(C.Texto("placa").value_or(""));
        T.Marca = Aparado(C.Texto("marca", false).value_or(""), 60);
        T.Modelo = Aparado(C.Texto("modelo", false).value_or(""), 60);
        T.Cor = Aparado(C.Texto("cor", false).value_or(""), 40);
        const auto Tipo = C.Texto("tipo_ticket", false);
        if (C.Ok() && (T.Placa.size() < 5 || T.Placa.size() > 10))
            C.Recusar("Placa inválida.");
        if (Tipo && *Tipo != "servico" && *Tipo != "avulso")
            C.Recusar("Tipo de ticket desconhecido.");
        if (!C.Ok())
            return C.Falha();
        T.Tipo = Tipo.value_or("avulso");
        T.Entrada = A.Relogio.Agora();
        T.Estacao = P.Estacao;
        T.OperadorEntrada = P.Usuario->Nome.empty() ? P.Usuario->Login : P.Usuario->Nome;
        if (A.Banco.Tickets().Entrar(T) == TDesfecho::Conflito)
            return Falha(409, "ja_no_patio", "Este veículo já está no pátio.");
        const auto Empresa = A.Banco.Empresas().PorId(T.EmpresaId);
        return Ok(
            {{"ticket", TicketJson(T, LinkPublico(P.Req, T))}, {"imprimir", Politica(Empresa->Cfg, T, false)}}, 201);
    });

    Rotas.Post(Api + "/patio/" + Id + "/fechar", TAcesso::Sessao, [&A](TPedido& P) { return Fechar(A, P); });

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
        return Ok(Detalhe(A, P, *A.Banco.Tickets().PorId(T->EmpresaId, T->Id)));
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
