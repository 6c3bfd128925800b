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
    explicit TFusoHorario(const char* fuso)
    {
        if (const char* atual = std::getenv("TZ"))
            FAnterior = atual;
        setenv("TZ", fuso, 1);
        tzset();
    }
    ~TFusoHorario()
    {
        if (FAnterior)
            setenv("TZ", FAnterior->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> FAnterior;
};
} // namespace

class Relatorios : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const auto& Conta : {Alfa, Beta}) {
            std::vector<TTarifa> Semana(7);
            for (int D = 0; D < 7; ++D) {
                Semana[static_cast<size_t>(D)].Dia = D;
                Semana[static_cast<size_t>(D)].Valor30Ativo = false;
                Semana[static_cast<size_t>(D)].Horas[0] = 1000;
            }
            S.Banco->Tarifas().Salvar(Conta.EmpresaId, Semana);
        }
        Ana.Nome = "Ana";
        Bia.Nome = "Bia";

        const int64_t Carla = NovoMensalista(Alfa, "Carla", 20000, "2027-01-10", {"CAR1A11", "CAR2B22"});
        NovoMensalista(Alfa, "Davi", 15000, "2027-01-18", {});
        NovoMensalista(Alfa, "Eva", 10000, "2027-01-10", {});
        const int64_t Fabio = NovoMensalista(Alfa, "Fabio", 8000, "", {});
        NovoMensalista(Alfa, "Gil", 5000, "", {}, false);
        const int64_t Hugo = NovoMensalista(Beta, "Hugo", 9000, "", {});
        ReceberMensalidade(Alfa, Carla, "2027-01", 20000);
        ReceberMensalidade(Alfa, Fabio, "2027-01", 8000);
        ReceberMensalidade(Beta, Hugo, "2027-01", 9000);
        auto ContratoDoFabio = S.Banco->Mensalistas().PorId(Alfa.EmpresaId, Fabio);
        ContratoDoFabio->Ativo = false;
        S.Banco->Mensalistas().Salvar(*ContratoDoFabio);

        const int64_t Agua = NovoProduto(Alfa, "Água", "V", 400, 6000, 5000);
        const int64_t Chocolate = NovoProduto(Alfa, "Chocolate", "V", 500, 1000, 0);
        NovoProduto(Alfa, "Bala", "V", 100, 3000, 1000);
        const int64_t Lavagem = NovoProduto(Alfa, "Lavagem", "S", 3000, 0, 0);
        NovoProduto(Alfa, "Chaveiro", "V", 1500, 0, 0, false);
        const int64_t AguaBeta = NovoProduto(Beta, "Água", "V", 400, 6000, 0);

        const auto Caixa = AbrirCaixa(*S.Ambiente, Alfa.EmpresaId, Estacao, Ana, 5000);
        ASSERT_TRUE(Caixa.Ok());
        const int64_t A = Entrar(Alfa, "AAA1A11", Ana);
        Passar(50);
        Fechar(Alfa, A, Ana, "dinheiro", 5000);
        Passar(5);
        ASSERT_TRUE(Movimentar(*S.Ambiente, Alfa.EmpresaId, Caixa->Caixa.Id, "sangria", 2000, "").Ok());
        Passar(5);
        ASSERT_TRUE(FecharCaixa(*S.Ambiente, Alfa.EmpresaId, Caixa->Caixa.Id, Ana, TContagem{3500, ""}).Ok());
        Passar(14 * 60 + 30);
        const int64_t B = Entrar(Alfa, "BBB2B22", Bia);
        Lancar(Alfa, B, Chocolate, 1000, Bia);
        Passar(50);
        Fechar(Alfa, B, Bia, "pix", 1500);
        Passar(9 * 60 + 40);
        const int64_t C = Entrar(Alfa, "CCC3C33", Ana);
        Lancar(Alfa, C, Lavagem, 1000, Ana);
        Lancar(Alfa, C, Agua, 2500, Ana);
        Passar(50);
        Fechar(Alfa, C, Ana, "credito", 5000);
        Passar(10);
        const int64_t D = Entrar(Alfa, "DDD4D44", Ana);
        Lancar(Alfa, D, Agua, 1000, Ana);
        const int64_t E = Entrar(Beta, "EEE5E55", Ana);
        Lancar(Beta, E, AguaBeta, 1000, Ana);
        Passar(50);
        Fechar(Beta, E, Ana, "dinheiro", 1400);

        S.NovoUsuario(Alfa.EmpresaId, "joao", "1234", "operador");
        Admin = S.EntrarETrocar(Alfa)["access_token"];
        AdminBeta = S.EntrarETrocar(Beta)["access_token"];
        Operador = S.Entrar(Alfa.Chave, "joao", "1234")["access_token"];
    }

    void Passar(int minutos) { S.Relogio.Avancar(minutos * 60); }

    int64_t Entrar(const TContaCriada& conta, const std::string& placa, const TUsuario& quem)
    {
        const auto Feita
            = ::Entrar(*S.Ambiente, TNovaEntrada{conta.EmpresaId, placa, "", "", "", std::nullopt, Estacao, quem});
        EXPECT_TRUE(Feita.Ok());
        return Feita.Ok() ? Feita->Ticket.Id : 0;
    }

    int64_t NovoMensalista(const TContaCriada& conta, const std::string& nome, int64_t valor,
        const std::string& validoAte, const std::vector<std::string>& placas, bool ativo = true)
    {
        TMensalista M;
        M.EmpresaId = conta.EmpresaId;
        M.Nome = nome;
        M.Valor = valor;
        M.ValidoAte = validoAte;
        M.Ativo = ativo;
        M.Id = S.Banco->Mensalistas().Criar(M);
        for (const std::string& Placa : placas)
            S.Banco->Mensalistas().AdicionarVeiculo(TVeiculoMensalista{0, conta.EmpresaId, M.Id, Placa, "", ""});
        return M.Id;
    }

    void ReceberMensalidade(
        const TContaCriada& conta, int64_t mensalistaId, const std::string& competencia, int64_t valor)
    {
        const auto Recebida = ::ReceberMensalidade(*S.Ambiente,
            TPedidoMensalidade{conta.EmpresaId, mensalistaId, Estacao, Ana,
                TDadosMensalidade{competencia, valor, FormaDoTipo(conta, "dinheiro"), false}});
        ASSERT_TRUE(Recebida.Ok()) << Recebida.Recusa().Mensagem;
    }

    int64_t NovoProduto(const TContaCriada& conta, const std::string& descricao, const std::string& tipo, int64_t preco,
        int64_t estoque, int64_t minimo, bool controlaEstoque = true)
    {
        TProduto P;
        P.EmpresaId = conta.EmpresaId;
        P.Descricao = descricao;
        P.Tipo = tipo;
        P.Preco = preco;
        P.ControlaEstoque = tipo == "V" && controlaEstoque;
        P.Estoque = estoque;
        P.EstoqueMinimo = minimo;
        return S.Banco->Produtos().Criar(P);
    }

    void Lancar(
        const TContaCriada& conta, int64_t ticketId, int64_t produtoId, int64_t quantidade, const TUsuario& quem)
    {
        const auto Lancado = LancarItem(
            *S.Ambiente, TPedidoItem{conta.EmpresaId, ticketId, quem, TNovoItem{produtoId, quantidade, {}}});
        ASSERT_TRUE(Lancado.Ok()) << Lancado.Recusa().Mensagem;
    }

    int64_t FormaDoTipo(const TContaCriada& conta, const std::string& tipo)
    {
        for (const auto& F : S.Banco->FormasPagamento().Listar(conta.EmpresaId, false))
            if (F.Tipo == tipo)
                return F.Id;
        return 0;
    }

    void Fechar(
        const TContaCriada& conta, int64_t ticketId, const TUsuario& quem, const std::string& tipo, int64_t valor)
    {
        const int64_t FormaId = FormaDoTipo(conta, tipo);
        TPedidoFechamento Pedido;
        Pedido.EmpresaId = conta.EmpresaId;
        Pedido.TicketId = ticketId;
        Pedido.Estacao = Estacao;
        Pedido.Operador = quem;
        Pedido.Dados = TDadosFechamento{{{FormaId, valor}}, ""};
        const auto Fechado = ::Fechar(*S.Ambiente, Pedido);
        ASSERT_TRUE(Fechado.Ok()) << Fechado.Recusa().Mensagem;
    }

    TResultadoHttp Relatorio(
        const std::string& tipo, const std::string& de, const std::string& ate, const std::string& token = "")
    {
        return S.Get("/relatorios/" + tipo + "?de=" + de + "&ate=" + ate,
            S.Com(token == AdminBeta ? Beta.Chave : Alfa.Chave, token.empty() ? Admin : token));
    }

    static std::map<std::string, std::string> Resumo(const json& dados)
    {
        std::map<std::string, std::string> Itens;
        for (const auto& Item : dados["resumo"])
            Itens[Item["rotulo"]] = Item["valor"];
        return Itens;
    }

    TServidorTeste S;
    TContaCriada Alfa = S.NovaEmpresa("alfa");
    TContaCriada Beta = S.NovaEmpresa("beta");
    TUsuario Ana, Bia;
    std::string Admin, AdminBeta, Operador;
    const std::string Estacao = "CAIXA1-001122334455";
};

TEST_F(Relatorios, CadaRelatorioSomaOQueAconteceuNoPeriodo)
{
    struct TCaso {
        const char* Tipo;
        const char* Titulo;
        json Linhas;
        std::map<std::string, std::string> Resumo; // items that must be there with this value
    };
    const std::vector<TCaso> Casos{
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
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Tipo);
        const auto R = Relatorio(Caso.Tipo, "2027-01-15", "2027-01-16");
        ASSERT_EQ(R.Status, 200) << R.Bruto;
        const json& Dados = R.Corpo["data"];
        EXPECT_EQ(Dados["titulo"], Caso.Titulo);
        EXPECT_EQ(Dados["periodo"], json({{"de", "2027-01-15"}, {"ate", "2027-01-16"}}));
        ASSERT_FALSE(Dados["colunas"].empty());
        for (const auto& Linha : Dados["linhas"])
            for (const auto& Coluna : Dados["colunas"])
                EXPECT_TRUE(Linha.contains(Coluna["chave"].get<std::string>())) << Coluna;
        if (!Caso.Linhas.is_null()) {
            EXPECT_EQ(Dados["linhas"], Caso.Linhas);
        }
        const auto Itens = Resumo(Dados);
        for (const auto& [Rotulo, Valor] : Caso.Resumo)
            EXPECT_EQ(Itens.count(Rotulo) ? Itens.at(Rotulo) : "(falta)", Valor) << Rotulo;
    }
}

TEST_F(Relatorios, CaixaMostraOFechamentoDeCadaGaveta)
{
    const auto R = Relatorio("caixa", "2027-01-15", "2027-01-15");
    ASSERT_EQ(R.Status, 200) << R.Bruto;
    ASSERT_EQ(R.Corpo["data"]["linhas"].size(), 1u);
    json Linha = R.Corpo["data"]["linhas"][0];
    Linha.erase("numero");
    EXPECT_EQ(Linha, json::parse(R"({"estacao": "CAIXA1-001122334455", "aberto_em": "15/01/2027 08:00",
        "aberto_por": "Ana", "fechado_em": "15/01/2027 09:00", "fechado_por": "Ana", "abertura": 50.0,
        "esperado": 40.0, "contado": 35.0, "diferenca": -5.0})"));
}

TEST_F(Relatorios, FaturamentoBateComOsPagamentosDosTicketsFechados)
{
    const auto Fechados = FechadosNoPeriodo(*S.Ambiente, Alfa.EmpresaId, "2027-01-15", "2027-01-16");
    ASSERT_TRUE(Fechados.Ok());
    int64_t Pago = 0;
    for (const TTicket& T : Fechados.Valor())
        for (const TPagamento& P : S.Banco->Tickets().Pagamentos(Alfa.EmpresaId, T.Id))
            Pago += P.Valor;
    ASSERT_EQ(Pago, 7500) << "o troco do dinheiro não é faturamento";

    const auto R = Relatorio("faturamento", "2027-01-15", "2027-01-16");
    ASSERT_EQ(R.Status, 200) << R.Bruto;
    double Linhas = 0;
    for (const auto& Linha : R.Corpo["data"]["linhas"])
        Linhas += Linha["total"].get<double>();
    EXPECT_DOUBLE_EQ(Linhas * 100, static_cast<double>(Pago));
    EXPECT_EQ(Resumo(R.Corpo["data"])["Faturamento"], "R$ 75,00");

    // What the items report sold is the revenue's "produtos" column.
    double ProdutosNoFaturamento = 0;
    for (const auto& Linha : R.Corpo["data"]["linhas"])
        ProdutosNoFaturamento += Linha["produtos"].get<double>();
    const auto Produtos = Relatorio("produtos", "2027-01-15", "2027-01-16");
    ASSERT_EQ(Produtos.Status, 200) << Produtos.Bruto;
    double Vendido = 0;
    for (const auto& Linha : Produtos.Corpo["data"]["linhas"])
        Vendido += Linha["valor"].get<double>();
    EXPECT_DOUBLE_EQ(Vendido, ProdutosNoFaturamento);
    EXPECT_GT(Vendido, 0.0);
}

TEST_F(Relatorios, DiasEHorasSaoOsDoFusoDoEstacionamento)
{
    // 3 hours behind UTC: B leaves on the 15th at 21:20 and the entries came at 05h, 20h, 07h and 08h.
    TFusoHorario Fuso("<-03>3");
    const auto Dia15 = Relatorio("faturamento", "2027-01-15", "2027-01-15");
    ASSERT_EQ(Dia15.Status, 200) << Dia15.Bruto;
    ASSERT_EQ(Dia15.Corpo["data"]["linhas"].size(), 1u);
    EXPECT_EQ(Dia15.Corpo["data"]["linhas"][0]["tickets"], 2);
    const auto Patio = Relatorio("patio", "2027-01-15", "2027-01-16");
    const json& Grafico = Patio.Corpo["data"]["grafico"];
    ASSERT_EQ(Grafico["valores"].size(), 24u) << Patio.Bruto;
    std::vector<int> Horas;
    for (size_t H = 0; H < 24; ++H)
        if (Grafico["valores"][H].get<double>() > 0)
            Horas.push_back(static_cast<int>(H));
    EXPECT_EQ(Horas, (std::vector<int>{5, 7, 8, 20}));
    EXPECT_EQ(Grafico["rotulos"][5], "05h");
}

TEST_F(Relatorios, GraficosDoFaturamentoEDoPatio)
{
    const auto Faturamento = Relatorio("faturamento", "2027-01-15", "2027-01-16");
    EXPECT_EQ(Faturamento.Corpo["data"]["grafico"],
        json::parse(R"({"titulo": "Faturamento por dia", "tipo": "barras", "rotulos": ["15/01", "16/01"],
            "valores": [10.0, 65.0]})"));
    for (const char* Tipo : {"caixa", "operadores"})
        EXPECT_FALSE(Relatorio(Tipo, "2027-01-15", "2027-01-16").Corpo["data"].contains("grafico")) << Tipo;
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
    const std::vector<TCaso> Casos{
        {"366 dias", "faturamento", "2027-01-01", "2028-01-01", 200, ""},
        {"367 dias", "faturamento", "2027-01-01", "2028-01-02", 422, "O período pode ter no máximo 366 dias."},
        {"de depois de ate", "patio", "2027-01-16", "2027-01-15", 422, "A data inicial não pode ser depois da final."},
        {"sem periodo", "caixa", "", "", 422, "Informe um período válido."},
        {"dia que não existe", "operadores", "2027-02-30", "2027-03-01", 422, "Informe um período válido."},
        {"desconhecido", "estoque", "2027-01-15", "2027-01-16", 404, "Relatório desconhecido."},
    };
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        const auto R = Relatorio(Caso.Tipo, Caso.De, Caso.Ate);
        EXPECT_EQ(R.Status, Caso.Status) << R.Bruto;
        if (!Caso.Mensagem.empty()) {
            EXPECT_EQ(R.Corpo["erro"]["mensagem"], Caso.Mensagem);
        }
    }

    for (const char* Tipo : {"faturamento", "patio", "produtos", "mensalistas", "caixa", "operadores"})
        EXPECT_EQ(Relatorio(Tipo, "2027-01-15", "2027-01-16", Operador).Status, 403) << Tipo;

    const auto Vazio = Relatorio("operadores", "2026-01-01", "2026-01-31");
    ASSERT_EQ(Vazio.Status, 200);
    EXPECT_TRUE(Vazio.Corpo["data"]["linhas"].empty());
    EXPECT_EQ(Resumo(Vazio.Corpo["data"])["Total recebido"], "R$ 0,00");

    // The other company sees its own ticket only, and nothing of the first company's drawer or operators.
    const auto DaOutra = Relatorio("faturamento", "2027-01-15", "2027-01-16", AdminBeta);
    ASSERT_EQ(DaOutra.Status, 200) << DaOutra.Bruto;
    EXPECT_EQ(Resumo(DaOutra.Corpo["data"])["Faturamento"], "R$ 14,00");
    EXPECT_EQ(Resumo(DaOutra.Corpo["data"])["Tickets fechados"], "1");
    EXPECT_TRUE(Relatorio("caixa", "2027-01-15", "2027-01-16", AdminBeta).Corpo["data"]["linhas"].empty());
    const auto Operadores = Relatorio("operadores", "2027-01-15", "2027-01-16", AdminBeta);
    ASSERT_EQ(Operadores.Corpo["data"]["linhas"].size(), 1u);
    EXPECT_EQ(Operadores.Corpo["data"]["linhas"][0]["sangrias"], 0.0);
    EXPECT_EQ(Operadores.Corpo["data"]["linhas"][0]["caixas"], 0);
}

TEST_F(Relatorios, ProdutosEMensalistasNoPeriodoVazioENaOutraEmpresa)
{
    // With nothing sold or paid the stock and the contracts are still there, at zero.
    const auto Produtos = Relatorio("produtos", "2026-01-01", "2026-01-31");
    ASSERT_EQ(Produtos.Status, 200) << Produtos.Bruto;
    std::vector<std::string> Nomes;
    for (const auto& Linha : Produtos.Corpo["data"]["linhas"]) {
        Nomes.push_back(Linha["produto"]);
        EXPECT_EQ(Linha["valor"], 0.0) << Linha;
    }
    EXPECT_EQ(Nomes, (std::vector<std::string>{"Bala", "Chocolate", "Água"}));
    EXPECT_EQ(Resumo(Produtos.Corpo["data"])["Total vendido"], "R$ 0,00");

    const auto Mensalistas = Relatorio("mensalistas", "2026-01-01", "2026-01-31");
    ASSERT_EQ(Mensalistas.Status, 200) << Mensalistas.Bruto;
    Nomes.clear();
    for (const auto& Linha : Mensalistas.Corpo["data"]["linhas"])
        Nomes.push_back(Linha["mensalista"]);
    EXPECT_EQ(Nomes, (std::vector<std::string>{"Carla", "Davi", "Eva"})) << "Fabio nada pagou neste período";
    EXPECT_EQ(Resumo(Mensalistas.Corpo["data"])["Total recebido"], "R$ 0,00");

    const auto ProdutosBeta = Relatorio("produtos", "2027-01-15", "2027-01-16", AdminBeta);
    ASSERT_EQ(ProdutosBeta.Status, 200) << ProdutosBeta.Bruto;
    ASSERT_EQ(ProdutosBeta.Corpo["data"]["linhas"].size(), 1u);
    EXPECT_EQ(ProdutosBeta.Corpo["data"]["linhas"][0]["quantidade"], 1.0);
    EXPECT_EQ(Resumo(ProdutosBeta.Corpo["data"])["Total vendido"], "R$ 4,00");
    const auto MensalistasBeta = Relatorio("mensalistas", "2027-01-15", "2027-01-16", AdminBeta);
    ASSERT_EQ(MensalistasBeta.Corpo["data"]["linhas"].size(), 1u);
    EXPECT_EQ(MensalistasBeta.Corpo["data"]["linhas"][0]["mensalista"], "Hugo");
    EXPECT_EQ(Resumo(MensalistasBeta.Corpo["data"])["Total recebido"], "R$ 90,00");
}
