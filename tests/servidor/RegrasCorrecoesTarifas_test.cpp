// The corrections of a closed ticket and the tariff rules called directly, on the company of
// LoteDeTeste.h with one ticket closed with R$ 10,00 in cash.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "Correcoes.h"
#include "LoteDeTeste.h"
#include "Tarifas.h"

namespace {
// Runs the correction rules (payment method, value, customer document) and the tariff rules as
// plain calls, on a fixture whose SetUp closes one ticket paid with R$ 10,00 in cash and keeps
// that ticket's only payment. Desfecho reduces any TResultado to "ok" or "code: message", so each
// case compares a single string. Pedido wraps data into a correction request made by Admin at the
// fixture's station. Correcoes reads back every row of the corrections table in id order. Tests
// that send refused requests also re-read the tickets, payments and tariffs to show that nothing
// was written.
template <typename T> std::string Desfecho(const TResultado<T>& r)
{
    return r.Ok() ? "ok" : r.Recusa().Codigo + ": " + r.Recusa().Mensagem;
}

// Builds a value correction field by field, leaving the observation at its default; with no
// formaId the request carries no method for a difference, which the "forma_obrigatoria" case
// relies on.
TNovoValor NovoValor(int64_t valor, const std::string& motivo, std::optional<int64_t> formaId = std::nullopt)
{
    TNovoValor novo;
    novo.Valor = valor;
    novo.Motivo = motivo;
    novo.FormaId = formaId;
    return novo;
}

// Extends the shared lot fixture with one closed ticket and its payment, which most tests correct
// or compare against.
class Regras : public TLoteDeTeste {
protected:
    void SetUp() override
    {
        // The base SetUp must run first: it provides Ambiente, Banco, EmpresaId, Formas, Admin and
        // Estacao, which every following line uses.
        TLoteDeTeste::SetUp();
        Fechado = Estacionado("FEC1A11");
        // One cash payment of 1000 centavos and an empty document; the inner braces are the list
        // of (method, value) pairs, followed by the document text.
        TPedidoFechamento p{EmpresaId, Fechado.Id, Estacao, Admin, TDadosFechamento{{{Formas["dinheiro"], 1000}}, ""}};
        EXPECT_TRUE(Fechar(*Ambiente, p).Ok());
        // at(0) throws if the closing above failed and left no payment; when it passes, this is
        // the ticket's only payment, so Pagamento.Id + 1 names no payment at all.
        Pagamento = Banco->Tickets().Pagamentos(EmpresaId, Fechado.Id).at(0);
    }

    // The fixture always opens tickets as Admin, so the corrections below are made by the same
    // user who opened them.
    TTicket Estacionado(const std::string& placa) { return TLoteDeTeste::Estacionado(placa, Admin); }

    // The data goes in as a TResultado, so a body that is already invalid (Invalido) can be passed
    // in to see whether the ticket or the body is checked first.
    template <typename TDados> TPedidoCorrecao<TDados> Pedido(int64_t ticketId, TResultado<TDados> dados)
    {
        // Brace order: company, ticket, user, data, station.
        return {EmpresaId, ticketId, Admin, std::move(dados), Estacao};
    }

    // campo, antes, depois, motivo, observacao, usuario_id: what the corrections table holds.
    using TLinha = std::tuple<std::string, std::string, std::string, std::string, std::string, int64_t>;
    // Returns rows in insertion order, so a test can compare the whole history against an expected
    // vector.
    std::vector<TLinha> Correcoes()
    {
        auto cmd = Banco->Conexao().Preparar(
            "SELECT campo, antes, depois, motivo, observacao, usuario_id FROM correcoes ORDER BY id");
        std::vector<TLinha> linhas;
        // Passo advances until no row is left; an empty table gives an empty vector.
        while (cmd.Passo())
            linhas.emplace_back(cmd.Texto(0), cmd.Texto(1), cmd.Texto(2), cmd.Texto(3), cmd.Texto(4), cmd.Inteiro(5));
        return linhas;
    }

    TTicket Fechado;
    TPagamento Pagamento;
};

// Every refused correction, whatever the rule that stops it, leaves the tickets, payments and
// corrections table exactly as SetUp left them.
TEST_F(Regras, CorrecoesRecusadasNaoGravamNada)
{
    const TTicket aberto = Estacionado("ABE1A11");
    // A method the test names inativa; the cases below expect it to be refused exactly like a
    // method id that does not exist.
    TFormaPagamento inativa{0, EmpresaId, "Vale", "outros", true, false, 50, false};
    inativa.Id = Banco->FormasPagamento().Criar(inativa);
    const TNovaForma paraPix{Pagamento.Id, Formas["pix"], ""};
    const std::string aberta = "ticket_aberto: Somente tickets fechados podem ser corrigidos.";
    const std::string formaInvalida = "forma_invalida: Forma de pagamento não encontrada.";
    const std::string motivoInvalido = "motivo_invalido: Escolha o motivo da alteração.";
    // Each case pairs the expected outcome with a lambda that runs later, so all refusals go
    // through one loop and the checks after it cover every case together.
    const std::vector<std::pair<std::string, std::function<std::string()>>> casos{
        {aberta, [&] { return Desfecho(CorrigirForma(*Ambiente, Pedido(aberto.Id, TResultado(paraPix)))); }},
        // An open ticket's value may change, but only for one of the known reasons.
        {motivoInvalido,
            [&] { return Desfecho(CorrigirValor(*Ambiente, Pedido(aberto.Id, TResultado(NovoValor(1, "x"))))); }},
        // The ticket is checked before the body: an unreadable body on an open ticket is still "open".
        {aberta,
            [&] { return Desfecho(CorrigirDocumento(*Ambiente, Pedido<std::string>(aberto.Id, Invalido("corpo")))); }},
        {"nao_encontrado: Ticket não encontrado.",
            [&] { return Desfecho(CorrigirValor(*Ambiente, Pedido(987654, TResultado(NovoValor(1, "x"))))); }},
        {"dados_invalidos: corpo",
            [&] { return Desfecho(CorrigirDocumento(*Ambiente, Pedido<std::string>(Fechado.Id, Invalido("corpo")))); }},
        {"nao_encontrado: Pagamento não encontrado.",
            [&] {
                // SetUp made only one payment, so the id after it points to nothing.
                return Desfecho(CorrigirForma(
                    *Ambiente, Pedido(Fechado.Id, TResultado(TNovaForma{Pagamento.Id + 1, Formas["pix"], ""}))));
            }},
        {formaInvalida,
            [&] {
                return Desfecho(
                    CorrigirForma(*Ambiente, Pedido(Fechado.Id, TResultado(TNovaForma{Pagamento.Id, inativa.Id, ""}))));
            }},
        {"dados_invalidos: Informe um valor válido.",
            [&] { return Desfecho(CorrigirValor(*Ambiente, Pedido(Fechado.Id, TResultado(NovoValor(-1, "x"))))); }},
        {motivoInvalido,
            [&] {
                // A motive of only spaces and a tab counts as no motive.
                return Desfecho(CorrigirValor(*Ambiente, Pedido(Fechado.Id, TResultado(NovoValor(1500, "  \t ")))));
            }},
        {motivoInvalido,
            [&] {
                // Carrying a method does not help: "Cliente frequente" is not one of the accepted
                // reasons.
                return Desfecho(CorrigirValor(
                    *Ambiente, Pedido(Fechado.Id, TResultado(NovoValor(1500, "Cliente frequente", Formas["pix"])))));
            }},
        {"forma_obrigatoria: Escolha a forma de pagamento da diferença.",
            [&] {
                // "acordo" passes the reason check, but raising 1000 to 1500 leaves a 500
                // difference that needs a payment method.
                return Desfecho(CorrigirValor(*Ambiente, Pedido(Fechado.Id, TResultado(NovoValor(1500, "acordo")))));
            }},
        {formaInvalida,
            [&] {
                // 987654 is not a method of this company.
                return Desfecho(
                    CorrigirValor(*Ambiente, Pedido(Fechado.Id, TResultado(NovoValor(1500, "erro_tarifa", 987654)))));
            }},
        {formaInvalida,
            [&] {
                return Desfecho(
                    CorrigirValor(*Ambiente, Pedido(Fechado.Id, TResultado(NovoValor(1500, "outro", inativa.Id)))));
            }},
    };
    // The cases run in order against the same data, so any stray write by one case would show in
    // the checks below.
    for (const auto& [Esperado, Corrigir] : casos)
        EXPECT_EQ(Corrigir(), Esperado);
    // No corrections row, the value is still 1000, the single payment is still cash, and the open
    // ticket has no fixed stay.
    EXPECT_TRUE(Correcoes().empty());
    EXPECT_EQ(Banco->Tickets().PorId(EmpresaId, Fechado.Id)->ValorTotal, 1000);
    EXPECT_EQ(Banco->Tickets().Pagamentos(EmpresaId, Fechado.Id).size(), 1u);
    EXPECT_EQ(Banco->Tickets().Pagamentos(EmpresaId, Fechado.Id).at(0).Forma, "Dinheiro");
    EXPECT_FALSE(Banco->Tickets().PorId(EmpresaId, aberto.Id)->EstadiaFixada);
}

// The closing and the correction read the customer's document alike.
TEST_F(Regras, DocumentoSoCpfOuCnpjComDigitosQueConferem)
{
    // One typed document and what should be stored from it.
    struct TCaso {
        const char* Digitado;
        std::optional<std::string> Guardado; // empty: refused
    };
    // Accepted: a CPF and a CNPJ whose check digits match, stored as bare digits with the
    // surrounding spaces gone, plus blank input stored as empty. Refused: a changed check digit,
    // all-equal digits, 10 or 12 digits, trailing text, and a line break in the middle.
    const std::vector<TCaso> casos{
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
    const std::string recusa = "documento_invalido: Informe um CPF ou CNPJ válido, ou deixe em branco.";
    // Numbers the plates DOC1000, DOC1001 and so on, so each case opens a ticket of its own.
    int placa = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Digitado);
        // The closed ticket is corrected in every case, so each accepted case overwrites the
        // previous one's document.
        const auto r = CorrigirDocumento(*Ambiente, Pedido(Fechado.Id, TResultado(std::string(caso.Digitado))));
        // A new open ticket is closed with the same typed text, so the closing's reading can be
        // compared with the correction's.
        const TTicket aberto = Estacionado("DOC" + std::to_string(1000 + placa++));
        const auto saida = Fechar(*Ambiente,
            {EmpresaId, aberto.Id, Estacao, Admin, TDadosFechamento{{{Formas["dinheiro"], 1000}}, caso.Digitado}});
        // When refused, both paths give the same refusal and the new ticket stays open.
        if (!caso.Guardado) {
            EXPECT_EQ(Desfecho(r), recusa);
            EXPECT_EQ(Desfecho(saida), recusa);
            EXPECT_EQ(Banco->Tickets().PorId(EmpresaId, aberto.Id)->Status, "aberto");
            continue;
        }
        // When accepted, both paths return or store the same digits.
        ASSERT_TRUE(r.Ok()) << Desfecho(r);
        EXPECT_EQ(r.Valor(), *caso.Guardado);
        EXPECT_EQ(Banco->Tickets().PorId(EmpresaId, Fechado.Id)->Documento, *caso.Guardado);
        ASSERT_TRUE(saida.Ok()) << Desfecho(saida);
        EXPECT_EQ(Banco->Tickets().PorId(EmpresaId, aberto.Id)->Documento, *caso.Guardado);
    }
}

// A Pix payment confirmed by the bank locks the money fields, but not the document.
TEST_F(Regras, PagamentoPixConfirmadoPeloBancoNaoMudaDeFormaNemDeValor)
{
    {
        // The flag is set straight in the table, since the test does not go through a bank
        // confirmation.
        Banco->Conexao()
            .Preparar("UPDATE pagamentos SET pix_integrado = 1 WHERE id = ?")
            .Ligar(Pagamento.Id)
            .Executar();
    }
    EXPECT_EQ(Desfecho(CorrigirForma(
                  *Ambiente, Pedido(Fechado.Id, TResultado(TNovaForma{Pagamento.Id, Formas["credito"], ""})))),
        "pix_integrado: Um pagamento Pix confirmado pelo banco não pode mudar de forma.");
    EXPECT_EQ(Desfecho(CorrigirValor(
                  *Ambiente, Pedido(Fechado.Id, TResultado(NovoValor(500, "acordo", Formas["dinheiro"]))))),
        "pix_integrado: Um ticket pago por Pix confirmado pelo banco não pode mudar de valor.");
    // The document is not money: it may still be corrected.
    EXPECT_EQ(Desfecho(CorrigirDocumento(*Ambiente, Pedido(Fechado.Id, TResultado(std::string("52998224725"))))), "ok");
    // Only the document correction wrote a row; the two refusals wrote none.
    EXPECT_EQ(Correcoes().size(), 1u);
}

// Three corrections in a row, each leaving one history row with the author and the before and
// after values.
TEST_F(Regras, CadaCorrecaoGravaAutorAntesEDepois)
{
    // The observation " conferido " reaches the table trimmed to "conferido".
    const auto forma = CorrigirForma(
        *Ambiente, Pedido(Fechado.Id, TResultado(TNovaForma{Pagamento.Id, Formas["pix"], " conferido "})));
    ASSERT_TRUE(forma.Ok()) << Desfecho(forma);
    EXPECT_EQ(forma->at(0).Forma, "Pix");
    EXPECT_EQ(forma->at(0).Valor, 1000);

    // Raises 1000 to 1500 with Pix paying the difference; the 400-character observation is stored
    // cut to 255 characters, as the expected rows show.
    const auto valor = CorrigirValor(*Ambiente,
        Pedido(Fechado.Id, TResultado(TNovoValor{1500, "erro_tarifa", std::string(400, 'o'), Formas["pix"]})));
    ASSERT_TRUE(valor.Ok()) << Desfecho(valor);
    EXPECT_EQ(valor->Ticket.ValorTotal, 1500);
    EXPECT_EQ(valor->Calculo.Total, 1500);

    // The spaces and punctuation are removed, leaving only the 11 digits.
    const auto documento
        = CorrigirDocumento(*Ambiente, Pedido(Fechado.Id, TResultado(std::string(" 529.982.247-25 "))));
    ASSERT_TRUE(documento.Ok()) << Desfecho(documento);
    EXPECT_EQ(documento.Valor(), "52998224725");
    EXPECT_EQ(Banco->Tickets().PorId(EmpresaId, Fechado.Id)->Documento, "52998224725");

    // Values are written as money text ("R$ 10,00"); the method and document rows carry no motive.
    const std::vector<TLinha> esperadas{
        {"forma_pagamento", "Dinheiro", "Pix", "", "conferido", Admin.Id},
        {"valor", "R$ 10,00", "R$ 15,00", "erro_tarifa", std::string(255, 'o'), Admin.Id},
        {"documento", "", "52998224725", "", "", Admin.Id},
    };
    EXPECT_EQ(Correcoes(), esperadas);
}

// The simulation turns a weekday, an optional "HH:MM" and a stay in minutes into an entry, an exit
// and a charge.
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
    const std::string recusa = "dados_invalidos: Informe o dia, a hora e a permanência.";
    // Accepted: weekday 0 to 6, a stay from 0 up to 31 days of minutes, and a valid hour, with
    // 08:00 used when no hour is given. Anything outside those ranges, or missing, gets the same
    // refusal.
    const std::vector<TCaso> casos{
        {"sem hora entra as oito", 1, 50, nullptr, "ok", 1, 8 * 60, 1000},
        {"hora informada", 6, 133, "14:30", "ok", 6, 14 * 60 + 30, 3000},
        {"um mes inteiro cabe", 0, 60 * 24 * 31, "00:00", "ok", 0, 0, -1},
        {"sem dia", std::nullopt, 50, nullptr, recusa, 0, 0, 0},
        {"dia depois de sabado", 7, 50, nullptr, recusa, 0, 0, 0},
        {"dia negativo", -1, 50, nullptr, recusa, 0, 0, 0},
        {"sem permanencia", 1, std::nullopt, nullptr, recusa, 0, 0, 0},
        {"permanencia negativa", 1, -1, nullptr, recusa, 0, 0, 0},
        {"mais de um mes", 1, 60 * 24 * 31 + 1, nullptr, recusa, 0, 0, 0},
        {"hora impossivel", 1, 50, "25:00", recusa, 0, 0, 0},
        {"hora que nao e texto", 1, 50, "", recusa, 0, 0, 0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Hora starts absent and is set only when the case has one, so "" stands for an hour that
        // is present but unreadable, not for a missing one.
        TPedidoSimulacao pedido{caso.Dia, caso.Minutos, std::nullopt};
        if (caso.Hora)
            pedido.Hora = caso.Hora;
        const auto s = Simular(*Ambiente, EmpresaId, pedido);
        ASSERT_EQ(Desfecho(s), caso.Desfecho);
        if (!s.Ok())
            continue;
        // Entrada modulo 86400 is read as the time of day: "14:30" gives (14*60+30) = 870, and no
        // hour gives 480.
        EXPECT_EQ(DiaDaSemana(s->Entrada), caso.DiaDaEntrada);
        EXPECT_EQ((s->Entrada % 86400) / 60, caso.MinutoDaEntrada);
        // The exit is exactly the stay after the entry: 133 minutes gives 7980 seconds.
        EXPECT_EQ(s->Saida - s->Entrada, *caso.Minutos * 60);
        // A negative Valor skips the price check; the month-long case uses it.
        if (caso.Valor >= 0) {
            EXPECT_EQ(s->Cobranca.Valor, caso.Valor);
        }
    }
}

// Copying day 2's tariff either reaches every destination or, when any destination is bad, reaches
// none.
TEST_F(Regras, CopiaDeTarifaValeParaTodosOsDestinosOuNenhum)
{
    // valor_1h 30 is stored as 3000 centavos, which is how the copied days are told apart below.
    ASSERT_TRUE(AlterarTarifa(*Ambiente, EmpresaId, 2, {{"valor_1h", 30}, {"mensagem_entrada", "Bem-vindo"}}).Ok());
    struct TCaso {
        const char* Nome;
        std::vector<int64_t> Para;
        std::string Desfecho;
    };
    // An empty list, a list with one bad day next to the valid 0, and -1 are all refused.
    const std::vector<TCaso> casos{
        {"sem destino", {}, "dados_invalidos: Escolha os dias de destino."},
        {"um destino fora da semana", {0, 7}, "dados_invalidos: Dia da semana inválido."},
        {"um destino que nao e numero", {-1}, "dados_invalidos: Dia da semana inválido."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        EXPECT_EQ(Desfecho(CopiarTarifa(*Ambiente, EmpresaId, 2, caso.Para)), caso.Desfecho);
        // Day 0 still holds 1000 after each refusal, so the valid 0 in {0, 7} was not copied
        // either.
        EXPECT_EQ(Banco->Tarifas().Semana(EmpresaId)[0].Horas[0], 1000);
    }
    // The reply lists all seven days, indexed by day.
    const auto semana = CopiarTarifa(*Ambiente, EmpresaId, 2, {0, 6});
    ASSERT_TRUE(semana.Ok()) << Desfecho(semana);
    for (int dia = 0; dia < 7; ++dia) {
        SCOPED_TRACE(dia);
        // The copied days are the two destinations plus the source day itself.
        const bool copiado = dia == 0 || dia == 2 || dia == 6;
        const TTarifa& t = semana.Valor()[static_cast<size_t>(dia)];
        EXPECT_EQ(t.Dia, dia);
        EXPECT_EQ(t.Horas[0], copiado ? 3000 : 1000);
        EXPECT_EQ(t.Mensagem, copiado ? "Bem-vindo" : "");
        EXPECT_FALSE(t.Valor30Ativo);
    }
}

// Refused tariff changes on day 3 leave both its price and its 24-hour flag as they were.
TEST_F(Regras, AlteracaoDeTarifaRecusadaNaoGravaNada)
{
    // When the day stays 24 hours, "ab:cd" as an opening hour is not what gets reported; 24:00 is
    // refused as an end of the night period, 1441 minutes as a tolerance, and an opening equal to
    // the closing as well.
    const std::vector<std::pair<nlohmann::json, std::string>> casos{
        {{{"funciona_24h", false}, {"hora_abertura", "25:00"}},
            "dados_invalidos: O campo \"hora_abertura\" tem um valor inválido."},
        {{{"hora_abertura", "ab:cd"}, {"hora_fim_noturno", "24:00"}},
            "dados_invalidos: O campo \"hora_fim_noturno\" tem um valor inválido."},
        {{{"valor_1h", -1}}, "dados_invalidos: O campo \"valor_1h\" tem um valor inválido."},
        {{{"tolerancia", 1441}}, "dados_invalidos: O campo \"tolerancia\" tem um valor inválido."},
        {{{"valor_1h", 30}, {"funciona_24h", false}, {"hora_abertura", "10:00"}, {"hora_fechamento", "10:00"}},
            "dados_invalidos: O horário de fechamento deve ser depois da abertura."},
    };
    for (const auto& [Corpo, Esperado] : casos) {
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
    // A 24-hour day with a junk opening hour; valor_1h 12 is stored as 1200.
    const nlohmann::json corpo{
        {"funciona_24h", true}, {"hora_abertura", "ab:cd"}, {"hora_fechamento", "08:00"}, {"valor_1h", 12}};
    ASSERT_EQ(Desfecho(AlterarTarifa(*Ambiente, EmpresaId, 3, corpo)), "ok");
    const TTarifa salva = Banco->Tarifas().Semana(EmpresaId)[3];
    EXPECT_EQ(salva.Horas[0], 1200);
    EXPECT_TRUE(salva.Funciona24h);
    // The hours already stored (7:00 and 20:00) are kept, not replaced by the body's ones.
    EXPECT_EQ(salva.Abertura, 7 * 60);
    EXPECT_EQ(salva.Fechamento, 20 * 60);
    // Turning 24 hours off with valid hours saves them: 18:30 becomes 1110 minutes.
    EXPECT_EQ(Desfecho(AlterarTarifa(*Ambiente, EmpresaId, 3,
                  {{"funciona_24h", false}, {"hora_abertura", "08:00"}, {"hora_fechamento", "18:30"}})),
        "ok");
    EXPECT_EQ(Banco->Tarifas().Semana(EmpresaId)[3].Fechamento, 18 * 60 + 30);
}

// Every field of a day survives storage, and rows written with the reply's extra keys
// (day name, hours table) still read.
TEST_F(Regras, TarifaGuardadaVoltaIgual)
{
    // Every field gets a value different from the default, and the hour slots differ from each
    // other, so a field that is lost or swapped on the way shows up.
    TTarifa t;
    t.Dia = 4;
    t.Tolerancia = 15;
    t.ToleranciaAtiva = true;
    t.Valor30 = 550;
    t.Valor30Ativo = false;
    t.Horas = {1001, 802, 603, 404, 205, 106};
    t.HoraAtiva = {true, true, true, false, false, false};
    t.GracaHoras = 7;
    t.Funciona24h = false;
    t.Abertura = 6 * 60 + 45;
    t.Fechamento = 23 * 60 + 59;
    t.Diaria = 4999;
    t.DiariaAtiva = true;
    t.Noturno = 1234;
    t.NoturnoAtivo = true;
    t.FimNoturno = 5 * 60 + 30;
    // Quotes and an accent check that the stored text is escaped and read back intact.
    t.Mensagem = "Até logo, \"volte\" sempre";
    Banco->Tarifas().Salvar(EmpresaId, {t});
    // Re-reads day 4 from storage on each call.
    const auto lidos = [&] { return Banco->Tarifas().Semana(EmpresaId)[4]; };
    // std::tie makes a tuple of references, so one EXPECT_EQ compares every field at once.
    const auto campos = [](const TTarifa& x) {
        return std::tie(x.Dia, x.Tolerancia, x.ToleranciaAtiva, x.Valor30, x.Valor30Ativo, x.Horas, x.HoraAtiva,
            x.GracaHoras, x.Funciona24h, x.Abertura, x.Fechamento, x.Diaria, x.DiariaAtiva, x.Noturno, x.NoturnoAtivo,
            x.FimNoturno, x.Mensagem);
    };
    const TTarifa lido = lidos();
    EXPECT_EQ(campos(lido), campos(t));

    // Writes a day in the reply's shape: reais with decimals, the day name and the hours table,
    // which the reader must skip.
    Banco->Conexao()
        .Preparar("UPDATE tarifas SET dados = ? WHERE empresa_id = ? AND dia_semana = 4")
        .Ligar(std::string(R"({"dia_semana":4,"nome_dia":"Quinta-feira","valor_1h":12.5,"hora_2_ativa":true,)"
                           R"("horas_ativas":2,"tabela_horas":[{"hora":1,"acumulado":12.5}],"hora_abertura":"07:15"})"),
            EmpresaId)
        .Executar();
    const TTarifa antigo = lidos();
    // 12.5 reais becomes 1250 centavos, horas_ativas 2 gives two active hours, and "07:15" becomes
    // 435 minutes.
    EXPECT_EQ(antigo.Horas[0], 1250);
    EXPECT_EQ(antigo.HorasAtivas(), 2);
    EXPECT_EQ(antigo.Abertura, 7 * 60 + 15);
    EXPECT_EQ(antigo.Dia, 4);
}
} // namespace
