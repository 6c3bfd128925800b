#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Rvx.Retomada.h"

namespace {

class RetomadaTest : public ::testing::Test {
protected:
    TAmbienteRetomada Ambiente(const QDateTime& Agora, const QString& PastaChave = "usuario") const
    {
        return {FPasta.filePath("app.retomada").toStdString(),
            FPasta.filePath(PastaChave + "/tarvola/retomada.chave").toStdString(), [Agora] { return Agora; }};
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
    const std::vector<Caso> Casos = {
        {0, "cod-123"},
        {9 * 60 + 59, "cod-123"},
        {10 * 60, "cod-123"},
        {10 * 60 + 1, ""},
        {-60, "cod-123"},
        {-61, ""},
        {-120, ""},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.SegundosDepois);
        SalvarRetomada("cod-123", Ambiente(FEscrita));
        ASSERT_TRUE(ArquivoExiste());
        EXPECT_EQ(LerRetomada(Ambiente(FEscrita.addSecs(C.SegundosDepois))), C.Esperado);
        EXPECT_FALSE(ArquivoExiste());
    }
}

TEST_F(RetomadaTest, FormaDoTextoSelado)
{
    struct Caso {
        std::string Texto;
        std::string Esperado;
    };
    const std::vector<Caso> Casos = {
        {"20240309143000|código|com|barras", "código|com|barras"},
        {"20240309143000|", ""},
        {"2024030914300|abc", ""}, // separator at 14
        {"202403091430000|abc", ""}, // separator at 16
        {"2024030914300x|abc", ""},
        {"20240230143000|abc", ""}, // 30 February
        {"20240309253000|abc", ""},
        {"", ""},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Texto);
        ASSERT_TRUE(GravarTextoRetomada(C.Texto, Ambiente(FEscrita)));
        EXPECT_EQ(LerRetomada(Ambiente(FEscrita)), C.Esperado);
        EXPECT_FALSE(ArquivoExiste());
    }
}

TEST_F(RetomadaTest, ArquivoDeOutroUsuarioOuAlteradoNaoAbre)
{
    SalvarRetomada("cod-123", Ambiente(FEscrita, "outro"));
    EXPECT_EQ(LerRetomada(Ambiente(FEscrita, "usuario")), "");
    EXPECT_FALSE(ArquivoExiste());

    SalvarRetomada("cod-123", Ambiente(FEscrita));
    QFile Arquivo(FPasta.filePath("app.retomada"));
    ASSERT_TRUE(Arquivo.open(QIODevice::ReadWrite));
    QByteArray Bytes = Arquivo.readAll();
    Bytes[Bytes.size() - 1] = static_cast<char>(Bytes[Bytes.size() - 1] ^ 1);
    Arquivo.seek(0);
    Arquivo.write(Bytes);
    Arquivo.close();
    EXPECT_EQ(LerRetomada(Ambiente(FEscrita)), "");
    EXPECT_FALSE(ArquivoExiste());
}

TEST_F(RetomadaTest, ConteudoNaoExpoeOCodigoEChaveEPrivada)
{
    SalvarRetomada("segredo-xyz", Ambiente(FEscrita));
    QFile Arquivo(FPasta.filePath("app.retomada"));
    ASSERT_TRUE(Arquivo.open(QIODevice::ReadOnly));
    EXPECT_FALSE(Arquivo.readAll().contains("segredo-xyz"));

    struct stat Info { };
    ASSERT_EQ(stat(Ambiente(FEscrita).ArquivoChave.c_str(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 0777, 0600u);
    EXPECT_EQ(Info.st_size, 32);
    ASSERT_EQ(stat(FPasta.filePath("usuario/tarvola").toStdString().c_str(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 0777, 0700u);
}

TEST_F(RetomadaTest, CodigoVazioNaoGravaEArquivoAusenteDaVazio)
{
    SalvarRetomada("", Ambiente(FEscrita));
    EXPECT_FALSE(ArquivoExiste());
    EXPECT_EQ(LerRetomada(Ambiente(FEscrita)), "");

    QFile Vazio(FPasta.filePath("app.retomada"));
    ASSERT_TRUE(Vazio.open(QIODevice::WriteOnly));
    Vazio.close();
    EXPECT_EQ(LerRetomada(Ambiente(FEscrita)), "");
    EXPECT_FALSE(ArquivoExiste());
}

} // namespace
