/*
 * Builds a printable period report in a TRelatorio from a generated report and the screen's table,
 * then shows it, writes it to PDF, or only prepares it. TMontagem does the layout: it picks the
 * orientation, splits the printable width among the columns by their widths, registers the table
 * as the data source, and adds the title, page header, data, summary and footer bands in that
 * order. Fixed texts are kept in a shared list and resolved through the report callback.
 * MontarRelatorio checks the input, clears the target and lays it out before Preparar; the other
 * entry points build on it.
 */
#include "Rvx.RelImpressao.h"

#include <exception>
#include <memory>
#include <numeric>

#include "Rvx.Format.h"
#include "Rvx.RelatorioDesenho.h"
#include "Rvx.Session.h"
#include "Rvx.Tabela.h"
#include "Rvx.Visualizacao.h"

namespace {

constexpr double MargemMm = 10;
constexpr double A4CurtoMm = 210, A4LongoMm = 297;
const QString FonteDados = QStringLiteral("Dados");

double Pontos(double pt)
{
    return pt * 96.0 / 72.0; // the engine's font sizes are in layout units
}

// Lays the bands out. Fixed texts go through report variables, so a "[" in a title or a
// summary is printed as it is and never read as an expression.
class TMontagem {
public:
    TMontagem(const TRelGerado& relatorio, const TTabelaMemoria& dados, TRelatorio& impresso)
        : FRel(relatorio)
        , FDados(dados)
        , FImpresso(impresso)
    {
    }

    void Montar(const TEmissao& emissao)
    {
        // Column width units are summed; e.g. 30, 40 and 35 give 105, above LarguraMaximaRetrato
        // (95), so the page turns landscape at 297 x 210 mm.
        const int soma = std::accumulate(FRel.Colunas.begin(), FRel.Colunas.end(), 0,
            [](int total, const TRelColuna& coluna) { return total + coluna.Largura; });
        const bool paisagem = soma > LarguraMaximaRetrato;
        TRelPagina& pagina = FImpresso.Pagina;
        pagina.LarguraMm = paisagem ? A4LongoMm : A4CurtoMm;
        pagina.AlturaMm = paisagem ? A4CurtoMm : A4LongoMm;
        pagina.MargemEsquerdaMm = pagina.MargemDireitaMm = MargemMm;
        pagina.MargemSuperiorMm = pagina.MargemInferiorMm = MargemMm;
        // Printable width in layout units, inside the 10 mm margins on both sides.
        FLargura = (pagina.LarguraMm - 2 * MargemMm) * UnidadesPorMm;
        double esquerda = 0;
        for (const TRelColuna& coluna : FRel.Colunas) {
            // Each column gets its share of the printable width, e.g. 30 of 105 parts in the
            // example above. A zero sum is divided by 1, which leaves every width at 0.
            const double largura = coluna.Largura * FLargura / (soma == 0 ? 1 : soma);
            FColunas.push_back({esquerda, largura});
            esquerda += largura;
        }

        // The report keeps these past this object: they hold the table and the texts themselves.
        const TTabelaMemoria* tabela = &FDados;
        FImpresso.AdicionarFonte(FonteDados,
            {[tabela] { return tabela->Linhas(); },
                [tabela](int linha, const QString& campo) { return tabela->Valor(linha, campo).toString(); }});
        // The callback holds its own copy of the shared_ptr, so the list lives as long as the
        // report, and texts that Fixo adds after this line are still found.
        FImpresso.DefinirCallback([literais = FLiterais](const QString& nome) { return Literal(*literais, nome); });
        Titulo(emissao);
        CabecalhoDePagina();
        Dados();
        Resumo();
        Rodape(emissao);
    }

private:
    struct TFaixa {
        double Esquerda, Largura;
    };

    TRelObjeto& Texto(TRelBanda& banda, const QString& texto, QRectF caixa, double pt, bool negrito = false,
        TAlinhamento alinhamento = TAlinhamento::Esquerda)
    {
        TRelObjeto& objeto = FImpresso.AdicionarObjeto(banda, TTipoObjeto::Memo, QString());
        objeto.Texto = texto;
        objeto.Esquerda = caixa.left();
        objeto.Topo = caixa.top();
        objeto.Largura = caixa.width();
        objeto.Altura = caixa.height();
        objeto.Fonte = QStringLiteral("Segoe UI");
        objeto.TamanhoFonte = Pontos(pt);
        objeto.Negrito = negrito;
        objeto.Alinhamento = alinhamento;
        objeto.CentroVertical = true;
        return objeto;
    }

    // A fixed text as the expression that prints it.
    QString Fixo(const QString& texto)
    {
        FLiterais->append(texto);
        // The number is the text's position in the list, e.g. the third text gives "[TEXTO_2]".
        return QStringLiteral("[TEXTO_%1]").arg(FLiterais->size() - 1);
    }

    static QString Literal(const QStringList& literais, const QString& nome)
    {
        static const QString prefixo = QStringLiteral("TEXTO_");
        bool ok = false;
        // A name without the prefix, with a non-numeric suffix or with an index outside the list
        // resolves to empty text; "TEXTO_2" gives the third literal.
        const int indice = nome.startsWith(prefixo) ? nome.mid(prefixo.size()).toInt(&ok) : -1;
        return ok && indice >= 0 && indice < literais.size() ? literais.at(indice) : QString();
    }

    void Titulo(const TEmissao& emissao)
    {
        const bool semLinhas = FDados.Linhas() == 0;
        // 96 instead of 72 leaves room for the no-movement line, which sits at 70 to 88; the other
        // texts end at 60.
        TRelBanda& banda = FImpresso.AdicionarBanda(TTipoBanda::Titulo, QStringLiteral("Titulo"), semLinhas ? 96 : 72);
        // Without a company name its line is left out, and the title keeps its place.
        if (!emissao.Empresa.isEmpty())
            Texto(banda, Fixo(emissao.Empresa), {0, 0, FLargura, 16}, 10, true);
        Texto(banda, Fixo(FRel.Titulo), {0, 18, FLargura, 26}, 15, true);
        Texto(banda, Fixo(QStringLiteral("Período: %1 a %2").arg(DataIsoParaBr(FRel.De), DataIsoParaBr(FRel.Ate))),
            {0, 46, FLargura, 14}, 9);
        if (semLinhas)
            Texto(banda, Fixo(QStringLiteral("Nenhum movimento no período.")), {0, 70, FLargura, 18}, 10, true);
    }

    void CabecalhoDePagina()
    {
        TRelBanda& banda = FImpresso.AdicionarBanda(TTipoBanda::CabecalhoPagina, QStringLiteral("Cabecalho"), 18);
        for (size_t i = 0; i < FRel.Colunas.size(); ++i) {
            const TRelColuna& coluna = FRel.Colunas[i];
            TRelObjeto& titulo = Texto(banda, Fixo(coluna.Titulo), {FColunas[i].Esquerda, 0, FColunas[i].Largura, 18},
                9, true, coluna.ADireita ? TAlinhamento::Direita : TAlinhamento::Esquerda);
            // The bottom border under each column title draws the header rule.
            titulo.BordaInferior = 1;
        }
    }

    void Dados()
    {
        TRelBanda& banda = FImpresso.AdicionarBanda(TTipoBanda::Dados, QStringLiteral("Linha"), 15);
        banda.FonteDados = FonteDados;
        // A fixed 15-unit height per row, so rows do not grow with long values.
        banda.Estica = false;
        for (size_t i = 0; i < FRel.Colunas.size(); ++i)
            Texto(banda, QStringLiteral("[%1.\"%2\"]").arg(FonteDados, QStringLiteral("C%1").arg(i)),
                {FColunas[i].Esquerda, 0, FColunas[i].Largura, 15}, 9, false,
                FRel.Colunas[i].ADireita ? TAlinhamento::Direita : TAlinhamento::Esquerda);
    }

    void Resumo()
    {
        if (FRel.Resumo.empty())
            return;
        // The heading spans 10 to 28 and rows start at 30, 15 each; e.g. 3 summary lines need 75.
        const double altura = 15.0 * static_cast<double>(FRel.Resumo.size()) + 30;
        TRelBanda& banda = FImpresso.AdicionarBanda(TTipoBanda::Resumo, QStringLiteral("Resumo"), altura);
        Texto(banda, Fixo(QStringLiteral("Resumo do período")), {0, 10, FLargura, 18}, 10, true).BordaSuperior = 1;
        for (size_t i = 0; i < FRel.Resumo.size(); ++i) {
            const double topo = 30 + 15.0 * static_cast<double>(i);
            // Label in the left 60% of the width, value bold and right-aligned in the remaining
            // 40%.
            Texto(banda, Fixo(FRel.Resumo[i].Rotulo), {0, topo, 0.6 * FLargura, 15}, 9);
            Texto(banda, Fixo(FRel.Resumo[i].Valor), {0.6 * FLargura, topo, 0.4 * FLargura, 15}, 9, true,
                TAlinhamento::Direita);
        }
    }

    void Rodape(const TEmissao& emissao)
    {
        TRelBanda& banda = FImpresso.AdicionarBanda(TTipoBanda::RodapePagina, QStringLiteral("Rodape"), 20);
        QString emitido
            = QStringLiteral("Emitido em %1").arg(emissao.Momento.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
        if (!emissao.Usuario.isEmpty())
            emitido += QStringLiteral(" por ") + emissao.Usuario;
        Texto(banda, Fixo(emitido), {0, 4, 0.7 * FLargura, 14}, 8).BordaSuperior = 1;
        // Written directly, not through Fixo, so the engine evaluates the page number and page
        // total variables.
        Texto(banda, QStringLiteral("Página [Page#] de [TotalPages#]"), {0.7 * FLargura, 4, 0.3 * FLargura, 14}, 8,
            false, TAlinhamento::Direita)
            .BordaSuperior
            = 1;
    }

    const TRelGerado& FRel;
    const TTabelaMemoria& FDados;
    TRelatorio& FImpresso;
    double FLargura = 0;
    std::vector<TFaixa> FColunas;
    // Shared with the callback set in Montar, which keeps it after this object is gone.
    std::shared_ptr<QStringList> FLiterais = std::make_shared<QStringList>();
};

} // namespace

TEmissao TEmissao::Atual()
{
    // Session names are converted from std::string; the moment is taken at the call.
    return {QString::fromStdString(Sessao().EmpresaNome), QString::fromStdString(Sessao().UsuarioNome),
        QDateTime::currentDateTime()};
}

QString MontarRelatorio(
    const TRelGerado& relatorio, const TTabelaMemoria* dados, TRelatorio& impresso, const TEmissao& emissao)
{
    // A table that was never generated is reported before the target is touched, and so is a
    // report without columns.
    if (!dados)
        return QStringLiteral("Gere o relatório antes de imprimir.");
    if (relatorio.Colunas.empty())
        return QStringLiteral("O relatório não tem colunas para imprimir.");
    try {
        // Cleared first, so a reused TRelatorio keeps nothing from an earlier build.
        impresso.Limpar();
        impresso.Nome = relatorio.Titulo;
        TMontagem(relatorio, *dados, impresso).Montar(emissao);
        // Preparar runs only after every band is in place; its failure becomes a user message.
        if (!impresso.Preparar())
            return QStringLiteral("Não foi possível montar o relatório para impressão.");
    } catch (const std::exception& erro) {
        return QStringLiteral("Falha ao preparar a impressão: ") + QString::fromUtf8(erro.what());
    }
    return {};
}

void MostrarNaVisualizacao(TRelatorio& impresso, QWidget* pai)
{
    // Modal: returns once the operator closes the preview.
    TfrmVisualizacao previa(impresso.Paginas(), impresso.Nome, TEscolhasVisualizacao::Padrao(), pai);
    previa.exec();
}

QString VisualizarRelatorio(
    const TRelGerado& relatorio, const TTabelaMemoria* dados, const TEmissao& emissao, const TMostrarRelatorio& mostrar)
{
    TRelatorio impresso;
    if (QString erro = MontarRelatorio(relatorio, dados, impresso, emissao); !erro.isEmpty())
        return erro;
    try {
        // The show step is injected; an exception from it becomes a message instead of
        // propagating.
        mostrar(impresso);
    } catch (const std::exception& erro) {
        return QStringLiteral("Falha ao abrir a visualização: ") + QString::fromUtf8(erro.what());
    }
    return {};
}

QString SalvarRelatorioPdf(
    const TRelGerado& relatorio, const TTabelaMemoria* dados, const TEmissao& emissao, const QString& caminho)
{
    TRelatorio impresso;
    if (QString erro = MontarRelatorio(relatorio, dados, impresso, emissao); !erro.isEmpty())
        return erro;
    // The PDF writer's text is returned as it is.
    return SalvarPdf(impresso.Paginas(), caminho);
}
