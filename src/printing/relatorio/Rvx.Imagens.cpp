#include "Rvx.Imagens.h"

#include "Rvx.CodigoBarras.h"

#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

QImage QrParaBitmap(const QString& Texto, int Tamanho)
{
    const QString Limpo = Texto.trimmed();
    if (Limpo.isEmpty())
        return {};
    const TMatrizQr Matriz = CodificarQr(Limpo.toUtf8());
    if (Matriz.Linhas <= 0 || Matriz.Colunas <= 0)
        return {};
    constexpr int ZonaQuieta = 2;
    const int Colunas = Matriz.Colunas + 2 * ZonaQuieta, Linhas = Matriz.Linhas + 2 * ZonaQuieta;
    const int Modulo = std::max(1, Tamanho / Colunas);
    QImage Imagem(Colunas * Modulo, Linhas * Modulo, QImage::Format_RGB888);
    Imagem.fill(Qt::white);
    QPainter Pintor(&Imagem);
    for (int Linha = 0; Linha < Matriz.Linhas; ++Linha)
        for (int Coluna = 0; Coluna < Matriz.Colunas; ++Coluna)
            if (Matriz.Escuro(Linha, Coluna))
                Pintor.fillRect(
                    (Coluna + ZonaQuieta) * Modulo, (Linha + ZonaQuieta) * Modulo, Modulo, Modulo, Qt::black);
    return Imagem;
}

bool CarregarImagemBase64(const QString& Texto, QImage& Imagem)
{
    // Base64 sent in lines (MIME style) is still one image.
    const QString Limpo = QString(Texto).remove(QRegularExpression(QStringLiteral("\\s")));
    if (Limpo.isEmpty())
        return false;
    const auto Decodificado = QByteArray::fromBase64Encoding(Limpo.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!Decodificado || Decodificado.decoded.isEmpty())
        return false;
    const QImage Lida = QImage::fromData(Decodificado.decoded);
    if (Lida.isNull() || Lida.width() == 0 || Lida.height() == 0)
        return false;
    QImage Opaca(Lida.size(), QImage::Format_RGB888);
    Opaca.fill(Qt::white);
    QPainter Pintor(&Opaca);
    Pintor.drawImage(0, 0, Lida);
    Pintor.end();
    Imagem = Opaca;
    return true;
}
