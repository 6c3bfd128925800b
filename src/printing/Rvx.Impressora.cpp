#include "Rvx.Impressora.h"

#include "Rvx.Impressao.h"
#include "Rvx.Json.h"
#include "Rvx.Programa.h"
#include "Rvx.RelatorioDesenho.h"
#include "Rvx.Visualizacao.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>
#include <exception>
#include <optional>

namespace {

class TImpressorasCups final : public IImpressoras {
public:
    QString Padrao() const override { return QPrinterInfo::defaultPrinterName(); }

    double MargemEsquerdaMm(const QString& Nome) const override
    {
        if (QPrinterInfo::printerInfo(Nome).isNull())
            return 0;
        QPrinter Impressora(QPrinter::HighResolution);
        Impressora.setPrinterName(Nome);
        if (!Impressora.isValid())
            return 0;
        QPageLayout Layout = Impressora.pageLayout();
        Layout.setUnits(QPageLayout::Millimeter);
        return Layout.minimumMargins().left();
    }

    std::vector<QPageSize> Papeis(const QString& Nome) const override
    {
        const QList<QPageSize> Lista = QPrinterInfo::printerInfo(Nome).supportedPageSizes();
        return {Lista.begin(), Lista.end()};
    }

    QString Imprimir(const std::vector<TPaginaPronta>& Paginas, const QString& Nome) override
    {
        return ImprimirNaImpressora(Paginas, Nome);
    }
};

IImpressoras* GAtuais = nullptr;

IImpressoras& Producao()
{
    static TImpressorasCups Cups;
    return Cups;
}

const char MsgFormatoInesperado[] = "O servidor devolveu os dados do comprovante em formato inesperado.";

// Only in preview mode: lets the receipt data be looked at after the fact.
void GuardarUltimoComprovante(const QString& DadosJson)
{
    const QDir Pasta(QFileInfo(CaminhoPrograma()).absolutePath());
    QFile Arquivo(Pasta.filePath(QStringLiteral("ultimo_comprovante.json")));
    if (Arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        Arquivo.write(DadosJson.toUtf8());
}

QString Falha(const QString& Motivo)
{
    return QStringLiteral("Falha ao imprimir: ") + Motivo;
}

QString MostrarPrevia(const TRelatorio& Relatorio)
{
    TfrmVisualizacao Previa(Relatorio.Paginas(), QStringLiteral("Comprovante"), TEscolhasVisualizacao::Padrao(),
        QApplication::activeWindow());
    Previa.exec();
    return {};
}

QString Imprimir(TRelatorio& Relatorio, const QString& ImpressoraDados)
{
    const QString Pedida = ImpressoraDados.isEmpty() ? QStringLiteral("Default") : ImpressoraDados;
    const QString Impressora = ResolverImpressora(Pedida);
    DeslocarPaginas(Relatorio, MargemFisicaMm(Impressora));
    AjustarPapel(Relatorio, ImpressoraDados);
    // Without a default printer the request still goes to "Default", and fails there.
    const QString Erro = ImpressorasAtuais().Imprimir(Relatorio.Paginas(), Impressora.isEmpty() ? Pedida : Impressora);
    return Erro.isEmpty() ? QString() : Falha(Erro);
}

// Nearest width first; among equal widths the shortest form that holds the whole receipt, or
// failing that the tallest one.
std::optional<QPageSize> EscolherPapel(const std::vector<QPageSize>& Formas, double Largura, double Altura)
{
    std::optional<QPageSize> Melhor;
    double DistanciaMelhor = 0, AlturaMelhor = 0;
    for (const QPageSize& Forma : Formas) {
        const QSizeF Tamanho = Forma.size(QPageSize::Millimeter);
        const double Distancia = std::abs(Tamanho.width() - Largura);
        const double AlturaForma = Tamanho.height();
        if (Distancia > 10 || AlturaForma <= 200)
            continue;
        bool Tomar = false;
        if (!Melhor || Distancia < DistanciaMelhor - 0.5)
            Tomar = true;
        else if (std::abs(Distancia - DistanciaMelhor) <= 0.5)
            Tomar = AlturaForma >= Altura ? (AlturaMelhor < Altura || AlturaMelhor > AlturaForma)
                                          : (AlturaMelhor < Altura && AlturaMelhor < AlturaForma);
        if (!Tomar)
            continue;
        Melhor = Forma;
        DistanciaMelhor = Distancia;
        AlturaMelhor = AlturaForma;
    }
    return Melhor;
}

} // namespace

IImpressoras& ImpressorasAtuais()
{
    return GAtuais ? *GAtuais : Producao();
}

TTrocaImpressoras::TTrocaImpressoras(IImpressoras& Substituta)
    : FAnterior(GAtuais)
{
    GAtuais = &Substituta;
}

TTrocaImpressoras::~TTrocaImpressoras()
{
    GAtuais = FAnterior;
}

namespace {

// `texto` is the data as kept in preview mode.
QString ComporEImprimir(const nlohmann::ordered_json& Dados, const QString& texto)
{
    if (ModoVisualizar())
        GuardarUltimoComprovante(texto);
    try {
        const TComprovante Comprovante(Dados);
        TRelatorio Relatorio;
        const QString Erro = Comprovante.Preparar(Relatorio);
        if (!Erro.isEmpty())
            return Erro;
        if (ModoVisualizar())
            return MostrarPrevia(Relatorio);
        return Imprimir(Relatorio, Comprovante.Impressora());
    } catch (const std::exception& Erro) {
        return Falha(QString::fromUtf8(Erro.what()));
    }
}

} // namespace

QString ImprimirComprovante(const nlohmann::ordered_json& dados)
{
    if (!dados.is_object())
        return QString::fromUtf8(MsgFormatoInesperado);
    return ComporEImprimir(dados, ModoVisualizar() ? QString::fromStdString(JsonAscii(dados)) : QString());
}

QString ImprimirComprovante(const QString& dadosJson)
{
    const nlohmann::ordered_json dados = nlohmann::ordered_json::parse(dadosJson.toStdString(), nullptr, false);
    if (dadosJson.trimmed().isEmpty() || dados.is_discarded() || !dados.is_object())
        return QString::fromUtf8(MsgFormatoInesperado);
    return ComporEImprimir(dados, dadosJson);
}

QString ResolverImpressora(const QString& Nome)
{
    if (!Nome.isEmpty() && Nome.compare(QLatin1String("Default"), Qt::CaseInsensitive) != 0)
        return Nome;
    return ImpressorasAtuais().Padrao();
}

double MargemFisicaMm(const QString& Impressora)
{
    return Impressora.isEmpty() ? 0 : ImpressorasAtuais().MargemEsquerdaMm(Impressora);
}

void DeslocarPaginas(TRelatorio& Relatorio, double Mm)
{
    if (Mm < 0.5)
        return;
    for (TPaginaPronta& Pagina : Relatorio.Paginas()) {
        Pagina.LarguraMm += Mm;
        Pagina.MargemEsquerdaMm += Mm;
    }
}

void AjustarPapel(TRelatorio& Relatorio, const QString& Impressora)
{
    std::vector<TPaginaPronta>& Paginas = Relatorio.Paginas();
    const TPaginaPronta* Maior = nullptr;
    for (const TPaginaPronta& Pagina : Paginas)
        if (!Maior || Pagina.AlturaMm > Maior->AlturaMm)
            Maior = &Pagina;
    if (!Maior || Maior->AlturaMm <= 200)
        return;
    const QString Nome = ResolverImpressora(Impressora);
    if (Nome.isEmpty())
        return;
    const std::optional<QPageSize> Papel
        = EscolherPapel(ImpressorasAtuais().Papeis(Nome), Maior->LarguraMm, Maior->AlturaMm);
    if (!Papel)
        return;
    for (TPaginaPronta& Pagina : Paginas)
        if (Pagina.AlturaMm > 200)
            Pagina.Papel = *Papel;
}
