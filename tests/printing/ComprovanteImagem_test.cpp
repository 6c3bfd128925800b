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

constexpr double DpiImpressora = 203; // a common thermal receipt printer

struct TLido {
    zbar_symbol_type_t Tipo;
    std::string Dado;
};

std::vector<TLido> LerCodigos(const QImage& Imagem)
{
    const QImage Cinza = Imagem.convertToFormat(QImage::Format_Grayscale8);
    std::vector<unsigned char> Bytes;
    for (int Y = 0; Y < Cinza.height(); ++Y)
        Bytes.insert(Bytes.end(), Cinza.constScanLine(Y), Cinza.constScanLine(Y) + Cinza.width());
    zbar_image_scanner_t* Leitor = zbar_image_scanner_create();
    zbar_image_scanner_set_config(Leitor, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* Quadro = zbar_image_create();
    zbar_image_set_format(Quadro, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(Quadro, unsigned(Cinza.width()), unsigned(Cinza.height()));
    zbar_image_set_data(Quadro, Bytes.data(), Bytes.size(), nullptr);
    zbar_scan_image(Leitor, Quadro);
    std::vector<TLido> Lidos;
    for (const zbar_symbol_t* S = zbar_image_first_symbol(Quadro); S; S = zbar_symbol_next(S))
        Lidos.push_back({zbar_symbol_get_type(S), zbar_symbol_get_data(S)});
    zbar_image_destroy(Quadro);
    zbar_image_scanner_destroy(Leitor);
    return Lidos;
}

struct TRecibo {
    TRelatorio Relatorio;
    QImage Imagem;
};

std::unique_ptr<TRecibo> Renderizar(const ordered_json& Dados, const char* NomeArquivo = nullptr)
{
    static QTemporaryDir SemModelos;
    auto Recibo = std::make_unique<TRecibo>();
    const QString Erro = TComprovante(Dados, SemModelos.path() + "/").Preparar(Recibo->Relatorio);
    EXPECT_EQ(Erro, QString());
    if (!Erro.isEmpty() || Recibo->Relatorio.Paginas().size() != 1)
        return Recibo;
    Recibo->Imagem = RenderizarPagina(Recibo->Relatorio.Paginas()[0], DpiImpressora);
    const QByteArray Pasta = qgetenv("TARVOLA_PASTA_COMPROVANTES");
    if (NomeArquivo && !Pasta.isEmpty())
        Recibo->Imagem.save(QDir(QString::fromLocal8Bit(Pasta)).filePath(NomeArquivo));
    return Recibo;
}

QStringList TodasAsLinhas(const TRelatorio& Relatorio)
{
    QStringList Linhas;
    for (const TTextoPronto& Texto : Relatorio.Paginas().at(0).Textos)
        Linhas << Texto.Linhas;
    return Linhas;
}

const TTextoPronto* TextoCom(const TRelatorio& Relatorio, const QString& Trecho)
{
    for (const TTextoPronto& Texto : Relatorio.Paginas().at(0).Textos)
        if (Texto.Linhas.join(QChar('\n')).contains(Trecho))
            return &Texto;
    return nullptr;
}

// Share of dark pixels in a horizontal strip of the picture, given in units from the top margin.
double Tinta(const QImage& Imagem, double TopoUnidades, double AlturaUnidades)
{
    const double Px = DpiImpressora / 96;
    const int Y0 = qRound(2 * DpiImpressora / 25.4 + TopoUnidades * Px);
    const int Y1 = qMin(Imagem.height(), qRound(Y0 + AlturaUnidades * Px));
    int Escuros = 0, Total = 0;
    for (int Y = Y0; Y < Y1; ++Y)
        for (int X = 0; X < Imagem.width(); ++X, ++Total)
            if (qGray(Imagem.pixel(X, Y)) < 128)
                ++Escuros;
    return Total ? double(Escuros) / Total : 0;
}

} // namespace

TEST(ImagemComprovante, EntradaComLogoCodigoDeBarrasEQr)
{
    const auto Recibo = Renderizar(Amostras::Entrada(), "entrada_80.png");
    ASSERT_FALSE(Recibo->Imagem.isNull());
    EXPECT_EQ(Recibo->Imagem.width(), qCeil(72 * DpiImpressora / 25.4));

    std::vector<std::string> Code128, Qr;
    for (const TLido& Lido : LerCodigos(Recibo->Imagem)) {
        if (Lido.Tipo == ZBAR_CODE128)
            Code128.push_back(Lido.Dado);
        if (Lido.Tipo == ZBAR_QRCODE)
            Qr.push_back(Lido.Dado);
    }
    EXPECT_EQ(Code128, std::vector<std::string>{"004521"});
    EXPECT_EQ(Qr, std::vector<std::string>{"https://tarvola.com.br/t/8F3K2Q"});

    const QStringList Linhas = TodasAsLinhas(Recibo->Relatorio);
    for (const char* Esperado :
        {"COMPROVANTE DE ENTRADA", "TICKET", "004521", "BRA2E19", "Onix  Prata", "Entrada: 12/05/2025 às 08:14",
            "Guarde este comprovante.", "Marina  -  12/05/2025 08:14", "Acompanhe o tempo e o valor pelo celular:"})
        EXPECT_TRUE(Linhas.contains(QString::fromUtf8(Esperado))) << Esperado;
    // The default logo is drawn in the blue of its square, at the top.
    ASSERT_EQ(Recibo->Relatorio.Paginas()[0].Imagens.size(), 2u);
    const QPoint Centro(Recibo->Imagem.width() / 2 - 30, qRound(2 * DpiImpressora / 25.4 + 45 * DpiImpressora / 96));
    EXPECT_GT(QColor(Recibo->Imagem.pixel(Centro)).blue(), 150);
}

TEST(ImagemComprovante, SaidaSegundaViaComItensTotalETroco)
{
    const auto Recibo = Renderizar(Amostras::Saida(), "saida_80.png");
    ASSERT_FALSE(Recibo->Imagem.isNull());
    EXPECT_TRUE(LerCodigos(Recibo->Imagem).empty());
    const QStringList Linhas = TodasAsLinhas(Recibo->Relatorio);
    for (const char* Esperado : {"*** 2ª VIA ***", "Ticket 004521", "Saída: 12/05/2025 às 11:02",
             "Permanência: 2h 48min", "Estacionamento 3h        R$ 24,00", "Lavagem simples          R$ 35,00", "TOTAL",
             "R$ 59,00", "TROCO: R$ 1,00", "CPF: 123.456.789-09", "Obrigado e volte sempre!",
             "Tel: (19) 3232-4545   CNPJ: 12.345.678/0001-90"})
        EXPECT_TRUE(Linhas.contains(QString::fromUtf8(Esperado))) << Esperado;
    // Label and value share one line: the value right-aligned after the label.
    const TTextoPronto* Rotulo = TextoCom(Recibo->Relatorio, "TOTAL");
    const TTextoPronto* Total = nullptr;
    for (const TTextoPronto& Texto : Recibo->Relatorio.Paginas()[0].Textos)
        if (Texto.Linhas == QStringList{"R$ 59,00"})
            Total = &Texto;
    ASSERT_TRUE(Rotulo && Total);
    EXPECT_DOUBLE_EQ(Rotulo->Caixa.top(), Total->Caixa.top());
    EXPECT_EQ(Total->Alinhamento, TAlinhamento::Direita);
}

TEST(ImagemComprovante, FechamentoDetalhadoETicketsNoFim)
{
    const auto Recibo = Renderizar(Amostras::Fechamento(), "fechamento_80.png");
    ASSERT_FALSE(Recibo->Imagem.isNull());
    const TTextoPronto* Tickets = TextoCom(Recibo->Relatorio, "004521 BRA2E19");
    const TTextoPronto* Conferido = TextoCom(Recibo->Relatorio, "Conferido por:");
    ASSERT_TRUE(Tickets && Conferido);
    EXPECT_EQ(Tickets->Linhas.size(), 3);
    EXPECT_GT(Tickets->Caixa.top(), Conferido->Caixa.top());
    EXPECT_NE(TextoCom(Recibo->Relatorio, "DIFERENÇA"), nullptr);
    EXPECT_NE(TextoCom(Recibo->Relatorio, "Tickets do caixa (3)"), nullptr);
}

TEST(ImagemComprovante, NomeLongoQuebraEEmpurraORecibo)
{
    ordered_json Curto = Amostras::Saida(), Longo = Amostras::Saida();
    Longo["estabelecimento"]["nome"] = "Estacionamento e Lava-Rápido Central Park do Shopping Iguatemi Campinas";
    const auto A = Renderizar(Curto), B = Renderizar(Longo, "saida_nome_longo_80.png");
    ASSERT_FALSE(A->Imagem.isNull() || B->Imagem.isNull());
    const TTextoPronto* Nome = TextoCom(B->Relatorio, "Estacionamento e");
    ASSERT_NE(Nome, nullptr);
    ASSERT_GE(Nome->Linhas.size(), 2);
    const double Empurrao = Nome->Caixa.height() - TextoCom(A->Relatorio, "Central Park")->Caixa.height();
    EXPECT_GT(Empurrao, 15);
    EXPECT_NEAR(TextoCom(B->Relatorio, "Obrigado")->Caixa.top() - TextoCom(A->Relatorio, "Obrigado")->Caixa.top(),
        Empurrao, 1e-6);
    EXPECT_NEAR(
        B->Relatorio.Paginas()[0].AlturaMm - A->Relatorio.Paginas()[0].AlturaMm, Empurrao / UnidadesPorMm, 1e-6);
    EXPECT_GT(B->Imagem.height(), A->Imagem.height());
}

TEST(ImagemComprovante, ReciboVazioAindaTemTextosFixosERegras)
{
    struct TCaso {
        const char* Tipo;
        std::vector<const char*> Fixos;
        size_t Regras;
    };
    const TCaso Casos[] = {
        {"entrada", {"COMPROVANTE DE ENTRADA", "TICKET", "Guarde este comprovante.", "Entrada:  às", "  -"}, 3},
        {"saida", {"COMPROVANTE DE SAÍDA", "Obrigado e volte sempre!", "TOTAL", "Pagamento", "Ticket"}, 5},
        {"fechamento", {"FECHAMENTO DE CAIXA", "Conferido por:", "ESPERADO", "CONTADO", "DIFERENÇA", "Conferência"}, 7},
    };
    for (const TCaso& Caso : Casos) {
        const auto Recibo = Renderizar(ordered_json{{"tipo", Caso.Tipo}});
        ASSERT_FALSE(Recibo->Imagem.isNull()) << Caso.Tipo;
        const QStringList Linhas = TodasAsLinhas(Recibo->Relatorio);
        for (const char* Fixo : Caso.Fixos)
            EXPECT_TRUE(Linhas.contains(QString::fromUtf8(Fixo))) << Caso.Tipo << ": " << Fixo;
        const auto& Regras = Recibo->Relatorio.Paginas()[0].Areas;
        EXPECT_EQ(Regras.size(), Caso.Regras) << Caso.Tipo;
        for (const QRectF& Regra : Regras) {
            EXPECT_DOUBLE_EQ(Regra.width(), 272);
            EXPECT_GT(Tinta(Recibo->Imagem, Regra.top(), Regra.height()), 0.9) << Caso.Tipo;
        }
    }
}
