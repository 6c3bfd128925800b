#pragma once
// Images as the server takes them in: PNG and JPEG decoded in full by libpng and libjpeg (a file
// that does not decode cleanly is refused), never larger than a pixel budget checked from the
// header before anything is allocated; reduced to fit a box; written back as PNG.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Resultado.h"

struct TBitmap {
    int64_t Largura = 0, Altura = 0;
    std::vector<uint8_t> Rgba; // 4 bytes a pixel, rows top to bottom
};

struct TImagemLida {
    std::string Mime; // "image/png" or "image/jpeg"
    int64_t Largura = 0, Altura = 0; // as the file declares them
    TBitmap Bitmap;
};

// PNG or JPEG told apart by their first bytes, refused (in Portuguese, for the uploader) when of
// another kind, damaged or truncated, or past PixelsMaximos. A JPEG much larger than Largura x
// Altura is decoded already reduced (libjpeg's own scaling), so its bitmap may be smaller.
TResultado<TImagemLida> DecodificarImagem(
    const std::string& bytes, uint64_t pixelsMaximos, int64_t largura, int64_t altura);

// The image reduced (area average, alpha weighted) to fit Largura x Altura, keeping its
// proportions; an image that already fits comes back as it is.
TBitmap ReduzirPara(const TBitmap& imagem, int64_t largura, int64_t altura);

// Throws when libpng cannot write it (out of memory).
std::string CodificarPng(const TBitmap& imagem);
