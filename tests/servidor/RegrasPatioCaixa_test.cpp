// The closing and drawer rules called directly, on the company of LoteDeTeste.h.
#include <gtest/gtest.h>

#include "Caixa.h"
#include "LoteDeTeste.h"

namespace {
class RegrasPatioCaixa : public TLoteDeTeste {
protected:
    void SetUp() override
    {
        TLoteDeTeste::SetUp();
        Operador.Nome = "Ana";
    }

    TTicket Estacionado(const std::string& Placa = "ABC1D23") { return TLoteDeTeste::Estacionado(Placa, Operador); }

    TPedidoFechamento Pedido(int64_t TicketId, std::vector<TPagamentoInformado> Pagamentos)
    {
        TPedidoFechamento P;
        P.EmpresaId = EmpresaId;
        P.TicketId = TicketId;
        P.Estacao = Estacao;
        P.Operador = Operador;
        P.Dados = TDadosFechamento{std::move(Pagamentos), ""};
        return P;
    }

    void ExigirCaixaAberto()
    {
        auto Empresa = *Banco->Empresas().PorId(EmpresaId);
        Empresa.Cfg.ExigirCaixaAberto = true;
        Banco->Empresas().SalvarConfig(EmpresaId, Empresa.Cfg);
    }

    TUsuario Operador;
};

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
    const std::vector<TCaso> Casos{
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
    int Placa = 0;
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        const TTicket T = Estacionado("PLC" + std::to_string(1000 + Placa++));
        std::vector<TPagamentoInformado> Pagamentos;
        for (const auto& [Tipo, Valor] : Caso.Pagamentos)
            Pagamentos.push_back({Formas.count(Tipo) ? Formas[Tipo] : 9999, Valor});
        const auto R = Fechar(*Ambiente, Pedido(T.Id, Pagamentos));
        if (!Caso.Codigo.empty()) {
            ASSERT_FALSE(R.Ok());
            EXPECT_EQ(R.Recusa().Codigo, Caso.Codigo);
            EXPECT_EQ(R.Recusa().Mensagem, Caso.Mensagem);
            EXPECT_EQ(Banco->Tickets().PorId(EmpresaId, T.Id)->Status, "aberto");
            continue;
        }
        ASSERT_TRUE(R.Ok()) << R.Recusa().Mensagem;
        EXPECT_EQ(R->Troco, Caso.Troco);
        EXPECT_EQ(R->Fechado.Ticket.Status, "finalizado");
        EXPECT_EQ(R->Fechado.Ticket.ValorTotal, 1000);
        EXPECT_EQ(R->Fechado.Calculo.Total, 1000);
        EXPECT_EQ(R->Imprimir, "perguntar");
        std::vector<int64_t> Liquidos;
        for (const auto& Pg : Banco->Tickets().Pagamentos(EmpresaId, T.Id))
            Liquidos.push_back(Pg.Valor);
        EXPECT_EQ(Liquidos, Caso.Liquidos);
    }
}

TEST_F(RegrasPatioCaixa, FechamentoRecusaTicketAusenteFechadoOuSemCaixaAntesDeOlharOCorpo)
{
    const TTicket T = Estacionado();
    const TRecusa CorpoRuim = Invalido("Informe os pagamentos.");
    auto ComCorpoRuim = [&](int64_t Id) {
        TPedidoFechamento P = Pedido(Id, {});
        P.Dados = CorpoRuim;
        return Fechar(*Ambiente, P);
    };
    EXPECT_EQ(ComCorpoRuim(T.Id + 100).Recusa().Tipo, TRecusa::TTipo::NaoEncontrado);

    ExigirCaixaAberto();
    const auto SemCaixa = ComCorpoRuim(T.Id);
    EXPECT_EQ(SemCaixa.Recusa().Tipo, TRecusa::TTipo::Conflito);
    EXPECT_EQ(SemCaixa.Recusa().Codigo, "caixa_fechado");

    ASSERT_TRUE(AbrirCaixa(*Ambiente, EmpresaId, Estacao, Operador, 0).Ok());
    EXPECT_EQ(ComCorpoRuim(T.Id).Recusa().Mensagem, "Informe os pagamentos.");
    ASSERT_TRUE(Fechar(*Ambiente, Pedido(T.Id, {{Formas["dinheiro"], 1000}})).Ok());
    const auto DeNovo = Fechar(*Ambiente, Pedido(T.Id, {{Formas["dinheiro"], 1000}}));
    EXPECT_EQ(DeNovo.Recusa().Codigo, "ticket_fechado");
}

TEST_F(RegrasPatioCaixa, CaixaEsperaAberturaMaisDinheiroLiquidoMaisSuprimentosMenosSangrias)
{
    const auto Aberto = AbrirCaixa(*Ambiente, EmpresaId, Estacao, Operador, 5000);
    ASSERT_TRUE(Aberto.Ok());
    const int64_t CaixaId = Aberto->Caixa.Id;
    EXPECT_EQ(AbrirCaixa(*Ambiente, EmpresaId, Estacao, Operador, 0).Recusa().Codigo, "caixa_aberto");
    EXPECT_EQ(AbrirCaixa(*Ambiente, EmpresaId, "", Operador, 0).Recusa().Codigo, "sem_estacao");

    const TTicket Primeiro = Estacionado("AAA1111");
    ASSERT_TRUE(Fechar(*Ambiente, Pedido(Primeiro.Id, {{Formas["dinheiro"], 2000}})).Ok()); // R$ 10,00 of change
    const TTicket Segundo = Estacionado("BBB2222");
    ASSERT_TRUE(Fechar(*Ambiente, Pedido(Segundo.Id, {{Formas["pix"], 1000}})).Ok());
    Relogio.Momento += 60;
    ASSERT_TRUE(Movimentar(*Ambiente, EmpresaId, CaixaId, "suprimento", 700, "troco").Ok());
    Relogio.Momento += 60;
    ASSERT_TRUE(Movimentar(*Ambiente, EmpresaId, CaixaId, "sangria", 300, "").Ok());

    const TResumoCaixa R = Resumir(*Ambiente, *Banco->Caixas().PorId(EmpresaId, CaixaId));
    EXPECT_EQ(R.Entradas, 2000);
    EXPECT_EQ(R.Suprimentos, 700);
    EXPECT_EQ(R.Sangrias, 300);
    EXPECT_EQ(R.EsperadoDinheiro, 5000 + 1000 + 700 - 300);
    const std::vector<std::pair<std::string, int64_t>> PorForma{{"Dinheiro", 1000}, {"Pix", 1000}};
    EXPECT_EQ(R.PorForma, PorForma);

    std::vector<std::string> Movimentos;
    for (const auto& M : MovimentosDoCaixa(*Ambiente, *Banco->Caixas().PorId(EmpresaId, CaixaId)))
        Movimentos.push_back(M.Tipo + " " + M.Descricao);
    const std::vector<std::string> EmOrdem{
        "entrada Ticket 1 AAA1111 - Dinheiro", "entrada Ticket 2 BBB2222 - Pix", "suprimento troco", "sangria "};
    EXPECT_EQ(Movimentos, EmOrdem);

    const auto Fechado = FecharCaixa(*Ambiente, EmpresaId, CaixaId, Operador, TContagem{6500, std::string(600, 'x')});
    ASSERT_TRUE(Fechado.Ok());
    const TCaixa& X = Fechado->Situacao.Caixa;
    EXPECT_EQ(X.Status, "fechado");
    EXPECT_EQ(X.Calculado, 6400);
    EXPECT_EQ(X.Diferenca, 100);
    EXPECT_EQ(X.FechadoPor, "Ana");
    EXPECT_EQ(X.Observacao.size(), 500u);
    EXPECT_EQ(Fechado->Imprimir, "resumido");

    EXPECT_EQ(FecharCaixa(*Ambiente, EmpresaId, CaixaId, Operador, TContagem{}).Recusa().Codigo, "caixa_fechado");
    EXPECT_EQ(Movimentar(*Ambiente, EmpresaId, CaixaId, "sangria", 100, "").Recusa().Codigo, "caixa_fechado");
    EXPECT_EQ(
        Movimentar(*Ambiente, EmpresaId, CaixaId + 1, "sangria", 100, "").Recusa().Tipo, TRecusa::TTipo::NaoEncontrado);
}
} // namespace
