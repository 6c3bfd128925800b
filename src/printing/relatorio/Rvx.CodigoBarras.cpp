#include "Rvx.CodigoBarras.h"

#include <zint.h>

#include <memory>

namespace {

struct TLiberaSimbolo {
    void operator()(zint_symbol* Simbolo) const { ZBarcode_Delete(Simbolo); }
};
using TSimbolo = std::unique_ptr<zint_symbol, TLiberaSimbolo>;

bool ModuloAtivo(const zint_symbol& Simbolo, int Linha, int Coluna)
{
    return (Simbolo.encoded_data[Linha][Coluna >> 3] >> (Coluna & 7)) & 1;
}

} // namespace

TCode128 CodificarCode128(const QString& Texto)
{
    TCode128 Codigo;
    TSimbolo Simbolo(ZBarcode_Create());
    Simbolo->symbology = BARCODE_CODE128;
    Simbolo->input_mode = UNICODE_MODE;
    const QByteArray Bytes = Texto.toUtf8();
    const int Resultado
        = ZBarcode_Encode(Simbolo.get(), reinterpret_cast<const unsigned char*>(Bytes.constData()), int(Bytes.size()));
    if (Resultado >= ZINT_ERROR) {
        Codigo.Erro = QString::fromUtf8(Simbolo->errtxt);
        return Codigo;
    }
    Codigo.Modulos.reserve(size_t(Simbolo->width));
    for (int Coluna = 0; Coluna < Simbolo->width; ++Coluna)
        Codigo.Modulos.push_back(ModuloAtivo(*Simbolo, 0, Coluna));
    Codigo.Legenda = QString::fromUtf8(reinterpret_cast<const char*>(Simbolo->text));
    return Codigo;
}

TMatrizQr CodificarQr(const QByteArray& Bytes)
{
    TMatrizQr Matriz;
    TSimbolo Simbolo(ZBarcode_Create());
    Simbolo->symbology = BARCODE_QRCODE;
    Simbolo->input_mode = DATA_MODE;
    Simbolo->option_1 = 1; // level L
    const int Resultado
        = ZBarcode_Encode(Simbolo.get(), reinterpret_cast<const unsigned char*>(Bytes.constData()), int(Bytes.size()));
    if (Resultado >= ZINT_ERROR || Simbolo->rows <= 0 || Simbolo->width <= 0)
        return Matriz;
    Matriz.Linhas = Simbolo->rows;
    Matriz.Colunas = Simbolo->width;
    Matriz.Modulos.reserve(size_t(Matriz.Linhas) * size_t(Matriz.Colunas));
    for (int Linha = 0; Linha < Matriz.Linhas; ++Linha)
        for (int Coluna = 0; Coluna < Matriz.Colunas; ++Coluna)
            Matriz.Modulos.push_back(ModuloAtivo(*Simbolo, Linha, Coluna));
    return Matriz;
}
