// The period reports over HTTP, on two companies whose tickets and drawer are laid down through
// the domain at known moments (the clock starts 2027-01-15 08:00 UTC; every first hour costs R$ 10,00):
//   15th 08:00 fees received, no drawer open: Carla R$ 200,00 and Fabio R$ 80,00 (then made inactive);
//        drawer opened by Ana with R$ 50,00; A in by Ana, out 08:50 paid R$ 50,00 cash (R$ 40,00 change);
//        08:55 withdrawal R$ 20,00; 09:00 drawer closed with R$ 35,00 counted (R$ 40,00 expected);
//        23:30 B in by Bia with a chocolate (R$ 5,00), out 16th 00:20 by Bia paid R$ 15,00 by Pix;
//   16th 10:00 C in by Ana with a wash (R$ 30,00) and 2,5 waters (R$ 10,00), out 10:50 paid R$ 50,00 by
//        credit card; 11:00 D in by Ana with a water, still in the yard. The report is read on the 16th.
// The catalogue: water (stock 6, minimum 5), chocolate (stock 1), candy (stock 3, minimum 1, never sold),
// wash (a service) and a key ring that keeps no stock and never sells.
// The other company sells a water of its own on one ticket of R$ 14,00 on the 16th and has a monthly
// customer who pays; no report of the first may count either.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>

#include "Caixa.h"
#include "Itens.h"
#include "Mensalistas.h"
#include "Patio.h"
#include "ServidorTeste.h"

using nlohmann::json;

namespace {
// The process's time zone for one scope: the server reads local days from it.
class TFusoHorario {
public:
    // Saves the current TZ, if set, before replacing it. Then tzset makes the C library's
    // local-time conversions read the new value.
    explicit TFusoHorario(const char* fuso)
    {
        if (const char* atual = std::getenv("TZ"))
            FAnterior = atual;
        setenv("TZ", fuso, 1);
        tzset();
    }
    // Restores the saved TZ, or removes the variable if there was none, and calls tzset again so
    // later tests see the original zone.
    ~TFusoHorario()
    {
        if (FAnterior)
            setenv("TZ", FAnterior->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was unset, which is distinct from TZ set to an empty string.
    std::optional<std::string> FAnterior;
};
} // namespace

// Fixture that lays down the two companies' history through the domain functions. It then reads
// the reports over HTTP with an admin token for each company and an operator token for the first.
class Relatorios : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both companies get the same week: every day charges 1000 centavos in Horas[0] with the
        // half-hour price off. This is what makes each ticket's parking R$ 10,00.
        for (const auto& conta : {Alfa, Beta}) {
            std::vector<TTarifa> semana(7);
            for (int d = 0; d < 7; ++d) {
                semana[static_cast<size_t>(d)].Dia = d;
                semana[static_cast<size_t>(d)].Valor30Ativo = false;
                semana[static_cast<size_t>(d)].Horas[0] = 1000;
            }
            S.Banco->Tarifas().Salvar(conta.EmpresaId, semana);
        }
        Ana.Nome = "Ana";
        Bia.Nome = "Bia";

        // Contracts written straight to the database. Carla's validity is the 10th, Davi's the
        // 18th and Eva's the 10th. The report is read on the 16th, so Davi counts as "Vencendo"
        // and Eva as "Vencido". Gil is created inactive.
        const int64_t carla = NovoMensalista(Alfa, "Carla", 20000, "2027-01-10", {"CAR1A11", "CAR2B22"});
        NovoMensalista(Alfa, "Davi", 15000, "2027-01-18", {});
        NovoMensalista(Alfa, "Eva", 10000, "2027-01-10", {});
        const int64_t fabio = NovoMensalista(Alfa, "Fabio", 8000, "", {});
        NovoMensalista(Alfa, "Gil", 5000, "", {}, false);
        const int64_t hugo = NovoMensalista(Beta, "Hugo", 9000, "", {});
        // After Carla's January payment, the expected report shows her valid until 2027-02-10.
        ReceberMensalidade(Alfa, carla, "2027-01", 20000);
        ReceberMensalidade(Alfa, fabio, "2027-01", 8000);
        ReceberMensalidade(Beta, hugo, "2027-01", 9000);
        // Fabio is made inactive only after his payment, so the period report still lists him as
        // "Inativo" with R$ 80,00 received.
        auto contratoDoFabio = S.Banco->Mensalistas().PorId(Alfa.EmpresaId, fabio);
        contratoDoFabio->Ativo = false;
        S.Banco->Mensalistas().Salvar(*contratoDoFabio);

        // Prices are in centavos. Quantities here and in Lancar are in thousandths, so 6000 is 6
        // waters. Traced: 6000 − 2500 on C − 1000 on D leaves the 2.5 the products report shows,
        // below the minimum of 5.
        const int64_t agua = NovoProduto(Alfa, "Água", "V", 400, 6000, 5000);
        const int64_t chocolate = NovoProduto(Alfa, "Chocolate", "V", 500, 1000, 0);
        NovoProduto(Alfa, "Bala", "V", 100, 3000, 1000);
        const int64_t lavagem = NovoProduto(Alfa, "Lavagem", "S", 3000, 0, 0);
        NovoProduto(Alfa, "Chaveiro", "V", 1500, 0, 0, false);
        const int64_t aguaBeta = NovoProduto(Beta, "Água", "V", 400, 6000, 0);

        // The clock starts at 08:00. A closes at 08:50 with 5000 cash on a 1000 ticket, then 2000
        // is withdrawn at 08:55. At 09:00 the count is 3500 against 5000 + 1000 − 2000 = 4000
        // expected, so the difference is −500.
        const auto caixa = AbrirCaixa(*S.Ambiente, Alfa.EmpresaId, Estacao, Ana, 5000);
        ASSERT_TRUE(caixa.Ok());
        const int64_t a = Entrar(Alfa, "AAA1A11", Ana);
        Passar(50);
        Fechar(Alfa, a, Ana, "dinheiro", 5000);
        Passar(5);
        ASSERT_TRUE(Movimentar(*S.Ambiente, Alfa.EmpresaId, caixa->Caixa.Id, "sangria", 2000, "").Ok());
        Passar(5);
        ASSERT_TRUE(FecharCaixa(*S.Ambiente, Alfa.EmpresaId, caixa->Caixa.Id, Ana, TContagem{3500, ""}).Ok());
        // 14h30 later it is 23:30 and B enters. B leaves at 00:20 on the 16th paying 1500: 1000
        // parking + 500 chocolate.
        Passar(14 * 60 + 30);
        const int64_t b = Entrar(Alfa, "BBB2B22", Bia);
        Lancar(Alfa, b, chocolate, 1000, Bia);
        Passar(50);
        Fechar(Alfa, b, Bia, "pix", 1500);
        // 9h40 later it is 10:00. C owes 1000 parking + 3000 wash + 2.5 × 400 water = 5000, all on
        // credit. At 11:00, D stays open and the other company's E closes at 11:50 for 1000 + 400.
        Passar(9 * 60 + 40);
        const int64_t c = Entrar(Alfa, "CCC3C33", Ana);
        Lancar(Alfa, c, lavagem, 1000, Ana);
        Lancar(Alfa, c, agua, 2500, Ana);
        Passar(50);
        Fechar(Alfa, c, Ana, "credito", 5000);
        Passar(10);
        const int64_t d = Entrar(Alfa, "DDD4D44", Ana);
        Lancar(Alfa, d, agua, 1000, Ana);
        const int64_t e = Entrar(Beta, "EEE5E55", Ana);
        Lancar(Beta, e, aguaBeta, 1000, Ana);
        Passar(50);
        Fechar(Beta, e, Ana, "dinheiro", 1400);

        // A user with the "operador" role. Every report refuses its token with 403.
        S.NovoUsuario(Alfa.EmpresaId, "joao", "1234", "operador");
        Admin = S.EntrarETrocar(Alfa)["access_token"];
        AdminBeta = S.EntrarETrocar(Beta)["access_token"];
        Operador = S.Entrar(Alfa.Chave, "joao", "1234")["access_token"];
    }

    // The clock advances in seconds, so minutes are multiplied by 60.
    void Passar(int minutos) { S.Relogio.Avancar(minutos * 60); }

    // The leading :: reaches the free Entrar, which this member of the same name hides. A failed
    // entry is recorded with EXPECT and returns id 0, so the rest of the setup still runs.
    int64_t Entrar(const TContaCriada& conta, const std::string& placa, const TUsuario& quem)
    {
        const auto feita
            = ::Entrar(*S.Ambiente, TNovaEntrada{conta.EmpresaId, placa, "", "", "", std::nullopt, Estacao, quem});
        EXPECT_TRUE(feita.Ok());
        return feita.Ok() ? feita->Ticket.Id : 0;
    }

    // Vehicles are added with id 0 and two empty trailing fields. Only Carla gets plates, which
    // the report joins as "CAR1A11, CAR2B22".
    int64_t NovoMensalista(const TContaCriada& conta, const std::string& nome, int64_t valor,
        const std::string& validoAte, const std::vector<std::string>& placas, bool ativo = true)
    {
        TMensalista m;
        m.EmpresaId = conta.EmpresaId;
        m.Nome = nome;
        m.Valor = valor;
        m.ValidoAte = validoAte;
        m.Ativo = ativo;
        m.Id = S.Banco->Mensalistas().Criar(m);
        for (const std::string& placa : placas)
            S.Banco->Mensalistas().AdicionarVeiculo(TVeiculoMensalista{0, conta.EmpresaId, m.Id, placa, "", ""});
        return m.Id;
    }

    // Receives the fee in the company's cash method, through the same domain path the server uses.
    void ReceberMensalidade(
        const TContaCriada& conta, int64_t mensalistaId, const std::string& competencia, int64_t valor)
    {
        const auto recebida = ::ReceberMensalidade(*S.Ambiente,
            TPedidoMensalidade{conta.EmpresaId, mensalistaId, Estacao, Ana,
                TDadosMensalidade{competencia, valor, FormaDoTipo(conta, "dinheiro"), false}});
        ASSERT_TRUE(recebida.Ok()) << recebida.Recusa().Mensagem;
    }

    // Stock is kept only for type "V" products whose flag is set. The service and the key ring
    // keep none, and the service's stock and minimum come out as null.
    int64_t NovoProduto(const TContaCriada& conta, const std::string& descricao, const std::string& tipo, int64_t preco,
        int64_t estoque, int64_t minimo, bool controlaEstoque = true)
    {
        TProduto p;
        p.EmpresaId = conta.EmpresaId;
        p.Descricao = descricao;
        p.Tipo = tipo;
        p.Preco = preco;
        p.ControlaEstoque = tipo == "V" && controlaEstoque;
        p.Estoque = estoque;
        p.EstoqueMinimo = minimo;
        return S.Banco->Produtos().Criar(p);
    }

    // Quantity uses the same thousandths as stock: 1000 is one unit and 2500 is 2.5.
    void Lancar(
        const TContaCriada& conta, int64_t ticketId, int64_t produtoId, int64_t quantidade, const TUsuario& quem)
    {
        const auto lancado = LancarItem(
            *S.Ambiente, TPedidoItem{conta.EmpresaId, ticketId, quem, TNovoItem{produtoId, quantidade, {}}});
        ASSERT_TRUE(lancado.Ok()) << lancado.Recusa().Mensagem;
    }

    // Returns the id of the first listed payment method of that type for the company, or 0 when
    // there is none.
    int64_t FormaDoTipo(const TContaCriada& conta, const std::string& tipo)
    {
        for (const auto& f : S.Banco->FormasPagamento().Listar(conta.EmpresaId, false))
            if (f.Tipo == tipo)
                return f.Id;
        return 0;
    }

    // Closes the ticket with a single payment of the given method type and value, as the given
    // operator.
    void Fechar(
        const TContaCriada& conta, int64_t ticketId, const TUsuario& quem, const std::string& tipo, int64_t valor)
    {
        const int64_t formaId = FormaDoTipo(conta, tipo);
        TPedidoFechamento pedido;
        pedido.EmpresaId = conta.EmpresaId;
        pedido.TicketId = ticketId;
        pedido.Estacao = Estacao;
        pedido.Operador = quem;
        pedido.Dados = TDadosFechamento{{{formaId, valor}}, ""};
        const auto fechado = ::Fechar(*S.Ambiente, pedido);
        ASSERT_TRUE(fechado.Ok()) << fechado.Recusa().Mensagem;
    }

    // The request is sent with Beta's key only for Beta's token. Otherwise it uses Alfa's key, and
    // with Alfa's admin token when none is given.
    TResultadoHttp Relatorio(
        const std::string& tipo, const std::string& de, const std::string& ate, const std::string& token = "")
    {
        return S.Get("/relatorios/" + tipo + "?de=" + de + "&ate=" + ate,
            S.Com(token == AdminBeta ? Beta.Chave : Alfa.Chave, token.empty() ? Admin : token));
    }

    // Turns the summary's label/value pairs into a map. If a label repeats, the last value wins.
    static std::map<std::string, std::string> Resumo(const json& dados)
    {
        std::map<std::string, std::string> itens;
        for (const auto& item : dados["resumo"])
            itens[item["rotulo"]] = item["valor"];
        return itens;
    }

    // S is declared before Alfa and Beta. Members initialise in declaration order, so the server
    // exists when NovaEmpresa runs.
    TServidorTeste S;
    TContaCriada Alfa = S.NovaEmpresa("alfa");
    TContaCriada Beta = S.NovaEmpresa("beta");
    TUsuario Ana, Bia;
    std::string Admin, AdminBeta, Operador;
    const std::string Estacao = "CAIXA1-001122334455";
};

// Every report over the 15th–16th, checked against the timeline. Faturamento: day 15 is A's 10.
// Day 16 is B and C with 20 parking and 45 in items (5 + 30 + 10), so 75 over 3 tickets averages
// 25. Cash counts only A's net 10. Caixa: the one drawer is R$ 5,00 short. Operadores: Ana entered
// A, C and D, closed A and C for 10 + 50, and made the withdrawal. Bia handled B.
TEST_F(Relatorios, CadaRelatorioSomaOQueAconteceuNoPeriodo)
{
    struct TCaso {
        const char* Tipo;
        const char* Titulo;
        json Linhas;
        std::map<std::string, std::string> Resumo; // items that must be there with this value
    };
    const std::vector<TCaso> casos{
        {"faturamento", "Faturamento", json::parse(R"([
                {"dia": "2027-01-15", "tickets": 1, "estacionamento": 10.0, "produtos": 0.0, "descontos": 0.0, "total": 10.0},
                {"dia": "2027-01-16", "tickets": 2, "estacionamento": 20.0, "produtos": 45.0, "descontos": 0.0, "total": 65.0}])"),
            {{"Tickets fechados", "3"}, {"Faturamento", "R$ 75,00"}, {"Ticket médio", "R$ 25,00"},
                {"Recebido em Dinheiro", "R$ 10,00"}, {"Recebido em Pix", "R$ 15,00"},
                {"Recebido em Cartão de crédito", "R$ 50,00"}}},
        {"patio", "Movimento do pátio", json::parse(R"([
                {"dia": "2027-01-15", "entradas": 2, "saidas": 1, "cancelados": 0, "permanencia": "50 min"},
                {"dia": "2027-01-16", "entradas": 2, "saidas": 2, "cancelados": 0, "permanencia": "50 min"}])"),
            {{"Entradas", "4"}, {"Saídas", "3"}, {"Cancelamentos", "0"}, {"Permanência média", "50 min"},
                {"Hora de mais entradas", "08h (1)"}}},
        {"caixa", "Caixa", json(),
            {{"Caixas no período", "1"}, {"Ainda abertos", "0"}, {"Faltas", "-R$ 5,00"}, {"Sobras", "R$ 0,00"},
                {"Diferença total", "-R$ 5,00"}}},
        {"operadores", "Operadores", json::parse(R"([
                {"operador": "Ana", "entradas": 3, "saidas": 2, "recebido": 60.0, "caixas": 1, "sangrias": 20.0, "suprimentos": 0.0},
                {"operador": "Bia", "entradas": 1, "saidas": 1, "recebido": 15.0, "caixas": 0, "sangrias": 0.0, "suprimentos": 0.0}])"),
            {{"Operadores com movimento", "2"}, {"Total recebido", "R$ 75,00"}}},
        // Sold on the closed tickets only (D's water is not), largest first; the stock is today's.
        {"produtos", "Produtos e serviços", json::parse(R"([
                {"produto": "Lavagem", "tipo": "Serviço", "quantidade": 1.0, "valor": 30.0, "estoque": null, "minimo": null, "situacao": ""},
                {"produto": "Água", "tipo": "Produto", "quantidade": 2.5, "valor": 10.0, "estoque": 2.5, "minimo": 5.0, "situacao": "Abaixo do mínimo"},
                {"produto": "Chocolate", "tipo": "Produto", "quantidade": 1.0, "valor": 5.0, "estoque": 0.0, "minimo": 0.0, "situacao": "Sem estoque"},
                {"produto": "Bala", "tipo": "Produto", "quantidade": 0.0, "valor": 0.0, "estoque": 3.0, "minimo": 1.0, "situacao": "Normal"}])"),
            {{"Produtos vendidos", "R$ 15,00"}, {"Serviços prestados", "R$ 30,00"}, {"Total vendido", "R$ 45,00"},
                {"Abaixo do estoque mínimo", "1"}, {"Sem estoque", "1"}}},
        // Gil is inactive and paid nothing; Fabio paid before leaving.
        {"mensalistas", "Mensalistas", json::parse(R"([
                {"mensalista": "Carla", "placas": "CAR1A11, CAR2B22", "valor": 200.0, "vencimento": 10, "valido_ate": "2027-02-10", "situacao": "Em dia", "mensalidades": 1, "recebido": 200.0},
                {"mensalista": "Davi", "placas": "", "valor": 150.0, "vencimento": 10, "valido_ate": "2027-01-18", "situacao": "Vencendo", "mensalidades": 0, "recebido": 0.0},
                {"mensalista": "Eva", "placas": "", "valor": 100.0, "vencimento": 10, "valido_ate": "2027-01-10", "situacao": "Vencido", "mensalidades": 0, "recebido": 0.0},
                {"mensalista": "Fabio", "placas": "", "valor": 80.0, "vencimento": 10, "valido_ate": "", "situacao": "Inativo", "mensalidades": 1, "recebido": 80.0}])"),
            {{"Contratos ativos", "3"}, {"Em dia", "1"}, {"Vencendo", "1"}, {"Vencidos", "1"},
                {"Mensalidades dos contratos ativos", "R$ 450,00"}, {"Mensalidades recebidas", "2"},
                {"Total recebido", "R$ 280,00"}}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Tipo);
        const auto r = Relatorio(caso.Tipo, "2027-01-15", "2027-01-16");
        ASSERT_EQ(r.Status, 200) << r.Bruto;
        const json& dados = r.Corpo["data"];
        EXPECT_EQ(dados["titulo"], caso.Titulo);
        EXPECT_EQ(dados["periodo"], json({{"de", "2027-01-15"}, {"ate", "2027-01-16"}}));
        ASSERT_FALSE(dados["colunas"].empty());
        // Every line must carry a key for each declared column, whatever the report.
        for (const auto& linha : dados["linhas"])
            for (const auto& coluna : dados["colunas"])
                EXPECT_TRUE(linha.contains(coluna["chave"].get<std::string>())) << coluna;
        // The caixa case leaves Linhas null because its single line is checked in detail by the
        // next test.
        if (!caso.Linhas.is_null()) {
            EXPECT_EQ(dados["linhas"], caso.Linhas);
        }
        const auto itens = Resumo(dados);
        for (const auto& [Rotulo, Valor] : caso.Resumo)
            EXPECT_EQ(itens.count(Rotulo) ? itens.at(Rotulo) : "(falta)", Valor) << Rotulo;
    }
}

TEST_F(Relatorios, CaixaMostraOFechamentoDeCadaGaveta)
{
    const auto r = Relatorio("caixa", "2027-01-15", "2027-01-15");
    ASSERT_EQ(r.Status, 200) << r.Bruto;
    ASSERT_EQ(r.Corpo["data"]["linhas"].size(), 1u);
    json linha = r.Corpo["data"]["linhas"][0];
    // "numero" is dropped so the comparison does not depend on the drawer's number.
    linha.erase("numero");
    // The station column shows "CAIXA1" for the registered code "CAIXA1-001122334455".
    EXPECT_EQ(linha, json::parse(R"({"estacao": "CAIXA1", "aberto_em": "15/01/2027 08:00",
        "aberto_por": "Ana", "fechado_em": "15/01/2027 09:00", "fechado_por": "Ana", "abertura": 50.0,
        "esperado": 40.0, "contado": 35.0, "diferenca": -5.0})"))
        << "the workstation's name, not its machine code (CAIXA1-001122334455)";

    // Renamed, it goes by the name its users gave it.
    TEstacao estacao = S.Banco->Estacoes().Registrar(Alfa.EmpresaId, Estacao, 0);
    // Setting an Apelido on the registered station makes the report show that name instead.
    estacao.Apelido = "Guichê da entrada";
    S.Banco->Estacoes().Salvar(estacao);
    EXPECT_EQ(
        Relatorio("caixa", "2027-01-15", "2027-01-15").Corpo["data"]["linhas"][0]["estacao"], "Guichê da entrada");
}

// Ties the revenue report to the stored payments. 1000 (A, net of its 4000 change) + 1500 (B) +
// 5000 (C) = 7500, which is the report's 10 + 65 in reais times 100.
TEST_F(Relatorios, FaturamentoBateComOsPagamentosDosTicketsFechados)
{
    const auto fechados = FechadosNoPeriodo(*S.Ambiente, Alfa.EmpresaId, "2027-01-15", "2027-01-16");
    ASSERT_TRUE(fechados.Ok());
    int64_t pago = 0;
    for (const TTicket& t : fechados.Valor())
        for (const TPagamento& p : S.Banco->Tickets().Pagamentos(Alfa.EmpresaId, t.Id))
            pago += p.Valor;
    ASSERT_EQ(pago, 7500) << "o troco do dinheiro não é faturamento";

    const auto r = Relatorio("faturamento", "2027-01-15", "2027-01-16");
    ASSERT_EQ(r.Status, 200) << r.Bruto;
    double linhas = 0;
    for (const auto& linha : r.Corpo["data"]["linhas"])
        linhas += linha["total"].get<double>();
    EXPECT_DOUBLE_EQ(linhas * 100, static_cast<double>(pago));
    EXPECT_EQ(Resumo(r.Corpo["data"])["Faturamento"], "R$ 75,00");

    // What the items report sold is the revenue's "produtos" column.
    double produtosNoFaturamento = 0;
    // The "produtos" column summed over the days (45) must match the products report's total
    // value: 30 + 10 + 5 + 0.
    for (const auto& linha : r.Corpo["data"]["linhas"])
        produtosNoFaturamento += linha["produtos"].get<double>();
    const auto produtos = Relatorio("produtos", "2027-01-15", "2027-01-16");
    ASSERT_EQ(produtos.Status, 200) << produtos.Bruto;
    double vendido = 0;
    for (const auto& linha : produtos.Corpo["data"]["linhas"])
        vendido += linha["valor"].get<double>();
    EXPECT_DOUBLE_EQ(vendido, produtosNoFaturamento);
    EXPECT_GT(vendido, 0.0);
}

// The zone "<-03>3" is 3 hours behind UTC. Entries at 08:00, 23:30, 10:00 and 11:00 UTC fall at
// 05h, 20h, 07h and 08h. B's 00:20 exit falls on the 15th, so that day has A and B: 2 tickets.
TEST_F(Relatorios, DiasEHorasSaoOsDoFusoDoEstacionamento)
{
    // 3 hours behind UTC: B leaves on the 15th at 21:20 and the entries came at 05h, 20h, 07h and 08h.
    TFusoHorario fuso("<-03>3");
    const auto dia15 = Relatorio("faturamento", "2027-01-15", "2027-01-15");
    ASSERT_EQ(dia15.Status, 200) << dia15.Bruto;
    ASSERT_EQ(dia15.Corpo["data"]["linhas"].size(), 1u);
    EXPECT_EQ(dia15.Corpo["data"]["linhas"][0]["tickets"], 2);
    const auto patio = Relatorio("patio", "2027-01-15", "2027-01-16");
    const json& grafico = patio.Corpo["data"]["grafico"];
    // The yard chart has one value per hour of the day, indexed 0 to 23.
    ASSERT_EQ(grafico["valores"].size(), 24u) << patio.Bruto;
    std::vector<int> horas;
    for (size_t h = 0; h < 24; ++h)
        if (grafico["valores"][h].get<double>() > 0)
            horas.push_back(static_cast<int>(h));
    EXPECT_EQ(horas, (std::vector<int>{5, 7, 8, 20}));
    EXPECT_EQ(grafico["rotulos"][5], "05h");
}

TEST_F(Relatorios, GraficosDoFaturamentoEDoPatio)
{
    // The revenue chart is a bar chart with one bar per day labelled dd/mm, valued at each day's
    // total in reais.
    const auto faturamento = Relatorio("faturamento", "2027-01-15", "2027-01-16");
    EXPECT_EQ(faturamento.Corpo["data"]["grafico"],
        json::parse(R"({"titulo": "Faturamento por dia", "tipo": "barras", "rotulos": ["15/01", "16/01"],
            "valores": [10.0, 65.0]})"));
    for (const char* tipo : {"caixa", "operadores"})
        EXPECT_FALSE(Relatorio(tipo, "2027-01-15", "2027-01-16").Corpo["data"].contains("grafico")) << tipo;
    // A period with no entries has no yard chart at all.
    EXPECT_FALSE(Relatorio("patio", "2026-01-01", "2026-01-31").Corpo["data"].contains("grafico"))
        << "sem entradas não há o que desenhar";
}

TEST_F(Relatorios, PeriodoAcessoEEmpresa)
{
    struct TCaso {
        const char* Nome;
        std::string Tipo, De, Ate;
        int Status;
        std::string Mensagem; // of the refusal; empty on success
    };
    // The limit counts both ends. 2027-01-01 through 2028-01-01 is 365 + 1 = 366 days and passes,
    // while one more day is refused. A 30 February is refused as an invalid period.
    const std::vector<TCaso> casos{
        {"366 dias", "faturamento", "2027-01-01", "2028-01-01", 200, ""},
        {"367 dias", "faturamento", "2027-01-01", "2028-01-02", 422, "O período pode ter no máximo 366 dias."},
        {"de depois de ate", "patio", "2027-01-16", "2027-01-15", 422, "A data inicial não pode ser depois da final."},
        {"sem periodo", "caixa", "", "", 422, "Informe um período válido."},
        {"dia que não existe", "operadores", "2027-02-30", "2027-03-01", 422, "Informe um período válido."},
        {"desconhecido", "estoque", "2027-01-15", "2027-01-16", 404, "Relatório desconhecido."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        const auto r = Relatorio(caso.Tipo, caso.De, caso.Ate);
        EXPECT_EQ(r.Status, caso.Status) << r.Bruto;
        if (!caso.Mensagem.empty()) {
            EXPECT_EQ(r.Corpo["erro"]["mensagem"], caso.Mensagem);
        }
    }

    // The operator role gets 403 from every report type.
    for (const char* tipo : {"faturamento", "patio", "produtos", "mensalistas", "caixa", "operadores"})
        EXPECT_EQ(Relatorio(tipo, "2027-01-15", "2027-01-16", Operador).Status, 403) << tipo;

    // An empty period still answers 200, with no lines and a zero total.
    const auto vazio = Relatorio("operadores", "2026-01-01", "2026-01-31");
    ASSERT_EQ(vazio.Status, 200);
    EXPECT_TRUE(vazio.Corpo["data"]["linhas"].empty());
    EXPECT_EQ(Resumo(vazio.Corpo["data"])["Total recebido"], "R$ 0,00");

    // The other company sees its own ticket only, and nothing of the first company's drawer or operators.
    const auto daOutra = Relatorio("faturamento", "2027-01-15", "2027-01-16", AdminBeta);
    ASSERT_EQ(daOutra.Status, 200) << daOutra.Bruto;
    EXPECT_EQ(Resumo(daOutra.Corpo["data"])["Faturamento"], "R$ 14,00");
    EXPECT_EQ(Resumo(daOutra.Corpo["data"])["Tickets fechados"], "1");
    EXPECT_TRUE(Relatorio("caixa", "2027-01-15", "2027-01-16", AdminBeta).Corpo["data"]["linhas"].empty());
    const auto operadores = Relatorio("operadores", "2027-01-15", "2027-01-16", AdminBeta);
    ASSERT_EQ(operadores.Corpo["data"]["linhas"].size(), 1u);
    EXPECT_EQ(operadores.Corpo["data"]["linhas"][0]["sangrias"], 0.0);
    EXPECT_EQ(operadores.Corpo["data"]["linhas"][0]["caixas"], 0);
}

// With nothing sold or paid, the report still lists the products and contracts at zero.
TEST_F(Relatorios, ProdutosEMensalistasNoPeriodoVazioENaOutraEmpresa)
{
    // With nothing sold or paid the stock and the contracts are still there, at zero.
    const auto produtos = Relatorio("produtos", "2026-01-01", "2026-01-31");
    ASSERT_EQ(produtos.Status, 200) << produtos.Bruto;
    std::vector<std::string> nomes;
    for (const auto& linha : produtos.Corpo["data"]["linhas"]) {
        nomes.push_back(linha["produto"]);
        EXPECT_EQ(linha["valor"], 0.0) << linha;
    }
    // Only the three products that keep stock are listed. The wash, a service, and the key ring,
    // which keeps no stock, are absent.
    EXPECT_EQ(nomes, (std::vector<std::string>{"Bala", "Chocolate", "Água"}));
    EXPECT_EQ(Resumo(produtos.Corpo["data"])["Total vendido"], "R$ 0,00");

    const auto mensalistas = Relatorio("mensalistas", "2026-01-01", "2026-01-31");
    ASSERT_EQ(mensalistas.Status, 200) << mensalistas.Bruto;
    nomes.clear();
    for (const auto& linha : mensalistas.Corpo["data"]["linhas"])
        nomes.push_back(linha["mensalista"]);
    // Carla, Davi and Eva are the active contracts. Fabio, inactive with nothing paid in this
    // period, drops out, and Gil never appears.
    EXPECT_EQ(nomes, (std::vector<std::string>{"Carla", "Davi", "Eva"})) << "Fabio nada pagou neste período";
    EXPECT_EQ(Resumo(mensalistas.Corpo["data"])["Total recebido"], "R$ 0,00");

    // Beta's report holds only its own water, one unit at 400 centavos, and its own contract,
    // Hugo, with R$ 90,00 received.
    const auto produtosBeta = Relatorio("produtos", "2027-01-15", "2027-01-16", AdminBeta);
    ASSERT_EQ(produtosBeta.Status, 200) << produtosBeta.Bruto;
    ASSERT_EQ(produtosBeta.Corpo["data"]["linhas"].size(), 1u);
    EXPECT_EQ(produtosBeta.Corpo["data"]["linhas"][0]["quantidade"], 1.0);
    EXPECT_EQ(Resumo(produtosBeta.Corpo["data"])["Total vendido"], "R$ 4,00");
    const auto mensalistasBeta = Relatorio("mensalistas", "2027-01-15", "2027-01-16", AdminBeta);
    ASSERT_EQ(mensalistasBeta.Corpo["data"]["linhas"].size(), 1u);
    EXPECT_EQ(mensalistasBeta.Corpo["data"]["linhas"][0]["mensalista"], "Hugo");
    EXPECT_EQ(Resumo(mensalistasBeta.Corpo["data"])["Total recebido"], "R$ 90,00");
}
