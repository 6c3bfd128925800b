// The rules of ticket items and of the catalogue called directly, without HTTP: a temporary
// SQLite database, a clock the test moves, one company whose first hour costs R$ 10,00.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "BancoDeTeste.h"
#include "BancoPixHttp.h"
#include "Contas.h"
#include "Correcoes.h"
#include "Itens.h"
#include "Patio.h"
#include "Produtos.h"

namespace {
// Runs the item and catalogue rules on a temporary SQLite database under /tmp, with a clock frozen
// at a fixed moment, two companies, a tariff of 1000 centavos for the first hour on every day, and
// four products, one of them owned by the other company. Quantities are in thousandths and money
// in centavos. TBancoComIntervalo swaps the payment-method storage for TFormasComIntervalo, which
// runs a one-shot callback inside PorId, so a test can act while a closing is halfway through.
// Helpers open tickets 50 minutes old, add items and close tickets in cash.
class TRelogioParado : public IRelogio {
public:
    int64_t Agora() const override { return Momento; }
    int64_t Momento = 1'800'000'000;
};

// The payment methods of the real storage, with a moment of the closing's choosing in between:
// the closing looks its methods up after it has read the ticket and before it writes the exit.
class TFormasComIntervalo : public IFormasPagamento {
public:
    // Keeps a reference to the real storage; TBancoComIntervalo builds it from its own base, so
    // both live and die together.
    explicit TFormasComIntervalo(IFormasPagamento& real)
        : FReal(real)
    {
    }
    std::vector<TFormaPagamento> Listar(int64_t empresaId, bool incluirInativas) override
    {
        return FReal.Listar(empresaId, incluirInativas);
    }
    std::optional<TFormaPagamento> PorId(int64_t empresaId, int64_t id) override
    {
        // std::exchange empties Intervalo before calling it, so the callback runs once even if the
        // closing looks up several methods or the callback itself triggers a lookup.
        if (auto uma = std::exchange(Intervalo, {}))
            uma();
        return FReal.PorId(empresaId, id);
    }
    int64_t Criar(const TFormaPagamento& forma) override { return FReal.Criar(forma); }
    TDesfecho Salvar(const TFormaPagamento& forma) override { return FReal.Salvar(forma); }
    std::function<void()> Intervalo;

private:
    IFormasPagamento& FReal;
};

// Overrides FormasPagamento so every rule reaching methods through the database gets the wrapper.
class TBancoComIntervalo : public TBancoSql {
public:
    using TBancoSql::TBancoSql;
    IFormasPagamento& FormasPagamento() override { return FFormas; }
    // The qualified call does not go through the virtual override, so the wrapper is built around
    // the base storage and not around itself.
    TFormasComIntervalo FFormas{TBancoSql::FormasPagamento()};
};

class RegrasItens : public ::testing::Test {
protected:
    void SetUp() override
    {
        IniciarCripto();
        // mkdtemp rewrites the XXXXXX in place, which is why the template is a writable array and
        // not a string literal.
        char modelo[] = "/tmp/tarvola-itens-XXXXXX";
        Pasta = mkdtemp(modelo);
        Banco = std::make_unique<TBancoComIntervalo>(ConexaoDeTeste(Pasta));
        Banco->Migrar();
        Ambiente.reset(new TAmbiente{*Banco, Relogio, Senhas, Cofre, BancoPix, {}, ""});
        std::string erro;
        // The second company exists so that lookups across companies can be shown to be refused.
        EmpresaId = CriarEmpresa(*Banco, Senhas, {"Lote", "", "lote@exemplo.com", "admin"}, erro)->EmpresaId;
        OutraEmpresa = CriarEmpresa(*Banco, Senhas, {"Outro", "", "outro@exemplo.com", "admin"}, erro)->EmpresaId;
        // Every day charges 1000 for the first hour with the 30-minute price off, so a 50-minute
        // stay costs 1000.
        std::vector<TTarifa> semana(7);
        for (int d = 0; d < 7; ++d) {
            semana[static_cast<size_t>(d)].Dia = d;
            semana[static_cast<size_t>(d)].Valor30Ativo = false;
            semana[static_cast<size_t>(d)].Horas[0] = 1000;
        }
        Banco->Tarifas().Salvar(EmpresaId, semana);
        // Maps method type to id, e.g. Formas["dinheiro"].
        for (const auto& f : Banco->FormasPagamento().Listar(EmpresaId, false))
            Formas[f.Tipo] = f.Id;
        Operador.Nome = "Ana";
        // Água has a stock of 10'000 thousandths (ten units) at 350 each; Lavagem is of type "S";
        // Chaveiro is the inactive one; Café belongs to the other company.
        Agua = Produto(EmpresaId, {"Água", "V", 350, 10'000, 0, true, false, true});
        Lavagem = Produto(EmpresaId, {"Lavagem", "S", 2000, std::nullopt, std::nullopt, false, true, true});
        Inativo = Produto(EmpresaId, {"Chaveiro", "V", 500, std::nullopt, std::nullopt, false, false, false});
        Estrangeiro = Produto(OutraEmpresa, {"Café", "V", 400, std::nullopt, std::nullopt, false, false, true});
    }
    void TearDown() override
    {
        // The database is closed before its folder is removed.
        Banco.reset();
        std::filesystem::remove_all(Pasta);
    }

    int64_t Produto(int64_t empresa, const TDadosProduto& dados)
    {
        const auto p = CriarProduto(*Ambiente, empresa, dados);
        EXPECT_TRUE(p.Ok()) << p.Recusa().Mensagem;
        return p->Id;
    }

    // A vehicle that came in 50 minutes ago; monthly or courtesy when asked.
    TTicket Estacionado(const std::string& placa, bool mensalista = false, bool cortesia = false)
    {
        // The entry is 50 minutes before the frozen moment, inside the first hour.
        TTicket t;
        t.EmpresaId = EmpresaId;
        t.Placa = placa;
        t.Mensalista = mensalista;
        t.Cortesia = cortesia;
        t.Entrada = Relogio.Momento - 50 * 60;
        t.Link = NovoLinkPublico();
        EXPECT_EQ(Banco->Tickets().Entrar(t), TDesfecho::Feito);
        return t;
    }

    TResultado<TItensDoTicket> Lancar(
        int64_t ticketId, int64_t produtoId, int64_t quantidade, std::optional<int64_t> valor = std::nullopt)
    {
        // valor is the unit price the operator sends; absent means none was sent.
        return LancarItem(
            *Ambiente, TPedidoItem{EmpresaId, ticketId, Operador, TNovoItem{produtoId, quantidade, valor}});
    }

    TResultado<TTicketFechado> Fechar(int64_t ticketId, int64_t valor)
    {
        // Closes at CAIXA1, paying the given value fully in cash, with no document.
        TPedidoFechamento p;
        p.EmpresaId = EmpresaId;
        p.TicketId = ticketId;
        p.Estacao = "CAIXA1";
        p.Operador = Operador;
        p.Dados = TDadosFechamento{{{Formas["dinheiro"], valor}}, ""};
        // The :: prefix reaches the free Fechar, which this member hides.
        return ::Fechar(*Ambiente, p);
    }

    int64_t Estoque(int64_t produtoId) { return Banco->Produtos().PorId(EmpresaId, produtoId)->Estoque; }

    std::filesystem::path Pasta;
    TRelogioParado Relogio;
    TSenhas Senhas{TCustoSenha::Minimo()};
    TCofre Cofre{std::vector<unsigned char>(32, 7)};
    TBancoPixHttp BancoPix;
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
    // Água costs 350: 2000 thousandths gives 700 and leaves 8000; 1500 gives 525; 125 gives 43,75,
    // rounded to 44. Lavagem takes the sent price or, without one, its own: 2 units × 2000 = 4000;
    // its stock is never touched. 10'001 is more than is there, while exactly 10'000 gives 3500
    // and leaves 0.
    const std::vector<TCaso> casos{
        {"preço fixo ignora o enviado", Agua, 2000, 1, "", 700, 8000},
        {"quantidade fracionada", Agua, 1500, std::nullopt, "", 525, 8500},
        {"arredonda ao centavo, não trunca", Agua, 125, std::nullopt, "", 44, 9875},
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
    int placa = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Each case starts with ten waters in stock.
        ASSERT_TRUE(Banco->Produtos().Salvar(*Banco->Produtos().PorId(EmpresaId, Agua), 10'000));
        // A fresh ticket per case, so the item totals start at zero.
        const TTicket t = Estacionado("PLC" + std::to_string(1000 + placa++));
        const auto r = Lancar(t.Id, caso.Produto, caso.Quantidade, caso.Valor);
        const auto depois = *Banco->Tickets().PorId(EmpresaId, t.Id);
        EXPECT_EQ(Estoque(Agua), caso.EstoqueDepois);
        // A refusal adds no item and no value to the ticket.
        if (!caso.Codigo.empty()) {
            ASSERT_FALSE(r.Ok());
            EXPECT_EQ(r.Recusa().Codigo, caso.Codigo) << r.Recusa().Mensagem;
            EXPECT_EQ(depois.ValorProdutos + depois.ValorServicos, 0);
            EXPECT_TRUE(Banco->ItensTicket().Listar(EmpresaId, t.Id).empty());
            continue;
        }
        ASSERT_TRUE(r.Ok()) << r.Recusa().Mensagem;
        ASSERT_EQ(r->Itens.size(), 1u);
        EXPECT_EQ(r->Itens[0].ValorTotal, caso.Total);
        EXPECT_EQ(r->Itens[0].Quantidade, caso.Quantidade);
        // Type "S" items add to the services total, the others to the products total.
        const bool servico = r->Itens[0].Tipo == "S";
        EXPECT_EQ(r->ValorProdutos, servico ? 0 : caso.Total);
        EXPECT_EQ(r->ValorServicos, servico ? caso.Total : 0);
        EXPECT_EQ(depois.ValorProdutos, r->ValorProdutos);
        EXPECT_EQ(depois.ValorServicos, r->ValorServicos);
    }
}

TEST_F(RegrasItens, EstoqueInsuficienteDizQuantoHa)
{
    const TTicket t = Estacionado("ABC1D23");
    // Leaves 1500 thousandths, which the message shows as "1,5".
    ASSERT_TRUE(Lancar(t.Id, Agua, 8500).Ok());
    const auto r = Lancar(t.Id, Agua, 2000);
    ASSERT_FALSE(r.Ok());
    EXPECT_EQ(r.Recusa().Tipo, TRecusa::TTipo::Conflito);
    EXPECT_EQ(r.Recusa().Mensagem, "Estoque insuficiente: há 1,5 de Água.");
}

TEST_F(RegrasItens, RemocaoDevolveOEstoqueEOValorSoNoTicketAbertoEDoProprioTicket)
{
    const TTicket t = Estacionado("ABC1D23");
    const TTicket outro = Estacionado("XYZ9W87");
    // Water first and then the wash, so the items come back in that order in Itens.
    ASSERT_TRUE(Lancar(t.Id, Agua, 3000).Ok());
    const auto comLavagem = Lancar(t.Id, Lavagem, 1000, 3000);
    ASSERT_TRUE(comLavagem.Ok());
    EXPECT_EQ(Estoque(Agua), 7000);
    const int64_t itemAgua = comLavagem->Itens.at(0).Id;
    const int64_t itemLavagem = comLavagem->Itens.at(1).Id;

    // An item is only found through its own ticket and company; the listing is refused to the
    // other company as well.
    EXPECT_EQ(RemoverItem(*Ambiente, EmpresaId, outro.Id, itemAgua).Recusa().Codigo, "nao_encontrado")
        << "item de outro ticket";
    EXPECT_EQ(RemoverItem(*Ambiente, OutraEmpresa, t.Id, itemAgua).Recusa().Tipo, TRecusa::TTipo::NaoEncontrado)
        << "ticket de outra empresa";
    EXPECT_EQ(ItensDoTicket(*Ambiente, OutraEmpresa, t.Id).Recusa().Tipo, TRecusa::TTipo::NaoEncontrado);

    // Removing three waters gives the 3000 back to stock and drops 1050 from the products total.
    const auto semAgua = RemoverItem(*Ambiente, EmpresaId, t.Id, itemAgua);
    ASSERT_TRUE(semAgua.Ok()) << semAgua.Recusa().Mensagem;
    EXPECT_EQ(Estoque(Agua), 10'000);
    EXPECT_EQ(semAgua->ValorProdutos, 0);
    EXPECT_EQ(semAgua->ValorServicos, 3000);
    ASSERT_EQ(semAgua->Itens.size(), 1u);
    EXPECT_EQ(RemoverItem(*Ambiente, EmpresaId, t.Id, itemAgua).Recusa().Codigo, "nao_encontrado") << "já removido";

    // The stock a sale took comes back even if the entry stopped being counted since.
    ASSERT_TRUE(Lancar(t.Id, Agua, 1000).Ok());
    // Only ControlaEstoque is set; the other fields are left as stored, as a PUT carrying just
    // that key would.
    TDadosProduto semContar;
    semContar.ControlaEstoque = false;
    ASSERT_TRUE(AlterarProduto(*Ambiente, EmpresaId, Agua, semContar).Ok());
    // The sale above took 1000 while stock was still counted; removing it gives those 1000 back,
    // even though counting is now off.
    ASSERT_TRUE(
        RemoverItem(*Ambiente, EmpresaId, t.Id, ItensDoTicket(*Ambiente, EmpresaId, t.Id)->Itens.back().Id).Ok());
    EXPECT_EQ(Estoque(Agua), 10'000);

    // Only the 3000 wash and the 1000 parking are left to pay.
    ASSERT_TRUE(Fechar(t.Id, 1000 + 3000).Ok());
    // Once closed, the ticket accepts neither removals nor new items, and its list stays as it
    // was.
    EXPECT_EQ(RemoverItem(*Ambiente, EmpresaId, t.Id, itemLavagem).Recusa().Codigo, "ticket_fechado");
    EXPECT_EQ(Lancar(t.Id, Lavagem, 1000).Recusa().Codigo, "ticket_fechado");
    EXPECT_EQ(ItensDoTicket(*Ambiente, EmpresaId, t.Id)->Itens.size(), 1u);
}

// A corrected value replaces the parking's part only: the items stay sold, so the parking never goes
// below zero and the value never below what the items add up to (R$ 7,00 of water here).
TEST_F(RegrasItens, CorrecaoDeTicketAbertoComItensFixaSoOEstacionamento)
{
    const TUsuario admin = *Banco->Usuarios().PorLogin(EmpresaId, "admin");
    const auto corrigir = [&](int64_t ticketId, int64_t valor) {
        TNovoValor novo;
        novo.Valor = valor;
        novo.Motivo = "acordo";
        return CorrigirValor(*Ambiente, {EmpresaId, ticketId, admin, TResultado(novo), "CAIXA1"});
    };
    // Detalhar computes the total the ticket would be charged now.
    const auto total
        = [&](int64_t ticketId) { return Detalhar(*Ambiente, *Banco->Tickets().PorId(EmpresaId, ticketId)); };
    struct TCaso {
        const char* Nome;
        int64_t Valor;
        std::string Codigo; // empty when the value goes on
        std::optional<int64_t> Estacionamento; // as stored
        int64_t Total;
    };
    // Two waters make 700. A value of 1500 fixes the parking at 800, and 700 fixes it at 0;
    // anything lower is refused and leaves 1000 parking + 700 = 1700.
    const std::vector<TCaso> casos{
        {"acima dos itens", 1500, "", 800, 1500},
        {"igual aos itens", 700, "", 0, 700},
        {"um centavo abaixo dos itens", 699, "valor_abaixo_dos_itens", std::nullopt, 1700},
        {"zero com itens", 0, "valor_abaixo_dos_itens", std::nullopt, 1700},
    };
    int placa = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        const TTicket t = Estacionado("COR" + std::to_string(1000 + placa++));
        ASSERT_TRUE(Lancar(t.Id, Agua, 2000).Ok());
        const auto r = corrigir(t.Id, caso.Valor);
        EXPECT_EQ(r.Ok() ? "" : r.Recusa().Codigo, caso.Codigo);
        EXPECT_EQ(Banco->Tickets().PorId(EmpresaId, t.Id)->EstadiaFixada, caso.Estacionamento);
        EXPECT_EQ(total(t.Id).Calculo.Total, caso.Total);
        if (caso.Codigo.empty()) {
            // Closing with exactly the corrected total is accepted and stored as the ticket's
            // value.
            const auto f = Fechar(t.Id, caso.Total);
            ASSERT_TRUE(f.Ok()) << f.Recusa().Mensagem;
            EXPECT_EQ(f->Fechado.Ticket.ValorTotal, caso.Total);
        }
    }

    // A parking charge stored below zero before the check existed goes back to zero with the items.
    const TTicket antigo = Estacionado("ANT0001");
    const int64_t item = Lancar(antigo.Id, Agua, 2000)->Itens.at(0).Id;
    // Forces a stay stored below zero: the total reads 700 − 500 = 200 until the item goes, and
    // then the stay becomes 0.
    Banco->Conexao().Preparar("UPDATE tickets SET estadia_fixada = -500 WHERE id = ?").Ligar(antigo.Id).Executar();
    EXPECT_EQ(total(antigo.Id).Calculo.Total, 200);
    ASSERT_TRUE(RemoverItem(*Ambiente, EmpresaId, antigo.Id, item).Ok());
    EXPECT_EQ(Banco->Tickets().PorId(EmpresaId, antigo.Id)->EstadiaFixada, 0);
    EXPECT_EQ(total(antigo.Id).Calculo.Total, 0);
}

TEST_F(RegrasItens, TodoTicketPagaOsItensMesmoSemPagarOEstacionamento)
{
    struct TCaso {
        const char* Nome;
        bool Mensalista, Cortesia;
        int64_t Estacionamento;
    };
    const std::vector<TCaso> casos{
        {"avulso", false, false, 1000}, {"mensalista", true, false, 0}, {"cortesia", false, true, 0}};
    int placa = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        const TTicket t = Estacionado("PLC" + std::to_string(2000 + placa++), caso.Mensalista, caso.Cortesia);
        ASSERT_TRUE(Lancar(t.Id, Agua, 2000).Ok());
        ASSERT_TRUE(Lancar(t.Id, Lavagem, 1000, 2500).Ok());
        // Parking, plus 2 × 350 for water, plus the 2500 wash; one centavo less is refused.
        const int64_t total = caso.Estacionamento + 700 + 2500;
        const auto curto = Fechar(t.Id, total - 1);
        ASSERT_FALSE(curto.Ok());
        EXPECT_EQ(curto.Recusa().Codigo, "pagamento_insuficiente");
        const auto f = Fechar(t.Id, total);
        ASSERT_TRUE(f.Ok()) << f.Recusa().Mensagem;
        EXPECT_EQ(f->Fechado.Ticket.ValorTotal, total);
        EXPECT_EQ(f->Fechado.Ticket.ValorEstacionamento, caso.Estacionamento);
    }
}

TEST_F(RegrasItens, ItemLancadoDuranteASaidaNuncaFicaSemSerCobrado)
{
    const TTicket t = Estacionado("ABC1D23");
    // The item comes in after the closing read the charge (R$ 10,00) and before it writes the exit.
    Banco->FFormas.Intervalo = [&] { ASSERT_TRUE(Lancar(t.Id, Lavagem, 1000, 1500).Ok()); };
    // The outdated charge is refused: the ticket stays open and gets no payment.
    const auto primeira = Fechar(t.Id, 1000);
    ASSERT_FALSE(primeira.Ok());
    EXPECT_EQ(primeira.Recusa().Codigo, "itens_alterados");
    EXPECT_EQ(Banco->Tickets().PorId(EmpresaId, t.Id)->Status, "aberto");
    EXPECT_TRUE(Banco->Tickets().Pagamentos(EmpresaId, t.Id).empty());

    // The new total is 1000 parking + 1500 wash.
    const auto segunda = Fechar(t.Id, 2500);
    ASSERT_TRUE(segunda.Ok()) << segunda.Recusa().Mensagem;
    EXPECT_EQ(segunda->Fechado.Ticket.ValorTotal, 2500);
    EXPECT_EQ(segunda->Fechado.Ticket.ValorServicos, 1500);
}

TEST_F(RegrasItens, CadastroFixaOTipoNaoContaServicoEGuardaOEstoqueQuandoNaoVem)
{
    const TTicket t = Estacionado("ABC1D23");
    // Stock goes from 10'000 to 7000.
    ASSERT_TRUE(Lancar(t.Id, Agua, 3000).Ok()); // 7 left

    // Each case changes only what it names, as a PUT with those keys would.
    const auto com = [](const std::function<void(TDadosProduto&)>& mudar) {
        TDadosProduto d;
        mudar(d);
        return d;
    };
    struct TCaso {
        const char* Nome;
        TDadosProduto Dados;
        std::string Mensagem; // empty when saved
        int64_t Estoque;
    };
    // The cases run in order against the same product, so each one starts from the state the
    // previous one left; after 12'500 is set, every refusal keeps it.
    const std::vector<TCaso> casos{
        {"desativar sem estoque mantém o contado", com([](auto& d) { d.Ativo = false; }), "", 7000},
        {"editar sem estoque mantém o contado", com([](auto& d) {
             d.Descricao = " Água 500ml ";
             d.Preco = 400;
         }),
            "", 7000},
        {"estoque contado substitui", com([](auto& d) { d.Estoque = 12'500; }), "", 12'500},
        {"tipo não muda", com([](auto& d) { d.Tipo = "S"; }), "O tipo de um item já cadastrado não muda.", 12'500},
        {"descrição vazia", com([](auto& d) { d.Descricao = "  "; }), "Informe a descrição.", 12'500},
        {"estoque negativo", com([](auto& d) { d.Estoque = -1; }), "Estoque inválido.", 12'500},
        {"mínimo negativo", com([](auto& d) { d.EstoqueMinimo = -1; }), "Estoque mínimo inválido.", 12'500},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        const auto r = AlterarProduto(*Ambiente, EmpresaId, Agua, caso.Dados);
        EXPECT_EQ(r.Ok() ? "" : r.Recusa().Mensagem, caso.Mensagem);
        EXPECT_EQ(Estoque(Agua), caso.Estoque);
    }
    // The last accepted edits stay: the description trimmed, price 400, inactive.
    const auto salvo = *Banco->Produtos().PorId(EmpresaId, Agua);
    EXPECT_EQ(salvo.Descricao, "Água 500ml");
    EXPECT_EQ(salvo.Preco, 400);
    EXPECT_FALSE(salvo.Ativo);
    EXPECT_EQ(
        AlterarProduto(*Ambiente, OutraEmpresa, Agua, TDadosProduto{}).Recusa().Tipo, TRecusa::TTipo::NaoEncontrado);

    // A service sent with stock values is stored as not counting stock, with stock and minimum at
    // 0.
    const auto servico
        = CriarProduto(*Ambiente, EmpresaId, TDadosProduto{"Polimento", "S", 5000, 3000, 1000, true, false, true});
    ASSERT_TRUE(servico.Ok());
    EXPECT_FALSE(servico->ControlaEstoque);
    EXPECT_EQ(servico->Estoque, 0);
    EXPECT_EQ(servico->EstoqueMinimo, 0);
    // "Z" is neither of the known types and is refused as invalid.
    EXPECT_EQ(CriarProduto(*Ambiente, EmpresaId, TDadosProduto{"X", "Z", 100, 0, 0, false, false, true}).Recusa().Tipo,
        TRecusa::TTipo::Invalido);

    TUsuario caixa;
    // An operator may list only active products; asking for inactive ones too is forbidden.
    caixa.Perfil = "operador";
    EXPECT_EQ(ListarProdutos(*Ambiente, EmpresaId, true, caixa).Recusa().Tipo, TRecusa::TTipo::Proibido);
    const auto ativos = ListarProdutos(*Ambiente, EmpresaId, false, caixa);
    ASSERT_TRUE(ativos.Ok());
    for (const auto& p : ativos.Valor())
        EXPECT_TRUE(p.Ativo) << p.Descricao;
}

TEST(Quantidades, LidasEmMilesimosEEscritasComVirgula)
{
    // Numbers become thousandths and keep their sign; text and 1e12 are refused. Text output uses
    // a comma and drops trailing zeros: 2500 gives "2,5" and 2000 gives "2".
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
