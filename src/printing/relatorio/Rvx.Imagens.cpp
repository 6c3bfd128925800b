#include "Rvx.Imagens.h"

#include "Rvx.CodigoBarras.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <deque>
#include <optional>
#include <utility>

namespace {
// Every receipt of a company carries the same logo: decoding it once instead of on every
// receipt is most of a receipt's cost. A few texts are kept, the most recent first.
class TImagensDecodificadas {
public:
    std::optional<QImage> Buscar(const QString& texto)
    {
        QMutexLocker trava(&FTrava);
        for (const auto& [chave, imagem] : FLista)
            if (chave == texto)
                return imagem;
        return std::nullopt;
    }
    void Guardar(const QString& texto, const QImage& imagem)
    {
        QMutexLocker trava(&FTrava);
        FLista.emplace_front(texto, imagem);
        if (FLista.size() > Capacidade)
            FLista.pop_back();
    }

private:
    static constexpr size_t Capacidade = 4;
    QMutex FTrava;
    std::deque<std::pair<QString, QImage>> FLista;
};

TImagensDecodificadas& Decodificadas()
{
    static TImagensDecodificadas cache;
    return cache;
}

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
// Scalings of decoded images by (image, size), the most recent first.
class TImagensEscaladas {
public:
    QImage Obter(const QImage& imagem, const QSize& tamanho)
    {
        QMutexLocker trava(&FTrava);
        const auto chave = std::make_pair(imagem.cacheKey(), tamanho);
        const auto achada
            = std::find_if(FLista.begin(), FLista.end(), [&](const auto& par) { return par.first == chave; });
        if (achada != FLista.end()) {
            // The most used stays: a new picture on every page (a QR code) must not push the logo out.
            std::rotate(FLista.begin(), achada, std::next(achada));
            return FLista.front().second;
        }
        QImage escalada = imagem.scaled(tamanho, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB32);
        FLista.emplace_front(chave, escalada);
        if (FLista.size() > Capacidade)
            FLista.pop_back();
        return escalada;
    }

private:
    static constexpr size_t Capacidade = 8;
    QMutex FTrava;
    std::deque<std::pair<std::pair<qint64, QSize>, QImage>> FLista;
};
} // namespace

QImage ImagemNoTamanho(const QImage& imagem, const QSize& tamanho, bool nitida)
{
    if (imagem.isNull() || tamanho.isEmpty())
        return imagem;
    if (nitida)
        return imagem.scaled(tamanho, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .convertToFormat(QImage::Format_RGB32);
    static TImagensEscaladas cache;
    return cache.Obter(imagem, tamanho);
}

QImage QrParaBitmap(const QString& texto, int tamanho)
{
    const QString limpo = texto.trimmed();
    if (limpo.isEmpty())
        return {};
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

bool CarregarImagemBase64(const QString& texto, QImage& imagem)
{
    auto lida = Decodificadas().Buscar(texto);
    if (!lida) {
        lida = DecodificarBase64(texto);
        if (!lida)
            return false;
        Decodificadas().Guardar(texto, *lida);
    }
    imagem = *lida;
    return true;
}
