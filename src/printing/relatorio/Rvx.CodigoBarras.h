#pragma once
// Barcode symbols from zint, as module patterns that the report engine scales itself.
#include <QByteArray>
#include <QString>

#include <vector>

struct TCode128 {
    std::vector<bool> Modulos; // true = bar; quiet zones not included
    QString Legenda; // human-readable text
    QString Erro; // empty when encoded
};

struct TMatrizQr {
    int Linhas = 0, Colunas = 0;
    std::vector<bool> Modulos; // row-major, true = dark; quiet zone not included
    bool Escuro(int Linha, int Coluna) const { return Modulos[size_t(Linha) * size_t(Colunas) + size_t(Coluna)]; }
};

TCode128 CodificarCode128(const QString& Texto);
// Bytes go in byte mode unchanged (UTF-8 text without BOM), error correction level L.
TMatrizQr CodificarQr(const QByteArray& Bytes);
