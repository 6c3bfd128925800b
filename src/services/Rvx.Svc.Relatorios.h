#pragma once
// Period reports built by the server. The reply names its columns, their display types and
// order, so nothing here knows any particular report: every cell is turned into display text
// by its column's type. One blocking exchange (run it through TAsync::Run).

#include <QString>
#include <QStringList>
#include <vector>

#include "Rvx.Svc.Resultado.h"

// A report kind offered to the user: Chave goes in the path, Titulo fills the list, Dica is the subtitle.
struct TRelTipo {
    QString Chave;
    QString Titulo;
    QString Dica;
};

struct TRelColuna {
    QString Chave; // the key of this column's value in each row
    QString Titulo;
    QString Tipo = QStringLiteral("texto"); // "moeda", "numero", "data" or text
    int Largura = 0; // display width in characters
    bool ADireita = false; // money and numbers
};

struct TRelLinha {
    QStringList Celulas; // display texts in column order
};

struct TRelResumo {
    QString Rotulo;
    QString Valor; // already written by the server
};

// A chart the server suggests above the table: one value per label.
struct TRelGrafico {
    QString Titulo;
    QString Tipo; // "barras"
    QStringList Rotulos;
    std::vector<double> Valores;
};

struct TRelGerado {
    QString Titulo;
    QString De, Ate; // "yyyy-mm-dd", as the server states the period
    std::vector<TRelColuna> Colunas;
    std::vector<TRelLinha> Linhas;
    std::vector<TRelResumo> Resumo;
    TRelGrafico Grafico; // no labels when the report has none
};

struct TResultadoRelatorio {
    TResultadoBase Base;
    TRelGerado Relatorio;
};

class TRelatoriosService {
public:
    // The six kinds, in the order they are offered.
    static const std::vector<TRelTipo>& Tipos();
    // GET /relatorios/<tipo>, with ?de=&ate= when both dates ("yyyy-mm-dd") are given.
    static TResultadoRelatorio Gerar(const QString& tipo, const QString& de, const QString& ate);

    // A cell's display text for its column type (see Gerar).
    static QString FormatarCelula(const QString& texto, const QString& tipo);
    // Each column's Largura: its longest text (heading or cell) plus one, between 7 and 42.
    static void CalcularLarguras(TRelGerado& relatorio);
};
