/*
 * Tests the resume-code store. SalvarRetomada seals a code together with its write time into a
 * file, using a per-user key file. LerRetomada returns the code only when the seal opens with that
 * key, the text has the expected shape and the write time is within the allowed window. Each
 * environment bundles the data file, the key file and an injected clock, so tests move time
 * without waiting. Every read, successful or not, deletes the data file.
 */
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Rvx.Retomada.h"

namespace {

class RetomadaTest : public ::testing::Test {
protected:
    // Changing pastaChave gives a different key file, as another user would have.
    TAmbienteRetomada Ambiente(const QDateTime& agora, const QString& pastaChave = "usuario") const
    {
        // The clock always returns agora, so a read sees exactly the offset the test chose.
        return {FPasta.filePath("app.retomada").toStdString(),
            FPasta.filePath(pastaChave + "/tarvola/retomada.chave").toStdString(), [agora] { return agora; }};
    }
    bool ArquivoExiste() const { return QFileInfo::exists(FPasta.filePath("app.retomada")); }

    QTemporaryDir FPasta;
    const QDateTime FEscrita{QDate(2024, 3, 9), QTime(14, 30, 0)};
};

TEST_F(RetomadaTest, JanelaDeTempoDoCodigo)
{
    struct Caso {
        int SegundosDepois;
        std::string Esperado;
    };
    // Worked: the code is accepted from 60 seconds before the write moment to 600 seconds after
    // it, both ends included; 601 s after or 61 s before gives an empty string.
    const std::vector<Caso> casos = {
        {0, "cod-123"},
        {9 * 60 + 59, "cod-123"},
        {10 * 60, "cod-123"},
        {10 * 60 + 1, ""},
        {-60, "cod-123"},
        {-61, ""},
        {-120, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.SegundosDepois);
        SalvarRetomada("cod-123", Ambiente(FEscrita));
        ASSERT_TRUE(ArquivoExiste());
        EXPECT_EQ(LerRetomada(Ambiente(FEscrita.addSecs(c.SegundosDepois))), c.Esperado);
        // The file is removed by each read, so the next case writes it afresh.
        EXPECT_FALSE(ArquivoExiste());
    }
}

TEST_F(RetomadaTest, FormaDoTextoSelado)
{
    struct Caso {
        std::string Texto;
        std::string Esperado;
    };
    // GravarTextoRetomada seals the text as given, which lets the test reach the reader's checks
    // on the plain text. The stamp must be 14 digits with the separator right after it, and it
    // must be a real date and hour. Everything after the first separator is returned whole, even
    // if it contains more separators.
    const std::vector<Caso> casos = {
        {"20240309143000|código|com|barras", "código|com|barras"},
        {"20240309143000|", ""},
        {"2024030914300|abc", ""}, // separator at 14
        {"202403091430000|abc", ""}, // separator at 16
        {"2024030914300x|abc", ""},
        {"20240230143000|abc", ""}, // 30 February
        {"20240309253000|abc", ""},
        {"", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Texto);
        ASSERT_TRUE(GravarTextoRetomada(c.Texto, Ambiente(FEscrita)));
        EXPECT_EQ(LerRetomada(Ambiente(FEscrita)), c.Esperado);
        EXPECT_FALSE(ArquivoExiste());
    }
}

TEST_F(RetomadaTest, ArquivoDeOutroUsuarioOuAlteradoNaoAbre)
{
    SalvarRetomada("cod-123", Ambiente(FEscrita, "outro"));
    EXPECT_EQ(LerRetomada(Ambiente(FEscrita, "usuario")), "");
    EXPECT_FALSE(ArquivoExiste());

    SalvarRetomada("cod-123", Ambiente(FEscrita));
    QFile arquivo(FPasta.filePath("app.retomada"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadWrite));
    QByteArray bytes = arquivo.readAll();
    // Flipping one bit of the last byte must stop the seal from opening.
    bytes[bytes.size() - 1] = static_cast<char>(bytes[bytes.size() - 1] ^ 1);
    arquivo.seek(0);
    arquivo.write(bytes);
    arquivo.close();
    EXPECT_EQ(LerRetomada(Ambiente(FEscrita)), "");
    EXPECT_FALSE(ArquivoExiste());
}

TEST_F(RetomadaTest, ConteudoNaoExpoeOCodigoEChaveEPrivada)
{
    SalvarRetomada("segredo-xyz", Ambiente(FEscrita));
    QFile arquivo(FPasta.filePath("app.retomada"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_FALSE(arquivo.readAll().contains("segredo-xyz"));

    struct stat info { };
    ASSERT_EQ(stat(Ambiente(FEscrita).ArquivoChave.c_str(), &info), 0);
    // The key file is readable only by its owner and holds 32 bytes.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
    ASSERT_EQ(stat(FPasta.filePath("usuario/tarvola").toStdString().c_str(), &info), 0);
    // The folder created for the key is also owner-only.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(RetomadaTest, CodigoVazioNaoGravaEArquivoAusenteDaVazio)
{
    // An empty code writes nothing, so the read that follows finds no file.
    SalvarRetomada("", Ambiente(FEscrita));
    EXPECT_FALSE(ArquivoExiste());
    EXPECT_EQ(LerRetomada(Ambiente(FEscrita)), "");

    QFile vazio(FPasta.filePath("app.retomada"));
    ASSERT_TRUE(vazio.open(QIODevice::WriteOnly));
    vazio.close();
    // An empty file reads as empty and is deleted like any other.
    EXPECT_EQ(LerRetomada(Ambiente(FEscrita)), "");
    EXPECT_FALSE(ArquivoExiste());
}

} // namespace
