#include "Rvx.Imagens.h"

#include "Rvx.CodigoBarras.h"

#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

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
    QPainter pintor(&imagem);
    for (int linha = 0; linha < matriz.Linhas; ++linha)
        for (int coluna = 0; coluna < matriz.Colunas; ++coluna)
            if (matriz.Escuro(linha, coluna))
                pintor.fillRect(
                    (coluna + zonaQuieta) * modulo, (linha + zonaQuieta) * modulo, modulo, modulo, Qt::black);
    return imagem;
}

bool CarregarImagemBase64(const QString& texto, QImage& imagem)
{
    // Base64 sent in lines (MIME style) is still one image.
    const QString limpo = QString(texto).remove(QRegularExpression(QStringLiteral("\\s")));
    if (limpo.isEmpty())
        return false;
    const auto decodificado = QByteArray::fromBase64Encoding(limpo.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decodificado || decodificado.decoded.isEmpty())
        return false;
    const QImage lida = QImage::fromData(decodificado.decoded);
    if (lida.isNull() || lida.width() == 0 || lida.height() == 0)
        return false;
    QImage opaca(lida.size(), QImage::Format_RGB888);
    opaca.fill(Qt::white);
    QPainter pintor(&opaca);
    pintor.drawImage(0, 0, lida);
    pintor.end();
    imagem = opaca;
    return true;
}
