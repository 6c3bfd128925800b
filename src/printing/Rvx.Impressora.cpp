/*
 * Turns receipt data into a composed report and sends it to a printer, or to a preview dialog in
 * preview mode. The entry points parse or check the data, ComporEImprimir builds the receipt, and
 * Imprimir resolves the printer, shifts the pages past its unprintable left strip and picks a
 * driver paper form for long receipts before printing. Every printer query and the print itself go
 * through ImpressorasAtuais. It yields the production TImpressorasCups unless a TTrocaImpressoras
 * has put a replacement in the shared pointer GAtuais. Failures come back as text for the user,
 * not as exceptions.
 */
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

// Base implementation used by any subclass that does not override it: the printer names Qt reports
// for this machine.
QStringList IImpressoras::Instaladas() const
{
    return QPrinterInfo::availablePrinterNames();
}

namespace {

class TImpressorasCups final : public IImpressoras {
public:
    QString Padrao() const override { return QPrinterInfo::defaultPrinterName(); }

    double MargemEsquerdaMm(const QString& nome) const override
    {
        // An unknown name gives 0 at once, without building a printer object; a printer Qt cannot
        // open gives 0 as well.
        if (QPrinterInfo::printerInfo(nome).isNull())
            return 0;
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setPrinterName(nome);
        if (!impressora.isValid())
            return 0;
        QPageLayout layout = impressora.pageLayout();
        // Units are switched to millimetres before reading, so the left minimum margin comes back
        // in mm whatever unit the layout had.
        layout.setUnits(QPageLayout::Millimeter);
        return layout.minimumMargins().left();
    }

    std::vector<QPageSize> Papeis(const QString& nome) const override
    {
        // Copied into a vector in the order Qt lists them.
        const QList<QPageSize> lista = QPrinterInfo::printerInfo(nome).supportedPageSizes();
        return {lista.begin(), lista.end()};
    }

    QString Imprimir(const std::vector<TPaginaPronta>& paginas, const QString& nome) override
    {
        return ImprimirNaImpressora(paginas, nome);
    }
};

// Replacement installed by TTrocaImpressoras; null means the production implementation is used.
IImpressoras* GAtuais = nullptr;

IImpressoras& Producao()
{
    // Function-local static: built on first use and shared by every later call.
    static TImpressorasCups cups;
    return cups;
}

const char MsgFormatoInesperado[] = "O servidor devolveu os dados do comprovante em formato inesperado.";

// Only in preview mode: lets the receipt data be looked at after the fact.
void GuardarUltimoComprovante(const QString& dadosJson)
{
    const QDir pasta(PastaDaEstacao());
    // Truncated on each call, so only the latest receipt is kept; a file that cannot be opened is
    // skipped without any error.
    QFile arquivo(pasta.filePath(QStringLiteral("ultimo_comprovante.json")));
    if (arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        arquivo.write(dadosJson.toUtf8());
}

QString Falha(const QString& motivo)
{
    return QStringLiteral("Falha ao imprimir: ") + motivo;
}

QString MostrarPrevia(const TRelatorio& relatorio)
{
    // Modal: exec blocks until the dialog closes. The preview reports no error, so the result is
    // always empty text.
    TfrmVisualizacao previa(relatorio.Paginas(), QStringLiteral("Comprovante"), TEscolhasVisualizacao::Padrao(),
        QApplication::activeWindow());
    previa.exec();
    return {};
}

QString Imprimir(TRelatorio& relatorio, const QString& impressoraDados)
{
    // An empty printer in the data means the default printer, spelled as the "Default" keyword
    // that ResolverImpressora recognises.
    const QString pedida = impressoraDados.isEmpty() ? QStringLiteral("Default") : impressoraDados;
    const QString impressora = ResolverImpressora(pedida);
    // Shift first, then the paper form: AjustarPapel matches forms against the widened LarguraMm,
    // e.g. an 80 mm page behind a 4 mm strip is matched as 84 mm.
    DeslocarPaginas(relatorio, MargemFisicaMm(impressora));
    AjustarPapel(relatorio, impressoraDados);
    // Without a default printer the request still goes to "Default", and fails there: the user is
    // told what is missing, not the placeholder's name.
    const QString erro = ImpressorasAtuais().Imprimir(relatorio.Paginas(), impressora.isEmpty() ? pedida : impressora);
    if (erro.isEmpty())
        return QString();
    // impressora can only be empty when the default was asked for and none exists, because
    // ResolverImpressora returns any other name unchanged.
    return Falha(impressora.isEmpty()
            ? QStringLiteral("este computador não tem impressora padrão. Escolha a impressora "
                             "em Configurações > Esta estação.")
            : erro);
}

// Nearest width first; among equal widths the shortest form that holds the whole receipt, or
// failing that the tallest one.
std::optional<QPageSize> EscolherPapel(const std::vector<QPageSize>& formas, double largura, double altura)
{
    std::optional<QPageSize> melhor;
    double distanciaMelhor = 0, alturaMelhor = 0;
    for (const QPageSize& forma : formas) {
        const QSizeF tamanho = forma.size(QPageSize::Millimeter);
        const double distancia = std::abs(tamanho.width() - largura);
        const double alturaForma = tamanho.height();
        // Only forms within 10 mm of the width and taller than 200 mm qualify; when none does, the
        // result is nullopt.
        if (distancia > 10 || alturaForma <= 200)
            continue;
        bool tomar = false;
        // Widths count as equal within 0.5 mm. Example, receipt 80 x 250 mm, forms 80x297,
        // 80x3276, 80x220 in that order: 297 is taken first; 3276 holds the receipt but is taller
        // than 297, so it is skipped; 220 does not hold it while 297 does, so it is skipped too;
        // the result is 80x297.
        if (!melhor || distancia < distanciaMelhor - 0.5)
            tomar = true;
        else if (std::abs(distancia - distanciaMelhor) <= 0.5)
            tomar = alturaForma >= altura ? (alturaMelhor < altura || alturaMelhor > alturaForma)
                                          : (alturaMelhor < altura && alturaMelhor < alturaForma);
        if (!tomar)
            continue;
        melhor = forma;
        distanciaMelhor = distancia;
        alturaMelhor = alturaForma;
    }
    return melhor;
}

} // namespace

IImpressoras& ImpressorasAtuais()
{
    // No replacement installed: the shared production object.
    return GAtuais ? *GAtuais : Producao();
}

// Remembers whatever was current, so nested replacements unwind in reverse order.
TTrocaImpressoras::TTrocaImpressoras(IImpressoras& substituta)
    : FAnterior(GAtuais)
{
    GAtuais = &substituta;
}

TTrocaImpressoras::~TTrocaImpressoras()
{
    // Restores the previous pointer, which is null again after the outermost replacement ends.
    GAtuais = FAnterior;
}

namespace {

// `texto` is the data as kept in preview mode.
QString ComporEImprimir(const nlohmann::ordered_json& dados, const QString& texto)
{
    // Saved before composing, so data that later fails to compose can still be inspected.
    if (ModoVisualizar())
        GuardarUltimoComprovante(texto);
    try {
        // Construction and preparation may throw; any std::exception becomes a Falha message
        // instead of leaving this function.
        const TComprovante comprovante(dados);
        TRelatorio relatorio;
        const QString erro = comprovante.Preparar(relatorio);
        if (!erro.isEmpty())
            return erro;
        if (ModoVisualizar())
            return MostrarPrevia(relatorio);
        return Imprimir(relatorio, comprovante.Impressora());
    } catch (const std::exception& erro) {
        return Falha(QString::fromUtf8(erro.what()));
    }
}

} // namespace

QString ImprimirComprovante(const nlohmann::ordered_json& dados)
{
    // Valid JSON that is not an object (array, number, null) is rejected before composing.
    if (!dados.is_object())
        return QString::fromUtf8(MsgFormatoInesperado);
    // The text form is only built in preview mode, where it is saved; otherwise an empty string is
    // passed and never used.
    return ComporEImprimir(dados, ModoVisualizar() ? QString::fromStdString(JsonAscii(dados)) : QString());
}

QString ImprimirComprovante(const QString& dadosJson)
{
    // Parsed with exceptions off: malformed text yields a discarded value instead of throwing.
    const nlohmann::ordered_json dados = nlohmann::ordered_json::parse(dadosJson.toStdString(), nullptr, false);
    if (dadosJson.trimmed().isEmpty() || dados.is_discarded() || !dados.is_object())
        return QString::fromUtf8(MsgFormatoInesperado);
    return ComporEImprimir(dados, dadosJson);
}

QString ResolverImpressora(const QString& nome)
{
    // "Default" is matched in any letter case; e.g. "default" and "DEFAULT" both fall through to
    // the default printer.
    if (!nome.isEmpty() && nome.compare(QLatin1String("Default"), Qt::CaseInsensitive) != 0)
        return nome;
    return ImpressorasAtuais().Padrao();
}

double MargemFisicaMm(const QString& impressora)
{
    // No printer name means no known strip, so nothing is shifted.
    return impressora.isEmpty() ? 0 : ImpressorasAtuais().MargemEsquerdaMm(impressora);
}

void DeslocarPaginas(TRelatorio& relatorio, double mm)
{
    // Shifts under half a millimetre are ignored. E.g. 4 mm turns an 80 mm page with a 3 mm left
    // margin into 84 mm with 7 mm.
    if (mm < 0.5)
        return;
    for (TPaginaPronta& pagina : relatorio.Paginas()) {
        pagina.LarguraMm += mm;
        pagina.MargemEsquerdaMm += mm;
    }
}

void AjustarPapel(TRelatorio& relatorio, const QString& impressora)
{
    std::vector<TPaginaPronta>& paginas = relatorio.Paginas();
    const TPaginaPronta* maior = nullptr;
    // Finds the tallest page; on equal heights the first one wins.
    for (const TPaginaPronta& pagina : paginas)
        if (!maior || pagina.AlturaMm > maior->AlturaMm)
            maior = &pagina;
    // No pages, or every page at most 200 mm tall, leaves the paper as it is.
    if (!maior || maior->AlturaMm <= 200)
        return;
    const QString nome = ResolverImpressora(impressora);
    if (nome.isEmpty())
        return;
    const std::optional<QPageSize> papel
        = EscolherPapel(ImpressorasAtuais().Papeis(nome), maior->LarguraMm, maior->AlturaMm);
    if (!papel)
        return;
    for (TPaginaPronta& pagina : paginas)
        if (pagina.AlturaMm > 200)
            pagina.Papel = *papel;
}
