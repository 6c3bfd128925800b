/*
 * Builds a period report from the server's reply, led entirely by the column list that reply
 * gives. Gerar sends one GET with a longer time limit and reads the title, the period and the
 * columns. Then, for each row, it looks up every column's key and passes the text through
 * FormatarCelula with that column's type. The summary, the optional chart and the column widths
 * come next. Ok is set only at the end, so any early return leaves a failure record. Number cells
 * are parsed with the C locale and written in Brazilian form.
 */
#include "Rvx.Svc.Relatorios.h"

#include <QLocale>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "Rvx.Format.h"
#include "Rvx.Http.h"
#include "Rvx.Json.h"
#include "Rvx.Svc.Resposta.h"

namespace {

// A report over a long period is summed by the server: twice the usual wait.
constexpr int TempoLimiteMs = 60000;
// Bounds of a column's display width in characters, applied by CalcularLarguras.
constexpr int LarguraMinima = 7;
constexpr int LarguraMaxima = 42;

std::string ParaUrl(const QString& texto)
{
    // Every reserved character is percent-encoded, so a '/', '?' or '&' inside a kind or a date
    // stays part of that value.
    return QUrl::toPercentEncoding(texto).toStdString();
}

// The server writes numbers with "." as decimal point; anything else reads as 0.
double LerNumero(const QString& texto)
{
    bool ok = false;
    // Surrounding spaces are trimmed before parsing, and infinite or NaN results also give 0.
    const double valor = QLocale::c().toDouble(texto.trimmed(), &ok);
    return ok && std::isfinite(valor) ? valor : 0.0;
}

QString FormatarNumero(double valor)
{
    static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    // Whole values below 9e15 go through qlonglong: no decimals but with thousands separators, so
    // 1234 gives "1.234". The bound keeps the cast in range.
    if (valor == std::trunc(valor) && std::fabs(valor) < 9e15)
        return brasil.toString(static_cast<qlonglong>(valor));
    // Other values get three decimals and lose trailing zeros: 2.5 gives "2,500", then "2,5";
    // 0.0004 gives "0,000", then "0,", then "0".
    QString texto = brasil.toString(valor, 'f', 3);
    while (texto.endsWith(QLatin1Char('0')))
        texto.chop(1);
    if (texto.endsWith(brasil.decimalPoint()))
        texto.chop(brasil.decimalPoint().size());
    return texto;
}

// Every element of the array member that is an object, in order; nothing when it is no array.
std::vector<const TJson*> Objetos(const TJson& dados, const char* chave)
{
    std::vector<const TJson*> lista;
    // The pointers returned point into dados, so the list is valid only while that reply lives.
    const auto membro = dados.find(chave);
    if (membro == dados.end() || !membro->is_array())
        return lista;
    for (const TJson& elemento : *membro)
        if (elemento.is_object())
            lista.push_back(&elemento);
    return lista;
}

TRelGrafico LerGrafico(const TJson* grafico)
{
    TRelGrafico g;
    if (!grafico)
        return g;
    g.Titulo = LerTexto(grafico, "titulo");
    g.Tipo = LerTexto(grafico, "tipo");
    const auto rotulos = grafico->find("rotulos");
    const auto valores = grafico->find("valores");
    // Without both arrays the chart keeps its title and kind but has no labels.
    if (rotulos == grafico->end() || valores == grafico->end() || !rotulos->is_array() || !valores->is_array())
        return g;
    // Only the pairs both arrays have are read: 5 labels and 3 values give 3 entries. A label that
    // is not a string becomes empty and a value that is not a number becomes 0, so both lists keep
    // the same length.
    for (size_t i = 0; i < std::min(rotulos->size(), valores->size()); ++i) {
        const TJson& valor = (*valores)[i];
        g.Rotulos << QString::fromStdString((*rotulos)[i].is_string() ? (*rotulos)[i].get<std::string>() : "");
        g.Valores.push_back(valor.is_number() ? valor.get<double>() : 0.0);
    }
    return g;
}

} // namespace

const std::vector<TRelTipo>& TRelatoriosService::Tipos()
{
    // Built on the first call and kept; each first member is the path segment that Gerar sends.
    static const std::vector<TRelTipo> tipos{
        {QStringLiteral("faturamento"), QStringLiteral("Faturamento"),
            QStringLiteral("O que foi cobrado nos tickets fechados, dia a dia")},
        {QStringLiteral("patio"), QStringLiteral("Movimento do pátio"),
            QStringLiteral("Entradas, saídas, cancelamentos e permanência média")},
        {QStringLiteral("produtos"), QStringLiteral("Produtos e serviços"),
            QStringLiteral("O que vendeu, quanto rendeu e como está o estoque")},
        {QStringLiteral("mensalistas"), QStringLiteral("Mensalistas"),
            QStringLiteral("Situação de cada contrato e mensalidades recebidas")},
        {QStringLiteral("caixa"), QStringLiteral("Caixa"),
            QStringLiteral("Aberturas, fechamentos e diferenças de conferência")},
        {QStringLiteral("operadores"), QStringLiteral("Operadores"),
            QStringLiteral("Quanto cada operador movimentou no período")},
    };
    return tipos;
}

TResultadoRelatorio TRelatoriosService::Gerar(const QString& tipo, const QString& de, const QString& ate)
{
    std::string rota = "/relatorios/" + ParaUrl(tipo);
    // A single date is not sent: the query goes only when both are given, otherwise the path has
    // none.
    if (!de.isEmpty() && !ate.isEmpty())
        rota += "?de=" + ParaUrl(de) + "&ate=" + ParaUrl(ate);
    // TempoLimiteMs replaces the usual wait for this call only.
    const TApiResposta resposta = TApi::Get(rota, true, TempoLimiteMs);
    TResultadoRelatorio r;
    // The result holds its base as a member, not as a base class, so r.Base is what gets filled.
    if (Falhou(r.Base, resposta, "Não foi possível gerar o relatório. Tente de novo."))
        return r;
    const TJson* dados = resposta.Dados();
    // A success without data is still returned as a failure, with Ok false.
    if (!dados) {
        r.Base.Mensagem = QStringLiteral("O servidor devolveu o relatório em formato inesperado.");
        return r;
    }
    TRelGerado& rel = r.Relatorio;
    rel.Titulo = LerTexto(dados, "titulo");
    const TJson* periodo = JsonFilho(dados, "periodo");
    rel.De = LerTexto(periodo, "de");
    rel.Ate = LerTexto(periodo, "ate");
    for (const TJson* coluna : Objetos(*dados, "colunas")) {
        TRelColuna c;
        c.Chave = LerTexto(coluna, "chave");
        c.Titulo = LerTexto(coluna, "titulo");
        // A column without a type is text; only money and number columns are right-aligned.
        c.Tipo = QString::fromStdString(JsonTexto(coluna, "tipo", "texto"));
        c.ADireita = c.Tipo == QLatin1String("moeda") || c.Tipo == QLatin1String("numero");
        rel.Colunas.push_back(c);
    }
    // Without columns no cell could be read, so a reply with none is a failure even though the
    // exchange succeeded.
    if (rel.Colunas.empty()) {
        r.Base.Mensagem = QStringLiteral("O servidor não informou as colunas do relatório.");
        return r;
    }
    // Each row gets exactly one cell per column, in column order, whatever keys the row holds; a
    // missing key gives empty text, shown as "-" in typed columns.
    for (const TJson* linha : Objetos(*dados, "linhas")) {
        TRelLinha l;
        for (const TRelColuna& c : rel.Colunas)
            l.Celulas << FormatarCelula(QString::fromStdString(JsonTexto(linha, c.Chave.toStdString())), c.Tipo);
        rel.Linhas.push_back(l);
    }
    for (const TJson* item : Objetos(*dados, "resumo"))
        rel.Resumo.push_back({LerTexto(item, "rotulo"), LerTexto(item, "valor")});
    rel.Grafico = LerGrafico(JsonFilho(dados, "grafico"));
    // The widths measure the formatted cells, so this must come after the rows are built.
    CalcularLarguras(rel);
    r.Base.Ok = true;
    return r;
}

QString TRelatoriosService::FormatarCelula(const QString& texto, const QString& tipo)
{
    // Blank means empty after trimming: typed columns show "-" for it, text columns show nothing.
    const bool vazio = texto.trimmed().isEmpty();
    if (tipo == QLatin1String("moeda"))
        return vazio ? QStringLiteral("-") : FormatarMoeda(LerNumero(texto));
    if (tipo == QLatin1String("numero"))
        return vazio ? QStringLiteral("-") : FormatarNumero(LerNumero(texto));
    if (tipo == QLatin1String("data"))
        return vazio ? QStringLiteral("-") : DataIsoParaBr(texto);
    return vazio ? QString() : texto;
}

void TRelatoriosService::CalcularLarguras(TRelGerado& relatorio)
{
    for (size_t i = 0; i < relatorio.Colunas.size(); ++i) {
        TRelColuna& coluna = relatorio.Colunas[i];
        // Starts from the heading, so a column with no rows still fits its title.
        qsizetype maior = coluna.Titulo.size();
        for (const TRelLinha& linha : relatorio.Linhas)
            if (static_cast<qsizetype>(i) < linha.Celulas.size())
                maior = std::max(maior, linha.Celulas.at(static_cast<qsizetype>(i)).size());
        // A longest text of 3 gives 4, raised to 7; one of 10 gives 11; one of 50 gives 51, cut to
        // 42.
        coluna.Largura
            = static_cast<int>(std::min<qsizetype>(LarguraMaxima, std::max<qsizetype>(LarguraMinima, maior + 1)));
    }
}
