#pragma once
// Real images for the logo tests, written and read back with libpng's and libjpeg's own APIs, and
// the damaged forms an upload may take.
#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

// Left half one colour, right half another (RGBA), so that a reduction can be checked.
inline std::vector<uint8_t> DuasCores(uint32_t largura, uint32_t altura, uint32_t esquerda, uint32_t direita)
{
    std::vector<uint8_t> rgba(size_t{largura} * altura * 4);
    for (uint32_t y = 0; y < altura; ++y)
        for (uint32_t x = 0; x < largura; ++x) {
            const uint32_t cor = x < largura / 2 ? esquerda : direita;
            for (int c = 0; c < 4; ++c)
                rgba[(size_t{y} * largura + x) * 4 + c] = static_cast<uint8_t>(cor >> (24 - 8 * c));
        }
    return rgba;
}

// Formato: PNG_FORMAT_RGBA, PNG_FORMAT_GRAY, PNG_FORMAT_RGB_COLORMAP...; pixels in that format.
inline std::string PngTeste(uint32_t largura, uint32_t altura, const std::vector<uint8_t>& pixels,
    png_uint_32 formato = PNG_FORMAT_RGBA, const void* paleta = nullptr)
{
    png_image imagem{};
    imagem.version = PNG_IMAGE_VERSION;
    imagem.width = largura;
    imagem.height = altura;
    imagem.format = formato;
    imagem.colormap_entries = paleta ? 2 : 0;
    png_alloc_size_t tamanho = 0;
    png_image_write_to_memory(&imagem, nullptr, &tamanho, 0, pixels.data(), 0, paleta);
    std::string bytes(tamanho, '\0');
    png_image_write_to_memory(&imagem, bytes.data(), &tamanho, 0, pixels.data(), 0, paleta);
    bytes.resize(tamanho);
    return bytes;
}

inline std::string PngTeste(uint32_t largura, uint32_t altura)
{
    return PngTeste(largura, altura, DuasCores(largura, altura, 0xFF0000FF, 0x0000FFFF));
}

struct TPngLido {
    uint32_t Largura = 0, Altura = 0;
    std::vector<uint8_t> Rgba;
    // The RGBA of one pixel as 0xRRGGBBAA.
    uint32_t Pixel(uint32_t x, uint32_t y) const
    {
        const uint8_t* p = Rgba.data() + (size_t{y} * Largura + x) * 4;
        return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    }
};

inline TPngLido LerPngTeste(const std::string& bytes)
{
    png_image imagem{};
    imagem.version = PNG_IMAGE_VERSION;
    TPngLido lido;
    if (!png_image_begin_read_from_memory(&imagem, bytes.data(), bytes.size()))
        return lido;
    imagem.format = PNG_FORMAT_RGBA;
    lido.Rgba.resize(PNG_IMAGE_SIZE(imagem));
    if (png_image_finish_read(&imagem, nullptr, lido.Rgba.data(), 0, nullptr)) {
        lido.Largura = imagem.width;
        lido.Altura = imagem.height;
    }
    return lido;
}

// A grey-to-white JPEG (RGB, or greyscale when Cinza).
inline std::string JpegTeste(uint32_t largura, uint32_t altura, bool cinza = false)
{
    jpeg_compress_struct jpeg{};
    jpeg_error_mgr erro{};
    jpeg.err = jpeg_std_error(&erro);
    jpeg_create_compress(&jpeg);
    unsigned char* dados = nullptr;
    unsigned long tamanho = 0;
    jpeg_mem_dest(&jpeg, &dados, &tamanho);
    jpeg.image_width = largura;
    jpeg.image_height = altura;
    jpeg.input_components = cinza ? 1 : 3;
    jpeg.in_color_space = cinza ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, 85, TRUE);
    jpeg_start_compress(&jpeg, TRUE);
    std::vector<uint8_t> linha(size_t{largura} * static_cast<size_t>(jpeg.input_components));
    while (jpeg.next_scanline < altura) {
        for (size_t i = 0; i < linha.size(); ++i)
            linha[i] = static_cast<uint8_t>(128 + (jpeg.next_scanline * 127) / altura);
        JSAMPROW linhas[1] = {linha.data()};
        jpeg_write_scanlines(&jpeg, linhas, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    std::string bytes(reinterpret_cast<char*>(dados), tamanho);
    free(dados);
    return bytes;
}

// A PNG's opening, up to its first data chunk, for an image of any size: signature, IHDR and a
// first IDAT, as a writer streaming a huge image would send it. libpng writes an IDAT only once its
// buffer is full, so the buffer is made small and rows go in until one is out.
inline std::string InicioDePng(uint32_t largura, uint32_t altura)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::string bytes;
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep dados, size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(dados), n);
        },
        [](png_structp) {});
    png_set_compression_buffer_size(png, 256);
    png_set_IHDR(png, info, largura, altura, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> linha((largura + 7) / 8);
    for (uint32_t y = 0; y < altura && bytes.find("IDAT") == std::string::npos; ++y) {
        for (size_t i = 0; i < linha.size(); ++i)
            linha[i] = static_cast<uint8_t>((i * 7919 + y * 104729) >> 3);
        png_write_row(png, linha.data());
    }
    png_destroy_write_struct(&png, &info);
    return bytes;
}
