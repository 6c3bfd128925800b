// The families receipts and screens name resolve to the font files the project installs, on any
// machine: run on one that also has fonts-noto-mono and fonts-urw-base35, whose fonts fontconfig
// prefers for "Consolas" and ranks beside Liberation for the Windows families.
#include "Rvx.Fontes.h"
#include "Rvx.RelatorioTexto.h"

#include <QFontInfo>
#include <QRawFont>

#include <gtest/gtest.h>

namespace {

struct TCaso {
    const char* Familia; // as a template or a screen names it
    bool Negrito;
    const char* Instalada;
    const char* Arquivo; // under /usr/share/fonts/truetype
};

const TCaso Casos[] = {
    {"Arial", false, "Liberation Sans", "liberation2/LiberationSans-Regular.ttf"},
    {"Arial", true, "Liberation Sans", "liberation2/LiberationSans-Bold.ttf"},
    {"Courier New", true, "Liberation Mono", "liberation2/LiberationMono-Bold.ttf"},
    {"courier new", false, "Liberation Mono", "liberation2/LiberationMono-Regular.ttf"},
    {"Times New Roman", false, "Liberation Serif", "liberation2/LiberationSerif-Regular.ttf"},
    {"Consolas", false, "DejaVu Sans Mono", "dejavu/DejaVuSansMono.ttf"},
    {"Consolas", true, "DejaVu Sans Mono", "dejavu/DejaVuSansMono-Bold.ttf"},
    {"Segoe UI", false, "DejaVu Sans", "dejavu/DejaVuSans.ttf"},
};

// The "head" table carries the font's revision, checksum and dates: equal tables, same file.
QByteArray Cabecalho(const QRawFont& fonte)
{
    return fonte.fontTable("head");
}

void EsperarArquivo(const QFont& fonte, const TCaso& caso)
{
    EXPECT_EQ(QFontInfo(fonte).family().toStdString(), caso.Instalada);
    const QRawFont arquivo(QStringLiteral("/usr/share/fonts/truetype/") + QLatin1String(caso.Arquivo), 12);
    ASSERT_TRUE(arquivo.isValid()) << "the project installs " << caso.Arquivo;
    const QByteArray esperado = Cabecalho(arquivo);
    ASSERT_FALSE(esperado.isEmpty());
    EXPECT_TRUE(Cabecalho(QRawFont::fromFont(fonte)) == esperado) << "the face is not read from " << caso.Arquivo;
}

} // namespace

TEST(FontesFixadas, ComprovantesUsamAsFontesInstaladas)
{
    for (const TCaso& caso : Casos) {
        SCOPED_TRACE(std::string(caso.Familia) + (caso.Negrito ? " negrito" : ""));
        EsperarArquivo(FonteRelatorio(QLatin1String(caso.Familia), 13, caso.Negrito), caso);
    }
}

// Screens set fonts by family name; once the program has pinned the fonts they get the same files.
TEST(FontesFixadas, TelasUsamAsMesmasFontes)
{
    FixarFontes();
    for (const TCaso& caso : Casos) {
        SCOPED_TRACE(std::string(caso.Familia) + (caso.Negrito ? " negrito" : ""));
        QFont fonte(QLatin1String(caso.Familia));
        fonte.setPointSize(10);
        fonte.setBold(caso.Negrito);
        EsperarArquivo(fonte, caso);
    }
}
