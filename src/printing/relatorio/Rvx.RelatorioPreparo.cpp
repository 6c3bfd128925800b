#include "Rvx.RelatorioPreparo.h"

#include "Rvx.CodigoBarras.h"
#include "Rvx.RelatorioTexto.h"

#include <algorithm>
#include <limits>

namespace {

constexpr double Tolerancia = 0.01;
constexpr double TamanhoLegendaCodigo = 12;

bool SobrepoeNaHorizontal(const TRelObjeto& A, const TRelObjeto& B)
{
    return A.Esquerda < B.Esquerda + B.Largura - Tolerancia && B.Esquerda < A.Esquerda + A.Largura - Tolerancia;
}

void Transladar(TPaginaPronta& Origem, double Dy, TPaginaPronta& Destino)
{
    for (auto& Texto : Origem.Textos) {
        Texto.Caixa.translate(0, Dy);
        Destino.Textos.push_back(std::move(Texto));
    }
    for (auto& Area : Origem.Areas)
        Destino.Areas.push_back(Area.translated(0, Dy));
    for (auto& Imagem : Origem.Imagens) {
        Imagem.Destino.translate(0, Dy);
        Destino.Imagens.push_back(std::move(Imagem));
    }
}

QRectF DestinoImagem(const TRelObjeto& Objeto, double Topo, double Altura)
{
    const QRectF Caixa(Objeto.Esquerda, Topo, Objeto.Largura, Altura);
    QSizeF Tamanho(Objeto.Imagem.width(), Objeto.Imagem.height());
    if (Objeto.Esticar) {
        Tamanho = Objeto.ManterProporcao ? Tamanho.scaled(Caixa.size(), Qt::KeepAspectRatio) : Caixa.size();
    }
    QRectF Destino(Caixa.topLeft(), Tamanho);
    if (Objeto.Centralizar)
        Destino.moveCenter(Caixa.center());
    return Destino;
}

} // namespace

std::vector<TPaginaPronta> TPreparador::Paginar(int TotalPaginas)
{
    const TRelPagina& Pagina = FRelatorio.Pagina;
    FLarguraUtil = (Pagina.LarguraMm - Pagina.MargemEsquerdaMm - Pagina.MargemDireitaMm) * UnidadesPorMm;
    const double AlturaUtil = Pagina.AlturaInfinita
        ? std::numeric_limits<double>::infinity()
        : (Pagina.AlturaMm - Pagina.MargemSuperiorMm - Pagina.MargemInferiorMm) * UnidadesPorMm;
    const TRelBanda* Cabecalho = FRelatorio.PrimeiraBanda(TTipoBanda::CabecalhoPagina);
    const TRelBanda* Rodape = FRelatorio.PrimeiraBanda(TTipoBanda::RodapePagina);

    std::vector<TPaginaPronta> Paginas;
    double Y = 0;
    auto Contexto = [&](const QString& Fonte = {}, int Linha = -1) {
        return TContexto{Fonte, Linha, int(Paginas.size()), TotalPaginas};
    };
    auto Colocar = [&](TBandaPronta&& Banda, double Topo) {
        Transladar(Banda.Conteudo, Topo, Paginas.back());
        Y = std::max(Y, Topo + Banda.Altura);
    };
    auto AbrirPagina = [&] {
        TPaginaPronta Nova;
        Nova.LarguraMm = Pagina.LarguraMm;
        Nova.AlturaMm = Pagina.AlturaMm;
        Nova.MargemEsquerdaMm = Pagina.MargemEsquerdaMm;
        Nova.MargemSuperiorMm = Pagina.MargemSuperiorMm;
        Paginas.push_back(std::move(Nova));
        Y = 0;
        if (Cabecalho)
            Colocar(Diagramar(*Cabecalho, Contexto()), 0);
    };
    auto FecharPagina = [&] {
        if (Rodape) {
            TBandaPronta Pe = Diagramar(*Rodape, Contexto());
            Colocar(std::move(Pe), Pagina.AlturaInfinita ? Y : AlturaUtil - Pe.Altura);
        }
        if (Pagina.AlturaInfinita)
            Paginas.back().AlturaMm = Pagina.MargemSuperiorMm + Y / UnidadesPorMm + Pagina.MargemInferiorMm;
    };
    const double ReservaRodape = Rodape ? Rodape->Altura : 0;
    auto Empilhar = [&](const TRelBanda& Banda, const QString& Fonte, int Linha) {
        TBandaPronta Pronta = Diagramar(Banda, Contexto(Fonte, Linha));
        const double TopoLivre = Cabecalho ? Cabecalho->Altura : 0;
        if (Y + Pronta.Altura > AlturaUtil - ReservaRodape + Tolerancia && Y > TopoLivre + Tolerancia) {
            FecharPagina();
            AbrirPagina();
            Pronta = Diagramar(Banda, Contexto(Fonte, Linha));
        }
        Colocar(std::move(Pronta), Y);
    };

    AbrirPagina();
    for (const TTipoBanda Tipo : {TTipoBanda::Titulo, TTipoBanda::Dados, TTipoBanda::Resumo}) {
        for (const TRelBanda& Banda : FRelatorio.Bandas) {
            if (Banda.Tipo != Tipo)
                continue;
            if (Tipo != TTipoBanda::Dados) {
                Empilhar(Banda, {}, -1);
                continue;
            }
            const auto Fonte = FRelatorio.FFontes.find(Banda.FonteDados.toUpper());
            if (Fonte == FRelatorio.FFontes.end()) {
                FRelatorio.FErros << QStringLiteral("Fonte de dados desconhecida: %1").arg(Banda.FonteDados);
                continue;
            }
            const int Linhas = Fonte->second.Linhas ? Fonte->second.Linhas() : 0;
            for (int Linha = 0; Linha < Linhas; ++Linha)
                Empilhar(Banda, Banda.FonteDados, Linha);
        }
    }
    FecharPagina();
    return Paginas;
}

TPreparador::TBandaPronta TPreparador::Diagramar(const TRelBanda& Banda, const TContexto& Contexto)
{
    TBandaPronta Pronta;
    std::vector<const TRelObjeto*> Visiveis;
    for (const TRelObjeto& Objeto : Banda.Objetos)
        if (Objeto.Visivel)
            Visiveis.push_back(&Objeto);
    std::stable_sort(
        Visiveis.begin(), Visiveis.end(), [](const TRelObjeto* A, const TRelObjeto* B) { return A->Topo < B->Topo; });

    std::vector<TColocado> Colocados;
    double MaiorBaseProjeto = 0, MaiorBaseNova = 0;
    for (const TRelObjeto* Objeto : Visiveis) {
        const double Topo = TopoDeslocado(*Objeto, Colocados);
        double Altura = Objeto->Altura;
        switch (Objeto->Tipo) {
        case TTipoObjeto::Memo:
            Altura = DiagramarMemo(*Objeto, Topo, Contexto, Pronta.Conteudo);
            break;
        case TTipoObjeto::Imagem:
            DiagramarImagem(*Objeto, Topo, Altura, Pronta.Conteudo);
            break;
        case TTipoObjeto::CodigoBarras:
            DiagramarCodigo(*Objeto, Topo, Contexto, Pronta.Conteudo);
            break;
        }
        Colocados.push_back({Objeto, Topo, Altura});
        MaiorBaseProjeto = std::max(MaiorBaseProjeto, Objeto->Base());
        MaiorBaseNova = std::max(MaiorBaseNova, Topo + Altura);
    }
    Pronta.Altura = Banda.Altura;
    if (Banda.Estica && !Colocados.empty())
        Pronta.Altura = std::max(0.0, Banda.Altura + MaiorBaseNova - MaiorBaseProjeto);
    return Pronta;
}

// An object keeps its designed gap to the lowest object above it in its column,
// so growth (or shrinking) above moves it by the same amount.
double TPreparador::TopoDeslocado(const TRelObjeto& Objeto, const std::vector<TColocado>& Acima) const
{
    double BaseProjeto = -1, BaseNova = 0;
    for (const TColocado& Outro : Acima) {
        if (Outro.Objeto->Base() > Objeto.Topo + Tolerancia || !SobrepoeNaHorizontal(*Outro.Objeto, Objeto))
            continue;
        BaseProjeto = std::max(BaseProjeto, Outro.Objeto->Base());
        BaseNova = std::max(BaseNova, Outro.Topo + Outro.Altura);
    }
    return BaseProjeto < 0 ? Objeto.Topo : Objeto.Topo + BaseNova - BaseProjeto;
}

double TPreparador::DiagramarMemo(
    const TRelObjeto& Objeto, double Topo, const TContexto& Contexto, TPaginaPronta& Saida)
{
    const QString Texto
        = FRelatorio.Substituir(Objeto.Texto, Contexto.Fonte, Contexto.Linha, Contexto.Pagina, Contexto.Total);
    TTextoQuebrado Quebrado
        = QuebrarTexto(Texto, Objeto.Fonte, Objeto.TamanhoFonte, Objeto.Negrito, Objeto.Largura - 2 * FolgaTextoX);
    const double Altura = Objeto.Cresce ? Quebrado.Altura() : Objeto.Altura;
    // A fixed-height memo shows only the lines that fit (always the first one).
    while (Quebrado.Linhas.size() > 1 && FolgaTextoY + Quebrado.Linhas.size() * Quebrado.AlturaLinha > Altura + 0.5)
        Quebrado.Linhas.removeLast();

    if (!Quebrado.Linhas.isEmpty()) {
        TTextoPronto Pronto;
        Pronto.Caixa = QRectF(Objeto.Esquerda, Topo, Objeto.Largura, Altura);
        Pronto.AlturaLinha = Quebrado.AlturaLinha;
        Pronto.Ascendente = Quebrado.Ascendente;
        Pronto.TopoTexto
            = Objeto.CentroVertical ? (Altura - Quebrado.Linhas.size() * Quebrado.AlturaLinha) / 2 : FolgaTextoY;
        Pronto.Linhas = std::move(Quebrado.Linhas);
        Pronto.FolgaX = FolgaTextoX;
        Pronto.Fonte = Objeto.Fonte;
        Pronto.TamanhoFonte = Objeto.TamanhoFonte;
        Pronto.Negrito = Objeto.Negrito;
        Pronto.Alinhamento = Objeto.Alinhamento;
        Saida.Textos.push_back(std::move(Pronto));
    }
    if (Objeto.BordaSuperior > 0)
        Saida.Areas.emplace_back(Objeto.Esquerda, Topo, Objeto.Largura, Objeto.BordaSuperior);
    if (Objeto.BordaInferior > 0)
        Saida.Areas.emplace_back(
            Objeto.Esquerda, Topo + Altura - Objeto.BordaInferior, Objeto.Largura, Objeto.BordaInferior);
    return Altura;
}

void TPreparador::DiagramarImagem(const TRelObjeto& Objeto, double Topo, double& Altura, TPaginaPronta& Saida)
{
    if (Objeto.Imagem.isNull())
        return;
    TRelObjeto Medida = Objeto;
    if (Objeto.AutoTamanho) {
        Medida.Largura = Objeto.Imagem.width();
        Medida.Altura = Altura = Objeto.Imagem.height();
    }
    Saida.Imagens.push_back({DestinoImagem(Medida, Topo, Altura), Objeto.Imagem});
}

void TPreparador::DiagramarCodigo(
    const TRelObjeto& Objeto, double Topo, const TContexto& Contexto, TPaginaPronta& Saida)
{
    const QString Dado
        = FRelatorio.Substituir(Objeto.Texto, Contexto.Fonte, Contexto.Linha, Contexto.Pagina, Contexto.Total);
    if (Dado.isEmpty())
        return;
    const TCode128 Codigo = CodificarCode128(Dado);
    if (!Codigo.Erro.isEmpty()) {
        FRelatorio.FErros << QStringLiteral("Código de barras %1: %2").arg(Objeto.Nome, Codigo.Erro);
        return;
    }
    // Automatic width: the code keeps its module size, centred on its box, unless it
    // would not fit across the page.
    const double Modulos = double(Codigo.Modulos.size());
    const double Modulo = std::min(Objeto.Modulo, FLarguraUtil / Modulos);
    const double Largura = Modulos * Modulo;
    const double Esquerda
        = std::clamp(Objeto.Esquerda + (Objeto.Largura - Largura) / 2, 0.0, std::max(0.0, FLarguraUtil - Largura));

    TTextoQuebrado Legenda;
    if (Objeto.MostrarLegenda && !Codigo.Legenda.isEmpty())
        Legenda = QuebrarTexto(Codigo.Legenda, QStringLiteral("Arial"), TamanhoLegendaCodigo, false, 10000);
    const double AlturaLegenda = Legenda.Linhas.isEmpty() ? 0 : Legenda.AlturaLinha;
    const double AlturaBarras = std::max(1.0, Objeto.Altura - AlturaLegenda);

    for (size_t Inicio = 0; Inicio < Codigo.Modulos.size();) {
        size_t Fim = Inicio;
        while (Fim < Codigo.Modulos.size() && Codigo.Modulos[Fim] == Codigo.Modulos[Inicio])
            ++Fim;
        if (Codigo.Modulos[Inicio])
            Saida.Areas.emplace_back(Esquerda + Inicio * Modulo, Topo, (Fim - Inicio) * Modulo, AlturaBarras);
        Inicio = Fim;
    }
    if (AlturaLegenda > 0) {
        TTextoPronto Texto;
        Texto.Caixa = QRectF(Esquerda, Topo + AlturaBarras, Largura, AlturaLegenda);
        Texto.Linhas = Legenda.Linhas;
        Texto.AlturaLinha = Legenda.AlturaLinha;
        Texto.Ascendente = Legenda.Ascendente;
        Texto.Fonte = QStringLiteral("Arial");
        Texto.TamanhoFonte = TamanhoLegendaCodigo;
        Texto.Alinhamento = TAlinhamento::Centro;
        Saida.Textos.push_back(std::move(Texto));
    }
}
