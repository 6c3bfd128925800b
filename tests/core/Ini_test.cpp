/*
 * Tests the INI settings helpers. The file sits beside the test executable and is named after it,
 * and values are trimmed on write and read back per section and key. PastaDaEstacao chooses
 * between the program's folder and a per-user folder, depending on how the program was installed
 * and whether its folder is writable.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include "Rvx.Ini.h"
#include "Rvx.Programa.h"

namespace {

class IniTest : public ::testing::Test {
protected:
    // Removing the file before and after each test means every test starts from an absent file,
    // where any key reads as empty.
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
    // The leading spaces and the trailing tab are trimmed before storing.
    GravarUltimoLogin("  joão.silva \t");
    EXPECT_EQ(LerUltimoLogin(), "joão.silva");
    // The last login is kept under section Login, key Usuario; other keys in that section stay
    // empty.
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

// Where the settings (and the workstation's other files) live, by how the program was installed.
TEST(PastaDaEstacaoTest, PacotePortatilOuAmbos)
{
    struct TCaso {
        const char* Nome;
        bool EntradaDoMenu; // ../share/applications/tarvola.desktop, as the package installs it
        bool IniAoLado;
        bool PastaSomenteLeitura;
        bool NaPastaDoUsuario;
    };
    const TCaso casos[] = {
        {"pacote", true, false, false, true},
        {"portátil", false, false, false, false},
        {"pacote com tarvola.ini ao lado", true, true, false, false},
        {"cópia numa pasta sem escrita", false, false, true, true},
        {"pacote com tarvola.ini numa pasta sem escrita", true, true, true, true},
    };
    for (const TCaso& caso : casos) {
        // Permission bits do not restrict root, so the read-only cases would fail for the wrong
        // reason.
        if (caso.PastaSomenteLeitura && geteuid() == 0)
            continue; // root writes anywhere
        QTemporaryDir raiz;
        const QDir prefixo(raiz.path());
        prefixo.mkpath("usr/bin");
        const QString programa = prefixo.filePath("usr/bin/tarvola");
        // An empty file is enough, since only its presence matters.
        QFile(programa).open(QIODevice::WriteOnly);
        if (caso.EntradaDoMenu) {
            prefixo.mkpath("usr/share/applications");
            QFile(prefixo.filePath("usr/share/applications/tarvola.desktop")).open(QIODevice::WriteOnly);
        }
        if (caso.IniAoLado)
            QFile(prefixo.filePath("usr/bin/tarvola.ini")).open(QIODevice::WriteOnly);
        if (caso.PastaSomenteLeitura)
            QFile::setPermissions(prefixo.filePath("usr/bin"), QFile::ReadOwner | QFile::ExeOwner);
        const QString usuario = prefixo.filePath("home/.config/Tarvola");
        // The program's folder is chosen for a portable copy and for a package with an ini beside
        // the program. The user folder is chosen for a plain package and whenever the program's
        // folder cannot be written.
        EXPECT_EQ(PastaDaEstacao(programa, usuario), caso.NaPastaDoUsuario ? usuario : prefixo.filePath("usr/bin"))
            << caso.Nome;
        // Write permission is restored so QTemporaryDir can delete the tree.
        QFile::setPermissions(prefixo.filePath("usr/bin"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

} // namespace
