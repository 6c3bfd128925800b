// The built-in receipts rendered to pictures from realistic data, barcodes read back
// with zbar. With TARVOLA_PASTA_COMPROVANTES set, the pictures are also saved there as
// PNG (scripts/ver-imagens.sh comprovantes) so they can be looked at.
#include "AmostrasComprovante.h"
#include "Rvx.Impressao.h"
#include "Rvx.RelatorioDesenho.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zbar.h>

using nlohmann::ordered_json;
using namespace zbar;

namespace {

// Page width, margins and the strips measured by Tinta are all converted to pixels at this
// density.
constexpr double DpiImpressora = 203; // a common thermal receipt printer

// One decoded symbol: its zbar type and its payload.
struct TLido {
    zbar_symbol_type_t Tipo;
    std::string Dado;
};

// The picture is converted to 8-bit grey and copied row by row into a packed buffer. QImage rows
// can be padded to 4-byte alignment, while the Y800 format expects exactly width bytes per row.
std::vector<TLido> LerCodigos(const QImage& imagem)
{
    const QImage cinza = imagem.convertToFormat(QImage::Format_Grayscale8);
    std::vector<unsigned char> bytes;
    for (int y = 0; y < cinza.height(); ++y)
        bytes.insert(bytes.end(), cinza.constScanLine(y), cinza.constScanLine(y) + cinza.width());
    zbar_image_scanner_t* leitor = zbar_image_scanner_create();
    // Enables every symbology, so Code 128 and QR symbols are both reported.
    zbar_image_scanner_set_config(leitor, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* quadro = zbar_image_create();
    zbar_image_set_format(quadro, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(quadro, unsigned(cinza.width()), unsigned(cinza.height()));
    // No cleanup handler is given: the vector owns the bytes and outlives the zbar image destroyed
    // below.
    zbar_image_set_data(quadro, bytes.data(), bytes.size(), nullptr);
    zbar_scan_image(leitor, quadro);
    std::vector<TLido> lidos;
    // Each payload is copied into a std::string before the image is destroyed, because the symbols
    // belong to the zbar image.
    for (const zbar_symbol_t* s = zbar_image_first_symbol(quadro); s; s = zbar_symbol_next(s))
        lidos.push_back({zbar_symbol_get_type(s), zbar_symbol_get_data(s)});
    zbar_image_destroy(quadro);
    zbar_image_scanner_destroy(leitor);
    return lidos;
}

// Keeps the prepared report with its picture, so tests can check both the laid-out text boxes and
// the pixels.
struct TRecibo {
    TRelatorio Relatorio;
    QImage Imagem;
};

// On a preparation error, or a page count other than one, the picture stays null. Tests then stop
// at their isNull assertion instead of reading an empty image.
std::unique_ptr<TRecibo> Renderizar(const ordered_json& dados, const char* nomeArquivo = nullptr)
{
    // Static, so the folder lives for the whole run and every call shares it. It stays empty, so
    // only the built-in templates are found.
    static QTemporaryDir semModelos;
    auto recibo = std::make_unique<TRecibo>();
    const QString erro = TComprovante(dados, semModelos.path() + "/").Preparar(recibo->Relatorio);
    EXPECT_EQ(erro, QString());
    if (!erro.isEmpty() || recibo->Relatorio.Paginas().size() != 1)
        return recibo;
    recibo->Imagem = RenderizarPagina(recibo->Relatorio.Paginas()[0], DpiImpressora);
    // Saving is opt-in: it happens only when a file name is given and the variable names a folder.
    const QByteArray pasta = qgetenv("TARVOLA_PASTA_COMPROVANTES");
    if (nomeArquivo && !pasta.isEmpty())
        recibo->Imagem.save(QDir(QString::fromLocal8Bit(pasta)).filePath(nomeArquivo));
    return recibo;
}

// Flattens every line of every text box on page one, for exact membership checks of whole lines.
QStringList TodasAsLinhas(const TRelatorio& relatorio)
{
    QStringList linhas;
    for (const TTextoPronto& texto : relatorio.Paginas().at(0).Textos)
        linhas << texto.Linhas;
    return linhas;
}

// Returns the first text box on page one whose lines, joined by newlines, contain the fragment, or
// null when none does.
const TTextoPronto* TextoCom(const TRelatorio& relatorio, const QString& trecho)
{
    for (const TTextoPronto& texto : relatorio.Paginas().at(0).Textos)
        if (texto.Linhas.join(QChar('\n')).contains(trecho))
            return &texto;
    return nullptr;
}

// Share of dark pixels in a horizontal strip of the picture, given in units from the top margin.
double Tinta(const QImage& imagem, double topoUnidades, double alturaUnidades)
{
    // Report units are 1/96 inch, so one unit is 203/96 ≈ 2.11 pixels. The 2 mm margin adds
    // 2·203/25.4 ≈ 16 pixels before the strip starts.
    const double px = DpiImpressora / 96;
    const int y0 = qRound(2 * DpiImpressora / 25.4 + topoUnidades * px);
    // Clamped to the picture height, so a strip near the bottom never reads past the last row.
    const int y1 = qMin(imagem.height(), qRound(y0 + alturaUnidades * px));
    int escuros = 0, total = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < imagem.width(); ++x, ++total)
            if (qGray(imagem.pixel(x, y)) < 128)
                ++escuros;
    // An empty strip gives 0 instead of dividing by zero.
    return total ? double(escuros) / total : 0;
}

} // namespace

TEST(ImagemComprovante, EntradaComLogoCodigoDeBarrasEQr)
{
    const auto recibo = Renderizar(Amostras::Entrada(), "entrada_80.png");
    ASSERT_FALSE(recibo->Imagem.isNull());
    // Printable width of 72 mm: 72·203/25.4 ≈ 575.4, rounded up to 576 pixels.
    EXPECT_EQ(recibo->Imagem.width(), qCeil(72 * DpiImpressora / 25.4));

    std::vector<std::string> code128, qr;
    for (const TLido& lido : LerCodigos(recibo->Imagem)) {
        if (lido.Tipo == ZBAR_CODE128)
            code128.push_back(lido.Dado);
        if (lido.Tipo == ZBAR_QRCODE)
            qr.push_back(lido.Dado);
    }
    // Exactly one symbol of each type must be found.
    EXPECT_EQ(code128, std::vector<std::string>{"004521"});
    EXPECT_EQ(qr, std::vector<std::string>{"https://tarvola.com.br/t/8F3K2Q"});

    const QStringList linhas = TodasAsLinhas(recibo->Relatorio);
    for (const char* esperado :
        {"COMPROVANTE DE ENTRADA", "TICKET", "004521", "BRA2E19", "Onix  Prata", "Entrada: 12/05/2025 às 08:14",
            "Guarde este comprovante.", "Marina  -  12/05/2025 08:14", "Acompanhe o tempo e o valor pelo celular:"})
        EXPECT_TRUE(linhas.contains(QString::fromUtf8(esperado))) << esperado;
    // The default logo is drawn in the blue of its square, at the top.
    ASSERT_EQ(recibo->Relatorio.Paginas()[0].Imagens.size(), 2u);
    // This point lies 30 pixels left of centre and 45 units (about 95 pixels) below the top
    // margin, inside the logo drawn at the top.
    const QPoint centro(recibo->Imagem.width() / 2 - 30, qRound(2 * DpiImpressora / 25.4 + 45 * DpiImpressora / 96));
    EXPECT_GT(QColor(recibo->Imagem.pixel(centro)).blue(), 150);
}

TEST(ImagemComprovante, SaidaSegundaViaComItensTotalETroco)
{
    const auto recibo = Renderizar(Amostras::Saida(), "saida_80.png");
    ASSERT_FALSE(recibo->Imagem.isNull());
    // Every flag is off in this sample, so neither kind of code may be found.
    EXPECT_TRUE(LerCodigos(recibo->Imagem).empty());
    const QStringList linhas = TodasAsLinhas(recibo->Relatorio);
    for (const char* esperado : {"*** 2ª VIA ***", "Ticket 004521", "Saída: 12/05/2025 às 11:02",
             "Permanência: 2h 48min", "Estacionamento 3h        R$ 24,00", "Lavagem simples          R$ 35,00", "TOTAL",
             "R$ 59,00", "TROCO: R$ 1,00", "CPF: 123.456.789-09", "Obrigado e volte sempre!",
             "Tel: (19) 3232-4545   CNPJ: 12.345.678/0001-90"})
        EXPECT_TRUE(linhas.contains(QString::fromUtf8(esperado))) << esperado;
    // Label and value share one line: the value right-aligned after the label.
    const TTextoPronto* rotulo = TextoCom(recibo->Relatorio, "TOTAL");
    const TTextoPronto* total = nullptr;
    for (const TTextoPronto& texto : recibo->Relatorio.Paginas()[0].Textos)
        if (texto.Linhas == QStringList{"R$ 59,00"})
            total = &texto;
    ASSERT_TRUE(rotulo && total);
    // Equal tops prove the label and the value sit on the same line.
    EXPECT_DOUBLE_EQ(rotulo->Caixa.top(), total->Caixa.top());
    EXPECT_EQ(total->Alinhamento, TAlinhamento::Direita);
}

TEST(ImagemComprovante, FechamentoDetalhadoETicketsNoFim)
{
    const auto recibo = Renderizar(Amostras::Fechamento(), "fechamento_80.png");
    ASSERT_FALSE(recibo->Imagem.isNull());
    const TTextoPronto* tickets = TextoCom(recibo->Relatorio, "004521 BRA2E19");
    const TTextoPronto* conferido = TextoCom(recibo->Relatorio, "Conferido por:");
    ASSERT_TRUE(tickets && conferido);
    // One box holds all three tickets, one line per LF in the data.
    EXPECT_EQ(tickets->Linhas.size(), 3);
    // The ticket list must come after the sign-off line, further down the receipt.
    EXPECT_GT(tickets->Caixa.top(), conferido->Caixa.top());
    EXPECT_NE(TextoCom(recibo->Relatorio, "DIFERENÇA"), nullptr);
    EXPECT_NE(TextoCom(recibo->Relatorio, "Tickets do caixa (3)"), nullptr);
}

TEST(ImagemComprovante, NomeLongoQuebraEEmpurraORecibo)
{
    ordered_json curto = Amostras::Saida(), longo = Amostras::Saida();
    // Long enough to wrap on the 72 mm width.
    longo["estabelecimento"]["nome"] = "Estacionamento e Lava-Rápido Central Park do Shopping Iguatemi Campinas";
    const auto a = Renderizar(curto), b = Renderizar(longo, "saida_nome_longo_80.png");
    ASSERT_FALSE(a->Imagem.isNull() || b->Imagem.isNull());
    const TTextoPronto* nome = TextoCom(b->Relatorio, "Estacionamento e");
    ASSERT_NE(nome, nullptr);
    ASSERT_GE(nome->Linhas.size(), 2);
    // The extra height the wrapped name takes over the one-line name.
    const double empurrao = nome->Caixa.height() - TextoCom(a->Relatorio, "Central Park")->Caixa.height();
    EXPECT_GT(empurrao, 15);
    // Everything below the name moves down by exactly that amount. The page grows by the same
    // amount, converted to millimetres.
    EXPECT_NEAR(TextoCom(b->Relatorio, "Obrigado")->Caixa.top() - TextoCom(a->Relatorio, "Obrigado")->Caixa.top(),
        empurrao, 1e-6);
    EXPECT_NEAR(
        b->Relatorio.Paginas()[0].AlturaMm - a->Relatorio.Paginas()[0].AlturaMm, empurrao / UnidadesPorMm, 1e-6);
    EXPECT_GT(b->Imagem.height(), a->Imagem.height());
}

TEST(ImagemComprovante, ReciboVazioAindaTemTextosFixosERegras)
{
    // For each kind: the fixed texts that appear even without data, and how many horizontal rules
    // the template draws.
    struct TCaso {
        const char* Tipo;
        std::vector<const char*> Fixos;
        size_t Regras;
    };
    // With empty values only the literal parts of a line remain. For example, the entry line
    // shrinks to "Entrada:  às" with its two spaces, and the operator line to "  -".
    const TCaso casos[] = {
        {"entrada", {"COMPROVANTE DE ENTRADA", "TICKET", "Guarde este comprovante.", "Entrada:  às", "  -"}, 3},
        {"saida", {"COMPROVANTE DE SAÍDA", "Obrigado e volte sempre!", "TOTAL", "Pagamento", "Ticket"}, 5},
        {"fechamento", {"FECHAMENTO DE CAIXA", "Conferido por:", "ESPERADO", "CONTADO", "DIFERENÇA", "Conferência"}, 7},
    };
    for (const TCaso& caso : casos) {
        // Only the kind is given, so every variable is empty.
        const auto recibo = Renderizar(ordered_json{{"tipo", caso.Tipo}});
        ASSERT_FALSE(recibo->Imagem.isNull()) << caso.Tipo;
        const QStringList linhas = TodasAsLinhas(recibo->Relatorio);
        for (const char* fixo : caso.Fixos)
            EXPECT_TRUE(linhas.contains(QString::fromUtf8(fixo))) << caso.Tipo << ": " << fixo;
        const auto& regras = recibo->Relatorio.Paginas()[0].Areas;
        EXPECT_EQ(regras.size(), caso.Regras) << caso.Tipo;
        for (const QRectF& regra : regras) {
            // 272 units is the 72 mm width (72·96/25.4 ≈ 272). Each rule's strip must be more than
            // 90% dark pixels, so it is drawn solid.
            EXPECT_DOUBLE_EQ(regra.width(), 272);
            EXPECT_GT(Tinta(recibo->Imagem, regra.top(), regra.height()), 0.9) << caso.Tipo;
        }
    }
}
