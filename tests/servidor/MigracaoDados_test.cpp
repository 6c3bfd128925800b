// Upgrades keep the data: a database as version 1.5.4 wrote it (schema step 12, the rows in
// migracoes/schema-12.sql) goes through every later schema step on the engine under
// test, and each row is still read back as the server reads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>

#include "BancoDeTeste.h"
#include "Cripto.h"
#include "Migracoes.h"

namespace {
namespace fs = std::filesystem;

std::string Fixture(const char* nome)
{
    std::ifstream arquivo(fs::path(TARVOLA_MIGRACOES) / nome);
    std::stringstream texto;
    texto << arquivo.rdbuf();
    return texto.str();
}

int64_t Soma(const std::vector<TPagamento>& pagamentos)
{
    return std::accumulate(
        pagamentos.begin(), pagamentos.end(), int64_t{0}, [](int64_t s, const TPagamento& p) { return s + p.Valor; });
}

class MigracaoDados : public ::testing::Test {
protected:
    void SetUp() override
    {
        FPasta = fs::temp_directory_path() / ("tarvola-migracao-" + TokenAleatorio(6));
        fs::create_directories(FPasta);
        Banco = BancoDeTeste(FPasta);
        AplicarMigracoes(Banco->Conexao(), 12);
        const std::string linhas = Fixture("schema-12.sql");
        ASSERT_FALSE(linhas.empty());
        Banco->Conexao().Executar(linhas);
        Banco->Migrar();
    }
    void TearDown() override
    {
        Banco.reset();
        fs::remove_all(FPasta);
    }

    fs::path FPasta;
    std::unique_ptr<TBancoSql> Banco;
};

TEST_F(MigracaoDados, BancoDa154PassaPorTodosOsPassosESeLe)
{
    const auto empresa = Banco->Empresas().PorId(1);
    ASSERT_TRUE(empresa);
    EXPECT_EQ(empresa->Cfg.NomeFantasia, "Estacionamento Legado");
    EXPECT_EQ(empresa->Status, "ativa");

    const auto admin = Banco->Usuarios().PorLogin(1, "ADMIN");
    ASSERT_TRUE(admin);
    EXPECT_EQ(admin->Nome, "Ana Admin");
    EXPECT_EQ(admin->Perfil, "admin");
    EXPECT_FALSE(admin->DeveTrocarSenha);
    const auto caixa1 = Banco->Usuarios().PorLogin(1, "caixa1");
    ASSERT_TRUE(caixa1);
    EXPECT_EQ(caixa1->Perfil, "operador");

    // Tickets: two closed (one with an item, one corrected), one still in the yard.
    const auto t1 = Banco->Tickets().PorId(1, 1);
    ASSERT_TRUE(t1);
    EXPECT_EQ(t1->Status, "finalizado");
    EXPECT_EQ(t1->Saida, 1717327200);
    EXPECT_EQ(t1->ValorTotal, 1900);
    EXPECT_EQ(t1->ValorProdutos, 400);
    const auto p1 = Banco->Tickets().Pagamentos(1, 1);
    ASSERT_EQ(p1.size(), 2u);
    EXPECT_EQ(Soma(p1), 1900);
    EXPECT_EQ(p1[0].Recebido, 2000);
    const auto p2 = Banco->Tickets().Pagamentos(1, 2);
    ASSERT_EQ(p2.size(), 2u);
    EXPECT_EQ(Soma(p2), 2000);
    EXPECT_TRUE(p2[1].Ajuste);
    ASSERT_EQ(Banco->Tickets().Correcoes(1, 2).size(), 1u);
    const auto abertos = Banco->Tickets().Abertos(1);
    ASSERT_EQ(abertos.size(), 1u);
    EXPECT_EQ(abertos[0].Placa, "LEG1A23");

    // Drawers: the closed one with its sums and movements, the open one still the workstation's.
    const auto fechado = Banco->Caixas().PorId(1, 1);
    ASSERT_TRUE(fechado);
    EXPECT_EQ(fechado->Status, "fechado");
    EXPECT_EQ(fechado->Diferenca, -500);
    EXPECT_EQ(fechado->Observacao, "faltou troco");
    EXPECT_EQ(Banco->Caixas().Pagamentos(1).size(), 4u);
    EXPECT_EQ(Banco->Caixas().Movimentos(1).size(), 1u);
    EXPECT_EQ(Banco->Caixas().Tickets(1).size(), 2u);
    const auto aberto = Banco->Caixas().Aberto(1, "CAIXA1-001122334455");
    ASSERT_TRUE(aberto);
    EXPECT_EQ(aberto->Id, 2);
    EXPECT_EQ(aberto->Abertura, 10000);
}

} // namespace
