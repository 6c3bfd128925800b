#pragma once
// Our small banded report engine: the document model (page, bands, objects),
// report variables with a value callback, data sources for repeated bands, and
// the prepared pages that the renderer draws. Units: 1/96 inch, so 272 units
// span 72 mm.
#include <QImage>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

inline constexpr double UnidadesPorMm = 272.0 / 72.0;

enum class TTipoBanda { Titulo, CabecalhoPagina, Dados, Resumo, RodapePagina };
enum class TTipoObjeto { Memo, Imagem, CodigoBarras };
enum class TAlinhamento { Esquerda, Centro, Direita };

struct TRelObjeto {
    TTipoObjeto Tipo = TTipoObjeto::Memo;
    QString Nome;
    double Esquerda = 0, Topo = 0, Largura = 0, Altura = 0;
    bool Visivel = true;

    // Memo. Text holds [NOME] placeholders; font size is in units (pixels at 96 dpi).
    QString Texto;
    QString Fonte = QStringLiteral("Arial");
    double TamanhoFonte = 13;
    bool Negrito = false;
    TAlinhamento Alinhamento = TAlinhamento::Esquerda;
    bool CentroVertical = false;
    bool Cresce = false; // height follows the wrapped text and pushes what follows
    double BordaSuperior = 0; // line widths in units; 0 = no line
    double BordaInferior = 0;

    // Picture.
    QImage Imagem;
    bool AutoTamanho = false;
    bool Esticar = false;
    bool ManterProporcao = false;
    bool Centralizar = false;
    bool Nitida = false; // a code's modules: scaled pixel by pixel, never smoothed

    // Barcode (Code 128): Texto is the data expression, e.g. "[TICKET_NUMERO]".
    bool MostrarLegenda = true;
    double Modulo = 2; // narrow module width in units

    double Base() const { return Topo + Altura; }
};

struct TRelBanda {
    TTipoBanda Tipo = TTipoBanda::Titulo;
    QString Nome;
    double Altura = 0;
    bool Estica = true;
    QString FonteDados; // data bands: the source they repeat over
    std::deque<TRelObjeto> Objetos; // deque: pointers to objects survive additions
};

struct TRelPagina {
    double LarguraMm = 72, AlturaMm = 241;
    double MargemEsquerdaMm = 0, MargemDireitaMm = 0, MargemSuperiorMm = 2, MargemInferiorMm = 2;
    bool AlturaInfinita = false; // one page exactly as long as its content
};

// A table that data bands repeat over: [Fonte."Campo"] reads a field of the current row.
struct TFonteDados {
    std::function<int()> Linhas;
    std::function<QString(int linha, const QString& campo)> Valor;
};

// What preparation produces: positioned primitives, in units from the printable origin.
struct TTextoPronto {
    QRectF Caixa; // memo box (units)
    QStringList Linhas;
    double TopoTexto = 0; // top of the first line inside the box
    double AlturaLinha = 0;
    double Ascendente = 0;
    double FolgaX = 0;
    QString Fonte;
    double TamanhoFonte = 0;
    bool Negrito = false;
    TAlinhamento Alinhamento = TAlinhamento::Esquerda;
};

struct TImagemPronta {
    QRectF Destino;
    QImage Imagem;
    bool Nitida = false;
};

struct TPaginaPronta {
    double LarguraMm = 0, AlturaMm = 0;
    double MargemEsquerdaMm = 0, MargemSuperiorMm = 0;
    std::optional<QPageSize> Papel; // a driver paper form chosen for this page, if any
    std::vector<TTextoPronto> Textos;
    std::vector<QRectF> Areas; // filled black: rules and barcode bars
    std::vector<TImagemPronta> Imagens;
};

class TRelatorio {
public:
    using TValorCallback = std::function<QString(const QString& nome)>;

    QString Nome;
    TRelPagina Pagina;
    std::deque<TRelBanda> Bandas;

    void Limpar();

    TRelBanda& AdicionarBanda(TTipoBanda tipo, const QString& nome, double altura);
    TRelObjeto& AdicionarObjeto(TRelBanda& banda, TTipoObjeto tipo, const QString& nome);
    TRelObjeto* Objeto(const QString& nome); // name compared without letter case
    TRelBanda* BandaDe(const TRelObjeto* objeto);
    TRelBanda* PrimeiraBanda(TTipoBanda tipo);

    // Variables hold expressions; only quoted literals ('texto', '' for a quote) are supported.
    void RemoverVariaveis();
    void AdicionarVariavel(const QString& categoria, const QString& nome, const QString& expressao);
    bool TemVariavel(const QString& nome) const;
    QStringList NomesVariaveis() const;
    void DefinirCallback(TValorCallback callback);
    void AdicionarFonte(const QString& nome, TFonteDados fonte);

    // Lays the bands out into pages; false with Erros() filled when something cannot be resolved.
    bool Preparar();
    const QStringList& Erros() const { return FErros; }
    std::vector<TPaginaPronta>& Paginas() { return FPaginas; }
    const std::vector<TPaginaPronta>& Paginas() const { return FPaginas; }

    // Replaces every [NOME] in Texto; Linha is the current row of Fonte (data bands).
    QString Substituir(
        const QString& texto, const QString& fonte = {}, int linha = -1, int paginaAtual = 0, int totalPaginas = 0);

private:
    friend class TPreparador;
    struct TVariavel {
        QString Categoria;
        QString Expressao;
    };
    std::optional<QString> Resolver(
        const QString& nome, const QString& fonte, int linha, int paginaAtual, int totalPaginas);

    std::map<QString, TVariavel> FVariaveis; // key in upper case
    std::map<QString, TFonteDados> FFontes;
    TValorCallback FCallback;
    QStringList FErros;
    std::vector<TPaginaPronta> FPaginas;
};
