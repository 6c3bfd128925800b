/*
 * Wraps memo text with Qt's text layout on a fixed 96 dpi surface, so line breaks do not depend on
 * the output device. Text is measured at ten times its size and the results are divided back.
 * QuebrarTexto keeps up to 512 recent results, keyed by text, family, size, weight and width, and
 * calls Quebrar only on a miss.
 */
#include "Rvx.RelatorioTexto.h"

#include "Rvx.Fontes.h"
#include "Rvx.Recentes.h"

#include <QFontMetricsF>
#include <QHashFunctions>
#include <QImage>
#include <QTextLayout>

namespace {

// Measuring ten times larger keeps hinting and rounding out of the layout.
constexpr double FatorMedida = 10;

const QImage& SuperficieMedida()
{
    static const QImage superficie = [] {
        QImage imagem(1, 1, QImage::Format_RGB32);
        imagem.setDotsPerMeterX(qRound(96 / 0.0254));
        imagem.setDotsPerMeterY(qRound(96 / 0.0254));
        return imagem;
    }();
    return superficie;
}

// One memo's text as laid out: the text and everything its line breaks depend on.
struct TMemo {
    QString Texto, Familia;
    double Tamanho = 0;
    bool Negrito = false;
    double Largura = 0;
    bool operator==(const TMemo&) const = default;
};
// Hashes the same five fields that operator== compares, so equal keys hash alike.
struct THashMemo {
    size_t operator()(const TMemo& m) const { return qHashMulti(0, m.Texto, m.Familia, m.Tamanho, m.Negrito, m.Largura); }
};

// Drops the spaces left at a break, so alignment ignores the space where a line was wrapped.
QString SemEspacoFinal(QString linha)
{
    while (!linha.isEmpty() && linha.back().isSpace())
        linha.chop(1);
    return linha;
}

} // namespace

QFont FonteRelatorio(const QString& familia, double tamanho, bool negrito)
{
    FixarFontes();
    QFont fonte(FamiliaFixada(familia));
    // Converts units (pixels at 96 dpi) to points at 72 per inch: 16 units become 12 pt.
    fonte.setPointSizeF(tamanho * 0.75);
    fonte.setBold(negrito);
    fonte.setHintingPreference(QFont::PreferNoHinting);
    return fonte;
}

namespace {

TTextoQuebrado Quebrar(const QString& texto, const QString& familia, double tamanho, bool negrito, double largura)
{
    TTextoQuebrado resultado;
    const QFont fonte = FonteRelatorio(familia, tamanho * FatorMedida, negrito);
    const QFontMetricsF metricas(fonte, &SuperficieMedida());
    // Line height and ascent are set even for empty text, so callers can still position an empty
    // memo.
    resultado.AlturaLinha = metricas.lineSpacing() / FatorMedida;
    resultado.Ascendente = metricas.ascent() / FatorMedida;
    if (texto.isEmpty())
        return resultado;

    QString normalizado = texto;
    // CRLF and a lone CR both become LF, so each counts as one paragraph break.
    normalizado.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    QTextOption opcao;
    opcao.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The width is at least 1 unit, so the layout is always given a positive width.
    const double larguraMedida = qMax(1.0, largura) * FatorMedida;
    for (const QString& paragrafo : normalizado.split(QChar('\n'))) {
        // A blank paragraph still produces an empty line, so blank lines count toward the height.
        if (paragrafo.isEmpty()) {
            resultado.Linhas << QString();
            continue;
        }
        QTextLayout diagrama(paragrafo, fonte, &SuperficieMedida());
        diagrama.setTextOption(opcao);
        diagrama.beginLayout();
        // WrapAtWordBoundaryOrAnywhere also breaks a word longer than the width instead of letting
        // it overflow.
        for (QTextLine linha = diagrama.createLine(); linha.isValid(); linha = diagrama.createLine()) {
            linha.setLineWidth(larguraMedida);
            resultado.Linhas << SemEspacoFinal(paragrafo.mid(linha.textStart(), linha.textLength()));
        }
        diagrama.endLayout();
    }
    return resultado;
}

} // namespace

TTextoQuebrado QuebrarTexto(const QString& texto, const QString& familia, double tamanho, bool negrito, double largura)
{
    // Most of a receipt's lines (labels, the company's header, the messages) are the same on
    // every receipt; laying text out is the largest part of preparing one.
    static TRecentes<TMemo, TTextoQuebrado, THashMemo> quebrados(512);
    // The key holds every input that Quebrar uses, so a cached result matches what a fresh layout
    // would give.
    return quebrados.Obter(TMemo{texto, familia, tamanho, negrito, largura},
        [&] { return Quebrar(texto, familia, tamanho, negrito, largura); });
}
