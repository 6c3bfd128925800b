#include "Rvx.RelatorioTexto.h"

#include "Rvx.Fontes.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>

namespace {

// Measuring ten times larger keeps hinting and rounding out of the layout.
constexpr double FatorMedida = 10;

const QImage& SuperficieMedida()
{
    static const QImage Superficie = [] {
        QImage Imagem(1, 1, QImage::Format_RGB32);
        Imagem.setDotsPerMeterX(qRound(96 / 0.0254));
        Imagem.setDotsPerMeterY(qRound(96 / 0.0254));
        return Imagem;
    }();
    return Superficie;
}

QString SemEspacoFinal(QString Linha)
{
    while (!Linha.isEmpty() && Linha.back().isSpace())
        Linha.chop(1);
    return Linha;
}

} // namespace

QFont FonteRelatorio(const QString& Familia, double Tamanho, bool Negrito)
{
    FixarFontes();
    QFont Fonte(FamiliaFixada(Familia));
    Fonte.setPointSizeF(Tamanho * 0.75);
    Fonte.setBold(Negrito);
    Fonte.setHintingPreference(QFont::PreferNoHinting);
    return Fonte;
}

TTextoQuebrado QuebrarTexto(const QString& Texto, const QString& Familia, double Tamanho, bool Negrito, double Largura)
{
    TTextoQuebrado Resultado;
    const QFont Fonte = FonteRelatorio(Familia, Tamanho * FatorMedida, Negrito);
    const QFontMetricsF Metricas(Fonte, &SuperficieMedida());
    Resultado.AlturaLinha = Metricas.lineSpacing() / FatorMedida;
    Resultado.Ascendente = Metricas.ascent() / FatorMedida;
    if (Texto.isEmpty())
        return Resultado;

    QString Normalizado = Texto;
    Normalizado.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    QTextOption Opcao;
    Opcao.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const double LarguraMedida = qMax(1.0, Largura) * FatorMedida;
    for (const QString& Paragrafo : Normalizado.split(QChar('\n'))) {
        if (Paragrafo.isEmpty()) {
            Resultado.Linhas << QString();
            continue;
        }
        QTextLayout Diagrama(Paragrafo, Fonte, &SuperficieMedida());
        Diagrama.setTextOption(Opcao);
        Diagrama.beginLayout();
        for (QTextLine Linha = Diagrama.createLine(); Linha.isValid(); Linha = Diagrama.createLine()) {
            Linha.setLineWidth(LarguraMedida);
            Resultado.Linhas << SemEspacoFinal(Paragrafo.mid(Linha.textStart(), Linha.textLength()));
        }
        Diagrama.endLayout();
    }
    return Resultado;
}
