// The demo company's data: only `preparar-demo` writes it, and with it every vehicle in the
// yard has a real charge to show at its exit, the long stays with their segments.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "BancoDeTeste.h"
#include "Comandos.h"
#include "Cripto.h"
#include "Demonstracao.h"
#include "ServidorTeste.h"

namespace {
namespace fs = std::filesystem;
using nlohmann::json;

TEST(DemonstracaoNoServidor, CadaVeiculoDoPatioTemCobrancaEOsLongosMostramOsTrechos)
{
    // Server with its own database and test clock. The demo data is written straight into that
    // database.
    TServidorTeste s;
    const TContaCriada demo = s.NovaEmpresa("demo");
    // Times in the yard are laid out from the test clock's current reading.
    const TDemonstracaoPreparada feito = PrepararDemonstracao(*s.Banco, demo.EmpresaId, s.Relogio.Agora());
    // One open ticket per demo vehicle.
    ASSERT_EQ(feito.NoPatio.size(), VeiculosDemonstracao().size());
    EXPECT_EQ(feito.FormasCriadas, 0) << "the company was created with the usual methods";
    // The same sign-in-and-change step the other tests use before calling the API.
    const auto token = s.EntrarETrocar(demo)["access_token"].get<std::string>();
    const auto com = s.Com(demo.Chave, token);

    const auto patio = s.Get("/patio", com);
    ASSERT_EQ(patio.Status, 200) << patio.Bruto;
    // The yard listing holds exactly the demo vehicles and nothing else.
    ASSERT_EQ(patio.Corpo["data"].size(), VeiculosDemonstracao().size());
    for (const TVeiculoDemo& v : VeiculosDemonstracao()) {
        SCOPED_TRACE(v.Placa);
        // Finds the demo vehicle's ticket by plate, to read its detail and charge.
        const auto ticket = std::find_if(
            feito.NoPatio.begin(), feito.NoPatio.end(), [&](const TTicket& t) { return t.Placa == v.Placa; });
        ASSERT_NE(ticket, feito.NoPatio.end());
        const auto detalhe = s.Get("/patio/" + std::to_string(ticket->Id), com);
        ASSERT_EQ(detalhe.Status, 200) << detalhe.Bruto;
        const json& calculo = detalhe.Corpo["data"]["calculo"];
        // Every vehicle has something to charge at its exit.
        EXPECT_GT(calculo["valor_total"].get<double>(), 0);
        const json& trechos = calculo["trechos"];
        ASSERT_FALSE(trechos.empty());
        // Short stays are charged by the 30-minute step, so the first segment names it.
        if (v.MinutosNoPatio <= 30) {
            EXPECT_NE(trechos[0]["descricao"].get<std::string>().find("30 min"), std::string::npos) << trechos;
        }
        if (v.MinutosNoPatio > 1440) {
            // A day and more: one segment per day and at least one night.
            EXPECT_GE(trechos.size(), 3u) << trechos;
            EXPECT_TRUE(std::any_of(trechos.begin(), trechos.end(), [](const json& T) {
                // rfind with start 0 is a prefix test: a segment whose description starts with
                // "Pernoite".
                return T["descricao"].get<std::string>().rfind("Pernoite", 0) == 0;
            })) << trechos;
        }
    }
}

// Each test gets its own temporary folder and database, removed in TearDown.
class ComandoDaDemonstracao : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The random suffix keeps concurrent or leftover runs from sharing a folder.
        FPasta = fs::temp_directory_path() / ("tarvola-demo-" + TokenAleatorio(6));
        fs::create_directories(FPasta);
        FBanco = EnderecoDeTeste(FPasta);
    }
    void TearDown() override { fs::remove_all(FPasta); }

    // Every command runs against this test's database and folder. Both captured streams are
    // cleared, so checks see only this run's output.
    int Rodar(std::vector<std::string> args)
    {
        args.insert(args.end(), {"--banco", FBanco, "--pasta", FPasta.string()});
        FSaida.str("");
        FErros.str("");
        return ExecutarComando(args, FSaida, FErros);
    }
    // Creates a company through the command line, then takes the last listed company as its id.
    int64_t CriarEmpresa()
    {
        EXPECT_EQ(Rodar({"criar-empresa", "--nome", "Demonstração", "--login", "admin"}), 0) << FErros.str();
        TBancoSql banco(AbrirConexao(FBanco));
        return banco.Empresas().Listar().back().Id;
    }

    fs::path FPasta;
    std::string FBanco;
    std::ostringstream FSaida, FErros;
};

TEST_F(ComandoDaDemonstracao, SoAEmpresaDaDemonstracaoGanhaTarifasEVeiculosUmaVez)
{
    const int64_t id = CriarEmpresa();
    {
        TBancoSql banco(AbrirConexao(FBanco));
        for (const TTarifa& t : banco.Tarifas().Semana(id))
            EXPECT_EQ(t.Valor30 + t.Horas[0] + t.Diaria, 0) << "criar-empresa charges nothing, day " << t.Dia;
        // No vehicle is in the yard yet.
        EXPECT_TRUE(banco.Tickets().Abertos(id).empty());
    }

    ASSERT_EQ(Rodar({"preparar-demo", "--empresa", std::to_string(id)}), 0) << FErros.str();
    // The first run reports the vehicle as put in the yard.
    EXPECT_NE(FSaida.str().find("No pátio: BRA2E19"), std::string::npos) << FSaida.str();
    ASSERT_EQ(Rodar({"preparar-demo", "--empresa", std::to_string(id)}), 0) << FErros.str();
    // The second run finds it already there instead of adding it again.
    EXPECT_NE(FSaida.str().find("Já estava no pátio: BRA2E19"), std::string::npos) << FSaida.str();

    TBancoSql banco(AbrirConexao(FBanco));
    const auto semana = banco.Tarifas().Semana(id);
    for (const TTarifa& t : semana) {
        SCOPED_TRACE(t.Dia);
        EXPECT_GT(t.Valor30, 0);
        // Prices rise with the length of stay: first hour above 30 minutes, daily above first
        // hour.
        EXPECT_GT(t.Horas[0], t.Valor30);
        EXPECT_GE(t.HorasAtivas(), 2);
        EXPECT_TRUE(t.DiariaAtiva && t.Diaria > t.Horas[0]);
        EXPECT_TRUE(t.NoturnoAtivo && t.Noturno > 0);
    }
    EXPECT_EQ(banco.Tickets().Abertos(id).size(), VeiculosDemonstracao().size()) << "a second run adds none";
    std::vector<std::string> formas;
    for (const TFormaPagamento& f : banco.FormasPagamento().Listar(id, true))
        formas.push_back(f.Tipo);
    // The demo uses the four methods the company already had, in their listing order.
    EXPECT_EQ(formas, (std::vector<std::string>{"dinheiro", "pix", "debito", "credito"}));
    EXPECT_EQ(banco.Produtos().Listar(id, true).size(), CatalogoDemonstracao().size()) << "a second run adds none";
    const auto mensalistas = banco.Mensalistas().Listar(id);
    ASSERT_EQ(mensalistas.size(), 1u) << "a second run adds none";
    EXPECT_EQ(mensalistas[0].Veiculos.size(), 2u);
}

TEST_F(ComandoDaDemonstracao, EmpresaAusenteOuDesconhecidaNaoMudaNada)
{
    const int64_t id = CriarEmpresa();
    // Empty, non-numeric, zero and trailing-garbage ids are usage errors: exit 2 with a message.
    for (const std::string empresa : {"", "abc", "0", "3x"}) {
        EXPECT_EQ(Rodar({"preparar-demo", "--empresa", empresa}), 2) << empresa;
        EXPECT_FALSE(FErros.str().empty());
    }
    // Leaving out --empresa is also exit 2.
    EXPECT_EQ(Rodar({"preparar-demo"}), 2);
    // A well-formed id with no company gives exit 1 and "não encontrada".
    EXPECT_EQ(Rodar({"preparar-demo", "--empresa", std::to_string(id + 1)}), 1);
    EXPECT_NE(FErros.str().find("não encontrada"), std::string::npos) << FErros.str();
    TBancoSql banco(AbrirConexao(FBanco));
    // None of the failed runs put a vehicle in the real company's yard.
    EXPECT_TRUE(banco.Tickets().Abertos(id).empty());
}

} // namespace
