// The report engine on its own: template loading, variables, layout, pages and output.
#include "Rvx.Relatorio.h"
#include "Rvx.RelatorioDesenho.h"
#include "Rvx.RelatorioModelo.h"
#include "Rvx.Visualizacao.h"

#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every template loaded through Carregado starts with this header. It sets a 72-wide page with 2
// top and bottom margins and endless height, plus a single stretching title band named Title1 of
// height 100. Each test body then lists only objects, and they all land in that one band.
const QByteArray Cabecalho
    = "pagina largura=72 altura=241 margem_esquerda=0 margem_direita=0 margem_superior=2 margem_inferior=2 "
      "altura_infinita=sim\n"
      "banda titulo nome=Title1 altura=100 estica=sim\n";

// Fails the test (non-fatally) when CarregarModelo returns a non-empty error, but still returns
// the report. Later assertions then fail on its contents instead of crashing.
TRelatorio Carregado(const QByteArray& corpo)
{
    TRelatorio relatorio;
    const QString erro = CarregarModelo(relatorio, Cabecalho + corpo);
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    return relatorio;
}

// Returns the first ready text whose lines, joined with newlines, contain the fragment, or
// nullptr. Because lines are joined before searching, a fragment may span a wrapped line break.
// Callers that dereference the result directly assume the text is on the page.
const TTextoPronto* TextoCom(const TPaginaPronta& pagina, const QString& trecho)
{
    for (const TTextoPronto& texto : pagina.Textos)
        if (texto.Linhas.join(QChar('\n')).contains(trecho))
            return &texto;
    return nullptr;
}

// Page sizes of a PDF in points, in page order.
std::vector<QSizeF> TamanhosPdf(const QString& caminho)
{
    // A failed open only records a failure, so the read yields nothing and the returned list is
    // empty.
    QFile arquivo(caminho);
    EXPECT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(arquivo.readAll());
    // Searches the raw bytes read as Latin-1, so it finds only MediaBox entries written literally
    // in the file with a 0 0 origin. It is static so the pattern is compiled once across calls.
    static const QRegularExpression caixa(QStringLiteral("/MediaBox \\[0 0 ([\\d.]+) ([\\d.]+)\\]"));
    std::vector<QSizeF> tamanhos;
    for (auto it = caixa.globalMatch(texto); it.hasNext();) {
        const auto achado = it.next();
        tamanhos.emplace_back(achado.captured(1).toDouble(), achado.captured(2).toDouble());
    }
    return tamanhos;
}

} // namespace

// ---- template format ----

TEST(ModeloRelatorio, LeObjetosComTodosOsAtributos)
{
    // Variable values are expressions, so "'Olá'" is a quoted literal. In texto, the escaped
    // quotes and \n are decoded into a real quote and a real line break.
    TRelatorio relatorio = Carregado(
        "variavel nome=SAUDACAO categoria=Geral valor=\"'Olá'\"\n"
        "memo nome=mA x=10 y=4 largura=200 altura=20 fonte=\"Courier New\" tamanho=15 negrito=sim "
        "alinhamento=direita cresce=sim borda_inferior=1 texto=\"Linha \\\"1\\\"\\nLinha 2\"\n"
        "imagem nome=Logo x=0 y=30 largura=272 altura=40 esticar=sim proporcao=sim centralizar=sim visivel=nao\n"
        "codigo nome=BarCode1 x=57 y=80 largura=158 altura=56 tipo=code128 dado=\"[N]\" legenda=nao modulo=3\n");
    ASSERT_EQ(relatorio.Bandas.size(), 1u);
    EXPECT_EQ(relatorio.Bandas[0].Nome, "Title1");
    EXPECT_TRUE(relatorio.Pagina.AlturaInfinita);
    // Names are matched without regard to case. The checks use "saudacao" for SAUDACAO, "MA" for
    // mA and "logo" for Logo.
    EXPECT_TRUE(relatorio.TemVariavel("saudacao"));

    const TRelObjeto* memo = relatorio.Objeto("MA");
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Texto, "Linha \"1\"\nLinha 2");
    EXPECT_EQ(memo->Fonte, "Courier New");
    EXPECT_DOUBLE_EQ(memo->TamanhoFonte, 15);
    EXPECT_TRUE(memo->Negrito && memo->Cresce);
    EXPECT_EQ(memo->Alinhamento, TAlinhamento::Direita);
    EXPECT_DOUBLE_EQ(memo->BordaInferior, 1);
    EXPECT_EQ(QRectF(memo->Esquerda, memo->Topo, memo->Largura, memo->Altura), QRectF(10, 4, 200, 20));

    const TRelObjeto* logo = relatorio.Objeto("logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->Tipo, TTipoObjeto::Imagem);
    EXPECT_TRUE(logo->Esticar && logo->ManterProporcao && logo->Centralizar);
    EXPECT_FALSE(logo->Visivel);

    const TRelObjeto* codigo = relatorio.Objeto("BarCode1");
    ASSERT_NE(codigo, nullptr);
    EXPECT_EQ(codigo->Tipo, TTipoObjeto::CodigoBarras);
    EXPECT_EQ(codigo->Texto, "[N]");
    EXPECT_FALSE(codigo->MostrarLegenda);
    EXPECT_DOUBLE_EQ(codigo->Modulo, 3);
    // BandaDe maps an object back to the band holding it; here that is the header's only band.
    EXPECT_EQ(relatorio.BandaDe(codigo), &relatorio.Bandas[0]);
}

TEST(ModeloRelatorio, RecusaModeloMalFormadoApontandoALinha)
{
    struct TCaso {
        const char* Texto;
        const char* Esperado;
    };
    const TCaso casos[] = {
        {"banda titulo altura=10\nquadro nome=x", "linha 2: diretiva desconhecida: quadro"},
        {"memo nome=m texto=\"a\"", "linha 1: memo fora de uma banda"},
        {"banda titulo altura=10\nmemo nome=m larg=3", "linha 2: atributo desconhecido: larg"},
        {"banda titulo altura=dez", "linha 1: altura não é um número: dez"},
        {"banda titulo altura=10\nmemo nome=m texto=\"aberto", "linha 2: aspas não fechadas em texto"},
        {"banda lateral altura=10", "linha 1: tipo de banda desconhecido: lateral"},
        {"banda titulo altura=10 estica=talvez", "linha 1: estica deve ser sim ou nao: talvez"},
        {"banda titulo altura=10\n\n# nota\ncodigo nome=c tipo=ean13",
            "linha 4: código de barras não suportado: ean13"},
        {"banda titulo altura=10 altura=12", "linha 1: altura repetido"},
    };
    // A fresh report per case keeps one failed load from affecting the next.
    for (const TCaso& caso : casos) {
        TRelatorio relatorio;
        // Every template error carries the same "Modelo inválido, " prefix before the
        // line-numbered detail.
        EXPECT_EQ(CarregarModelo(relatorio, caso.Texto),
            QStringLiteral("Modelo inválido, ") + QString::fromUtf8(caso.Esperado))
            << caso.Texto;
    }
    TRelatorio relatorio;
    // An unreadable file is reported with its own prefix rather than as an invalid template.
    EXPECT_TRUE(CarregarModeloArquivo(relatorio, "/nao/existe.fr3").startsWith("Não foi possível ler o modelo"));
}

// ---- variables and the value callback ----

TEST(VariaveisRelatorio, LiteraisCallbackENomesDesconhecidos)
{
    // One growing memo joins three placeholders with '|', so the resolved values can be checked in
    // order on the same lines.
    TRelatorio relatorio = Carregado("memo nome=m x=0 y=0 largura=272 altura=14 cresce=sim texto=\"[A]|[b]|[C]\"\n");
    // The value is an expression; the doubled '' inside the literal yields a single quote, giving
    // d'Ávila.
    relatorio.AdicionarVariavel("X", "A", "'d''Ávila'");
    relatorio.AdicionarVariavel("X", "B", "'fixo'");
    // The callback answers names that no variable defines. C returns two lines, so the memo wraps
    // into "d'Ávila|fixo|linha1" then "linha2".
    relatorio.DefinirCallback(
        [](const QString& nome) { return nome == "C" ? QStringLiteral("linha1\nlinha2") : QString(); });
    ASSERT_TRUE(relatorio.Preparar()) << relatorio.Erros().join("; ").toStdString();
    const TTextoPronto* texto = TextoCom(relatorio.Paginas()[0], "d'Ávila");
    ASSERT_NE(texto, nullptr);
    EXPECT_EQ(texto->Linhas, QStringList({"d'Ávila|fixo|linha1", "linha2"}));

    // Without a callback, [C] has no source and Preparar fails. The error list holds only this one
    // message, so errors from earlier runs are not kept.
    relatorio.DefinirCallback({});
    EXPECT_FALSE(relatorio.Preparar());
    EXPECT_EQ(relatorio.Erros(), QStringList({"Variável desconhecida: [C]"}));

    relatorio.RemoverVariaveis();
    // An unquoted value is parsed as an expression. A bare name is rejected, and the message names
    // the variable that held it.
    relatorio.AdicionarVariavel("X", "A", "NomeDeOutraCoisa");
    relatorio.AdicionarVariavel("X", "B", "'ok'");
    relatorio.AdicionarVariavel("X", "C", "'ok'");
    EXPECT_FALSE(relatorio.Preparar());
    EXPECT_TRUE(relatorio.Erros().join("").contains("Expressão inválida na variável A"));
}

// ---- layout ----

TEST(DiagramacaoRelatorio, MemoQueCresceEmpurraSoOQueEstaAbaixoNaMesmaColuna)
{
    // Two columns: mLongo spans x 0–136, while mAoLado and mAbaixoLado sit at x 140. mRegra is a
    // full-width 2-high rule at 30, mVazio is a growing memo that resolves to nothing, and mFim
    // sits at 60.
    TRelatorio relatorio
        = Carregado("memo nome=mLongo x=0 y=0 largura=136 altura=14 tamanho=12 cresce=sim texto=\"[T]\"\n"
                    "memo nome=mAoLado x=140 y=0 largura=132 altura=14 tamanho=12 texto=\"lado\"\n"
                    "memo nome=mAbaixoLado x=140 y=30 largura=132 altura=14 tamanho=12 texto=\"fixo\"\n"
                    "memo nome=mRegra x=0 y=30 largura=272 altura=2 borda_inferior=1\n"
                    "memo nome=mVazio x=0 y=40 largura=272 altura=14 cresce=sim texto=\"[V]\"\n"
                    "memo nome=mFim x=0 y=60 largura=272 altura=14 tamanho=12 texto=\"fim\"\n");
    // Twenty words cannot fit 136 wide at size 12, so [T] wraps into more than three lines.
    relatorio.DefinirCallback([](const QString& nome) {
        return nome == "T" ? QStringLiteral("palavra ").repeated(20).trimmed() : QString();
    });
    ASSERT_TRUE(relatorio.Preparar());
    ASSERT_EQ(relatorio.Paginas().size(), 1u);
    const TPaginaPronta& pagina = relatorio.Paginas()[0];
    const TTextoPronto* longo = TextoCom(pagina, "palavra");
    ASSERT_NE(longo, nullptr);
    ASSERT_GT(longo->Linhas.size(), 3);
    // crescimento is how far the long memo grew past its designed height of 14.
    const double crescimento = longo->Caixa.height() - 14;

    // The rule spans both columns, so it moves with the taller one; the right column's
    // own object keeps its place until the rule.
    EXPECT_DOUBLE_EQ(TextoCom(pagina, "lado")->Caixa.top(), 0);
    // This object sits at 30 but lies wholly right of mLongo's 0–136 span, so the growth does not
    // reach it.
    EXPECT_DOUBLE_EQ(TextoCom(pagina, "fixo")->Caixa.top(), 30);
    ASSERT_EQ(pagina.Areas.size(), 1u);
    // The rule is drawn as an area whose designed bottom is 30 + 2 = 32. It spans mLongo's column,
    // so it moves down by crescimento.
    EXPECT_NEAR(pagina.Areas[0].bottom(), 32 + crescimento, 1e-6);
    // The empty growing memo gives its 14 units back.
    EXPECT_NEAR(TextoCom(pagina, "fim")->Caixa.top(), 60 + crescimento - 14, 1e-6);
    // Endless page: content (band keeps its bottom gap) plus both margins.
    const double banda = 100 + crescimento - 14;
    // The page height is 2 + 2 mm of margins plus the band in mm. The band's 100 grows by
    // crescimento and shrinks by the 14 the empty memo gave back; it is then converted from units
    // with UnidadesPorMm.
    EXPECT_NEAR(pagina.AlturaMm, 4 + banda / UnidadesPorMm, 1e-6);
}

TEST(DiagramacaoRelatorio, MemoDeAlturaFixaMostraSoAsLinhasQueCabem)
{
    // Without cresce, the 20-high box keeps its height. Of the wrapped lines, only the one that
    // fits at size 12 is kept.
    TRelatorio relatorio
        = Carregado("memo nome=m x=0 y=0 largura=60 altura=20 tamanho=12 texto=\"um dois tres quatro cinco seis\"\n");
    ASSERT_TRUE(relatorio.Preparar());
    const TTextoPronto& texto = relatorio.Paginas()[0].Textos.at(0);
    EXPECT_EQ(texto.Caixa.height(), 20);
    EXPECT_EQ(texto.Linhas.size(), 1);
}

TEST(DiagramacaoRelatorio, ImagemEsticadaMantemProporcaoECentraliza)
{
    // A 200×100 image (2:1) is stretched into a 272×50 box keeping its ratio, so the height limits
    // it to 100×50. Centering then gives x = (272 − 100) / 2 = 86, and y stays 10.
    TRelatorio relatorio
        = Carregado("imagem nome=Logo x=0 y=10 largura=272 altura=50 esticar=sim proporcao=sim centralizar=sim\n");
    QImage imagem(200, 100, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    // The image is set through the object pointer before Preparar, which is when it gets laid out.
    relatorio.Objeto("Logo")->Imagem = imagem;
    ASSERT_TRUE(relatorio.Preparar());
    ASSERT_EQ(relatorio.Paginas()[0].Imagens.size(), 1u);
    EXPECT_EQ(relatorio.Paginas()[0].Imagens[0].Destino, QRectF(86, 10, 100, 50));
}

TEST(PaginacaoRelatorio, DadosRepetidosComCabecalhoERodapeEmCadaPagina)
{
    TRelatorio relatorio;
    // A 210×297 page with 10 mm margins. The title appears once. The header and footer appear on
    // every page. The data band repeats per row of the source "Dados". The summary comes after the
    // rows. The footer resolves the [Page#] and [TotalPages#] counters.
    ASSERT_EQ(
        CarregarModelo(relatorio,
            "pagina largura=210 altura=297 margem_esquerda=10 margem_direita=10 margem_superior=10 margem_inferior=10\n"
            "banda titulo altura=40\nmemo x=0 y=0 largura=700 altura=30 tamanho=20 texto=\"Faturamento\"\n"
            "banda cabecalho altura=18\nmemo x=0 y=0 largura=700 altura=18 negrito=sim borda_inferior=1 texto=\"Dia\"\n"
            "banda dados altura=15 fonte=Dados\nmemo x=0 y=0 largura=700 altura=15 centro_vertical=sim "
            "texto=\"[Dados.\\\"C0\\\"]\"\n"
            "banda resumo altura=30\nmemo x=0 y=10 largura=700 altura=18 texto=\"Resumo do período\"\n"
            "banda rodape altura=20\nmemo x=0 y=4 largura=700 altura=14 texto=\"Página [Page#] de [TotalPages#]\"\n"),
        QString());
    // The source declares 120 rows, and the field getter returns "field-row". Each data line
    // therefore begins with "C0-", since the band asks for field C0.
    relatorio.AdicionarFonte("Dados",
        {[] { return 120; },
            [](int linha, const QString& campo) { return QStringLiteral("%1-%2").arg(campo).arg(linha); }});
    ASSERT_TRUE(relatorio.Preparar()) << relatorio.Erros().join("; ").toStdString();

    const auto& paginas = relatorio.Paginas();
    ASSERT_GE(paginas.size(), 2u);
    // util is the printable height in units: 297 mm minus the 20 mm of top and bottom margins.
    const double util = (297 - 20) * UnidadesPorMm;
    int linhas = 0;
    for (size_t i = 0; i < paginas.size(); ++i) {
        const QString rodape = QStringLiteral("Página %1 de %2").arg(i + 1).arg(paginas.size());
        const TTextoPronto* pe = TextoCom(paginas[i], rodape);
        ASSERT_NE(pe, nullptr) << rodape.toStdString();
        // The 20-high footer band sits at the printable bottom, so its top is util − 20. Its memo
        // at y=4 lands at util − 16.
        EXPECT_NEAR(pe->Caixa.top(), util - 20 + 4, 1e-6);
        EXPECT_NE(TextoCom(paginas[i], "Dia"), nullptr);
        EXPECT_DOUBLE_EQ(paginas[i].AlturaMm, 297);
        for (const TTextoPronto& texto : paginas[i].Textos) {
            if (!texto.Linhas.value(0).startsWith("C0-"))
                continue;
            ++linhas;
            // No data row may reach into the footer band.
            EXPECT_LE(texto.Caixa.bottom(), util - 20 + 1e-6);
        }
    }
    // Counting every "C0-" text across pages proves all 120 rows were placed, none dropped or
    // repeated.
    EXPECT_EQ(linhas, 120);
    EXPECT_NE(TextoCom(paginas.back(), "Resumo do período"), nullptr);
    // The title band prints only on the first page.
    EXPECT_EQ(TextoCom(paginas[1], "Faturamento"), nullptr);
}

TEST(PaginacaoRelatorio, FonteDeDadosDesconhecidaFalha)
{
    // A data band naming a source never added through AdicionarFonte fails Preparar with that
    // single error.
    TRelatorio relatorio = Carregado("banda dados altura=15 fonte=Nada\n");
    EXPECT_FALSE(relatorio.Preparar());
    EXPECT_EQ(relatorio.Erros(), QStringList({"Fonte de dados desconhecida: Nada"}));
}

// ---- output ----

TEST(SaidaRelatorio, PdfTemUmaFolhaDoTamanhoDeCadaPagina)
{
    TRelatorio relatorio = Carregado("memo x=0 y=0 largura=272 altura=20 texto=\"Olá\"\n");
    ASSERT_TRUE(relatorio.Preparar());
    // Two copies of the same ready page. The second gets an explicit 80×297 mm paper while keeping
    // its own LarguraMm and AlturaMm, so the output shows that Papel decides the sheet size when
    // it is set.
    std::vector<TPaginaPronta> paginas{relatorio.Paginas()[0], relatorio.Paginas()[0]};
    paginas[1].Papel = QPageSize(QSizeF(80, 297), QPageSize::Millimeter);
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("saida.pdf");
    ASSERT_EQ(SalvarPdf(paginas, caminho), QString());
    const auto tamanhos = TamanhosPdf(caminho);
    ASSERT_EQ(tamanhos.size(), 2u);
    // Points per millimetre, 72 / 25.4; the checks allow 1 point of rounding.
    const double pontosPorMm = 72 / 25.4;
    EXPECT_NEAR(tamanhos[0].width(), 72 * pontosPorMm, 1);
    EXPECT_NEAR(tamanhos[0].height(), paginas[0].AlturaMm * pontosPorMm, 1);
    EXPECT_NEAR(tamanhos[1].width(), 80 * pontosPorMm, 1);
    EXPECT_NEAR(tamanhos[1].height(), 297 * pontosPorMm, 1);
}

TEST(SaidaRelatorio, ImpressoraInexistenteEUmaFalha)
{
    TRelatorio relatorio = Carregado("memo x=0 y=0 largura=272 altura=20 texto=\"Olá\"\n");
    ASSERT_TRUE(relatorio.Preparar());
    // An unknown printer name returns a message with the name quoted. An empty name is also not
    // found rather than falling back to a default.
    EXPECT_EQ(ImprimirNaImpressora(relatorio.Paginas(), "Impressora Que Nao Existe"),
        "Impressora não encontrada: \"Impressora Que Nao Existe\".");
    EXPECT_EQ(ImprimirNaImpressora(relatorio.Paginas(), ""), "Impressora não encontrada: \"\".");
}

TEST(SaidaRelatorio, ImagemTemOTamanhoDaPaginaNaResolucaoPedida)
{
    // A 2-high memo with a bottom border draws a full-width horizontal rule.
    TRelatorio relatorio = Carregado("memo x=0 y=0 largura=272 altura=2 borda_inferior=1\n");
    ASSERT_TRUE(relatorio.Preparar());
    const TPaginaPronta& pagina = relatorio.Paginas()[0];
    // At 203 dpi, a 72 mm wide page is qCeil(72 × 203 / 25.4) pixels wide.
    const QImage imagem = RenderizarPagina(pagina, 203);
    EXPECT_EQ(imagem.width(), qCeil(72 * 203 / 25.4));
    // The rule sits 2 mm down (top margin) plus 1 unit; it is black across the width.
    const int y = qRound((2 + 1.5 / UnidadesPorMm) * 203 / 25.4);
    EXPECT_EQ(imagem.pixelColor(imagem.width() / 2, y), QColor(Qt::black));
    // Twenty pixels below the rule the page is white, so the rule is thin and the background is
    // filled white.
    EXPECT_EQ(imagem.pixelColor(imagem.width() / 2, y + 20), QColor(Qt::white));
}

// An A4 report opens with the page's whole width in view, at 100% when the screen has room.
TEST(VisualizacaoRelatorio, FolhaA4AbreComALarguraInteiraAVista)
{
    // A page with only a size and no content is enough to test how the preview window fits the
    // sheet.
    TPaginaPronta a4;
    a4.LarguraMm = 210;
    a4.AlturaMm = 297;
    // The choices object supplies a save-file chooser that returns an empty path and a print
    // dialog that declines.
    TfrmVisualizacao janela(
        {a4}, "Relatório", {[](QWidget*) { return QString(); }, [](QWidget*, QPrinter&) { return false; }});
    janela.show();
    // Geometry is read only after the window is exposed, when its size and screen are final.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    const QRect livre = janela.screen()->availableGeometry();
    const auto* folha = janela.findChild<QLabel*>("lblPagina");
    const auto* rolagem = janela.findChild<QScrollArea*>();
    ASSERT_TRUE(folha && rolagem);
    // The sheet's pixmap is no wider than the scroll viewport, so the whole page width is visible.
    EXPECT_LE(folha->pixmap().deviceIndependentSize().width(), rolagem->viewport()->width());
    EXPECT_LE(janela.width(), livre.width());
    EXPECT_EQ(janela.Zoom() == 1.0, 794 + 80 <= livre.width()) << "100% whenever the page fits the screen";
}

TEST(VisualizacaoRelatorio, ZoomESalvarComoPdf)
{
    TRelatorio relatorio = Carregado("memo x=0 y=0 largura=272 altura=20 texto=\"Olá\"\n");
    ASSERT_TRUE(relatorio.Preparar());
    QTemporaryDir pasta;
    QString escolhido;
    // The chooser returns escolhido by reference, so later assignments change its answer. An empty
    // path means the user cancelled.
    TEscolhasVisualizacao escolhas{
        [&](QWidget*) { return escolhido; }, [](QWidget*, QPrinter&) { return false; }};
    TfrmVisualizacao janela(relatorio.Paginas(), "Teste", escolhas);

    // Read anew each time, because DefinirZoom replaces the label's pixmap.
    auto larguraFolha = [&] { return janela.findChild<QLabel*>("lblPagina")->pixmap().width(); };
    const int normal = larguraFolha();
    janela.DefinirZoom(2);
    // A tolerance of 2 pixels absorbs rounding when the page is rendered at double scale.
    EXPECT_NEAR(larguraFolha(), 2 * normal, 2);

    EXPECT_EQ(janela.SalvarComoPdf(), QString()); // cancelled: nothing written
    escolhido = pasta.filePath("previa.pdf");
    EXPECT_EQ(janela.SalvarComoPdf(), QString());
    // The saved preview holds exactly one page, matching the report's single page.
    EXPECT_EQ(TamanhosPdf(escolhido).size(), 1u);
    EXPECT_EQ(janela.Imprimir(), QString()); // printer dialog cancelled
}
