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
    bool Escuro(int linha, int coluna) const { return Modulos[size_t(linha) * size_t(Colunas) + size_t(coluna)]; }
};

TCode128 CodificarCode128(const QString& texto);
// Bytes go in byte mode unchanged (UTF-8 text without BOM), error correction level L.
TMatrizQr CodificarQr(const QByteArray& bytes);
