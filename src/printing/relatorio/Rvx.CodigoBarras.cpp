/*
 * Turns text into Code 128 bars and bytes into a QR module grid with zint. The bits zint leaves in
 * its symbol are copied into plain vectors before the symbol is deleted. Each encoding uses a
 * fresh symbol owned by TSimbolo, so an early return still frees it.
 */
#include "Rvx.CodigoBarras.h"

#include "Rvx.Recentes.h"

#include <zint.h>

#include <memory>

namespace {

struct TLiberaSimbolo {
    void operator()(zint_symbol* simbolo) const { ZBarcode_Delete(simbolo); }
};
using TSimbolo = std::unique_ptr<zint_symbol, TLiberaSimbolo>;

// zint packs each row eight modules to a byte, lowest bit first: column 10 is bit 2 of byte 1.
bool ModuloAtivo(const zint_symbol& simbolo, int linha, int coluna)
{
    return (simbolo.encoded_data[linha][coluna >> 3] >> (coluna & 7)) & 1;
}

TCode128 Codificar128(const QString& texto)
{
    TCode128 codigo;
    TSimbolo simbolo(ZBarcode_Create());
    simbolo->symbology = BARCODE_CODE128;
    simbolo->input_mode = UNICODE_MODE;
    const QByteArray bytes = texto.toUtf8();
    const int resultado
        = ZBarcode_Encode(simbolo.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
    // A failed encoding returns no modules, only zint's message in Erro.
    if (resultado >= ZINT_ERROR) {
        codigo.Erro = QString::fromUtf8(simbolo->errtxt);
        return codigo;
    }
    codigo.Modulos.reserve(size_t(simbolo->width));
    // Code 128 has a single row, so row 0 holds every bar.
    for (int coluna = 0; coluna < simbolo->width; ++coluna)
        codigo.Modulos.push_back(ModuloAtivo(*simbolo, 0, coluna));
    codigo.Legenda = QString::fromUtf8(reinterpret_cast<const char*>(simbolo->text));
    return codigo;
}

} // namespace

// The 16 most recent texts are kept, failed ones too, so a bad text reports the same Erro without
// being encoded again.
TCode128 CodificarCode128(const QString& texto)
{
    // A ticket's number is encoded again for each of its receipts and reprints.
    static TRecentes<QString, TCode128> codificados(16);
    return codificados.Obter(texto, [&] { return Codificar128(texto); });
}

TMatrizQr CodificarQr(const QByteArray& bytes)
{
    TMatrizQr matriz;
    TSimbolo simbolo(ZBarcode_Create());
    simbolo->symbology = BARCODE_QRCODE;
    simbolo->input_mode = DATA_MODE;
    simbolo->option_1 = 1; // level L
    const int resultado
        = ZBarcode_Encode(simbolo.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
    // On failure the matrix stays 0 by 0 with no modules, which callers test through Linhas.
    if (resultado >= ZINT_ERROR || simbolo->rows <= 0 || simbolo->width <= 0)
        return matriz;
    matriz.Linhas = simbolo->rows;
    matriz.Colunas = simbolo->width;
    matriz.Modulos.reserve(size_t(matriz.Linhas) * size_t(matriz.Colunas));
    for (int linha = 0; linha < matriz.Linhas; ++linha)
        for (int coluna = 0; coluna < matriz.Colunas; ++coluna)
            matriz.Modulos.push_back(ModuloAtivo(*simbolo, linha, coluna));
    return matriz;
}
