// The closing and drawer rules called directly, on the company of LoteDeTeste.h.
#include <gtest/gtest.h>

#include "Caixa.h"
#include "LoteDeTeste.h"

namespace {
// Fixture over TLoteDeTeste. It uses the base's Banco, EmpresaId, Estacao, Formas, Ambiente and
// Relogio, and adds one operator named Ana who parks, closes and runs the drawer in every test
// here.
class RegrasPatioCaixa : public TLoteDeTeste {
protected:
    void SetUp() override
    {
        // The base setup runs first so that what it prepares exists before the operator is named.
        TLoteDeTeste::SetUp();
        Operador.Nome = "Ana";
    }

    // Parks a car under Ana. The table test below passes a distinct plate for each case instead of
    // the default.
    TTicket Estacionado(const std::string& placa = "ABC1D23") { return TLoteDeTeste::Estacionado(placa, Operador); }

    // Builds a closing request for the fixture's company, station and operator, with the given
    // payments and an empty second field.
    TPedidoFechamento Pedido(int64_t ticketId, std::vector<TPagamentoInformado> pagamentos)
    {
        TPedidoFechamento p;
        p.EmpresaId = EmpresaId;
        p.TicketId = ticketId;
        p.Estacao = Estacao;
        p.Operador = Operador;
        p.Dados = TDadosFechamento{std::move(pagamentos), ""};
        return p;
    }

    // Reads the company's whole configuration, turns on the open-drawer requirement and saves it
    // back, so the other settings keep their values.
    void ExigirCaixaAberto()
    {
        auto empresa = *Banco->Empresas().PorId(EmpresaId);
        empresa.Cfg.ExigirCaixaAberto = true;
        Banco->Empresas().SalvarConfig(EmpresaId, empresa.Cfg);
    }

    TUsuario Operador;
};

// Each case closes a fresh ticket whose total is 1000 centavos (R$ 10,00). Either the closing is
// refused and the ticket stays open, or the change is reported and the stored payments keep only
// their net value.
TEST_F(RegrasPatioCaixa, FechamentoCobraDescontaTrocoERecusaPagamentosQueNaoFecham)
{
    struct TCaso {
        const char* Nome;
        std::vector<std::pair<const char*, int64_t>> Pagamentos; // method type, centavos
        std::string Codigo; // empty when the closing goes through
        std::string Mensagem;
        int64_t Troco;
        std::vector<int64_t> Liquidos; // what each payment keeps after the change
    };
    // Traced cases: 600 cash + 400 Pix + 500 cash is 1500, so 500 of change comes off the last
    // cash payment, leaving {600, 400, 0}. 800 credit + 300 cash is 1100, so 100 comes off the
    // cash, leaving 200. 1500 in credit gives 500 of change that only the card could supply, which
    // is refused.
    const std::vector<TCaso> casos{
        {"exato em dinheiro", {{"dinheiro", 1000}}, "", "", 0, {1000}},
        {"troco do dinheiro", {{"dinheiro", 5000}}, "", "", 4000, {1000}},
        {"troco tirado do ultimo que permite", {{"dinheiro", 600}, {"pix", 400}, {"dinheiro", 500}}, "", "", 500,
            {600, 400, 0}},
        {"cartao e dinheiro com troco", {{"credito", 800}, {"dinheiro", 300}}, "", "", 100, {800, 200}},
        {"falta dinheiro", {{"dinheiro", 999}}, "pagamento_insuficiente",
            "Os pagamentos não cobrem o total de R$ 10,00.", 0, {}},
        {"troco em cartao", {{"credito", 1500}}, "troco_invalido",
            "Troco só pode ser dado em forma de pagamento que permite troco.", 0, {}},
        {"valor zero", {{"dinheiro", 0}}, "dados_invalidos", "Pagamento inválido.", 0, {}},
        {"forma desconhecida", {{"inexistente", 1000}}, "forma_invalida", "Forma de pagamento não encontrada.", 0, {}},
    };
    // Counter that gives each case its own plate: PLC1000, PLC1001 and so on.
    int placa = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        const TTicket t = Estacionado("PLC" + std::to_string(1000 + placa++));
        std::vector<TPagamentoInformado> pagamentos;
        for (const auto& [Tipo, Valor] : caso.Pagamentos)
            pagamentos.push_back({Formas.count(Tipo) ? Formas[Tipo] : 9999, Valor});
        const auto r = Fechar(*Ambiente, Pedido(t.Id, pagamentos));
        if (!caso.Codigo.empty()) {
            ASSERT_FALSE(r.Ok());
            EXPECT_EQ(r.Recusa().Codigo, caso.Codigo);
            EXPECT_EQ(r.Recusa().Mensagem, caso.Mensagem);
            // A refused closing must leave the ticket stored as "aberto".
            EXPECT_EQ(Banco->Tickets().PorId(EmpresaId, t.Id)->Status, "aberto");
            continue;
        }
        ASSERT_TRUE(r.Ok()) << r.Recusa().Mensagem;
        EXPECT_EQ(r->Troco, caso.Troco);
        EXPECT_EQ(r->Fechado.Ticket.Status, "finalizado");
        EXPECT_EQ(r->Fechado.Ticket.ValorTotal, 1000);
        EXPECT_EQ(r->Fechado.Calculo.Total, 1000);
        EXPECT_EQ(r->Imprimir, "perguntar");
        std::vector<int64_t> liquidos;
        // Stored payments are read back to check that each one holds its value after the change
        // was taken out.
        for (const auto& pg : Banco->Tickets().Pagamentos(EmpresaId, t.Id))
            liquidos.push_back(pg.Valor);
        EXPECT_EQ(liquidos, caso.Liquidos);
    }
}

// Checks the order of the checks. A missing ticket, and a drawer that must be open but is not, are
// both reported even when the body is bad. Only after those pass does the body's own refusal come
// back.
TEST_F(RegrasPatioCaixa, FechamentoRecusaTicketAusenteFechadoOuSemCaixaAntesDeOlharOCorpo)
{
    const TTicket t = Estacionado();
    // A TRecusa placed in Dados models a body that was already refused before the closing rules
    // run.
    const TRecusa corpoRuim = Invalido("Informe os pagamentos.");
    auto comCorpoRuim = [&](int64_t id) {
        TPedidoFechamento p = Pedido(id, {});
        p.Dados = corpoRuim;
        return Fechar(*Ambiente, p);
    };
    // t.Id + 100 names no ticket, so NaoEncontrado wins over the bad body.
    EXPECT_EQ(comCorpoRuim(t.Id + 100).Recusa().Tipo, TRecusa::TTipo::NaoEncontrado);

    ExigirCaixaAberto();
    const auto semCaixa = comCorpoRuim(t.Id);
    EXPECT_EQ(semCaixa.Recusa().Tipo, TRecusa::TTipo::Conflito);
    EXPECT_EQ(semCaixa.Recusa().Codigo, "caixa_fechado");

    // Opening a drawer with 0 clears the requirement, so the body's refusal message surfaces next.
    ASSERT_TRUE(AbrirCaixa(*Ambiente, EmpresaId, Estacao, Operador, 0).Ok());
    EXPECT_EQ(comCorpoRuim(t.Id).Recusa().Mensagem, "Informe os pagamentos.");
    ASSERT_TRUE(Fechar(*Ambiente, Pedido(t.Id, {{Formas["dinheiro"], 1000}})).Ok());
    // A second closing of the same ticket is refused as "ticket_fechado".
    const auto deNovo = Fechar(*Ambiente, Pedido(t.Id, {{Formas["dinheiro"], 1000}}));
    EXPECT_EQ(deNovo.Recusa().Codigo, "ticket_fechado");
}

// Traced expectation: 5000 opening + 1000 net cash (2000 paid, 1000 change) + 700 supply − 300
// withdrawal = 6400.
TEST_F(RegrasPatioCaixa, CaixaEsperaAberturaMaisDinheiroLiquidoMaisSuprimentosMenosSangrias)
{
    const auto aberto = AbrirCaixa(*Ambiente, EmpresaId, Estacao, Operador, 5000);
    ASSERT_TRUE(aberto.Ok());
    const int64_t caixaId = aberto->Caixa.Id;
    // A second drawer on the same station is refused, and so is a drawer with an empty station.
    EXPECT_EQ(AbrirCaixa(*Ambiente, EmpresaId, Estacao, Operador, 0).Recusa().Codigo, "caixa_aberto");
    EXPECT_EQ(AbrirCaixa(*Ambiente, EmpresaId, "", Operador, 0).Recusa().Codigo, "sem_estacao");

    const TTicket primeiro = Estacionado("AAA1111");
    ASSERT_TRUE(Fechar(*Ambiente, Pedido(primeiro.Id, {{Formas["dinheiro"], 2000}})).Ok()); // R$ 10,00 of change
    const TTicket segundo = Estacionado("BBB2222");
    ASSERT_TRUE(Fechar(*Ambiente, Pedido(segundo.Id, {{Formas["pix"], 1000}})).Ok());
    // A withdrawal or supply moves some money or is no movement at all.
    for (const char* tipo : {"sangria", "suprimento"})
        for (const int64_t valor : {int64_t{0}, int64_t{-1}}) {
            SCOPED_TRACE(std::string(tipo) + " " + std::to_string(valor));
            const auto r = Movimentar(*Ambiente, EmpresaId, caixaId, tipo, valor, "");
            // Mapping success to "ok" makes an accepted zero or negative value fail with a
            // readable value.
            EXPECT_EQ(r.Ok() ? "ok" : r.Recusa().Mensagem, "Informe um valor maior que zero.");
        }
    // Each movement gets its own later moment. The order checked below expects both entries first,
    // then the supply, then the withdrawal.
    Relogio.Momento += 60;
    ASSERT_TRUE(Movimentar(*Ambiente, EmpresaId, caixaId, "suprimento", 700, "troco").Ok());
    Relogio.Momento += 60;
    ASSERT_TRUE(Movimentar(*Ambiente, EmpresaId, caixaId, "sangria", 300, "").Ok());

    const TResumoCaixa r = Resumir(*Ambiente, *Banco->Caixas().PorId(EmpresaId, caixaId));
    // Entradas equals the sum of PorForma: 1000 cash (net) + 1000 Pix.
    EXPECT_EQ(r.Entradas, 2000);
    EXPECT_EQ(r.Suprimentos, 700);
    EXPECT_EQ(r.Sangrias, 300);
    EXPECT_EQ(r.EsperadoDinheiro, 5000 + 1000 + 700 - 300);
    const std::vector<std::pair<std::string, int64_t>> porForma{{"Dinheiro", 1000}, {"Pix", 1000}};
    EXPECT_EQ(r.PorForma, porForma);

    std::vector<std::string> movimentos;
    // Each movement is flattened to "type description". Ticket entries describe the ticket number,
    // plate and payment method name.
    for (const auto& m : MovimentosDoCaixa(*Ambiente, *Banco->Caixas().PorId(EmpresaId, caixaId)))
        movimentos.push_back(m.Tipo + " " + m.Descricao);
    const std::vector<std::string> emOrdem{
        "entrada Ticket 1 AAA1111 - Dinheiro", "entrada Ticket 2 BBB2222 - Pix", "suprimento troco", "sangria "};
    EXPECT_EQ(movimentos, emOrdem);

    // 6500 counted against 6400 calculated gives Diferenca +100. The 600-character note is stored
    // cut to 500 characters.
    const auto fechado = FecharCaixa(*Ambiente, EmpresaId, caixaId, Operador, TContagem{6500, std::string(600, 'x')});
    ASSERT_TRUE(fechado.Ok());
    const TCaixa& x = fechado->Situacao.Caixa;
    EXPECT_EQ(x.Status, "fechado");
    EXPECT_EQ(x.Calculado, 6400);
    EXPECT_EQ(x.Diferenca, 100);
    EXPECT_EQ(x.FechadoPor, "Ana");
    EXPECT_EQ(x.Observacao.size(), 500u);
    EXPECT_EQ(fechado->Imprimir, "resumido");

    // A closed drawer refuses a second closing and any movement. An id with no drawer gives
    // NaoEncontrado.
    EXPECT_EQ(FecharCaixa(*Ambiente, EmpresaId, caixaId, Operador, TContagem{}).Recusa().Codigo, "caixa_fechado");
    EXPECT_EQ(Movimentar(*Ambiente, EmpresaId, caixaId, "sangria", 100, "").Recusa().Codigo, "caixa_fechado");
    EXPECT_EQ(
        Movimentar(*Ambiente, EmpresaId, caixaId + 1, "sangria", 100, "").Recusa().Tipo, TRecusa::TTipo::NaoEncontrado);
}
} // namespace
