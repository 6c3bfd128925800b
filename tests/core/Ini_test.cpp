#include <QFile>
#include <gtest/gtest.h>

#include "Rvx.Ini.h"

namespace {

class IniTest : public ::testing::Test {
protected:
    void SetUp() override { QFile::remove(QString::fromStdString(ArquivoIni())); }
    void TearDown() override { QFile::remove(QString::fromStdString(ArquivoIni())); }
};

TEST_F(IniTest, ArquivoFicaAoLadoDoProgramaComExtensaoIni)
{
    const std::string arquivo = ArquivoIni();
    EXPECT_TRUE(arquivo.ends_with("/t_core_Ini_test.ini")) << arquivo;
}

TEST_F(IniTest, UltimoLoginAparadoIdaEVolta)
{
    EXPECT_EQ(LerUltimoLogin(), "");
    GravarUltimoLogin("  joão.silva \t");
    EXPECT_EQ(LerUltimoLogin(), "joão.silva");
    EXPECT_EQ(LerIni("Login", "Usuario"), "joão.silva");
    EXPECT_EQ(LerIni("Login", "Outra"), "");
}

TEST_F(IniTest, SecoesIndependentes)
{
    GravarIni("Empresa", "Chave", "k-123");
    GravarUltimoLogin("ana");
    EXPECT_EQ(LerIni("Empresa", "Chave"), "k-123");
    EXPECT_EQ(LerUltimoLogin(), "ana");
}

} // namespace
