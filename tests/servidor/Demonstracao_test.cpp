// The demo company's data: only `preparar-demo` writes it, and with it every vehicle in the
// yard has a real charge to show at its exit, the long stays with their segments.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "BancoSqlite.h"
#include "Comandos.h"
#include "Cripto.h"
#include "Demonstracao.h"
#include "ServidorTeste.h"

namespace {
namespace fs = std::filesystem;
using nlohmann::json;

TEST(DemonstracaoNoServidor, CadaVeiculoDoPatioTemCobrancaEOsLongosMostramOsTrechos)
{
    TServidorTeste S;
    const TContaCriada Demo = S.NovaEmpresa("demo");
    const TDemonstracaoPreparada Feito = PrepararDemonstracao(*S.Banco, Demo.EmpresaId, S.Relogio.Agora());
    ASSERT_EQ(Feito.NoPatio.size(), VeiculosDemonstracao().size());
    EXPECT_EQ(Feito.FormasCriadas, 0) << "the company was created with the usual methods";
    const auto Token = S.EntrarETrocar(Demo)["access_token"].get<std::string>();
    const auto Com = S.Com(Demo.Chave, Token);

    const auto Patio = S.Get("/patio", Com);
    ASSERT_EQ(Patio.Status, 200) << Patio.Bruto;
    ASSERT_EQ(Patio.Corpo["data"].size(), VeiculosDemonstracao().size());
    for (const TVeiculoDemo& V : VeiculosDemonstracao()) {
        SCOPED_TRACE(V.Placa);
        const auto Ticket = std::find_if(
            Feito.NoPatio.begin(), Feito.NoPatio.end(), [&](const TTicket& T) { return T.Placa == V.Placa; });
        ASSERT_NE(Ticket, Feito.NoPatio.end());
        const auto Detalhe = S.Get("/patio/" + std::to_string(Ticket->Id), Com);
        ASSERT_EQ(Detalhe.Status, 200) << Detalhe.Bruto;
        const json& Calculo = Detalhe.Corpo["data"]["calculo"];
        EXPECT_GT(Calculo["valor_total"].get<double>(), 0);
        const json& Trechos = Calculo["trechos"];
        ASSERT_FALSE(Trechos.empty());
        if (V.MinutosNoPatio <= 30) {
            EXPECT_NE(Trechos[0]["descricao"].get<std::string>().find("30 min"), std::string::npos) << Trechos;
        }
        if (V.MinutosNoPatio > 1440) {
            // A day and more: one segment per day and at least one night.
            EXPECT_GE(Trechos.size(), 3u) << Trechos;
            EXPECT_TRUE(std::any_of(Trechos.begin(), Trechos.end(), [](const json& T) {
                return T["descricao"].get<std::string>().rfind("Pernoite", 0) == 0;
            })) << Trechos;
        }
    }
}

class ComandoDaDemonstracao : public ::testing::Test {
protected:
    void SetUp() override
    {
        FPasta = fs::temp_directory_path() / ("tarvola-demo-" + TokenAleatorio(6));
        fs::create_directories(FPasta);
        FBanco = (FPasta / "t.db").string();
    }
    void TearDown() override { fs::remove_all(FPasta); }

    int Rodar(std::vector<std::string> Args)
    {
        Args.insert(Args.end(), {"--banco", FBanco});
        FSaida.str("");
        FErros.str("");
        return ExecutarComando(Args, FSaida, FErros);
    }
    int64_t CriarEmpresa()
    {
        EXPECT_EQ(Rodar({"criar-empresa", "--nome", "Demonstração", "--login", "admin"}), 0) << FErros.str();
        TBancoSqlite Banco(FBanco);
        return Banco.Empresas().Listar().back().Id;
    }

    fs::path FPasta;
    std::string FBanco;
    std::ostringstream FSaida, FErros;
};

TEST_F(ComandoDaDemonstracao, SoAEmpresaDaDemonstracaoGanhaTarifasEVeiculosUmaVez)
{
    const int64_t Id = CriarEmpresa();
    {
        TBancoSqlite Banco(FBanco);
        for (const TTarifa& T : Banco.Tarifas().Semana(Id))
            EXPECT_EQ(T.Valor30 + T.Horas[0] + T.Diaria, 0) << "criar-empresa charges nothing, day " << T.Dia;
        EXPECT_TRUE(Banco.Tickets().Abertos(Id).empty());
    }

    ASSERT_EQ(Rodar({"preparar-demo", "--empresa", std::to_string(Id)}), 0) << FErros.str();
    EXPECT_NE(FSaida.str().find("No pátio: BRA2E19"), std::string::npos) << FSaida.str();
    ASSERT_EQ(Rodar({"preparar-demo", "--empresa", std::to_string(Id)}), 0) << FErros.str();
    EXPECT_NE(FSaida.str().find("Já estava no pátio: BRA2E19"), std::string::npos) << FSaida.str();

    TBancoSqlite Banco(FBanco);
    const auto Semana = Banco.Tarifas().Semana(Id);
    for (const TTarifa& T : Semana) {
        SCOPED_TRACE(T.Dia);
        EXPECT_GT(T.Valor30, 0);
        EXPECT_GT(T.Horas[0], T.Valor30);
        EXPECT_GE(T.HorasAtivas(), 2);
        EXPECT_TRUE(T.DiariaAtiva && T.Diaria > T.Horas[0]);
        EXPECT_TRUE(T.NoturnoAtivo && T.Noturno > 0);
    }
    EXPECT_EQ(Banco.Tickets().Abertos(Id).size(), VeiculosDemonstracao().size()) << "a second run adds none";
    std::vector<std::string> Formas;
    for (const TFormaPagamento& F : Banco.FormasPagamento().Listar(Id, true))
        Formas.push_back(F.Tipo);
    EXPECT_EQ(Formas, (std::vector<std::string>{"dinheiro", "pix", "debito", "credito"}));
    EXPECT_EQ(Banco.Produtos().Listar(Id, true).size(), CatalogoDemonstracao().size()) << "a second run adds none";
    const auto Mensalistas = Banco.Mensalistas().Listar(Id);
    ASSERT_EQ(Mensalistas.size(), 1u) << "a second run adds none";
    EXPECT_EQ(Mensalistas[0].Veiculos.size(), 2u);
}

TEST_F(ComandoDaDemonstracao, EmpresaAusenteOuDesconhecidaNaoMudaNada)
{
    const int64_t Id = CriarEmpresa();
    for (const std::string Empresa : {"", "abc", "0", "3x"}) {
        EXPECT_EQ(Rodar({"preparar-demo", "--empresa", Empresa}), 2) << Empresa;
        EXPECT_FALSE(FErros.str().empty());
    }
    EXPECT_EQ(Rodar({"preparar-demo"}), 2);
    EXPECT_EQ(Rodar({"preparar-demo", "--empresa", std::to_string(Id + 1)}), 1);
    EXPECT_NE(FErros.str().find("não encontrada"), std::string::npos) << FErros.str();
    TBancoSqlite Banco(FBanco);
    EXPECT_TRUE(Banco.Tickets().Abertos(Id).empty());
}

} // namespace
