/*
 * Exercises the build-swap marker logic. AvaliarAnuncio is driven by a table of cases, each
 * combining a stored marker, the running version and a server announcement, and must yield the
 * expected verdict. RegistrarInicio is run against a real file in a temporary directory, using
 * markers written by GravarMarcaTroca and read back with LerMarcaTroca. The file's SHA-256, taken
 * in SetUp, is what identifies this build, so the file must exist before any marker is written.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

#include "Rvx.Conferencia.h"
#include "Rvx.Troca.h"

namespace {

// ShaRodando is passed as the running program's digest in every AvaliarAnuncio case, and ShaOutro
// is a digest that differs from it; the cases using "AA11" and "BB22" expect digests to match
// regardless of letter case.
const QString ShaRodando = QStringLiteral("aa11");
const QString ShaOutro = QStringLiteral("bb22");

// One table row: the name printed when the row fails, the stored marker, the version the running
// program reports, the announcement, and the verdict AvaliarAnuncio must return.
struct TCasoAnuncio {
    const char* Nome;
    TMarcaTroca Marca;
    QString VersaoRodando;
    TAnuncio Anuncio;
    TVereditoAnuncio Esperado;
};

TEST(AvaliarAnuncio, TrocaCadaBuildNoMaximoUmaVez)
{
    // For a Recusada marker of 1.7.0, an announcement of 1.7.0 with no digest counts as already
    // undone, while a digest of "cc33" for the same version is a different build and is swapped
    // again; a Pendente marker does not block a swap.
    const std::vector<TCasoAnuncio> casos = {
        {"sem troca anterior", {}, "1.5.4", {"1.6.0", ShaOutro}, TVereditoAnuncio::Trocar},
        {"o anunciado e o proprio programa", {}, "1.5.4", {"1.5.5", "AA11"}, TVereditoAnuncio::NaoCorresponde},
        {"trocado e ainda informa versao menor", {ShaRodando, "1.5.5", TEstadoTroca::Confirmada}, "1.5.4",
            {"1.5.5", ""}, TVereditoAnuncio::NaoCorresponde},
        {"trocado e confirmado, anuncio novo", {ShaRodando, "1.6.0", TEstadoTroca::Confirmada}, "1.6.0",
            {"1.7.0", ShaOutro}, TVereditoAnuncio::Trocar},
        {"desfeita, mesmo digesto", {ShaOutro, "1.7.0", TEstadoTroca::Desfeita}, "1.6.0", {"1.7.0", "BB22"},
            TVereditoAnuncio::JaDesfeita},
        {"recusada, mesma versao sem digesto", {ShaOutro, "1.7.0", TEstadoTroca::Recusada}, "1.6.0", {"1.7.0", ""},
            TVereditoAnuncio::JaDesfeita},
        {"recusada, outro build", {ShaOutro, "1.7.0", TEstadoTroca::Recusada}, "1.6.0", {"1.7.0", "cc33"},
            TVereditoAnuncio::Trocar},
        {"pendente de outro build", {ShaOutro, "1.7.0", TEstadoTroca::Pendente}, "1.6.0", {"1.7.0", ShaOutro},
            TVereditoAnuncio::Trocar},
    };
    // EXPECT rather than ASSERT, so every row is checked, and the row name is streamed so a
    // failure says which case broke.
    for (const TCasoAnuncio& caso : casos)
        EXPECT_EQ(AvaliarAnuncio(caso.Marca, ShaRodando, caso.VersaoRodando, caso.Anuncio), caso.Esperado) << caso.Nome;
}

class RegistrarInicioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The content is arbitrary; only its digest matters to the tests.
        FPrograma = FPasta.filePath(QStringLiteral("tarvola"));
        QFile f(FPrograma);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("build em uso");
        f.close();
        // Hashed after close so the digest covers the bytes actually written.
        FSha = Sha256Arquivo(FPrograma);
    }

    // QTemporaryDir removes the directory and the marker files in it when the fixture is
    // destroyed.
    QTemporaryDir FPasta;
    QString FPrograma;
    QString FSha;
};

TEST_F(RegistrarInicioTest, ConfirmaATrocaDestaBuildSoEla)
{
    // A pending marker carrying this file's digest becomes Confirmada at start, keeping its digest
    // and version; the empty return means there is no notice to show.
    ASSERT_TRUE(GravarMarcaTroca(FPrograma, {FSha, "1.6.0", TEstadoTroca::Pendente}));
    EXPECT_TRUE(RegistrarInicio(FPrograma, "1.6.0").isEmpty());
    const TMarcaTroca marca = LerMarcaTroca(FPrograma);
    EXPECT_EQ(marca.Estado, TEstadoTroca::Confirmada);
    EXPECT_EQ(marca.Sha256, FSha);
    EXPECT_EQ(marca.Versao, "1.6.0");

    // A marker whose digest ("ff00") is not this file's stays Pendente, so a start only confirms
    // the build that is actually running.
    ASSERT_TRUE(GravarMarcaTroca(FPrograma, {"ff00", "1.6.0", TEstadoTroca::Pendente}));
    EXPECT_TRUE(RegistrarInicio(FPrograma, "1.6.0").isEmpty());
    EXPECT_EQ(LerMarcaTroca(FPrograma).Estado, TEstadoTroca::Pendente);
}

TEST_F(RegistrarInicioTest, TrocaDesfeitaEhAvisadaUmaVez)
{
    // On the first start after a Desfeita marker, RegistrarInicio returns a notice naming the
    // failed version and the running one, and the marker becomes Recusada, so the second start
    // returns nothing. The digest is kept, so the refused build can still be recognised.
    ASSERT_TRUE(GravarMarcaTroca(FPrograma, {"ff00", "1.7.0", TEstadoTroca::Desfeita}));
    EXPECT_EQ(RegistrarInicio(FPrograma, "1.6.0"),
        "A versão 1.7.0 não abriu neste computador. O programa voltou para a versão anterior (1.6.0).");
    EXPECT_EQ(LerMarcaTroca(FPrograma).Estado, TEstadoTroca::Recusada);
    EXPECT_TRUE(RegistrarInicio(FPrograma, "1.6.0").isEmpty());
    EXPECT_EQ(LerMarcaTroca(FPrograma).Sha256, "ff00");
}

TEST_F(RegistrarInicioTest, MarcaAusenteOuIlegivelNaoEhTroca)
{
    // With no marker file the state is Nenhuma, and RegistrarInicio does not create a file.
    EXPECT_EQ(LerMarcaTroca(FPrograma).Estado, TEstadoTroca::Nenhuma);
    EXPECT_TRUE(RegistrarInicio(FPrograma, "1.5.4").isEmpty());
    EXPECT_FALSE(QFile::exists(ArquivoMarcaTroca(FPrograma)));
    QFile lixo(ArquivoMarcaTroca(FPrograma));
    ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
    // Unparseable bytes and lines without '=' must read as Nenhuma rather than as some swap state.
    lixo.write("\x01\x02 estado=talvez\nsem igual\n");
    lixo.close();
    EXPECT_EQ(LerMarcaTroca(FPrograma).Estado, TEstadoTroca::Nenhuma);
}

} // namespace
