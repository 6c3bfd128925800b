#include "Rvx.Imagens.h"

#include "Rvx.CodigoBarras.h"
#include "Rvx.Recentes.h"

#include <QHashFunctions>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <utility>

namespace {
// A QImage key and the size it is scaled to.
struct TEscala {
    qint64 Imagem = 0;
    QSize Tamanho;
    bool Nitida = false;
    bool operator==(const TEscala&) const = default;
};
struct THashEscala {
    size_t operator()(const TEscala& e) const
    {
        return qHashMulti(0, e.Imagem, e.Tamanho.width(), e.Tamanho.height(), e.Nitida);
    }
};
struct TQr {
    QString Texto;
    int Tamanho = 0;
    bool operator==(const TQr&) const = default;
};
struct THashQr {
    size_t operator()(const TQr& q) const { return qHashMulti(0, q.Texto, q.Tamanho); }
};

std::optional<QImage> DecodificarBase64(const QString& texto)
{
    // Base64 sent in lines (MIME style) is still one image.
    const QString limpo = QString(texto).remove(QRegularExpression(QStringLiteral("\\s")));
    if (limpo.isEmpty())
        return std::nullopt;
    const auto decodificado = QByteArray::fromBase64Encoding(limpo.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decodificado || decodificado.decoded.isEmpty())
        return std::nullopt;
    const QImage lida = QImage::fromData(decodificado.decoded);
    if (lida.isNull() || lida.width() == 0 || lida.height() == 0)
        return std::nullopt;
    QImage opaca(lida.size(), QImage::Format_RGB888);
    opaca.fill(Qt::white);
    QPainter pintor(&opaca);
    pintor.drawImage(0, 0, lida);
    pintor.end();
    return opaca;
}

QImage Escalar(const QImage& imagem, const QSize& tamanho, bool nitida)
{
    return imagem.scaled(tamanho, Qt::IgnoreAspectRatio, nitida ? Qt::FastTransformation : Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

QImage DesenharQr(const QString& limpo, int tamanho)
{
    const TMatrizQr matriz = CodificarQr(limpo.toUtf8());
    if (matriz.Linhas <= 0 || matriz.Colunas <= 0)
        return {};
    constexpr int zonaQuieta = 2;
    const int colunas = matriz.Colunas + 2 * zonaQuieta, linhas = matriz.Linhas + 2 * zonaQuieta;
    const int modulo = std::max(1, tamanho / colunas);
    QImage imagem(colunas * modulo, linhas * modulo, QImage::Format_RGB888);
    imagem.fill(Qt::white);
    // Written straight into the pixels: a painter filling each module costs more than the encoding.
    constexpr int bytesPorPixel = 3;
    for (int linha = 0; linha < matriz.Linhas; ++linha) {
        uchar* primeira = imagem.scanLine((linha + zonaQuieta) * modulo);
        for (int coluna = 0; coluna < matriz.Colunas; ++coluna)
            if (matriz.Escuro(linha, coluna))
                std::fill_n(primeira + (coluna + zonaQuieta) * modulo * bytesPorPixel, modulo * bytesPorPixel, 0);
        for (int repeticao = 1; repeticao < modulo; ++repeticao)
            std::copy_n(primeira, imagem.bytesPerLine(), imagem.scanLine((linha + zonaQuieta) * modulo + repeticao));
    }
    return imagem;
}
} // namespace

QImage ImagemNoTamanho(const QImage& imagem, const QSize& tamanho, bool nitida)
{
    if (imagem.isNull() || tamanho.isEmpty())
        return imagem;
    // A logo or a ticket's code printed at one size is scaled and converted once.
    static TRecentes<TEscala, QImage, THashEscala> escaladas(8);
    return escaladas.Obter(
        TEscala{imagem.cacheKey(), tamanho, nitida}, [&] { return Escalar(imagem, tamanho, nitida); });
}

QImage QrParaBitmap(const QString& texto, int tamanho)
{
    const QString limpo = texto.trimmed();
    if (limpo.isEmpty())
        return {};
    // A ticket's receipts, reprints and previews draw one code again and again.
    static TRecentes<TQr, QImage, THashQr> desenhados(8);
    return desenhados.Obter(TQr{limpo, tamanho}, [&] { return DesenharQr(limpo, tamanho); });
}

bool CarregarImagemBase64(const QString& texto, QImage& imagem)
{
    // Every receipt of a company carries the same logo: decoding it once instead of on every
    // receipt is most of a receipt's cost.
    static TRecentes<QString, std::optional<QImage>> decodificadas(4);
    const std::optional<QImage> lida = decodificadas.Obter(texto, [&] { return DecodificarBase64(texto); });
    if (!lida)
        return false;
    imagem = *lida;
    return true;
}
