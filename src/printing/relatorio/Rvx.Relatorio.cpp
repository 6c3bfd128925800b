#include "Rvx.Relatorio.h"

#include "Rvx.RelatorioPreparo.h"

#include <QRegularExpression>

namespace {

// A variable's expression: only a quoted literal, with '' standing for one quote.
std::optional<QString> LiteralDe(const QString& Expressao)
{
    const QString Limpa = Expressao.trimmed();
    if (Limpa.size() < 2 || !Limpa.startsWith(QChar('\'')) || !Limpa.endsWith(QChar('\'')))
        return std::nullopt;
    QString Interior = Limpa.mid(1, Limpa.size() - 2);
    if (Interior.replace(QStringLiteral("''"), QString()).contains(QChar('\'')))
        return std::nullopt;
    return Limpa.mid(1, Limpa.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
}

} // namespace

void TRelatorio::Limpar()
{
    *this = TRelatorio();
}

TRelBanda& TRelatorio::AdicionarBanda(TTipoBanda Tipo, const QString& NomeBanda, double Altura)
{
    TRelBanda& Banda = Bandas.emplace_back();
    Banda.Tipo = Tipo;
    Banda.Nome = NomeBanda;
    Banda.Altura = Altura;
    return Banda;
}

TRelObjeto& TRelatorio::AdicionarObjeto(TRelBanda& Banda, TTipoObjeto Tipo, const QString& NomeObjeto)
{
    TRelObjeto& Objeto = Banda.Objetos.emplace_back();
    Objeto.Tipo = Tipo;
    Objeto.Nome = NomeObjeto;
    return Objeto;
}

TRelObjeto* TRelatorio::Objeto(const QString& NomeObjeto)
{
    for (TRelBanda& Banda : Bandas)
        for (TRelObjeto& Objeto : Banda.Objetos)
            if (Objeto.Nome.compare(NomeObjeto, Qt::CaseInsensitive) == 0)
                return &Objeto;
    return nullptr;
}

TRelBanda* TRelatorio::BandaDe(const TRelObjeto* Procurado)
{
    for (TRelBanda& Banda : Bandas)
        for (const TRelObjeto& Objeto : Banda.Objetos)
            if (&Objeto == Procurado)
                return &Banda;
    return nullptr;
}

TRelBanda* TRelatorio::PrimeiraBanda(TTipoBanda Tipo)
{
    for (TRelBanda& Banda : Bandas)
        if (Banda.Tipo == Tipo)
            return &Banda;
    return nullptr;
}

void TRelatorio::RemoverVariaveis()
{
    FVariaveis.clear();
}

void TRelatorio::AdicionarVariavel(const QString& Categoria, const QString& NomeVariavel, const QString& Expressao)
{
    FVariaveis[NomeVariavel.toUpper()] = {Categoria, Expressao};
}

bool TRelatorio::TemVariavel(const QString& NomeVariavel) const
{
    return FVariaveis.count(NomeVariavel.toUpper()) > 0;
}

QStringList TRelatorio::NomesVariaveis() const
{
    QStringList Nomes;
    for (const auto& [NomeVariavel, Variavel] : FVariaveis)
        Nomes << NomeVariavel;
    return Nomes;
}

void TRelatorio::DefinirCallback(TValorCallback Callback)
{
    FCallback = std::move(Callback);
}

void TRelatorio::AdicionarFonte(const QString& NomeFonte, TFonteDados Fonte)
{
    FFontes[NomeFonte.toUpper()] = std::move(Fonte);
}

bool TRelatorio::Preparar()
{
    FErros.clear();
    FPaginas.clear();
    TPreparador Preparador(*this);
    // The first run counts the pages so that [TotalPages#] is known in the second.
    const int Total = int(Preparador.Paginar(0).size());
    if (!FErros.isEmpty())
        return false;
    FPaginas = Preparador.Paginar(Total);
    return FErros.isEmpty();
}

QString TRelatorio::Substituir(const QString& Texto, const QString& Fonte, int Linha, int PaginaAtual, int TotalPaginas)
{
    static const QRegularExpression Marcador(QStringLiteral("\\[([^\\[\\]]+)\\]"));
    QString Resultado;
    qsizetype Ultimo = 0;
    for (auto Achados = Marcador.globalMatch(Texto); Achados.hasNext();) {
        const QRegularExpressionMatch Achado = Achados.next();
        Resultado += QStringView(Texto).mid(Ultimo, Achado.capturedStart() - Ultimo);
        const QString Nome = Achado.captured(1).trimmed();
        if (const auto Valor = Resolver(Nome, Fonte, Linha, PaginaAtual, TotalPaginas))
            Resultado += *Valor;
        else
            FErros << QStringLiteral("Variável desconhecida: [%1]").arg(Nome);
        Ultimo = Achado.capturedEnd();
    }
    Resultado += QStringView(Texto).mid(Ultimo);
    return Resultado;
}

std::optional<QString> TRelatorio::Resolver(
    const QString& Nome, const QString& Fonte, int Linha, int PaginaAtual, int TotalPaginas)
{
    if (Nome.compare(QStringLiteral("Page#"), Qt::CaseInsensitive) == 0)
        return QString::number(PaginaAtual);
    if (Nome.compare(QStringLiteral("TotalPages#"), Qt::CaseInsensitive) == 0)
        return QString::number(TotalPaginas);

    static const QRegularExpression Campo(QStringLiteral("^(\\w+)\\.\"([^\"]*)\"$"));
    if (const auto Achado = Campo.match(Nome); Achado.hasMatch()) {
        const auto Dados = FFontes.find(Achado.captured(1).toUpper());
        if (Dados == FFontes.end() || Achado.captured(1).compare(Fonte, Qt::CaseInsensitive) != 0 || Linha < 0)
            return std::nullopt;
        return Dados->second.Valor ? Dados->second.Valor(Linha, Achado.captured(2)) : QString();
    }

    if (const auto Variavel = FVariaveis.find(Nome.toUpper()); Variavel != FVariaveis.end()) {
        if (auto Valor = LiteralDe(Variavel->second.Expressao))
            return Valor;
        FErros << QStringLiteral("Expressão inválida na variável %1: %2").arg(Nome, Variavel->second.Expressao);
        return QString();
    }
    if (FCallback)
        return FCallback(Nome);
    return std::nullopt;
}
