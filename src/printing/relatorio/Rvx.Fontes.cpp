#include "Rvx.Fontes.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>

#include <array>
#include <mutex>

namespace {

struct TFonteFixada {
    const char* Familia; // as templates and screens name it
    const char* Instalada; // the family that stands for it
    std::array<const char*, 4> Arquivos; // regular, bold, italic, bold italic
};

// fonts-liberation2 holds metric twins of the Windows families, so text keeps the widths the
// templates were drawn for; fonts-dejavu-core stands for the two that have no twin.
constexpr TFonteFixada Fixadas[] = {
    {"Arial", "Liberation Sans",
        {"liberation2/LiberationSans-Regular.ttf", "liberation2/LiberationSans-Bold.ttf",
            "liberation2/LiberationSans-Italic.ttf", "liberation2/LiberationSans-BoldItalic.ttf"}},
    {"Courier New", "Liberation Mono",
        {"liberation2/LiberationMono-Regular.ttf", "liberation2/LiberationMono-Bold.ttf",
            "liberation2/LiberationMono-Italic.ttf", "liberation2/LiberationMono-BoldItalic.ttf"}},
    {"Times New Roman", "Liberation Serif",
        {"liberation2/LiberationSerif-Regular.ttf", "liberation2/LiberationSerif-Bold.ttf",
            "liberation2/LiberationSerif-Italic.ttf", "liberation2/LiberationSerif-BoldItalic.ttf"}},
    {"Consolas", "DejaVu Sans Mono",
        {"dejavu/DejaVuSansMono.ttf", "dejavu/DejaVuSansMono-Bold.ttf", "dejavu/DejaVuSansMono-Oblique.ttf",
            "dejavu/DejaVuSansMono-BoldOblique.ttf"}},
    {"Segoe UI", "DejaVu Sans",
        {"dejavu/DejaVuSans.ttf", "dejavu/DejaVuSans-Bold.ttf", "dejavu/DejaVuSans-Oblique.ttf",
            "dejavu/DejaVuSans-BoldOblique.ttf"}},
};

constexpr char PastaFontes[] = "/usr/share/fonts/truetype/";

} // namespace

void FixarFontes()
{
    static std::once_flag umaVez;
    std::call_once(umaVez, [] {
        for (const TFonteFixada& fonte : Fixadas) {
            // Registered from the files the project installs, the family holds exactly those
            // faces, whatever fontconfig lists or prefers.
            for (const char* arquivo : fonte.Arquivos)
                if (const QString caminho = QLatin1String(PastaFontes) + QLatin1String(arquivo); QFile::exists(caminho))
                    QFontDatabase::addApplicationFont(caminho);
            QFont::insertSubstitution(QLatin1String(fonte.Familia), QLatin1String(fonte.Instalada));
        }
    });
}

QString FamiliaFixada(const QString& familia)
{
    for (const TFonteFixada& fonte : Fixadas)
        if (familia.compare(QLatin1String(fonte.Familia), Qt::CaseInsensitive) == 0)
            return QLatin1String(fonte.Instalada);
    return familia;
}
