// The report engine on its own: template loading, variables, layout, pages and output.
#include "Rvx.Relatorio.h"
#include "Rvx.RelatorioDesenho.h"
#include "Rvx.RelatorioModelo.h"
#include "Rvx.Visualizacao.h"

#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QByteArray Cabecalho
    = "pagina largura=72 altura=241 margem_esquerda=0 margem_direita=0 margem_superior=2 margem_inferior=2 "
      "altura_infinita=sim\n"
      "banda titulo nome=Title1 altura=100 estica=sim\n";

TRelatorio Carregado(const QByteArray& Corpo)
{
    TRelatorio Relatorio;
    const QString Erro = CarregarModelo(Relatorio, Cabecalho + Corpo);
    EXPECT_TRUE(Erro.isEmpty()) << Erro.toStdString();
    return Relatorio;
}

const TTextoPronto* TextoCom(const TPaginaPronta& Pagina, const QString& Trecho)
{
    for (const TTextoPronto& Texto : Pagina.Textos)
        if (Texto.Linhas.join(QChar('\n')).contains(Trecho))
            return &Texto;
    return nullptr;
}

// Page sizes of a PDF in points, in page order.
std::vector<QSizeF> TamanhosPdf(const QString& Caminho)
{
    QFile Arquivo(Caminho);
    EXPECT_TRUE(Arquivo.open(QIODevice::ReadOnly));
    const QString Texto = QString::fromLatin1(Arquivo.readAll());
    static const QRegularExpression Caixa(QStringLiteral("/MediaBox \\[0 0 ([\\d.]+) ([\\d.]+)\\]"));
    std::vector<QSizeF> Tamanhos;
    for (auto It = Caixa.globalMatch(Texto); It.hasNext();) {
        const auto Achado = It.next();
        Tamanhos.emplace_back(Achado.captured(1).toDouble(), Achado.captured(2).toDouble());
    }
    return Tamanhos;
}

} // namespace

// ---- template format ----

TEST(ModeloRelatorio, LeObjetosComTodosOsAtributos)
{
    TRelatorio Relatorio = Carregado(
        "variavel nome=SAUDACAO categoria=Geral valor=\"'Olá'\"\n"
        "memo nome=mA x=10 y=4 largura=200 altura=20 fonte=\"Courier New\" tamanho=15 negrito=sim "
        "alinhamento=direita cresce=sim borda_inferior=1 texto=\"Linha \\\"1\\\"\\nLinha 2\"\n"
        "imagem nome=Logo x=0 y=30 largura=272 altura=40 esticar=sim proporcao=sim centralizar=sim visivel=nao\n"
        "codigo nome=BarCode1 x=57 y=80 largura=158 altura=56 tipo=code128 dado=\"[N]\" legenda=nao modulo=3\n");
    ASSERT_EQ(Relatorio.Bandas.size(), 1u);
    EXPECT_EQ(Relatorio.Bandas[0].Nome, "Title1");
    EXPECT_TRUE(Relatorio.Pagina.AlturaInfinita);
    EXPECT_TRUE(Relatorio.TemVariavel("saudacao"));

    const TRelObjeto* Memo = Relatorio.Objeto("MA");
    ASSERT_NE(Memo, nullptr);
    EXPECT_EQ(Memo->Texto, "Linha \"1\"\nLinha 2");
    EXPECT_EQ(Memo->Fonte, "Courier New");
    EXPECT_DOUBLE_EQ(Memo->TamanhoFonte, 15);
    EXPECT_TRUE(Memo->Negrito && Memo->Cresce);
    EXPECT_EQ(Memo->Alinhamento, TAlinhamento::Direita);
    EXPECT_DOUBLE_EQ(Memo->BordaInferior, 1);
    EXPECT_EQ(QRectF(Memo->Esquerda, Memo->Topo, Memo->Largura, Memo->Altura), QRectF(10, 4, 200, 20));

    const TRelObjeto* Logo = Relatorio.Objeto("logo");
    ASSERT_NE(Logo, nullptr);
    EXPECT_EQ(Logo->Tipo, TTipoObjeto::Imagem);
    EXPECT_TRUE(Logo->Esticar && Logo->ManterProporcao && Logo->Centralizar);
    EXPECT_FALSE(Logo->Visivel);

    const TRelObjeto* Codigo = Relatorio.Objeto("BarCode1");
    ASSERT_NE(Codigo, nullptr);
    EXPECT_EQ(Codigo->Tipo, TTipoObjeto::CodigoBarras);
    EXPECT_EQ(Codigo->Texto, "[N]");
    EXPECT_FALSE(Codigo->MostrarLegenda);
    EXPECT_DOUBLE_EQ(Codigo->Modulo, 3);
    EXPECT_EQ(Relatorio.BandaDe(Codigo), &Relatorio.Bandas[0]);
}

TEST(ModeloRelatorio, RecusaModeloMalFormadoApontandoALinha)
{
    struct TCaso {
        const char* Texto;
        const char* Esperado;
    };
    const TCaso Casos[] = {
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
    for (const TCaso& Caso : Casos) {
        TRelatorio Relatorio;
        EXPECT_EQ(CarregarModelo(Relatorio, Caso.Texto),
            QStringLiteral("Modelo inválido, ") + QString::fromUtf8(Caso.Esperado))
            << Caso.Texto;
    }
    TRelatorio Relatorio;
    EXPECT_TRUE(CarregarModeloArquivo(Relatorio, "/nao/existe.fr3").startsWith("Não foi possível ler o modelo"));
}

// ---- variables and the value callback ----

TEST(VariaveisRelatorio, LiteraisCallbackENomesDesconhecidos)
{
    TRelatorio Relatorio = Carregado("memo nome=m x=0 y=0 largura=272 altura=14 cresce=sim texto=\"[A]|[b]|[C]\"\n");
    Relatorio.AdicionarVariavel("X", "A", "'d''Ávila'");
    Relatorio.AdicionarVariavel("X", "B", "'fixo'");
    Relatorio.DefinirCallback(
        [](const QString& Nome) { return Nome == "C" ? QStringLiteral("linha1\nlinha2") : QString(); });
    ASSERT_TRUE(Relatorio.Preparar()) << Relatorio.Erros().join("; ").toStdString();
    const TTextoPronto* Texto = TextoCom(Relatorio.Paginas()[0], "d'Ávila");
    ASSERT_NE(Texto, nullptr);
    EXPECT_EQ(Texto->Linhas, QStringList({"d'Ávila|fixo|linha1", "linha2"}));

    Relatorio.DefinirCallback({});
    EXPECT_FALSE(Relatorio.Preparar());
    EXPECT_EQ(Relatorio.Erros(), QStringList({"Variável desconhecida: [C]"}));

    Relatorio.RemoverVariaveis();
    Relatorio.AdicionarVariavel("X", "A", "NomeDeOutraCoisa");
    Relatorio.AdicionarVariavel("X", "B", "'ok'");
    Relatorio.AdicionarVariavel("X", "C", "'ok'");
    EXPECT_FALSE(Relatorio.Preparar());
    EXPECT_TRUE(Relatorio.Erros().join("").contains("Expressão inválida na variável A"));
}

// ---- layout ----

TEST(DiagramacaoRelatorio, MemoQueCresceEmpurraSoOQueEstaAbaixoNaMesmaColuna)
{
    TRelatorio Relatorio
        = Carregado("memo nome=mLongo x=0 y=0 largura=136 altura=14 tamanho=12 cresce=sim texto=\"[T]\"\n"
                    "memo nome=mAoLado x=140 y=0 largura=132 altura=14 tamanho=12 texto=\"lado\"\n"
                    "memo nome=mAbaixoLado x=140 y=30 largura=132 altura=14 tamanho=12 texto=\"fixo\"\n"
                    "memo nome=mRegra x=0 y=30 largura=272 altura=2 borda_inferior=1\n"
                    "memo nome=mVazio x=0 y=40 largura=272 altura=14 cresce=sim texto=\"[V]\"\n"
                    "memo nome=mFim x=0 y=60 largura=272 altura=14 tamanho=12 texto=\"fim\"\n");
    Relatorio.DefinirCallback([](const QString& Nome) {
        return Nome == "T" ? QStringLiteral("palavra ").repeated(20).trimmed() : QString();
    });
    ASSERT_TRUE(Relatorio.Preparar());
    ASSERT_EQ(Relatorio.Paginas().size(), 1u);
    const TPaginaPronta& Pagina = Relatorio.Paginas()[0];
    const TTextoPronto* Longo = TextoCom(Pagina, "palavra");
    ASSERT_NE(Longo, nullptr);
    ASSERT_GT(Longo->Linhas.size(), 3);
    const double Crescimento = Longo->Caixa.height() - 14;

    // The rule spans both columns, so it moves with the taller one; the right column's
    // own object keeps its place until the rule.
    EXPECT_DOUBLE_EQ(TextoCom(Pagina, "lado")->Caixa.top(), 0);
    EXPECT_DOUBLE_EQ(TextoCom(Pagina, "fixo")->Caixa.top(), 30);
    ASSERT_EQ(Pagina.Areas.size(), 1u);
    EXPECT_NEAR(Pagina.Areas[0].bottom(), 32 + Crescimento, 1e-6);
    // The empty growing memo gives its 14 units back.
    EXPECT_NEAR(TextoCom(Pagina, "fim")->Caixa.top(), 60 + Crescimento - 14, 1e-6);
    // Endless page: content (band keeps its bottom gap) plus both margins.
    const double Banda = 100 + Crescimento - 14;
    EXPECT_NEAR(Pagina.AlturaMm, 4 + Banda / UnidadesPorMm, 1e-6);
}

TEST(DiagramacaoRelatorio, MemoDeAlturaFixaMostraSoAsLinhasQueCabem)
{
    TRelatorio Relatorio
        = Carregado("memo nome=m x=0 y=0 largura=60 altura=20 tamanho=12 texto=\"um dois tres quatro cinco seis\"\n");
    ASSERT_TRUE(Relatorio.Preparar());
    const TTextoPronto& Texto = Relatorio.Paginas()[0].Textos.at(0);
    EXPECT_EQ(Texto.Caixa.height(), 20);
    EXPECT_EQ(Texto.Linhas.size(), 1);
}

TEST(DiagramacaoRelatorio, ImagemEsticadaMantemProporcaoECentraliza)
{
    TRelatorio Relatorio
        = Carregado("imagem nome=Logo x=0 y=10 largura=272 altura=50 esticar=sim proporcao=sim centralizar=sim\n");
    QImage Imagem(200, 100, QImage::Format_RGB32);
    Imagem.fill(Qt::red);
    Relatorio.Objeto("Logo")->Imagem = Imagem;
    ASSERT_TRUE(Relatorio.Preparar());
    ASSERT_EQ(Relatorio.Paginas()[0].Imagens.size(), 1u);
    EXPECT_EQ(Relatorio.Paginas()[0].Imagens[0].Destino, QRectF(86, 10, 100, 50));
}

TEST(PaginacaoRelatorio, DadosRepetidosComCabecalhoERodapeEmCadaPagina)
{
    TRelatorio Relatorio;
    ASSERT_EQ(
        CarregarModelo(Relatorio,
            "pagina largura=210 altura=297 margem_esquerda=10 margem_direita=10 margem_superior=10 margem_inferior=10\n"
            "banda titulo altura=40\nmemo x=0 y=0 largura=700 altura=30 tamanho=20 texto=\"Faturamento\"\n"
            "banda cabecalho altura=18\nmemo x=0 y=0 largura=700 altura=18 negrito=sim borda_inferior=1 texto=\"Dia\"\n"
            "banda dados altura=15 fonte=Dados\nmemo x=0 y=0 largura=700 altura=15 centro_vertical=sim "
            "texto=\"[Dados.\\\"C0\\\"]\"\n"
            "banda resumo altura=30\nmemo x=0 y=10 largura=700 altura=18 texto=\"Resumo do período\"\n"
            "banda rodape altura=20\nmemo x=0 y=4 largura=700 altura=14 texto=\"Página [Page#] de [TotalPages#]\"\n"),
        QString());
    Relatorio.AdicionarFonte("Dados",
        {[] { return 120; },
            [](int Linha, const QString& Campo) { return QStringLiteral("%1-%2").arg(Campo).arg(Linha); }});
    ASSERT_TRUE(Relatorio.Preparar()) << Relatorio.Erros().join("; ").toStdString();

    const auto& Paginas = Relatorio.Paginas();
    ASSERT_GE(Paginas.size(), 2u);
    const double Util = (297 - 20) * UnidadesPorMm;
    int Linhas = 0;
    for (size_t I = 0; I < Paginas.size(); ++I) {
        const QString Rodape = QStringLiteral("Página %1 de %2").arg(I + 1).arg(Paginas.size());
        const TTextoPronto* Pe = TextoCom(Paginas[I], Rodape);
        ASSERT_NE(Pe, nullptr) << Rodape.toStdString();
        EXPECT_NEAR(Pe->Caixa.top(), Util - 20 + 4, 1e-6);
        EXPECT_NE(TextoCom(Paginas[I], "Dia"), nullptr);
        EXPECT_DOUBLE_EQ(Paginas[I].AlturaMm, 297);
        for (const TTextoPronto& Texto : Paginas[I].Textos) {
            if (!Texto.Linhas.value(0).startsWith("C0-"))
                continue;
            ++Linhas;
            EXPECT_LE(Texto.Caixa.bottom(), Util - 20 + 1e-6);
        }
    }
    EXPECT_EQ(Linhas, 120);
    EXPECT_NE(TextoCom(Paginas.back(), "Resumo do período"), nullptr);
    EXPECT_EQ(TextoCom(Paginas[1], "Faturamento"), nullptr);
}

TEST(PaginacaoRelatorio, FonteDeDadosDesconhecidaFalha)
{
    TRelatorio Relatorio = Carregado("banda dados altura=15 fonte=Nada\n");
    EXPECT_FALSE(Relatorio.Preparar());
    EXPECT_EQ(Relatorio.Erros(), QStringList({"Fonte de dados desconhecida: Nada"}));
}

// ---- output ----

TEST(SaidaRelatorio, PdfTemUmaFolhaDoTamanhoDeCadaPagina)
{
    TRelatorio Relatorio = Carregado("memo x=0 y=0 largura=272 altura=20 texto=\"Olá\"\n");
    ASSERT_TRUE(Relatorio.Preparar());
    std::vector<TPaginaPronta> Paginas{Relatorio.Paginas()[0], Relatorio.Paginas()[0]};
    Paginas[1].Papel = QPageSize(QSizeF(80, 297), QPageSize::Millimeter);
    QTemporaryDir Pasta;
    const QString Caminho = Pasta.filePath("saida.pdf");
    ASSERT_EQ(SalvarPdf(Paginas, Caminho), QString());
    const auto Tamanhos = TamanhosPdf(Caminho);
    ASSERT_EQ(Tamanhos.size(), 2u);
    const double PontosPorMm = 72 / 25.4;
    EXPECT_NEAR(Tamanhos[0].width(), 72 * PontosPorMm, 1);
    EXPECT_NEAR(Tamanhos[0].height(), Paginas[0].AlturaMm * PontosPorMm, 1);
    EXPECT_NEAR(Tamanhos[1].width(), 80 * PontosPorMm, 1);
    EXPECT_NEAR(Tamanhos[1].height(), 297 * PontosPorMm, 1);
}

TEST(SaidaRelatorio, ImpressoraInexistenteEUmaFalha)
{
    TRelatorio Relatorio = Carregado("memo x=0 y=0 largura=272 altura=20 texto=\"Olá\"\n");
    ASSERT_TRUE(Relatorio.Preparar());
    EXPECT_EQ(ImprimirNaImpressora(Relatorio.Paginas(), "Impressora Que Nao Existe"),
        "Impressora não encontrada: \"Impressora Que Nao Existe\".");
    EXPECT_EQ(ImprimirNaImpressora(Relatorio.Paginas(), ""), "Impressora não encontrada: \"\".");
}

TEST(SaidaRelatorio, ImagemTemOTamanhoDaPaginaNaResolucaoPedida)
{
    TRelatorio Relatorio = Carregado("memo x=0 y=0 largura=272 altura=2 borda_inferior=1\n");
    ASSERT_TRUE(Relatorio.Preparar());
    const TPaginaPronta& Pagina = Relatorio.Paginas()[0];
    const QImage Imagem = RenderizarPagina(Pagina, 203);
    EXPECT_EQ(Imagem.width(), qCeil(72 * 203 / 25.4));
    // The rule sits 2 mm down (top margin) plus 1 unit; it is black across the width.
    const int Y = qRound((2 + 1.5 / UnidadesPorMm) * 203 / 25.4);
    EXPECT_EQ(Imagem.pixelColor(Imagem.width() / 2, Y), QColor(Qt::black));
    EXPECT_EQ(Imagem.pixelColor(Imagem.width() / 2, Y + 20), QColor(Qt::white));
}

TEST(VisualizacaoRelatorio, ZoomESalvarComoPdf)
{
    TRelatorio Relatorio = Carregado("memo x=0 y=0 largura=272 altura=20 texto=\"Olá\"\n");
    ASSERT_TRUE(Relatorio.Preparar());
    QTemporaryDir Pasta;
    QString Escolhido;
    TEscolhasVisualizacao Escolhas{[&](QWidget*) { return Escolhido; }, [](QWidget*, QPrinter&) { return false; }};
    TfrmVisualizacao Janela(Relatorio.Paginas(), "Teste", Escolhas);

    auto LarguraFolha = [&] { return Janela.findChild<QLabel*>("lblPagina")->pixmap().width(); };
    const int Normal = LarguraFolha();
    Janela.DefinirZoom(2);
    EXPECT_NEAR(LarguraFolha(), 2 * Normal, 2);

    EXPECT_EQ(Janela.SalvarComoPdf(), QString()); // cancelled: nothing written
    Escolhido = Pasta.filePath("previa.pdf");
    EXPECT_EQ(Janela.SalvarComoPdf(), QString());
    EXPECT_EQ(TamanhosPdf(Escolhido).size(), 1u);
    EXPECT_EQ(Janela.Imprimir(), QString()); // printer dialog cancelled
}
