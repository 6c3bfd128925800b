// The corrections of a closed ticket and the tariff rules called directly, on the company of
// LoteDeTeste.h with one ticket closed with R$ 10,00 in cash.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "Correcoes.h"
#include "LoteDeTeste.h"
#include "Sqlite.h"
#include "Tarifas.h"

namespace {
template <typename T> std::string Desfecho(const TResultado<T>& R)
{
    return R.Ok() ? "ok" : R.Recusa().Codigo + ": " + R.Recusa().Mensagem;
}

TNovoValor NovoValor(int64_t Valor, const std::string& Motivo, std::optional<int64_t> FormaId = std::nullopt)
{
    TNovoValor Novo;
    Novo.Valor = Valor;
    Novo.Motivo = Motivo;
    Novo.FormaId = FormaId;
    return Novo;
}

class Regras : public TLoteDeTeste {
protected:
    void SetUp() override
    {
        TLoteDeTeste::SetUp();
        Fechado = Estacionado("FEC1A11");
        TPedidoFechamento P{EmpresaId, Fechado.Id, Estacao, Admin, TDadosFechamento{{{Formas["dinheiro"], 1000}}, ""}};
        EXPECT_TRUE(Fechar(*Ambiente, P).Ok());
        Pagamento = Banco->Tickets().Pagamentos(EmpresaId, Fechado.Id).at(0);
    }

    TTicket Estacionado(const std::string& Placa) { return TLoteDeTeste::Estacionado(Placa, Admin); }

    template <typename TDados> TPedidoCorrecao<TDados> Pedido(int64_t TicketId, TResultado<TDados> Dados)
    {
        return {EmpresaId, TicketId, Admin, std::move(Dados), Estacao};
    }

    // campo, antes, depois, motivo, observacao, usuario_id: what the corrections table holds.
    using TLinha = std::tuple<std::string, std::string, std::string, std::string, std::string, int64_t>;
    std::vector<TLinha> Correcoes()
    {
        TSqlite Db(Caminho());
        auto Cmd
            = Db.Preparar("SELECT campo, antes, depois, motivo, observacao, usuario_id FROM correcoes ORDER BY id");
        std::vector<TLinha> Linhas;
        while (Cmd.Passo())
            Linhas.emplace_back(Cmd.Texto(0), Cmd.Texto(1), Cmd.Texto(2), Cmd.Texto(3), Cmd.Texto(4), Cmd.Inteiro(5));
        return Linhas;
    }

    TTicket Fechado;
    TPagamento Pagamento;
};

TEST_F(Regras, CorrecoesRecusadasNaoGravamNada)
{
    const TTicket Aberto = Estacionado("ABE1A11");
    TFormaPagamento Inativa{0, EmpresaId, "Vale", "outros", true, false, 50, false};
    Inativa.Id = Banco->FormasPagamento().Criar(Inativa);
    const TNovaForma ParaPix{Pagamento.Id, Formas["pix"], ""};
    const std::string Aberta = "ticket_aberto: Somente tickets fechados podem ser corrigidos.";
    const std::string FormaInvalida = "forma_invalida: Forma de pagamento não encontrada.";
    const std::string MotivoInvalido = "motivo_invalido: Escolha o motivo da alteração.";
    const std::vector<std::pair<std::string, std::function<std::string()>>> Casos{
        {Aberta, [&] { return Desfecho(CorrigirForma(*Ambiente, Pedido(Aberto.Id, TResultado(ParaPix)))); }},
        // An open ticket's value may change, but only for one of the known reasons.
        {MotivoInvalido,
            [&] { return Desfecho(CorrigirValor(*Ambiente, Pedido(Aberto.Id, TResultado(NovoValor(1, "x"))))); }},
        // The ticket is checked before the body: an unreadable body on an open ticket is still "open".
        {Aberta,
            [&] { return Desfecho(CorrigirDocumento(*Ambiente, Pedido<std::string>(Aberto.Id, Invalido("corpo")))); }},
        {"nao_encontrado: Ticket não encontrado.",
            [&] { return Desfecho(CorrigirValor(*Ambiente, Pedido(987654, TResultado(NovoValor(1, "x"))))); }},
        {"dados_invalidos: corpo",
            [&] { return Desfecho(CorrigirDocumento(*Ambiente, Pedido<std::string>(Fechado.Id, Invalido("corpo")))); }},
        {"nao_encontrado: Pagamento não encontrado.",
            [&] {
                return Desfecho(CorrigirForma(
                    *Ambiente, Pedido(Fechado.Id, TResultado(TNovaForma{Pagamento.Id + 1, Formas["pix"], ""}))));
            }},
        {FormaInvalida,
            [&] {
                return Desfecho(
                    CorrigirForma(*Ambiente, Pedido(Fechado.Id, TResultado(TNovaForma{Pagamento.Id, Inativa.Id, ""}))));
            }},
        {"dados_invalidos: Informe um valor válido.",
            [&] { return Desfecho(CorrigirValor(*Ambiente, Pedido(Fechado.Id, TResultado(NovoValor(-1, "x"))))); }},
        {MotivoInvalido,
            [&] {
                return Desfecho(CorrigirValor(*Ambiente, Pedido(Fechado.Id, TResultado(NovoValor(1500, "  \t ")))));
            }},
        {MotivoInvalido,
            [&] {
                return Desfecho(CorrigirValor(
                    *Ambiente, Pedido(Fechado.Id, TResultado(NovoValor(1500, "Cliente frequente", Formas["pix"])))));
            }},
        {"forma_obrigatoria: Escolha a forma de pagamento da diferença.",
            [&] {
                return Desfecho(CorrigirValor(*Ambiente, Pedido(Fechado.Id, TResultado(NovoValor(1500, "acordo")))));
            }},
        {FormaInvalida,
            [&] {
                return Desfecho(
                    CorrigirValor(*Ambiente, Pedido(Fechado.Id, TResultado(NovoValor(1500, "erro_tarifa", 987654)))));
            }},
        {FormaInvalida,
            [&] {
                return Desfecho(
                    CorrigirValor(*Ambiente, Pedido(Fechado.Id, TResultado(NovoValor(1500, "outro", Inativa.Id)))));
            }},
    };
    for (const auto& [Esperado, Corrigir] : Casos)
        EXPECT_EQ(Corrigir(), Esperado);
    EXPECT_TRUE(Correcoes().empty());
    EXPECT_EQ(Banco->Tickets().PorId(EmpresaId, Fechado.Id)->ValorTotal, 1000);
    EXPECT_EQ(Banco->Tickets().Pagamentos(EmpresaId, Fechado.Id).size(), 1u);
    EXPECT_EQ(Banco->Tickets().Pagamentos(EmpresaId, Fechado.Id).at(0).Forma, "Dinheiro");
    EXPECT_FALSE(Banco->Tickets().PorId(EmpresaId, Aberto.Id)->EstadiaFixada);
}

TEST_F(Regras, DocumentoSoCpfOuCnpjComDigitosQueConferem)
{
    struct TCaso {
        const char* Digitado;
        std::optional<std::string> Guardado; // empty: refused
    };
    const std::vector<TCaso> Casos{
        {"529.982.247-25", "52998224725"},
        {" 11.222.333/0001-81 ", "11222333000181"},
        {"", ""},
        {"   ", ""},
        {"529.982.247-24", std::nullopt},
        {"11.222.333/0001-80", std::nullopt},
        {"111.111.111-11", std::nullopt},
        {"5299822472", std::nullopt},
        {"529982247250", std::nullopt},
        {"529.982.247-25 e mais", std::nullopt},
        {"529\n98224725", std::nullopt},
    };
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Digitado);
        const auto R = CorrigirDocumento(*Ambiente, Pedido(Fechado.Id, TResultado(std::string(Caso.Digitado))));
        if (!Caso.Guardado) {
            EXPECT_EQ(Desfecho(R), "documento_invalido: Informe um CPF ou CNPJ válido, ou deixe em branco.");
            continue;
        }
        ASSERT_TRUE(R.Ok()) << Desfecho(R);
        EXPECT_EQ(R.Valor(), *Caso.Guardado);
        EXPECT_EQ(Banco->Tickets().PorId(EmpresaId, Fechado.Id)->Documento, *Caso.Guardado);
    }
}

TEST_F(Regras, PagamentoPixConfirmadoPeloBancoNaoMudaDeFormaNemDeValor)
{
    {
        TSqlite Db(Caminho());
        Db.Preparar("UPDATE pagamentos SET pix_integrado = 1 WHERE id = ?").Ligar(Pagamento.Id).Executar();
    }
    EXPECT_EQ(Desfecho(CorrigirForma(
                  *Ambiente, Pedido(Fechado.Id, TResultado(TNovaForma{Pagamento.Id, Formas["credito"], ""})))),
        "pix_integrado: Um pagamento Pix confirmado pelo banco não pode mudar de forma.");
    EXPECT_EQ(Desfecho(CorrigirValor(
                  *Ambiente, Pedido(Fechado.Id, TResultado(NovoValor(500, "acordo", Formas["dinheiro"]))))),
        "pix_integrado: Um ticket pago por Pix confirmado pelo banco não pode mudar de valor.");
    // The document is not money: it may still be corrected.
    EXPECT_EQ(Desfecho(CorrigirDocumento(*Ambiente, Pedido(Fechado.Id, TResultado(std::string("52998224725"))))), "ok");
    EXPECT_EQ(Correcoes().size(), 1u);
}

TEST_F(Regras, CadaCorrecaoGravaAutorAntesEDepois)
{
    const auto Forma = CorrigirForma(
        *Ambiente, Pedido(Fechado.Id, TResultado(TNovaForma{Pagamento.Id, Formas["pix"], " conferido "})));
    ASSERT_TRUE(Forma.Ok()) << Desfecho(Forma);
    EXPECT_EQ(Forma->at(0).Forma, "Pix");
    EXPECT_EQ(Forma->at(0).Valor, 1000);

    const auto Valor = CorrigirValor(*Ambiente,
        Pedido(Fechado.Id, TResultado(TNovoValor{1500, "erro_tarifa", std::string(400, 'o'), Formas["pix"]})));
    ASSERT_TRUE(Valor.Ok()) << Desfecho(Valor);
    EXPECT_EQ(Valor->Ticket.ValorTotal, 1500);
    EXPECT_EQ(Valor->Calculo.Total, 1500);

    const auto Documento
        = CorrigirDocumento(*Ambiente, Pedido(Fechado.Id, TResultado(std::string(" 529.982.247-25 "))));
    ASSERT_TRUE(Documento.Ok()) << Desfecho(Documento);
    EXPECT_EQ(Documento.Valor(), "52998224725");
    EXPECT_EQ(Banco->Tickets().PorId(EmpresaId, Fechado.Id)->Documento, "52998224725");

    const std::vector<TLinha> Esperadas{
        {"forma_pagamento", "Dinheiro", "Pix", "", "conferido", Admin.Id},
        {"valor", "R$ 10,00", "R$ 15,00", "erro_tarifa", std::string(255, 'o'), Admin.Id},
        {"documento", "", "52998224725", "", "", Admin.Id},
    };
    EXPECT_EQ(Correcoes(), Esperadas);
}

TEST_F(Regras, SimulacaoLeDiaHoraEPermanencia)
{
    struct TCaso {
        const char* Nome;
        std::optional<int64_t> Dia, Minutos;
        const char* Hora; // null when absent
        std::string Desfecho;
        int DiaDaEntrada, MinutoDaEntrada; // local, when it goes through
        int64_t Valor; // negative: not checked
    };
    const std::string Recusa = "dados_invalidos: Informe o dia, a hora e a permanência.";
    const std::vector<TCaso> Casos{
        {"sem hora entra as oito", 1, 50, nullptr, "ok", 1, 8 * 60, 1000},
        {"hora informada", 6, 133, "14:30", "ok", 6, 14 * 60 + 30, 3000},
        {"um mes inteiro cabe", 0, 60 * 24 * 31, "00:00", "ok", 0, 0, -1},
        {"sem dia", std::nullopt, 50, nullptr, Recusa, 0, 0, 0},
        {"dia depois de sabado", 7, 50, nullptr, Recusa, 0, 0, 0},
        {"dia negativo", -1, 50, nullptr, Recusa, 0, 0, 0},
        {"sem permanencia", 1, std::nullopt, nullptr, Recusa, 0, 0, 0},
        {"permanencia negativa", 1, -1, nullptr, Recusa, 0, 0, 0},
        {"mais de um mes", 1, 60 * 24 * 31 + 1, nullptr, Recusa, 0, 0, 0},
        {"hora impossivel", 1, 50, "25:00", Recusa, 0, 0, 0},
        {"hora que nao e texto", 1, 50, "", Recusa, 0, 0, 0},
    };
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        TPedidoSimulacao Pedido{Caso.Dia, Caso.Minutos, std::nullopt};
        if (Caso.Hora)
            Pedido.Hora = Caso.Hora;
        const auto S = Simular(*Ambiente, EmpresaId, Pedido);
        ASSERT_EQ(Desfecho(S), Caso.Desfecho);
        if (!S.Ok())
            continue;
        EXPECT_EQ(DiaDaSemana(S->Entrada), Caso.DiaDaEntrada);
        EXPECT_EQ((S->Entrada % 86400) / 60, Caso.MinutoDaEntrada);
        EXPECT_EQ(S->Saida - S->Entrada, *Caso.Minutos * 60);
        if (Caso.Valor >= 0) {
            EXPECT_EQ(S->Cobranca.Valor, Caso.Valor);
        }
    }
}

TEST_F(Regras, CopiaDeTarifaValeParaTodosOsDestinosOuNenhum)
{
    ASSERT_TRUE(AlterarTarifa(*Ambiente, EmpresaId, 2, {{"valor_1h", 30}, {"mensagem_entrada", "Bem-vindo"}}).Ok());
    struct TCaso {
        const char* Nome;
        std::vector<int64_t> Para;
        std::string Desfecho;
    };
    const std::vector<TCaso> Casos{
        {"sem destino", {}, "dados_invalidos: Escolha os dias de destino."},
        {"um destino fora da semana", {0, 7}, "dados_invalidos: Dia da semana inválido."},
        {"um destino que nao e numero", {-1}, "dados_invalidos: Dia da semana inválido."},
    };
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        EXPECT_EQ(Desfecho(CopiarTarifa(*Ambiente, EmpresaId, 2, Caso.Para)), Caso.Desfecho);
        EXPECT_EQ(Banco->Tarifas().Semana(EmpresaId)[0].Horas[0], 1000);
    }
    const auto Semana = CopiarTarifa(*Ambiente, EmpresaId, 2, {0, 6});
    ASSERT_TRUE(Semana.Ok()) << Desfecho(Semana);
    for (int Dia = 0; Dia < 7; ++Dia) {
        SCOPED_TRACE(Dia);
        const bool Copiado = Dia == 0 || Dia == 2 || Dia == 6;
        const TTarifa& T = Semana.Valor()[static_cast<size_t>(Dia)];
        EXPECT_EQ(T.Dia, Dia);
        EXPECT_EQ(T.Horas[0], Copiado ? 3000 : 1000);
        EXPECT_EQ(T.Mensagem, Copiado ? "Bem-vindo" : "");
        EXPECT_FALSE(T.Valor30Ativo);
    }
}

TEST_F(Regras, AlteracaoDeTarifaRecusadaNaoGravaNada)
{
    const std::vector<std::pair<nlohmann::json, std::string>> Casos{
        {{{"funciona_24h", false}, {"hora_abertura", "25:00"}},
            "dados_invalidos: O campo \"hora_abertura\" tem um valor inválido."},
        {{{"hora_abertura", "ab:cd"}, {"hora_fim_noturno", "24:00"}},
            "dados_invalidos: O campo \"hora_fim_noturno\" tem um valor inválido."},
        {{{"valor_1h", -1}}, "dados_invalidos: O campo \"valor_1h\" tem um valor inválido."},
        {{{"tolerancia", 1441}}, "dados_invalidos: O campo \"tolerancia\" tem um valor inválido."},
        {{{"valor_1h", 30}, {"funciona_24h", false}, {"hora_abertura", "10:00"}, {"hora_fechamento", "10:00"}},
            "dados_invalidos: O horário de fechamento deve ser depois da abertura."},
    };
    for (const auto& [Corpo, Esperado] : Casos) {
        SCOPED_TRACE(Corpo.dump());
        EXPECT_EQ(Desfecho(AlterarTarifa(*Ambiente, EmpresaId, 3, Corpo)), Esperado);
        EXPECT_EQ(Banco->Tarifas().Semana(EmpresaId)[3].Horas[0], 1000);
        EXPECT_TRUE(Banco->Tarifas().Semana(EmpresaId)[3].Funciona24h);
    }
}

// A lot open 24 hours has no opening hours: what the hidden boxes hold does not block the save
// and does not replace the stored hours, which come back when the lot closes again.
TEST_F(Regras, TarifaDe24HorasIgnoraOsHorariosDeAbertura)
{
    const nlohmann::json Corpo{
        {"funciona_24h", true}, {"hora_abertura", "ab:cd"}, {"hora_fechamento", "08:00"}, {"valor_1h", 12}};
    ASSERT_EQ(Desfecho(AlterarTarifa(*Ambiente, EmpresaId, 3, Corpo)), "ok");
    const TTarifa Salva = Banco->Tarifas().Semana(EmpresaId)[3];
    EXPECT_EQ(Salva.Horas[0], 1200);
    EXPECT_TRUE(Salva.Funciona24h);
    EXPECT_EQ(Salva.Abertura, 7 * 60);
    EXPECT_EQ(Salva.Fechamento, 20 * 60);
    EXPECT_EQ(Desfecho(AlterarTarifa(*Ambiente, EmpresaId, 3,
                  {{"funciona_24h", false}, {"hora_abertura", "08:00"}, {"hora_fechamento", "18:30"}})),
        "ok");
    EXPECT_EQ(Banco->Tarifas().Semana(EmpresaId)[3].Fechamento, 18 * 60 + 30);
}

// Every field of a day survives storage, and rows written with the reply's extra keys
// (day name, hours table) still read.
TEST_F(Regras, TarifaGuardadaVoltaIgual)
{
    TTarifa T;
    T.Dia = 4;
    T.Tolerancia = 15;
    T.ToleranciaAtiva = true;
    T.Valor30 = 550;
    T.Valor30Ativo = false;
    T.Horas = {1001, 802, 603, 404, 205, 106};
    T.HoraAtiva = {true, true, true, false, false, false};
    T.GracaHoras = 7;
    T.Funciona24h = false;
    T.Abertura = 6 * 60 + 45;
    T.Fechamento = 23 * 60 + 59;
    T.Diaria = 4999;
    T.DiariaAtiva = true;
    T.Noturno = 1234;
    T.NoturnoAtivo = true;
    T.FimNoturno = 5 * 60 + 30;
    T.Mensagem = "Até logo, \"volte\" sempre";
    Banco->Tarifas().Salvar(EmpresaId, {T});
    const auto Lidos = [&] { return Banco->Tarifas().Semana(EmpresaId)[4]; };
    const auto Campos = [](const TTarifa& X) {
        return std::tie(X.Dia, X.Tolerancia, X.ToleranciaAtiva, X.Valor30, X.Valor30Ativo, X.Horas, X.HoraAtiva,
            X.GracaHoras, X.Funciona24h, X.Abertura, X.Fechamento, X.Diaria, X.DiariaAtiva, X.Noturno, X.NoturnoAtivo,
            X.FimNoturno, X.Mensagem);
    };
    const TTarifa Lido = Lidos();
    EXPECT_EQ(Campos(Lido), Campos(T));

    TSqlite Db(Caminho());
    Db.Preparar("UPDATE tarifas SET dados = ? WHERE empresa_id = ? AND dia_semana = 4")
        .Ligar(std::string(R"({"dia_semana":4,"nome_dia":"Quinta-feira","valor_1h":12.5,"hora_2_ativa":true,)"
                           R"("horas_ativas":2,"tabela_horas":[{"hora":1,"acumulado":12.5}],"hora_abertura":"07:15"})"),
            EmpresaId)
        .Executar();
    const TTarifa Antigo = Lidos();
    EXPECT_EQ(Antigo.Horas[0], 1250);
    EXPECT_EQ(Antigo.HorasAtivas(), 2);
    EXPECT_EQ(Antigo.Abertura, 7 * 60 + 15);
    EXPECT_EQ(Antigo.Dia, 4);
}
} // namespace
