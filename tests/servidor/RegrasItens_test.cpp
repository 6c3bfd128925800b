// The rules of ticket items and of the catalogue called directly, without HTTP: a temporary
// SQLite database, a clock the test moves, one company whose first hour costs R$ 10,00.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "BancoDeTeste.h"
#include "Contas.h"
#include "Itens.h"
#include "Patio.h"
#include "Produtos.h"

namespace {
class TRelogioParado : public IRelogio {
public:
    int64_t Agora() const override { return Momento; }
    int64_t Momento = 1'800'000'000;
};

// The payment methods of the real storage, with a moment of the closing's choosing in between:
// the closing looks its methods up after it has read the ticket and before it writes the exit.
class TFormasComIntervalo : public IFormasPagamento {
public:
    explicit TFormasComIntervalo(IFormasPagamento& Real)
        : FReal(Real)
    {
    }
    std::vector<TFormaPagamento> Listar(int64_t EmpresaId, bool IncluirInativas) override
    {
        return FReal.Listar(EmpresaId, IncluirInativas);
    }
    std::optional<TFormaPagamento> PorId(int64_t EmpresaId, int64_t Id) override
    {
        if (auto Uma = std::exchange(Intervalo, {}))
            Uma();
        return FReal.PorId(EmpresaId, Id);
    }
    int64_t Criar(const TFormaPagamento& Forma) override { return FReal.Criar(Forma); }
    TDesfecho Salvar(const TFormaPagamento& Forma) override { return FReal.Salvar(Forma); }
    std::function<void()> Intervalo;

private:
    IFormasPagamento& FReal;
};

class TBancoComIntervalo : public TBancoSql {
public:
    using TBancoSql::TBancoSql;
    IFormasPagamento& FormasPagamento() override { return FFormas; }
    TFormasComIntervalo FFormas{TBancoSql::FormasPagamento()};
};

class RegrasItens : public ::testing::Test {
protected:
    void SetUp() override
    {
        IniciarCripto();
        char Modelo[] = "/tmp/tarvola-itens-XXXXXX";
        Pasta = mkdtemp(Modelo);
        Banco = std::make_unique<TBancoComIntervalo>(ConexaoDeTeste(Pasta));
        Banco->Migrar();
        Ambiente.reset(new TAmbiente{*Banco, Relogio, Senhas, Cofre, {}, ""});
        std::string Erro;
        EmpresaId = CriarEmpresa(*Banco, Senhas, {"Lote", "", "lote@exemplo.com", "admin"}, Erro)->EmpresaId;
        OutraEmpresa = CriarEmpresa(*Banco, Senhas, {"Outro", "", "outro@exemplo.com", "admin"}, Erro)->EmpresaId;
        std::vector<TTarifa> Semana(7);
        for (int D = 0; D < 7; ++D) {
            Semana[static_cast<size_t>(D)].Dia = D;
            Semana[static_cast<size_t>(D)].Valor30Ativo = false;
            Semana[static_cast<size_t>(D)].Horas[0] = 1000;
        }
        Banco->Tarifas().Salvar(EmpresaId, Semana);
        for (const auto& F : Banco->FormasPagamento().Listar(EmpresaId, false))
            Formas[F.Tipo] = F.Id;
        Operador.Nome = "Ana";
        Agua = Produto(EmpresaId, {"Água", "V", 350, 10'000, 0, true, false, true});
        Lavagem = Produto(EmpresaId, {"Lavagem", "S", 2000, std::nullopt, std::nullopt, false, true, true});
        Inativo = Produto(EmpresaId, {"Chaveiro", "V", 500, std::nullopt, std::nullopt, false, false, false});
        Estrangeiro = Produto(OutraEmpresa, {"Café", "V", 400, std::nullopt, std::nullopt, false, false, true});
    }
    void TearDown() override
    {
        Banco.reset();
        std::filesystem::remove_all(Pasta);
    }

    int64_t Produto(int64_t Empresa, const TDadosProduto& Dados)
    {
        const auto P = CriarProduto(*Ambiente, Empresa, Dados);
        EXPECT_TRUE(P.Ok()) << P.Recusa().Mensagem;
        return P->Id;
    }

    // A vehicle that came in 50 minutes ago; monthly or courtesy when asked.
    TTicket Estacionado(const std::string& Placa, bool Mensalista = false, bool Cortesia = false)
    {
        TTicket T;
        T.EmpresaId = EmpresaId;
        T.Placa = Placa;
        T.Mensalista = Mensalista;
        T.Cortesia = Cortesia;
        T.Entrada = Relogio.Momento - 50 * 60;
        T.Link = NovoLinkPublico();
        EXPECT_EQ(Banco->Tickets().Entrar(T), TDesfecho::Feito);
        return T;
    }

    TResultado<TItensDoTicket> Lancar(
        int64_t TicketId, int64_t ProdutoId, int64_t Quantidade, std::optional<int64_t> Valor = std::nullopt)
    {
        return LancarItem(
            *Ambiente, TPedidoItem{EmpresaId, TicketId, Operador, TNovoItem{ProdutoId, Quantidade, Valor}});
    }

    TResultado<TTicketFechado> Fechar(int64_t TicketId, int64_t Valor)
    {
        TPedidoFechamento P;
        P.EmpresaId = EmpresaId;
        P.TicketId = TicketId;
        P.Estacao = "CAIXA1";
        P.Operador = Operador;
        P.Dados = TDadosFechamento{{{Formas["dinheiro"], Valor}}, ""};
        return ::Fechar(*Ambiente, P);
    }

    int64_t Estoque(int64_t ProdutoId) { return Banco->Produtos().PorId(EmpresaId, ProdutoId)->Estoque; }

    std::filesystem::path Pasta;
    TRelogioParado Relogio;
    TSenhas Senhas{TCustoSenha::Minimo()};
    TCofre Cofre{std::vector<unsigned char>(32, 7)};
    std::unique_ptr<TBancoComIntervalo> Banco;
    std::unique_ptr<TAmbiente> Ambiente;
    int64_t EmpresaId = 0, OutraEmpresa = 0;
    std::map<std::string, int64_t> Formas;
    TUsuario Operador;
    int64_t Agua = 0, Lavagem = 0, Inativo = 0, Estrangeiro = 0;
};

TEST_F(RegrasItens, LancamentoPrecificaPeloCadastroOuPeloValorVariavelERecusaOQueNaoCabe)
{
    struct TCaso {
        const char* Nome;
        int64_t Produto;
        int64_t Quantidade; // thousandths
        std::optional<int64_t> Valor; // sent unit price, centavos
        std::string Codigo; // empty when the item goes on
        int64_t Total; // item value, centavos
        int64_t EstoqueDepois;
    };
    const std::vector<TCaso> Casos{
        {"preço fixo ignora o enviado", Agua, 2000, 1, "", 700, 8000},
        {"quantidade fracionada", Agua, 1500, std::nullopt, "", 525, 8500},
        {"valor variável enviado", Lavagem, 1000, 2500, "", 2500, 10'000},
        {"valor variável zero", Lavagem, 1000, 0, "", 0, 10'000},
        {"valor variável ausente usa o cadastro", Lavagem, 2000, std::nullopt, "", 4000, 10'000},
        {"quantidade zero", Agua, 0, std::nullopt, "dados_invalidos", 0, 10'000},
        {"quantidade negativa", Agua, -1000, std::nullopt, "dados_invalidos", 0, 10'000},
        {"produto inativo", Inativo, 1000, std::nullopt, "produto_inativo", 0, 10'000},
        {"produto de outra empresa", Estrangeiro, 1000, std::nullopt, "nao_encontrado", 0, 10'000},
        {"estoque insuficiente", Agua, 10'001, std::nullopt, "estoque_insuficiente", 0, 10'000},
        {"todo o estoque", Agua, 10'000, std::nullopt, "", 3500, 0},
    };
    int Placa = 0;
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        // Each case starts with ten waters in stock.
        ASSERT_TRUE(Banco->Produtos().Salvar(*Banco->Produtos().PorId(EmpresaId, Agua), 10'000));
        const TTicket T = Estacionado("PLC" + std::to_string(1000 + Placa++));
        const auto R = Lancar(T.Id, Caso.Produto, Caso.Quantidade, Caso.Valor);
        const auto Depois = *Banco->Tickets().PorId(EmpresaId, T.Id);
        EXPECT_EQ(Estoque(Agua), Caso.EstoqueDepois);
        if (!Caso.Codigo.empty()) {
            ASSERT_FALSE(R.Ok());
            EXPECT_EQ(R.Recusa().Codigo, Caso.Codigo) << R.Recusa().Mensagem;
            EXPECT_EQ(Depois.ValorProdutos + Depois.ValorServicos, 0);
            EXPECT_TRUE(Banco->ItensTicket().Listar(EmpresaId, T.Id).empty());
            continue;
        }
        ASSERT_TRUE(R.Ok()) << R.Recusa().Mensagem;
        ASSERT_EQ(R->Itens.size(), 1u);
        EXPECT_EQ(R->Itens[0].ValorTotal, Caso.Total);
        EXPECT_EQ(R->Itens[0].Quantidade, Caso.Quantidade);
        const bool Servico = R->Itens[0].Tipo == "S";
        EXPECT_EQ(R->ValorProdutos, Servico ? 0 : Caso.Total);
        EXPECT_EQ(R->ValorServicos, Servico ? Caso.Total : 0);
        EXPECT_EQ(Depois.ValorProdutos, R->ValorProdutos);
        EXPECT_EQ(Depois.ValorServicos, R->ValorServicos);
    }
}

TEST_F(RegrasItens, EstoqueInsuficienteDizQuantoHa)
{
    const TTicket T = Estacionado("ABC1D23");
    ASSERT_TRUE(Lancar(T.Id, Agua, 8500).Ok());
    const auto R = Lancar(T.Id, Agua, 2000);
    ASSERT_FALSE(R.Ok());
    EXPECT_EQ(R.Recusa().Tipo, TRecusa::TTipo::Conflito);
    EXPECT_EQ(R.Recusa().Mensagem, "Estoque insuficiente: há 1,5 de Água.");
}

TEST_F(RegrasItens, RemocaoDevolveOEstoqueEOValorSoNoTicketAbertoEDoProprioTicket)
{
    const TTicket T = Estacionado("ABC1D23");
    const TTicket Outro = Estacionado("XYZ9W87");
    ASSERT_TRUE(Lancar(T.Id, Agua, 3000).Ok());
    const auto ComLavagem = Lancar(T.Id, Lavagem, 1000, 3000);
    ASSERT_TRUE(ComLavagem.Ok());
    EXPECT_EQ(Estoque(Agua), 7000);
    const int64_t ItemAgua = ComLavagem->Itens.at(0).Id;
    const int64_t ItemLavagem = ComLavagem->Itens.at(1).Id;

    EXPECT_EQ(RemoverItem(*Ambiente, EmpresaId, Outro.Id, ItemAgua).Recusa().Codigo, "nao_encontrado")
        << "item de outro ticket";
    EXPECT_EQ(RemoverItem(*Ambiente, OutraEmpresa, T.Id, ItemAgua).Recusa().Tipo, TRecusa::TTipo::NaoEncontrado)
        << "ticket de outra empresa";
    EXPECT_EQ(ItensDoTicket(*Ambiente, OutraEmpresa, T.Id).Recusa().Tipo, TRecusa::TTipo::NaoEncontrado);

    const auto SemAgua = RemoverItem(*Ambiente, EmpresaId, T.Id, ItemAgua);
    ASSERT_TRUE(SemAgua.Ok()) << SemAgua.Recusa().Mensagem;
    EXPECT_EQ(Estoque(Agua), 10'000);
    EXPECT_EQ(SemAgua->ValorProdutos, 0);
    EXPECT_EQ(SemAgua->ValorServicos, 3000);
    ASSERT_EQ(SemAgua->Itens.size(), 1u);
    EXPECT_EQ(RemoverItem(*Ambiente, EmpresaId, T.Id, ItemAgua).Recusa().Codigo, "nao_encontrado") << "já removido";

    // The stock a sale took comes back even if the entry stopped being counted since.
    ASSERT_TRUE(Lancar(T.Id, Agua, 1000).Ok());
    TDadosProduto SemContar;
    SemContar.ControlaEstoque = false;
    ASSERT_TRUE(AlterarProduto(*Ambiente, EmpresaId, Agua, SemContar).Ok());
    ASSERT_TRUE(
        RemoverItem(*Ambiente, EmpresaId, T.Id, ItensDoTicket(*Ambiente, EmpresaId, T.Id)->Itens.back().Id).Ok());
    EXPECT_EQ(Estoque(Agua), 10'000);

    ASSERT_TRUE(Fechar(T.Id, 1000 + 3000).Ok());
    EXPECT_EQ(RemoverItem(*Ambiente, EmpresaId, T.Id, ItemLavagem).Recusa().Codigo, "ticket_fechado");
    EXPECT_EQ(Lancar(T.Id, Lavagem, 1000).Recusa().Codigo, "ticket_fechado");
    EXPECT_EQ(ItensDoTicket(*Ambiente, EmpresaId, T.Id)->Itens.size(), 1u);
}

TEST_F(RegrasItens, TodoTicketPagaOsItensMesmoSemPagarOEstacionamento)
{
    struct TCaso {
        const char* Nome;
        bool Mensalista, Cortesia;
        int64_t Estacionamento;
    };
    const std::vector<TCaso> Casos{
        {"avulso", false, false, 1000}, {"mensalista", true, false, 0}, {"cortesia", false, true, 0}};
    int Placa = 0;
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        const TTicket T = Estacionado("PLC" + std::to_string(2000 + Placa++), Caso.Mensalista, Caso.Cortesia);
        ASSERT_TRUE(Lancar(T.Id, Agua, 2000).Ok());
        ASSERT_TRUE(Lancar(T.Id, Lavagem, 1000, 2500).Ok());
        const int64_t Total = Caso.Estacionamento + 700 + 2500;
        const auto Curto = Fechar(T.Id, Total - 1);
        ASSERT_FALSE(Curto.Ok());
        EXPECT_EQ(Curto.Recusa().Codigo, "pagamento_insuficiente");
        const auto F = Fechar(T.Id, Total);
        ASSERT_TRUE(F.Ok()) << F.Recusa().Mensagem;
        EXPECT_EQ(F->Fechado.Ticket.ValorTotal, Total);
        EXPECT_EQ(F->Fechado.Ticket.ValorEstacionamento, Caso.Estacionamento);
    }
}

TEST_F(RegrasItens, ItemLancadoDuranteASaidaNuncaFicaSemSerCobrado)
{
    const TTicket T = Estacionado("ABC1D23");
    // The item comes in after the closing read the charge (R$ 10,00) and before it writes the exit.
    Banco->FFormas.Intervalo = [&] { ASSERT_TRUE(Lancar(T.Id, Lavagem, 1000, 1500).Ok()); };
    const auto Primeira = Fechar(T.Id, 1000);
    ASSERT_FALSE(Primeira.Ok());
    EXPECT_EQ(Primeira.Recusa().Codigo, "itens_alterados");
    EXPECT_EQ(Banco->Tickets().PorId(EmpresaId, T.Id)->Status, "aberto");
    EXPECT_TRUE(Banco->Tickets().Pagamentos(EmpresaId, T.Id).empty());

    const auto Segunda = Fechar(T.Id, 2500);
    ASSERT_TRUE(Segunda.Ok()) << Segunda.Recusa().Mensagem;
    EXPECT_EQ(Segunda->Fechado.Ticket.ValorTotal, 2500);
    EXPECT_EQ(Segunda->Fechado.Ticket.ValorServicos, 1500);
}

TEST_F(RegrasItens, CadastroFixaOTipoNaoContaServicoEGuardaOEstoqueQuandoNaoVem)
{
    const TTicket T = Estacionado("ABC1D23");
    ASSERT_TRUE(Lancar(T.Id, Agua, 3000).Ok()); // 7 left

    // Each case changes only what it names, as a PUT with those keys would.
    const auto Com = [](const std::function<void(TDadosProduto&)>& Mudar) {
        TDadosProduto D;
        Mudar(D);
        return D;
    };
    struct TCaso {
        const char* Nome;
        TDadosProduto Dados;
        std::string Mensagem; // empty when saved
        int64_t Estoque;
    };
    const std::vector<TCaso> Casos{
        {"desativar sem estoque mantém o contado", Com([](auto& D) { D.Ativo = false; }), "", 7000},
        {"editar sem estoque mantém o contado", Com([](auto& D) {
             D.Descricao = " Água 500ml ";
             D.Preco = 400;
         }),
            "", 7000},
        {"estoque contado substitui", Com([](auto& D) { D.Estoque = 12'500; }), "", 12'500},
        {"tipo não muda", Com([](auto& D) { D.Tipo = "S"; }), "O tipo de um item já cadastrado não muda.", 12'500},
        {"descrição vazia", Com([](auto& D) { D.Descricao = "  "; }), "Informe a descrição.", 12'500},
        {"estoque negativo", Com([](auto& D) { D.Estoque = -1; }), "Estoque inválido.", 12'500},
        {"mínimo negativo", Com([](auto& D) { D.EstoqueMinimo = -1; }), "Estoque mínimo inválido.", 12'500},
    };
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        const auto R = AlterarProduto(*Ambiente, EmpresaId, Agua, Caso.Dados);
        EXPECT_EQ(R.Ok() ? "" : R.Recusa().Mensagem, Caso.Mensagem);
        EXPECT_EQ(Estoque(Agua), Caso.Estoque);
    }
    const auto Salvo = *Banco->Produtos().PorId(EmpresaId, Agua);
    EXPECT_EQ(Salvo.Descricao, "Água 500ml");
    EXPECT_EQ(Salvo.Preco, 400);
    EXPECT_FALSE(Salvo.Ativo);
    EXPECT_EQ(
        AlterarProduto(*Ambiente, OutraEmpresa, Agua, TDadosProduto{}).Recusa().Tipo, TRecusa::TTipo::NaoEncontrado);

    const auto Servico
        = CriarProduto(*Ambiente, EmpresaId, TDadosProduto{"Polimento", "S", 5000, 3000, 1000, true, false, true});
    ASSERT_TRUE(Servico.Ok());
    EXPECT_FALSE(Servico->ControlaEstoque);
    EXPECT_EQ(Servico->Estoque, 0);
    EXPECT_EQ(Servico->EstoqueMinimo, 0);
    EXPECT_EQ(CriarProduto(*Ambiente, EmpresaId, TDadosProduto{"X", "Z", 100, 0, 0, false, false, true}).Recusa().Tipo,
        TRecusa::TTipo::Invalido);

    TUsuario Caixa;
    Caixa.Perfil = "operador";
    EXPECT_EQ(ListarProdutos(*Ambiente, EmpresaId, true, Caixa).Recusa().Tipo, TRecusa::TTipo::Proibido);
    const auto Ativos = ListarProdutos(*Ambiente, EmpresaId, false, Caixa);
    ASSERT_TRUE(Ativos.Ok());
    for (const auto& P : Ativos.Valor())
        EXPECT_TRUE(P.Ativo) << P.Descricao;
}

TEST(Quantidades, LidasEmMilesimosEEscritasComVirgula)
{
    EXPECT_EQ(LerMilesimos(2.5), 2500);
    EXPECT_EQ(LerMilesimos(0.1), 100);
    EXPECT_EQ(LerMilesimos(-1), -1000);
    EXPECT_EQ(LerMilesimos("2"), std::nullopt);
    EXPECT_EQ(LerMilesimos(1e12), std::nullopt);
    EXPECT_EQ(QuantidadeTexto(2000), "2");
    EXPECT_EQ(QuantidadeTexto(2500), "2,5");
    EXPECT_EQ(QuantidadeTexto(125), "0,125");
    EXPECT_EQ(QuantidadeTexto(-1500), "-1,5");
}
} // namespace
