#pragma once
// Pictures that reports place: QR codes drawn from zint's matrix, and images sent as Base64 text.
#include <QImage>
#include <QString>

// QR code of Texto as a black-on-white picture about Tamanho pixels wide; null for blank text.
QImage QrParaBitmap(const QString& texto, int tamanho);
// Decodes a Base64 image of any format Qt reads onto a white background. The last few
// texts are kept decoded, so the same logo on every receipt is decoded once.
bool CarregarImagemBase64(const QString& texto, QImage& imagem);
// The image scaled to tamanho, in the format pages are drawn on: smoothly or, when nitida,
// pixel by pixel, so the modules of a code stay sharp edged. The last few scalings are kept:
// a logo or a code printed at one size is scaled and converted once.
QImage ImagemNoTamanho(const QImage& imagem, const QSize& tamanho, bool nitida = false);
