/*
 * Keeps the report model's lookups and turns text placeholders into values. Bands and objects live
 * in deques, so the references that AdicionarBanda and AdicionarObjeto return stay valid as more
 * are added. Variable and data source names are stored upper-cased, so lookups ignore letter case.
 * Substituir expands each placeholder through Resolver and records what it cannot resolve in the
 * error list that Preparar checks.
 */
#include "Rvx.Relatorio.h"

#include "Rvx.RelatorioPreparo.h"

#include <QRegularExpression>

namespace {

// A variable's expression: only a quoted literal, with '' standing for one quote.
std::optional<QString> LiteralDe(const QString& expressao)
{
    // Once every doubled quote is dropped, no single quote may remain: 'it''s' gives it's, while
    // 'a'b' is refused.
    const QString limpa = expressao.trimmed();
    if (limpa.size() < 2 || !limpa.startsWith(QChar('\'')) || !limpa.endsWith(QChar('\'')))
        return std::nullopt;
    QString interior = limpa.mid(1, limpa.size() - 2);
    if (interior.replace(QStringLiteral("''"), QString()).contains(QChar('\'')))
        return std::nullopt;
    return limpa.mid(1, limpa.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
}

} // namespace

// Resets the whole report, including variables, data sources, the callback, errors and prepared
// pages.
void TRelatorio::Limpar()
{
    *this = TRelatorio();
}

TRelBanda& TRelatorio::AdicionarBanda(TTipoBanda tipo, const QString& nomeBanda, double altura)
{
    TRelBanda& banda = Bandas.emplace_back();
    banda.Tipo = tipo;
    banda.Nome = nomeBanda;
    banda.Altura = altura;
    return banda;
}

TRelObjeto& TRelatorio::AdicionarObjeto(TRelBanda& banda, TTipoObjeto tipo, const QString& nomeObjeto)
{
    TRelObjeto& objeto = banda.Objetos.emplace_back();
    objeto.Tipo = tipo;
    objeto.Nome = nomeObjeto;
    return objeto;
}

// When names repeat, the first match in band order, then object order, wins.
TRelObjeto* TRelatorio::Objeto(const QString& nomeObjeto)
{
    for (TRelBanda& banda : Bandas)
        for (TRelObjeto& objeto : banda.Objetos)
            if (objeto.Nome.compare(nomeObjeto, Qt::CaseInsensitive) == 0)
                return &objeto;
    return nullptr;
}

// Matched by address, not by name, so only a pointer into this report's own objects is found.
TRelBanda* TRelatorio::BandaDe(const TRelObjeto* procurado)
{
    for (TRelBanda& banda : Bandas)
        for (const TRelObjeto& objeto : banda.Objetos)
            if (&objeto == procurado)
                return &banda;
    return nullptr;
}

TRelBanda* TRelatorio::PrimeiraBanda(TTipoBanda tipo)
{
    for (TRelBanda& banda : Bandas)
        if (banda.Tipo == tipo)
            return &banda;
    return nullptr;
}

void TRelatorio::RemoverVariaveis()
{
    FVariaveis.clear();
}

void TRelatorio::AdicionarVariavel(const QString& categoria, const QString& nomeVariavel, const QString& expressao)
{
    // A name already present in any letter case is replaced.
    FVariaveis[nomeVariavel.toUpper()] = {categoria, expressao};
}

bool TRelatorio::TemVariavel(const QString& nomeVariavel) const
{
    return FVariaveis.count(nomeVariavel.toUpper()) > 0;
}

QStringList TRelatorio::NomesVariaveis() const
{
    QStringList nomes;
    // Names come back upper-cased and in the map's sorted order.
    for (const auto& [NomeVariavel, Variavel] : FVariaveis)
        nomes << NomeVariavel;
    return nomes;
}

void TRelatorio::DefinirCallback(TValorCallback callback)
{
    FCallback = std::move(callback);
}

void TRelatorio::AdicionarFonte(const QString& nomeFonte, TFonteDados fonte)
{
    FFontes[nomeFonte.toUpper()] = std::move(fonte);
}

// Pages stay empty when the counting run reports errors, since the second run is then skipped.
bool TRelatorio::Preparar()
{
    FErros.clear();
    FPaginas.clear();
    TPreparador preparador(*this);
    // The first run counts the pages so that [TotalPages#] is known in the second.
    const int total = int(preparador.Paginar(0).size());
    if (!FErros.isEmpty())
        return false;
    FPaginas = preparador.Paginar(total);
    return FErros.isEmpty();
}

QString TRelatorio::Substituir(const QString& texto, const QString& fonte, int linha, int paginaAtual, int totalPaginas)
{
    // A marker is the text between one [ and the next ], with no bracket inside. An unresolved
    // name is dropped from the output and reported. For page 2 of 3, "[Page#]/[TotalPages#]"
    // becomes "2/3".
    static const QRegularExpression marcador(QStringLiteral("\\[([^\\[\\]]+)\\]"));
    QString resultado;
    qsizetype ultimo = 0;
    for (auto achados = marcador.globalMatch(texto); achados.hasNext();) {
        const QRegularExpressionMatch achado = achados.next();
        resultado += QStringView(texto).mid(ultimo, achado.capturedStart() - ultimo);
        const QString nome = achado.captured(1).trimmed();
        if (const auto valor = Resolver(nome, fonte, linha, paginaAtual, totalPaginas))
            resultado += *valor;
        else
            FErros << QStringLiteral("Variável desconhecida: [%1]").arg(nome);
        ultimo = achado.capturedEnd();
    }
    resultado += QStringView(texto).mid(ultimo);
    return resultado;
}

std::optional<QString> TRelatorio::Resolver(
    const QString& nome, const QString& fonte, int linha, int paginaAtual, int totalPaginas)
{
    // Names are tried in this order: page numbers, a data field, a report variable, then the
    // callback, which answers every remaining name when set.
    if (nome.compare(QStringLiteral("Page#"), Qt::CaseInsensitive) == 0)
        return QString::number(paginaAtual);
    if (nome.compare(QStringLiteral("TotalPages#"), Qt::CaseInsensitive) == 0)
        return QString::number(totalPaginas);

    // Itens."Preco" reads field Preco of the current row. This works only when Itens is
    // registered, is the source of the band being filled, and a row is current; otherwise the name
    // counts as unknown.
    static const QRegularExpression campo(QStringLiteral("^(\\w+)\\.\"([^\"]*)\"$"));
    if (const auto achado = campo.match(nome); achado.hasMatch()) {
        const auto dados = FFontes.find(achado.captured(1).toUpper());
        if (dados == FFontes.end() || achado.captured(1).compare(fonte, Qt::CaseInsensitive) != 0 || linha < 0)
            return std::nullopt;
        return dados->second.Valor ? dados->second.Valor(linha, achado.captured(2)) : QString();
    }

    if (const auto variavel = FVariaveis.find(nome.toUpper()); variavel != FVariaveis.end()) {
        if (auto valor = LiteralDe(variavel->second.Expressao))
            return valor;
        // A non-literal expression records its own error and yields empty text, so it is not also
        // reported as unknown.
        FErros << QStringLiteral("Expressão inválida na variável %1: %2").arg(nome, variavel->second.Expressao);
        return QString();
    }
    if (FCallback)
        return FCallback(nome);
    return std::nullopt;
}
