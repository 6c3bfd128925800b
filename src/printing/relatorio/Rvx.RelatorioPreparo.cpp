/*
 * Turns a TRelatorio's bands into ready pages. Paginar places title bands, then data bands (one
 * copy per source row), then summary bands, each laid out by Diagramar and stacked at the running
 * Y. It starts a new page, with its header, when a band would run into the footer's space.
 * Diagramar moves each visible object down by as much as the objects above it in its column grew,
 * and emits memo text, image targets and barcode bars in band-relative coordinates. Paginar sets
 * FLarguraUtil, which DiagramarCodigo reads. Unknown data sources and barcode errors go to the
 * report's FErros instead of stopping the run.
 */
#include "Rvx.RelatorioPreparo.h"

#include "Rvx.CodigoBarras.h"
#include "Rvx.RelatorioTexto.h"

#include <algorithm>
#include <limits>

namespace {

// Slack, in report units, for comparisons, so that rounding neither forces a page break nor makes
// objects that only touch count as overlapping.
constexpr double Tolerancia = 0.01;
constexpr double TamanhoLegendaCodigo = 12;

bool SobrepoeNaHorizontal(const TRelObjeto& a, const TRelObjeto& b)
{
    return a.Esquerda < b.Esquerda + b.Largura - Tolerancia && b.Esquerda < a.Esquerda + a.Largura - Tolerancia;
}

// Moves the texts and images out of origem, shifted down by dy, and appends shifted copies of its
// areas; origem is not meant to be used afterwards.
void Transladar(TPaginaPronta& origem, double dy, TPaginaPronta& destino)
{
    for (auto& texto : origem.Textos) {
        texto.Caixa.translate(0, dy);
        destino.Textos.push_back(std::move(texto));
    }
    for (auto& area : origem.Areas)
        destino.Areas.push_back(area.translated(0, dy));
    for (auto& imagem : origem.Imagens) {
        imagem.Destino.translate(0, dy);
        destino.Imagens.push_back(std::move(imagem));
    }
}

// Starts from the image's pixel size. Esticar fills the box, keeping the aspect ratio when
// ManterProporcao is set; Centralizar centres the result in the box. For example, a 200x100 image
// in a 100x100 box, stretched with proportion, becomes 100x50, and centred it sits 25 units down.
QRectF DestinoImagem(const TRelObjeto& objeto, double topo, double altura)
{
    const QRectF caixa(objeto.Esquerda, topo, objeto.Largura, altura);
    QSizeF tamanho(objeto.Imagem.width(), objeto.Imagem.height());
    if (objeto.Esticar) {
        tamanho = objeto.ManterProporcao ? tamanho.scaled(caixa.size(), Qt::KeepAspectRatio) : caixa.size();
    }
    QRectF destino(caixa.topLeft(), tamanho);
    if (objeto.Centralizar)
        destino.moveCenter(caixa.center());
    return destino;
}

} // namespace

std::vector<TPaginaPronta> TPreparador::Paginar(int TotalPaginas)
{
    const TRelPagina& pagina = FRelatorio.Pagina;
    // Usable width in report units (millimetres times UnidadesPorMm); DiagramarCodigo clamps
    // barcodes to it.
    FLarguraUtil = (pagina.LarguraMm - pagina.MargemEsquerdaMm - pagina.MargemDireitaMm) * UnidadesPorMm;
    // An infinite height means no band ever triggers a page break; FecharPagina then sets the page
    // height from what was placed.
    const double AlturaUtil = pagina.AlturaInfinita
        ? std::numeric_limits<double>::infinity()
        : (pagina.AlturaMm - pagina.MargemSuperiorMm - pagina.MargemInferiorMm) * UnidadesPorMm;
    const TRelBanda* cabecalho = FRelatorio.PrimeiraBanda(TTipoBanda::CabecalhoPagina);
    const TRelBanda* Rodape = FRelatorio.PrimeiraBanda(TTipoBanda::RodapePagina);

    std::vector<TPaginaPronta> Paginas;
    double Y = 0;
    // Pagina is the number of pages opened so far, so it is 1 on the first page.
    auto Contexto = [&](const QString& fonte = {}, int linha = -1) {
        return TContexto{fonte, linha, int(Paginas.size()), TotalPaginas};
    };
    // Y becomes the lowest bottom placed so far. A band placed higher up, such as a fixed footer,
    // never moves Y back up.
    auto Colocar = [&](TBandaPronta&& banda, double topo) {
        Transladar(banda.Conteudo, topo, Paginas.back());
        Y = std::max(Y, topo + banda.Altura);
    };
    // A header always goes at the top (0) of the new page.
    auto AbrirPagina = [&](bool comCabecalho) {
        TPaginaPronta nova;
        nova.LarguraMm = pagina.LarguraMm;
        nova.AlturaMm = pagina.AlturaMm;
        nova.MargemEsquerdaMm = pagina.MargemEsquerdaMm;
        nova.MargemSuperiorMm = pagina.MargemSuperiorMm;
        Paginas.push_back(std::move(nova));
        Y = 0;
        if (cabecalho && comCabecalho)
            Colocar(Diagramar(*cabecalho, Contexto()), 0);
    };
    // On a fixed page the footer is pinned to the bottom of the usable area; on an infinite page
    // it sits right under the content. The page height then becomes the margins plus Y converted
    // back to millimetres.
    auto FecharPagina = [&] {
        if (Rodape) {
            TBandaPronta pe = Diagramar(*Rodape, Contexto());
            Colocar(std::move(pe), pagina.AlturaInfinita ? Y : AlturaUtil - pe.Altura);
        }
        if (pagina.AlturaInfinita)
            Paginas.back().AlturaMm = pagina.MargemSuperiorMm + Y / UnidadesPorMm + pagina.MargemInferiorMm;
    };
    // The space kept for the footer uses its designed height, not its laid-out height.
    const double ReservaRodape = Rodape ? Rodape->Altura : 0;
    auto empilhar = [&](const TRelBanda& banda, const QString& fonte, int linha) {
        TBandaPronta pronta = Diagramar(banda, Contexto(fonte, linha));
        const double topoLivre = cabecalho ? cabecalho->Altura : 0;
        // A break happens only if the band would cut into the footer's space and the page already
        // holds more than the header. A band taller than a whole page is therefore placed on a
        // fresh page instead of breaking forever. After a break the band is laid out again, so
        // page variables refer to the new page.
        if (Y + pronta.Altura > AlturaUtil - ReservaRodape + Tolerancia && Y > topoLivre + Tolerancia) {
            FecharPagina();
            AbrirPagina(true);
            pronta = Diagramar(banda, Contexto(fonte, linha));
        }
        Colocar(std::move(pronta), Y);
    };

    // The report's title opens the first page, above that page's header; every other page starts with the header.
    AbrirPagina(false);
    for (const TTipoBanda tipo : {TTipoBanda::Titulo, TTipoBanda::Dados, TTipoBanda::Resumo}) {
        // The first page was opened without a header, so here the header goes below the title
        // bands, right before the data. It is placed without a page-break check.
        if (tipo == TTipoBanda::Dados && cabecalho)
            Colocar(Diagramar(*cabecalho, Contexto()), Y);
        for (const TRelBanda& banda : FRelatorio.Bandas) {
            if (banda.Tipo != tipo)
                continue;
            if (tipo != TTipoBanda::Dados) {
                empilhar(banda, {}, -1);
                continue;
            }
            // Data source names are matched in upper case.
            const auto fonte = FRelatorio.FFontes.find(banda.FonteDados.toUpper());
            if (fonte == FRelatorio.FFontes.end()) {
                FRelatorio.FErros << QStringLiteral("Fonte de dados desconhecida: %1").arg(banda.FonteDados);
                continue;
            }
            // A source without a row-count function counts as having no rows.
            const int linhas = fonte->second.Linhas ? fonte->second.Linhas() : 0;
            for (int linha = 0; linha < linhas; ++linha)
                empilhar(banda, banda.FonteDados, linha);
        }
    }
    // Closes the last page, which also places its footer.
    FecharPagina();
    return Paginas;
}

// Lays out one band at its own origin. Hidden objects are skipped, and a stable sort by top keeps
// the design order for objects with the same top. A stretching band changes height by as much as
// its lowest bottom moved, never below 0. For example, a band of 40 whose lowest object ended at
// 30 and now ends at 45 becomes 55.
TPreparador::TBandaPronta TPreparador::Diagramar(const TRelBanda& banda, const TContexto& contexto)
{
    TBandaPronta pronta;
    std::vector<const TRelObjeto*> visiveis;
    for (const TRelObjeto& objeto : banda.Objetos)
        if (objeto.Visivel)
            visiveis.push_back(&objeto);
    std::stable_sort(
        visiveis.begin(), visiveis.end(), [](const TRelObjeto* a, const TRelObjeto* b) { return a->Topo < b->Topo; });

    std::vector<TColocado> colocados;
    double maiorBaseProjeto = 0, maiorBaseNova = 0;
    for (const TRelObjeto* objeto : visiveis) {
        const double topo = TopoDeslocado(*objeto, colocados);
        // Images may overwrite altura through the reference; barcodes keep their designed height.
        double altura = objeto->Altura;
        switch (objeto->Tipo) {
        case TTipoObjeto::Memo:
            altura = DiagramarMemo(*objeto, topo, contexto, pronta.Conteudo);
            break;
        case TTipoObjeto::Imagem:
            DiagramarImagem(*objeto, topo, altura, pronta.Conteudo);
            break;
        case TTipoObjeto::CodigoBarras:
            DiagramarCodigo(*objeto, topo, contexto, pronta.Conteudo);
            break;
        }
        colocados.push_back({objeto, topo, altura});
        maiorBaseProjeto = std::max(maiorBaseProjeto, objeto->Base());
        maiorBaseNova = std::max(maiorBaseNova, topo + altura);
    }
    pronta.Altura = banda.Altura;
    if (banda.Estica && !colocados.empty())
        pronta.Altura = std::max(0.0, banda.Altura + maiorBaseNova - maiorBaseProjeto);
    return pronta;
}

// An object keeps its designed gap to the lowest object above it in its column,
// so growth (or shrinking) above moves it by the same amount.
double TPreparador::TopoDeslocado(const TRelObjeto& objeto, const std::vector<TColocado>& acima) const
{
    // Only objects that end at or above this object's top, and that overlap it horizontally, count
    // as being above it. The -1 start value means none were found, and the designed top is kept.
    // For example, a memo designed at 0..20 that grew to 50 moves an object below it from 25 to 25
    // + 50 - 20 = 55.
    double baseProjeto = -1, baseNova = 0;
    for (const TColocado& outro : acima) {
        if (outro.Objeto->Base() > objeto.Topo + Tolerancia || !SobrepoeNaHorizontal(*outro.Objeto, objeto))
            continue;
        baseProjeto = std::max(baseProjeto, outro.Objeto->Base());
        baseNova = std::max(baseNova, outro.Topo + outro.Altura);
    }
    return baseProjeto < 0 ? objeto.Topo : objeto.Topo + baseNova - baseProjeto;
}

// Replaces variables for this row and page, then wraps the text to the box width minus the gap on
// both sides. A growing memo takes the wrapped height; any other memo keeps its designed height,
// and lines that do not fit (with 0.5 of slack) are dropped. Returns the height used, which
// TopoDeslocado and the band's stretch rely on.
double TPreparador::DiagramarMemo(
    const TRelObjeto& objeto, double topo, const TContexto& contexto, TPaginaPronta& saida)
{
    const QString texto
        = FRelatorio.Substituir(objeto.Texto, contexto.Fonte, contexto.Linha, contexto.Pagina, contexto.Total);
    TTextoQuebrado quebrado
        = QuebrarTexto(texto, objeto.Fonte, objeto.TamanhoFonte, objeto.Negrito, objeto.Largura - 2 * FolgaTextoX);
    const double altura = objeto.Cresce ? quebrado.Altura() : objeto.Altura;
    // A fixed-height memo shows only the lines that fit (always the first one).
    while (quebrado.Linhas.size() > 1 && FolgaTextoY + quebrado.Linhas.size() * quebrado.AlturaLinha > altura + 0.5)
        quebrado.Linhas.removeLast();

    if (!quebrado.Linhas.isEmpty()) {
        TTextoPronto pronto;
        pronto.Caixa = QRectF(objeto.Esquerda, topo, objeto.Largura, altura);
        pronto.AlturaLinha = quebrado.AlturaLinha;
        pronto.Ascendente = quebrado.Ascendente;
        pronto.TopoTexto
            = objeto.CentroVertical ? (altura - quebrado.Linhas.size() * quebrado.AlturaLinha) / 2 : FolgaTextoY;
        pronto.Linhas = std::move(quebrado.Linhas);
        pronto.FolgaX = FolgaTextoX;
        pronto.Fonte = objeto.Fonte;
        pronto.TamanhoFonte = objeto.TamanhoFonte;
        pronto.Negrito = objeto.Negrito;
        pronto.Alinhamento = objeto.Alinhamento;
        saida.Textos.push_back(std::move(pronto));
    }
    // Borders are drawn as filled areas inside the memo's box, along its top and bottom edges.
    if (objeto.BordaSuperior > 0)
        saida.Areas.emplace_back(objeto.Esquerda, topo, objeto.Largura, objeto.BordaSuperior);
    if (objeto.BordaInferior > 0)
        saida.Areas.emplace_back(
            objeto.Esquerda, topo + altura - objeto.BordaInferior, objeto.Largura, objeto.BordaInferior);
    return altura;
}

// A null image draws nothing and keeps the designed height. With AutoTamanho the pixel size is
// used as units, and the new height goes back to Diagramar through altura.
void TPreparador::DiagramarImagem(const TRelObjeto& objeto, double topo, double& altura, TPaginaPronta& saida)
{
    if (objeto.Imagem.isNull())
        return;
    TRelObjeto medida = objeto;
    if (objeto.AutoTamanho) {
        medida.Largura = objeto.Imagem.width();
        medida.Altura = altura = objeto.Imagem.height();
    }
    saida.Imagens.push_back({DestinoImagem(medida, topo, altura), objeto.Imagem, objeto.Nitida});
}

// Empty data after substitution draws nothing. An encoding error is recorded under the object's
// name, and the barcode is skipped.
void TPreparador::DiagramarCodigo(
    const TRelObjeto& objeto, double topo, const TContexto& contexto, TPaginaPronta& saida)
{
    const QString dado
        = FRelatorio.Substituir(objeto.Texto, contexto.Fonte, contexto.Linha, contexto.Pagina, contexto.Total);
    if (dado.isEmpty())
        return;
    const TCode128 codigo = CodificarCode128(dado);
    if (!codigo.Erro.isEmpty()) {
        FRelatorio.FErros << QStringLiteral("Código de barras %1: %2").arg(objeto.Nome, codigo.Erro);
        return;
    }
    // Automatic width: the code keeps its module size, centred on its box, unless it
    // would not fit across the page.
    const double modulos = double(codigo.Modulos.size());
    // The module shrinks only if the code would be wider than the usable width. For example, 100
    // modules at Modulo 2 with 150 units available gives a module of 1.5 and a width of 150.
    const double modulo = std::min(objeto.Modulo, FLarguraUtil / modulos);
    const double largura = modulos * modulo;
    // The code is centred on its box, then clamped so it stays between 0 and the usable width; in
    // the example above it is forced to 0.
    const double esquerda
        = std::clamp(objeto.Esquerda + (objeto.Largura - largura) / 2, 0.0, std::max(0.0, FLarguraUtil - largura));

    TTextoQuebrado legenda;
    if (objeto.MostrarLegenda && !codigo.Legenda.isEmpty())
        legenda = QuebrarTexto(codigo.Legenda, QStringLiteral("Arial"), TamanhoLegendaCodigo, false, 10000);
    const double alturaLegenda = legenda.Linhas.isEmpty() ? 0 : legenda.AlturaLinha;
    // The bars take what the legend leaves of the box, but never less than 1 unit.
    const double alturaBarras = std::max(1.0, objeto.Altura - alturaLegenda);

    // Runs of equal modules are merged, so each dark run is a single area. For example, modules
    // 1,1,0,1 give areas at 0 (2 modules wide) and at 3 (1 module wide).
    for (size_t inicio = 0; inicio < codigo.Modulos.size();) {
        size_t fim = inicio;
        while (fim < codigo.Modulos.size() && codigo.Modulos[fim] == codigo.Modulos[inicio])
            ++fim;
        if (codigo.Modulos[inicio])
            saida.Areas.emplace_back(esquerda + inicio * modulo, topo, (fim - inicio) * modulo, alturaBarras);
        inicio = fim;
    }
    if (alturaLegenda > 0) {
        TTextoPronto texto;
        texto.Caixa = QRectF(esquerda, topo + alturaBarras, largura, alturaLegenda);
        texto.Linhas = legenda.Linhas;
        texto.AlturaLinha = legenda.AlturaLinha;
        texto.Ascendente = legenda.Ascendente;
        texto.Fonte = QStringLiteral("Arial");
        texto.TamanhoFonte = TamanhoLegendaCodigo;
        texto.Alinhamento = TAlinhamento::Centro;
        saida.Textos.push_back(std::move(texto));
    }
}
