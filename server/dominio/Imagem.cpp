#include "Imagem.h"

#include <csetjmp>
// libjpeg's header needs size_t and FILE declared before it.
#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace {

// A progressive JPEG may declare any number of scans, each a pass over the whole image; real
// files have about ten.
constexpr int ScansMaximos = 100;

TRecusa Danificada()
{
    return Invalido("Não foi possível ler a imagem: o arquivo está danificado.", "imagem_danificada");
}

TRecusa GrandeDemais(uint64_t largura, uint64_t altura)
{
    return Invalido("A imagem tem " + std::to_string(largura) + " x " + std::to_string(altura)
            + " pixels, mais do que o servidor aceita. Reduza a imagem e envie de novo.",
        "imagem_dimensoes");
}

bool Cabe(uint64_t largura, uint64_t altura, uint64_t pixelsMaximos)
{
    return largura > 0 && altura > 0 && largura <= pixelsMaximos / altura;
}

// libpng and libjpeg report errors by jumping back to where they were called from: everything a
// reading changes lives in one object of the caller's, so that nothing local to the function with
// the jump point changes between the jump point and the jump.

// ---- PNG ----

struct TPngEmLeitura {
    TPngEmLeitura(const std::string& bytes, uint64_t pixelsMaximos)
        : Bytes(bytes)
        , PixelsMaximos(pixelsMaximos)
    {
    }
    ~TPngEmLeitura() { png_destroy_read_struct(&Png, &Info, nullptr); }
    TPngEmLeitura(const TPngEmLeitura&) = delete;
    TPngEmLeitura& operator=(const TPngEmLeitura&) = delete;

    const std::string& Bytes;
    const uint64_t PixelsMaximos;
    size_t Posicao = 0;
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    TImagemLida Lida;
    std::vector<png_bytep> Linhas;
    bool GrandeDemais = false;
};

void LerDaMemoria(png_structp png, png_bytep destino, size_t quantos)
{
    auto& e = *static_cast<TPngEmLeitura*>(png_get_io_ptr(png));
    if (quantos > e.Bytes.size() - e.Posicao)
        png_error(png, "truncada");
    std::memcpy(destino, e.Bytes.data() + e.Posicao, quantos);
    e.Posicao += quantos;
}

// Warnings (an odd colour profile, say) do not make an image unreadable; nothing is printed.
void AvisoPng(png_structp, png_const_charp) { }

void ErroPng(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// False when libpng stopped on an error.
bool LerPng(TPngEmLeitura& e)
{
    if (setjmp(png_jmpbuf(e.Png)))
        return false;
    png_set_read_fn(e.Png, &e, LerDaMemoria);
    // A wrong checksum in any chunk means damage, not something to skip.
    png_set_crc_action(e.Png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_read_info(e.Png, e.Info);
    e.Lida.Largura = png_get_image_width(e.Png, e.Info);
    e.Lida.Altura = png_get_image_height(e.Png, e.Info);
    if (!Cabe(static_cast<uint64_t>(e.Lida.Largura), static_cast<uint64_t>(e.Lida.Altura), e.PixelsMaximos)) {
        e.GrandeDemais = true;
        return false;
    }
    png_set_expand(e.Png);
    png_set_strip_16(e.Png);
    png_set_gray_to_rgb(e.Png);
    png_set_add_alpha(e.Png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(e.Png);
    png_read_update_info(e.Png, e.Info);
    if (png_get_rowbytes(e.Png, e.Info) != static_cast<size_t>(e.Lida.Largura) * 4)
        return false;
    TBitmap& b = e.Lida.Bitmap;
    b.Largura = e.Lida.Largura;
    b.Altura = e.Lida.Altura;
    b.Rgba.resize(static_cast<size_t>(b.Largura * b.Altura * 4));
    e.Linhas.resize(static_cast<size_t>(b.Altura));
    for (size_t y = 0; y < e.Linhas.size(); ++y)
        e.Linhas[y] = b.Rgba.data() + y * static_cast<size_t>(b.Largura) * 4;
    png_read_image(e.Png, e.Linhas.data());
    png_read_end(e.Png, nullptr); // up to IEND: a file cut after its pixels is damaged too
    return true;
}

TResultado<TImagemLida> DecodificarPng(const std::string& bytes, uint64_t pixelsMaximos)
{
    TPngEmLeitura e(bytes, pixelsMaximos);
    e.Lida.Mime = "image/png";
    e.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErroPng, AvisoPng);
    e.Info = e.Png ? png_create_info_struct(e.Png) : nullptr;
    if (e.Info && LerPng(e))
        return std::move(e.Lida);
    if (e.GrandeDemais)
        return GrandeDemais(static_cast<uint64_t>(e.Lida.Largura), static_cast<uint64_t>(e.Lida.Altura));
    return Danificada();
}

// ---- JPEG ----

struct TErroJpeg {
    jpeg_error_mgr Padrao;
    std::jmp_buf Salto;
};

struct TJpegEmLeitura {
    TJpegEmLeitura(const std::string& bytes, uint64_t pixelsMaximos, int64_t largura, int64_t altura)
        : Bytes(bytes)
        , PixelsMaximos(pixelsMaximos)
        , LarguraAlvo(largura)
        , AlturaAlvo(altura)
    {
    }
    ~TJpegEmLeitura() { jpeg_destroy_decompress(&Jpeg); }
    TJpegEmLeitura(const TJpegEmLeitura&) = delete;
    TJpegEmLeitura& operator=(const TJpegEmLeitura&) = delete;

    const std::string& Bytes;
    const uint64_t PixelsMaximos;
    const int64_t LarguraAlvo, AlturaAlvo;
    jpeg_decompress_struct Jpeg{};
    TErroJpeg Erro{};
    jpeg_progress_mgr Progresso{};
    TImagemLida Lida;
    std::vector<uint8_t> Linha;
    bool GrandeDemais = false;
};

void SairJpeg(j_common_ptr jpeg)
{
    std::longjmp(reinterpret_cast<TErroJpeg*>(jpeg->err)->Salto, 1);
}

// libjpeg goes on past damage (a truncated file gets grey rows) after a warning: here a warning is
// the end. Trace messages (level > 0) are ignored.
void MensagemJpeg(j_common_ptr jpeg, int nivel)
{
    if (nivel < 0)
        SairJpeg(jpeg);
}

void ProgressoJpeg(j_common_ptr jpeg)
{
    if (jpeg->is_decompressor && reinterpret_cast<j_decompress_ptr>(jpeg)->input_scan_number > ScansMaximos)
        SairJpeg(jpeg);
}

// The largest of libjpeg's reductions (1/2, 1/4, 1/8) that still leaves the image at least as
// large as it will be once fitted in the box, so reducing it further loses nothing.
unsigned int Reducao(uint64_t largura, uint64_t altura, int64_t larguraAlvo, int64_t alturaAlvo)
{
    const double escala = std::min({1.0, double(larguraAlvo) / double(largura), double(alturaAlvo) / double(altura)});
    unsigned int divisor = 1;
    while (divisor < 8 && double(largura / (divisor * 2)) >= double(largura) * escala
        && double(altura / (divisor * 2)) >= double(altura) * escala)
        divisor *= 2;
    return divisor;
}

// CMYK files (from print shops) are written by Adobe's tools inverted: each channel is 255 - ink.
void ParaRgba(const uint8_t* origem, size_t largura, bool cmyk, uint8_t* destino)
{
    const size_t canais = cmyk ? 4 : 3;
    for (size_t x = 0; x < largura; ++x, origem += canais, destino += 4) {
        for (int c = 0; c < 3; ++c)
            destino[c] = cmyk ? static_cast<uint8_t>(origem[c] * origem[3] / 255) : origem[c];
        destino[3] = 0xFF;
    }
}

// False when libjpeg stopped on an error or a warning.
bool LerJpeg(TJpegEmLeitura& e)
{
    if (setjmp(e.Erro.Salto))
        return false;
    jpeg_create_decompress(&e.Jpeg); // keeps the error handler, clears the rest
    jpeg_decompress_struct& jpeg = e.Jpeg;
    jpeg.progress = &e.Progresso;
    jpeg_mem_src(
        &jpeg, reinterpret_cast<const unsigned char*>(e.Bytes.data()), static_cast<unsigned long>(e.Bytes.size()));
    jpeg_read_header(&jpeg, TRUE);
    e.Lida.Largura = jpeg.image_width;
    e.Lida.Altura = jpeg.image_height;
    if (!Cabe(jpeg.image_width, jpeg.image_height, e.PixelsMaximos)) {
        e.GrandeDemais = true;
        return false;
    }
    const bool cmyk = jpeg.jpeg_color_space == JCS_CMYK || jpeg.jpeg_color_space == JCS_YCCK;
    jpeg.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg.scale_num = 1;
    jpeg.scale_denom = Reducao(jpeg.image_width, jpeg.image_height, e.LarguraAlvo, e.AlturaAlvo);
    jpeg_start_decompress(&jpeg);
    TBitmap& b = e.Lida.Bitmap;
    b.Largura = jpeg.output_width;
    b.Altura = jpeg.output_height;
    b.Rgba.resize(static_cast<size_t>(b.Largura * b.Altura * 4));
    e.Linha.resize(static_cast<size_t>(jpeg.output_width) * static_cast<size_t>(jpeg.output_components));
    while (jpeg.output_scanline < jpeg.output_height) {
        uint8_t* destino = b.Rgba.data() + static_cast<size_t>(jpeg.output_scanline) * jpeg.output_width * 4;
        JSAMPROW linhas[1] = {e.Linha.data()};
        jpeg_read_scanlines(&jpeg, linhas, 1);
        ParaRgba(e.Linha.data(), jpeg.output_width, cmyk, destino);
    }
    jpeg_finish_decompress(&jpeg);
    return true;
}

TResultado<TImagemLida> DecodificarJpeg(
    const std::string& bytes, uint64_t pixelsMaximos, int64_t larguraAlvo, int64_t alturaAlvo)
{
    TJpegEmLeitura e(bytes, pixelsMaximos, larguraAlvo, alturaAlvo);
    e.Lida.Mime = "image/jpeg";
    e.Jpeg.err = jpeg_std_error(&e.Erro.Padrao);
    e.Erro.Padrao.error_exit = SairJpeg;
    e.Erro.Padrao.emit_message = MensagemJpeg;
    e.Progresso.progress_monitor = ProgressoJpeg;
    if (LerJpeg(e))
        return std::move(e.Lida);
    if (e.GrandeDemais)
        return GrandeDemais(static_cast<uint64_t>(e.Lida.Largura), static_cast<uint64_t>(e.Lida.Altura));
    return Danificada();
}

} // namespace

TResultado<TImagemLida> DecodificarImagem(
    const std::string& bytes, uint64_t pixelsMaximos, int64_t largura, int64_t altura)
{
    if (std::string_view(bytes).starts_with("\x89PNG\r\n\x1A\n"))
        return DecodificarPng(bytes, pixelsMaximos);
    if (std::string_view(bytes).starts_with("\xFF\xD8\xFF"))
        return DecodificarJpeg(bytes, pixelsMaximos, largura, altura);
    return Invalido("Use uma imagem PNG ou JPG.", "imagem_tipo");
}

TBitmap ReduzirPara(const TBitmap& imagem, int64_t largura, int64_t altura)
{
    if (imagem.Largura <= largura && imagem.Altura <= altura)
        return imagem;
    const double escala = std::min(double(largura) / double(imagem.Largura), double(altura) / double(imagem.Altura));
    TBitmap saida;
    saida.Largura = std::clamp<int64_t>(std::llround(double(imagem.Largura) * escala), 1, largura);
    saida.Altura = std::clamp<int64_t>(std::llround(double(imagem.Altura) * escala), 1, altura);
    saida.Rgba.resize(static_cast<size_t>(saida.Largura * saida.Altura * 4));
    // Each pixel out averages the block of pixels in that it covers; colours weighted by their
    // alpha, so that transparent pixels (often black) do not darken the edges.
    for (int64_t y = 0; y < saida.Altura; ++y) {
        const int64_t y0 = y * imagem.Altura / saida.Altura;
        const int64_t y1 = std::max(y0 + 1, (y + 1) * imagem.Altura / saida.Altura);
        for (int64_t x = 0; x < saida.Largura; ++x) {
            const int64_t x0 = x * imagem.Largura / saida.Largura;
            const int64_t x1 = std::max(x0 + 1, (x + 1) * imagem.Largura / saida.Largura);
            uint64_t soma[4] = {0, 0, 0, 0};
            for (int64_t yy = y0; yy < y1; ++yy) {
                const uint8_t* p = imagem.Rgba.data() + static_cast<size_t>((yy * imagem.Largura + x0) * 4);
                for (int64_t xx = x0; xx < x1; ++xx, p += 4) {
                    for (int c = 0; c < 3; ++c)
                        soma[c] += uint64_t{p[c]} * p[3];
                    soma[3] += p[3];
                }
            }
            uint8_t* destino = saida.Rgba.data() + static_cast<size_t>((y * saida.Largura + x) * 4);
            const uint64_t pixels = static_cast<uint64_t>((y1 - y0) * (x1 - x0));
            for (int c = 0; c < 3; ++c)
                destino[c] = soma[3] ? static_cast<uint8_t>((soma[c] + soma[3] / 2) / soma[3]) : 0;
            destino[3] = static_cast<uint8_t>((soma[3] + pixels / 2) / pixels);
        }
    }
    return saida;
}

std::string CodificarPng(const TBitmap& imagem)
{
    png_image escrita{};
    escrita.version = PNG_IMAGE_VERSION;
    escrita.width = static_cast<png_uint_32>(imagem.Largura);
    escrita.height = static_cast<png_uint_32>(imagem.Altura);
    escrita.format = PNG_FORMAT_RGBA;
    png_alloc_size_t tamanho = 0;
    std::string saida;
    if (png_image_write_to_memory(&escrita, nullptr, &tamanho, 0, imagem.Rgba.data(), 0, nullptr))
        saida.resize(tamanho);
    if (saida.empty()
        || !png_image_write_to_memory(&escrita, saida.data(), &tamanho, 0, imagem.Rgba.data(), 0, nullptr))
        throw std::runtime_error(std::string("libpng: ") + escrita.message);
    saida.resize(tamanho);
    return saida;
}
