// Receipt composition: values from the server's data, template lookup, logo, hidden
// blocks, QR block and the failure texts.
#include "AmostrasComprovante.h"
#include "Rvx.Imagens.h"
#include "Rvx.Impressao.h"
#include "Rvx.RelatorioDesenho.h"
#include "Rvx.LogoPadrao.h"
#include "Rvx.TemplatesPadrao.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using nlohmann::ordered_json;

namespace {

// A template-less folder shared by the tests, so every lookup falls back to the built-in
// templates.
QString PastaVazia()
{
    static QTemporaryDir pasta;
    return pasta.path() + "/";
}

// Base64 of a fully transparent PNG of the given size, which feeds logo_base64 with a known aspect
// ratio.
QString Png(int largura, int altura)
{
    QImage imagem(largura, altura, QImage::Format_ARGB32);
    imagem.fill(Qt::transparent);
    QByteArray bytes;
    QBuffer saida(&bytes);
    saida.open(QIODevice::WriteOnly);
    imagem.save(&saida, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// ASSERT inside a void helper returns only from the helper. The calling test goes on even if the
// file could not be written.
void Gravar(const QString& caminho, const QByteArray& texto)
{
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(texto);
}

// Returns the first text box on page one whose newline-joined lines contain the fragment, or null.
const TTextoPronto* TextoCom(const TRelatorio& relatorio, const QString& trecho)
{
    for (const TTextoPronto& texto : relatorio.Paginas().at(0).Textos)
        if (texto.Linhas.join(QChar('\n')).contains(trecho))
            return &texto;
    return nullptr;
}

} // namespace

// ---- values ----

TEST(ValoresComprovante, AchataOObjetoEmNomesMaiusculos)
{
    // Nested objects flatten to uppercase names joined by underscores, so ticket.cliente.nome
    // becomes TICKET_CLIENTE_NOME. Numbers and booleans become their JSON text; null and arrays
    // produce no entry.
    const TComprovante comprovante(ordered_json{
        {"ticket", {{"numero", 4521}, {"placa", "ABC1D23"}, {"cliente", {{"nome", "Ana"}}}, {"tags", {1, 2}}}},
        {"valor", 12.5}, {"pago", true}, {"nulo", nullptr}, {"TICKET_NUMERO", "vence"}});
    const auto& v = comprovante.Valores();
    EXPECT_EQ(comprovante.Valor("TICKET_NUMERO"), "vence"); // the later member wins
    EXPECT_EQ(comprovante.Valor("TICKET_PLACA"), "ABC1D23");
    EXPECT_EQ(comprovante.Valor("TICKET_CLIENTE_NOME"), "Ana");
    EXPECT_EQ(comprovante.Valor("VALOR"), "12.5");
    EXPECT_EQ(comprovante.Valor("PAGO"), "true");
    EXPECT_EQ(v.count("NULO"), 0u);
    EXPECT_EQ(v.count("TICKET_TAGS"), 0u);
    // With no tipo, papel or impressora in the data, the kind defaults to entrada, the paper to 80
    // and the printer to empty.
    EXPECT_EQ(comprovante.Tipo(), "entrada");
    EXPECT_EQ(comprovante.Papel(), "80");
    EXPECT_EQ(comprovante.Impressora(), "");
}

TEST(ValoresComprovante, LinhasDerivadas)
{
    struct TCaso {
        ordered_json Dados;
        const char* Variavel;
        const char* Esperado;
    };
    // Flags accept true or the string true in any case. The contact line joins phone and tax
    // number with three spaces and drops whichever is missing. The CPF line takes the CPF or CNPJ
    // label according to the number given.
    const TCaso casos[] = {
        {{{"reimpressao", true}}, "LINHA_VIA", "*** 2ª VIA ***"},
        {{{"reimpressao", "TRUE"}}, "LINHA_VIA", "*** 2ª VIA ***"}, {{{"reimpressao", false}}, "LINHA_VIA", ""},
        {{{"estabelecimento", {{"telefone", "(19) 3232-4545"}, {"cnpj", "12.345.678/0001-90"}}}}, "LINHA_CONTATO",
            "Tel: (19) 3232-4545   CNPJ: 12.345.678/0001-90"},
        {{{"estabelecimento", {{"cnpj", "12.345.678/0001-90"}}}}, "LINHA_CONTATO", "CNPJ: 12.345.678/0001-90"},
        {{{"estabelecimento", {{"telefone", "3232-4545"}}}}, "LINHA_CONTATO", "Tel: 3232-4545"},
        {ordered_json::object(), "LINHA_CONTATO", ""},
        {{{"ticket", {{"mensalista", "True"}}}}, "LINHA_MENSALISTA", "MENSALISTA"},
        {{{"ticket", {{"mensalista", false}}}}, "LINHA_MENSALISTA", ""},
        {{{"valores", {{"troco", "R$ 1,00"}}}}, "LINHA_TROCO", "TROCO: R$ 1,00"},
        {{{"valores", {{"troco", ""}}}}, "LINHA_TROCO", ""},
        {{{"cpf", "123.456.789-09"}}, "LINHA_CPF", "CPF: 123.456.789-09"},
        {{{"cpf", "12.345.678/0001-90"}}, "LINHA_CPF", "CNPJ: 12.345.678/0001-90"},
        {{{"linha_via", "do servidor"}}, "LINHA_VIA", ""}, // derived values replace the server's
    };
    for (const TCaso& caso : casos)
        EXPECT_EQ(TComprovante(caso.Dados).Valor(caso.Variavel), QString::fromUtf8(caso.Esperado)) << caso.Dados.dump();
}

// Multi-line blocks such as ITENS_TEXTO are not report variables. They reach the page another way
// and still split into one line per CRLF-separated item.
TEST(ValoresComprovante, MultilinhaSoPeloCallback)
{
    TRelatorio relatorio;
    ASSERT_EQ(TComprovante(Amostras::Saida(), PastaVazia()).Preparar(relatorio), QString());
    EXPECT_FALSE(relatorio.TemVariavel("ITENS_TEXTO"));
    EXPECT_TRUE(relatorio.TemVariavel("TICKET_PLACA"));
    const TTextoPronto* itens = TextoCom(relatorio, "Lavagem simples");
    ASSERT_NE(itens, nullptr);
    EXPECT_EQ(itens->Linhas.size(), 2);
}

// ---- template lookup ----

TEST(ModeloComprovante, OrdemDeBuscaEFontes)
{
    QTemporaryDir pasta;
    const QString raiz = pasta.path() + "/";
    // A custom template in the folder's text format: one title band holding one memo that prints a
    // variable.
    const QByteArray proprio
        = "banda titulo altura=20\nmemo x=0 y=0 largura=272 altura=14 texto=\"modelo da casa [TICKET_PLACA]\"\n";
    // Custom files exist only for exit receipts on 58 mm and closings on 80 mm.
    Gravar(raiz + "saida_58.fr3", proprio);
    Gravar(raiz + "fechamento_80.fr3", proprio);
    Gravar(raiz + "quebrado_80.fr3", "banda titulo altura=20\nmemo nome=m largura=x\n");
    Gravar(raiz + "falho_80.fr3", "banda titulo altura=20\nbanda dados altura=15 fonte=Itens\n");

    struct TCaso {
        ordered_json Dados;
        std::string Resultado; // empty = prepared
        const char* TrechoImpresso;
    };
    // The cases trace the lookup for 58 mm: the folder's kind_58 file, then the folder's kind_80
    // file, then the built-in kind_80. A kind or paper containing a path is refused. For example,
    // "58/../58" would resolve to the custom saida_58 file, yet the built-in exit receipt prints.
    // The "../dir/saida" kind would resolve back into this same folder and is reported as not
    // found.
    const TCaso casos[] = {
        {ordered_json::object(), "", "COMPROVANTE DE ENTRADA"},
        {{{"tipo", "entrada"}, {"papel", "58"}}, "", "COMPROVANTE DE ENTRADA"},
        {{{"tipo", "saida"}, {"papel", "58"}, {"ticket", {{"placa", "XYZ"}}}}, "", "modelo da casa XYZ"},
        {{{"tipo", "saida"}, {"papel", "80"}}, "", "COMPROVANTE DE SAÍDA"},
        {{{"tipo", "fechamento"}, {"papel", "58"}}, "", "modelo da casa"},
        {{{"tipo", "recibo"}}, "Modelo do comprovante não encontrado: recibo", nullptr},
        // A kind or paper that would reach outside the folder never names a file.
        {{{"tipo", "../" + QDir(raiz).dirName().toStdString() + "/saida"}, {"papel", "58"}},
            "Modelo do comprovante não encontrado: ../" + QDir(raiz).dirName().toStdString() + "/saida", nullptr},
        {{{"tipo", "saida"}, {"papel", "58/../58"}}, "", "COMPROVANTE DE SAÍDA"},
        {{{"tipo", "quebrado"}}, "Falha ao montar o comprovante: Modelo inválido, linha 2: largura não é um número: x",
            nullptr},
        {{{"tipo", "falho"}},
            "Não foi possível montar o comprovante (falho_80.fr3).\n"
            "Fonte de dados desconhecida: Itens",
            nullptr},
    };
    // The printed text is checked only for the cases that prepared.
    for (const TCaso& caso : casos) {
        TRelatorio relatorio;
        const QString resultado = TComprovante(caso.Dados, raiz).Preparar(relatorio);
        EXPECT_EQ(resultado, QString::fromStdString(caso.Resultado)) << caso.Dados.dump();
        if (caso.TrechoImpresso && resultado.isEmpty()) {
            EXPECT_NE(TextoCom(relatorio, QString::fromUtf8(caso.TrechoImpresso)), nullptr) << caso.Dados.dump();
        }
    }
}

TEST(ModeloComprovante, ErroDoModeloEmbutidoCitaOEmbutido)
{
    // A barcode that cannot be encoded makes the built-in entry template fail to prepare.
    TRelatorio relatorio;
    // A 200-digit ticket number with the barcode flag on. The error names entrada_80 although 58
    // mm was asked for, because 58 falls back to the 80 mm built-in.
    const QString resultado = TComprovante(ordered_json{{"papel", "58"}, {"flags", {{"codigo_barras", true}}},
                                               {"ticket", {{"numero", std::string(200, '9')}}}},
        PastaVazia())
                                  .Preparar(relatorio);
    EXPECT_TRUE(resultado.startsWith(
        "Não foi possível montar o comprovante (embutido entrada_80).\nCódigo de barras BarCode1:"))
        << resultado.toStdString();
}

TEST(ModeloComprovante, EmbutidosPorNome)
{
    // Built-in names match in any case and exist only for 80 mm paper. An empty name finds
    // nothing.
    EXPECT_TRUE(TemplatePadrao("ENTRADA_80").has_value());
    EXPECT_TRUE(TemplatePadrao("saida_80").has_value());
    EXPECT_TRUE(TemplatePadrao("Fechamento_80").has_value());
    EXPECT_FALSE(TemplatePadrao("entrada_58").has_value());
    EXPECT_FALSE(TemplatePadrao("").has_value());
}

// ---- logo ----

TEST(LogoComprovante, AlturaEntre24E90EEmpurraOResto)
{
    struct TCaso {
        QString Logo;
        double Altura; // 0 = no logo shown
    };
    // Heights traced: 1000x50 scaled to 272 wide is 13.6, raised to the 24 minimum. 100x400 would
    // be 1088, and 272x60 stays 60. Text that is not valid base64, or bytes that are not an image,
    // hide the logo.
    const TCaso casos[] = {
        {QString(), 272}, // default logo, square, clamped below
        {Png(1000, 50), 24},
        {Png(100, 400), 90},
        {Png(272, 60), 60},
        {QStringLiteral("isto não é base64!"), 0},
        {QString::fromLatin1(QByteArray("texto puro").toBase64()), 0},
    };
    for (const TCaso& caso : casos) {
        TRelatorio relatorio;
        const ordered_json dados{{"flags", {{"logo", "true"}}}, {"logo_base64", caso.Logo.toStdString()},
            {"estabelecimento", {{"nome", "Central"}}}};
        ASSERT_EQ(TComprovante(dados, PastaVazia()).Preparar(relatorio), QString());
        const TRelObjeto* logo = relatorio.Objeto("logo");
        ASSERT_NE(logo, nullptr);
        // The table holds unclamped heights; the cap of 90 is applied here.
        const double esperada = std::min(caso.Altura, 90.0);
        const auto& imagens = relatorio.Paginas()[0].Imagens;
        if (esperada == 0) {
            EXPECT_FALSE(logo->Visivel);
            EXPECT_TRUE(imagens.empty());
            // With the logo hidden, the establishment memo moves up to the top of the band.
            EXPECT_DOUBLE_EQ(relatorio.Objeto("mEstab")->Topo, 0);
            continue;
        }
        EXPECT_DOUBLE_EQ(logo->Altura, esperada);
        // The establishment memo starts 6 units below the logo. The band grows by logo height plus
        // 6 over the 350 it has with neither logo nor barcode.
        EXPECT_DOUBLE_EQ(relatorio.Objeto("mEstab")->Topo, esperada + 6);
        EXPECT_DOUBLE_EQ(relatorio.Bandas[0].Altura, 350 + esperada + 6); // cut at the hidden barcode
        ASSERT_EQ(imagens.size(), 1u);
        // Keeps its aspect inside the 272 x height box, centred.
        EXPECT_LE(imagens[0].Destino.height(), esperada + 1e-6);
        EXPECT_LE(imagens[0].Destino.width(), 272 + 1e-6);
        // Centred horizontally at 136, half of the 272-unit width.
        EXPECT_EQ(imagens[0].Destino.center(), QPointF(136, esperada / 2));
    }
}

TEST(LogoComprovante, PadraoEPng256ComTransparencia)
{
    const QByteArray bytes = QByteArray::fromBase64(LogoPadraoBase64().toLatin1());
    const QImage logo = QImage::fromData(bytes, "PNG");
    ASSERT_FALSE(logo.isNull());
    EXPECT_EQ(logo.size(), QSize(256, 256));
    EXPECT_TRUE(logo.hasAlphaChannel());
    EXPECT_EQ(logo.pixelColor(0, 0).alpha(), 0); // rounded corner
    const QColor centro = logo.pixelColor(20, 128);
    EXPECT_GT(centro.blue(), 150);
    EXPECT_LT(centro.red(), 60);
    QImage sobreBranco;
    // Loading through CarregarImagemBase64 flattens transparency onto white, so the transparent
    // corner becomes white.
    ASSERT_TRUE(CarregarImagemBase64(LogoPadraoBase64(), sobreBranco));
    EXPECT_EQ(sobreBranco.pixelColor(0, 0), QColor(Qt::white));
}

// ---- hidden blocks ----

TEST(OcultarComprovante, SemCodigoDeBarrasABandaTerminaNoTopoDoCodigo)
{
    // A missing flag, "false" and "sim" all leave the barcode hidden.
    for (const char* flag : {"", "false", "sim"}) {
        TRelatorio relatorio;
        ordered_json dados{{"ticket", {{"numero", "123"}}}};
        if (*flag)
            dados["flags"] = {{"codigo_barras", flag}};
        ASSERT_EQ(TComprovante(dados, PastaVazia()).Preparar(relatorio), QString());
        EXPECT_FALSE(relatorio.Objeto("BarCode1")->Visivel);
        // The band ends at the barcode's top, at 350 units. With the barcode shown it runs to 410,
        // so the barcode takes 60 units.
        EXPECT_DOUBLE_EQ(relatorio.Bandas[0].Altura, 350);
    }
    TRelatorio relatorio;
    ASSERT_EQ(TComprovante(
                  ordered_json{{"flags", {{"codigo_barras", "TRUE"}}}, {"ticket", {{"numero", "123"}}}}, PastaVazia())
                  .Preparar(relatorio),
        QString());
    EXPECT_TRUE(relatorio.Objeto("BarCode1")->Visivel);
    EXPECT_DOUBLE_EQ(relatorio.Bandas[0].Altura, 410);
}

TEST(OcultarComprovante, FechamentoSemTicketsTerminaNaLinhaDeEmissao)
{
    ordered_json dados = Amostras::Fechamento();
    // Whitespace-only ticket text counts as empty. The logo is off, so the band height does not
    // depend on a logo.
    dados["tickets_texto"] = "  \r\n ";
    dados["flags"]["logo"] = false;
    dados["emitido_em"] = "emitido 19:06";
    TRelatorio relatorio;
    ASSERT_EQ(TComprovante(dados, PastaVazia()).Preparar(relatorio), QString());
    EXPECT_DOUBLE_EQ(relatorio.Bandas[0].Altura, 604);
    for (const char* nome : {"mTicks", "mTickRot", "mSep7"}) {
        EXPECT_FALSE(relatorio.Objeto(nome)->Visivel) << nome;
        // Hidden objects also collapse to zero height, so they keep no space in the layout.
        EXPECT_DOUBLE_EQ(relatorio.Objeto(nome)->Altura, 0) << nome;
    }
    // Nothing is laid out below the issue line.
    const TPaginaPronta& pagina = relatorio.Paginas()[0];
    const TTextoPronto* emissao = TextoCom(relatorio, "emitido 19:06");
    ASSERT_NE(emissao, nullptr);
    for (const TTextoPronto& texto : pagina.Textos)
        EXPECT_LE(texto.Caixa.bottom(), emissao->Caixa.bottom() + 1e-6);
    for (const QRectF& area : pagina.Areas)
        EXPECT_LE(area.bottom(), emissao->Caixa.top());
    EXPECT_EQ(TextoCom(relatorio, "Tickets do caixa"), nullptr);
}

// ---- QR block ----

TEST(QrComprovante, BlocoAbaixoDoUltimoObjetoVisivel)
{
    ordered_json dados{{"flags", {{"qr_code", true}}}, {"ticket", {{"link_publico", "https://t.example/x"}}}};
    TRelatorio relatorio;
    ASSERT_EQ(TComprovante(dados, PastaVazia()).Preparar(relatorio), QString());
    // Barcode hidden: the lowest visible object is mOper (328 + 14).
    const TRelObjeto* legenda = relatorio.Objeto("QrLegenda");
    const TRelObjeto* qr = relatorio.Objeto("QrTicket");
    const TRelObjeto* espaco = relatorio.Objeto("QrEspaco");
    ASSERT_TRUE(legenda && qr && espaco);
    EXPECT_DOUBLE_EQ(legenda->Topo, 342 + 10);
    EXPECT_EQ(legenda->Texto, "Acompanhe o tempo e o valor pelo celular:");
    // The 110-unit QR is centred on the 272-unit width (81 + 55 = 136). It starts 16 + 2 units
    // below the legend's top.
    EXPECT_EQ(QRectF(qr->Esquerda, qr->Topo, qr->Largura, qr->Altura), QRectF(81, 352 + 16 + 2, 110, 110));
    EXPECT_DOUBLE_EQ(espaco->Topo, qr->Base());
    // The band ends at the spacer's base, so the QR block is the last thing on the receipt.
    EXPECT_DOUBLE_EQ(relatorio.Bandas[0].Altura, espaco->Base());

    // No QR block is added without a link, with the flag off, or when the link is blank.
    for (const ordered_json& semQr : {ordered_json{{"flags", {{"qr_code", true}}}},
             ordered_json{{"flags", {{"qr_code", false}}}, {"ticket", {{"link_publico", "x"}}}},
             ordered_json{{"flags", {{"qr_code", true}}}, {"ticket", {{"link_publico", "   "}}}}}) {
        TRelatorio outro;
        ASSERT_EQ(TComprovante(semQr, PastaVazia()).Preparar(outro), QString());
        EXPECT_EQ(outro.Objeto("QrTicket"), nullptr) << semQr.dump();
    }
}

// A thermal head prints a grey pixel as black or white at random: the QR code on the printed
// page must be black and white only, at printer and at screen resolution alike.
TEST(QrComprovante, ModulosNitidosNaPaginaDesenhada)
{
    ordered_json dados{{"flags", {{"qr_code", true}}}, {"ticket", {{"link_publico", "https://t.example/x"}}}};
    TRelatorio relatorio;
    ASSERT_EQ(TComprovante(dados, PastaVazia()).Preparar(relatorio), QString());
    const TPaginaPronta& pagina = relatorio.Paginas().front();
    // The QR code is the page image marked Nitida.
    const auto qr = std::find_if(
        pagina.Imagens.begin(), pagina.Imagens.end(), [](const TImagemPronta& imagem) { return imagem.Nitida; });
    ASSERT_NE(qr, pagina.Imagens.end());
    for (const double dpi : {203.0, 96.0}) {
        const QImage desenhada = RenderizarPagina(pagina, dpi);
        const double pixelsPorMm = dpi / 25.4, escala = dpi / 96;
        // Maps the destination from report units to pixels: margin millimetres times pixels per
        // mm, plus units times dpi/96. The rectangle is shrunk by one pixel per side, so partly
        // covered border pixels are left out.
        const QRect area = QRectF(pagina.MargemEsquerdaMm * pixelsPorMm + qr->Destino.x() * escala,
            pagina.MargemSuperiorMm * pixelsPorMm + qr->Destino.y() * escala, qr->Destino.width() * escala,
            qr->Destino.height() * escala)
                               .toAlignedRect()
                               .adjusted(1, 1, -1, -1);
        int cinzas = 0, pretos = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb cor = desenhada.pixel(x, y);
                cinzas += cor != qRgb(0, 0, 0) && cor != qRgb(255, 255, 255);
                pretos += cor == qRgb(0, 0, 0);
            }
        EXPECT_EQ(cinzas, 0) << dpi;
        // More than a quarter of the area must be black, so the code is really drawn there.
        EXPECT_GT(pretos, area.width() * area.height() / 4) << dpi;
    }
}

TEST(QrComprovante, BitmapComZonaQuietaDeDoisModulos)
{
    // Blank text yields no bitmap.
    EXPECT_TRUE(QrParaBitmap("   ", 330).isNull());
    const QImage qr = QrParaBitmap("https://t.example/x", 330);
    ASSERT_FALSE(qr.isNull());
    EXPECT_EQ(qr.format(), QImage::Format_RGB888);
    // Version 2 (25 modules) + 4 quiet modules = 29 columns, 330 div 29 = 11 pixels each.
    EXPECT_EQ(qr.size(), QSize(29 * 11, 29 * 11));
    // Two quiet modules take 2·11 = 22 pixels, so pixel 21 is the last quiet one and pixel 22 is
    // the first finder module.
    EXPECT_EQ(qr.pixelColor(21, 21), QColor(Qt::white)); // quiet zone
    EXPECT_EQ(qr.pixelColor(22, 22), QColor(Qt::black)); // finder pattern corner
}
