// The command line's bulk company creation: every line is a usable company.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "BancoSqlite.h"
#include "Comandos.h"
#include "Cripto.h"

namespace {
namespace fs = std::filesystem;

class ComandosTeste : public ::testing::Test {
protected:
    void SetUp() override
    {
        FPasta = fs::temp_directory_path() / ("tarvola-cmd-" + TokenAleatorio(6));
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

    std::vector<std::vector<std::string>> Linhas() const
    {
        std::vector<std::vector<std::string>> Resultado;
        std::istringstream Texto(FSaida.str());
        for (std::string Linha; std::getline(Texto, Linha);) {
            std::vector<std::string> Campos;
            std::istringstream Partes(Linha);
            for (std::string Campo; std::getline(Partes, Campo, '\t');)
                Campos.push_back(Campo);
            Resultado.push_back(Campos);
        }
        return Resultado;
    }

    fs::path FPasta;
    std::string FBanco;
    std::ostringstream FSaida, FErros;
};

TEST_F(ComandosTeste, LoteCriaUmaEmpresaPorLinhaComChavePropria)
{
    ASSERT_EQ(Rodar({"criar-empresa", "--nome", "Carga", "--login", "admin", "--quantidade", "3"}), 0) << FErros.str();
    const auto L = Linhas();
    ASSERT_EQ(L.size(), 3u) << FSaida.str();
    TBancoSqlite Banco(FBanco);
    for (size_t I = 0; I < L.size(); ++I) {
        ASSERT_EQ(L[I].size(), 4u) << FSaida.str();
        EXPECT_EQ(L[I][2], "admin");
        EXPECT_FALSE(L[I][3].empty());
        const auto Empresa = Banco.Empresas().PorChave(Sha256Hex(L[I][1]));
        ASSERT_TRUE(Empresa) << "linha " << I;
        EXPECT_EQ(std::to_string(Empresa->Id), L[I][0]);
        EXPECT_EQ(Empresa->Cfg.NomeFantasia, "Carga " + std::to_string(I + 1));
    }
}

TEST_F(ComandosTeste, QuantidadeInvalidaNaoCriaNada)
{
    for (const std::string Qtd : {"0", "-2", "abc", "3x", "100001"}) {
        EXPECT_EQ(Rodar({"criar-empresa", "--nome", "Carga", "--login", "admin", "--quantidade", Qtd}), 2) << Qtd;
        EXPECT_TRUE(FSaida.str().empty()) << Qtd;
    }
    TBancoSqlite Banco(FBanco);
    Banco.Migrar();
    EXPECT_TRUE(Banco.Empresas().Listar().empty());
}

TEST_F(ComandosTeste, LoteRecusadoFalhaSemLinhas)
{
    EXPECT_EQ(Rodar({"criar-empresa", "--nome", "Carga", "--login", "nome com espaço", "--quantidade", "4"}), 1);
    EXPECT_TRUE(FSaida.str().empty()) << FSaida.str();
    EXPECT_NE(FErros.str().find("Login inválido"), std::string::npos) << FErros.str();
}

TEST_F(ComandosTeste, SemQuantidadeMantemOAvisoDeUmaEmpresa)
{
    ASSERT_EQ(Rodar({"criar-empresa", "--nome", "Uma", "--login", "admin"}), 0) << FErros.str();
    EXPECT_NE(FSaida.str().find("Chave da empresa: "), std::string::npos);
    EXPECT_NE(FSaida.str().find("Senha provisória: "), std::string::npos);
}
} // namespace
