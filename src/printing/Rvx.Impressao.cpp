/*
 * Turns a receipt's JSON into a prepared TRelatorio. The constructor flattens the data into
 * FValores under upper-case, underscore-joined names, reads "tipo", "papel" and "impressora" as
 * given, and Derivar adds ready-made print lines. Preparar loads a template through CarregarModelo
 * and applies the logo, barcode, ticket-list and QR changes. It then hands the values to the
 * report both as a lookup callback and as quoted variables.
 */
#include "Rvx.Impressao.h"

#include "Rvx.ComprovanteBlocos.h"
#include "Rvx.LogoPadrao.h"
#include "Rvx.Programa.h"
#include "Rvx.RelatorioModelo.h"
#include "Rvx.TemplatesPadrao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QString TextoJson(const nlohmann::ordered_json& valor)
{
    // Strings lose their JSON quotes; numbers and booleans keep their JSON text, for example 12.5
    // as "12.5" and true as "true".
    if (valor.is_string())
        return QString::fromStdString(valor.get<std::string>());
    return QString::fromStdString(valor.dump());
}

QString Literal(QString valor)
{
    // Doubles each quote: O'Brien becomes 'O''Brien'.
    return QChar('\'') + valor.replace(QChar('\''), QStringLiteral("''")) + QChar('\'');
}

// The memos of the ticket list, hidden when the data has no ticket text.
const QStringList MemosDaListaDeTickets{QStringLiteral("mTicks"), QStringLiteral("mTickRot"), QStringLiteral("mSep7")};

} // namespace

TComprovante::TComprovante(const nlohmann::ordered_json& dados, QString pasta)
    : FPasta(std::move(pasta))
{
    if (dados.is_object())
        Achatar(dados, {});
    // Top-level keys are read by their exact JSON names, unlike the flattened values. A missing or
    // null key takes the default, so no "papel" gives "80".
    auto controle = [&](const char* chave, const QString& padrao) {
        const auto membro = dados.is_object() ? dados.find(chave) : dados.end();
        return membro == dados.end() || membro->is_null() ? padrao : TextoJson(*membro);
    };
    FTipo = controle("tipo", QStringLiteral("entrada"));
    FPapel = controle("papel", QStringLiteral("80"));
    FImpressora = controle("impressora", {});
    Derivar();
}

void TComprovante::Achatar(const nlohmann::ordered_json& objeto, const QString& prefixo)
{
    for (const auto& [Chave, Valor] : objeto.items()) {
        // Example: {"estabelecimento": {"telefone": "1"}} gives ESTABELECIMENTO_TELEFONE = "1".
        const QString nome
            = (prefixo.isEmpty() ? QString() : prefixo + QChar('_')) + QString::fromStdString(Chave).toUpper();
        // Arrays and nulls are left out, so their names read as empty through Valor.
        if (Valor.is_object())
            Achatar(Valor, nome);
        else if (Valor.is_string() || Valor.is_number() || Valor.is_boolean())
            FValores[nome] = TextoJson(Valor);
    }
}

void TComprovante::Derivar()
{
    FValores[QStringLiteral("LINHA_VIA")]
        = Verdadeiro(QStringLiteral("REIMPRESSAO")) ? QStringLiteral("*** 2ª VIA ***") : QString();

    QString contato;
    // Each part appears only when present; when both are present, three spaces separate them.
    if (const QString telefone = Valor(QStringLiteral("ESTABELECIMENTO_TELEFONE")); !telefone.isEmpty())
        contato = QStringLiteral("Tel: ") + telefone;
    if (const QString cnpj = Valor(QStringLiteral("ESTABELECIMENTO_CNPJ")); !cnpj.isEmpty())
        contato += (contato.isEmpty() ? QString() : QStringLiteral("   ")) + QStringLiteral("CNPJ: ") + cnpj;
    FValores[QStringLiteral("LINHA_CONTATO")] = contato;

    FValores[QStringLiteral("LINHA_MENSALISTA")]
        = Verdadeiro(QStringLiteral("TICKET_MENSALISTA")) ? QStringLiteral("MENSALISTA") : QString();
    const QString troco = Valor(QStringLiteral("VALORES_TROCO"));
    FValores[QStringLiteral("LINHA_TROCO")] = troco.isEmpty() ? QString() : QStringLiteral("TROCO: ") + troco;
    const QString documento = Valor(QStringLiteral("CPF"));
    // A document containing a slash is labelled CNPJ, any other CPF.
    FValores[QStringLiteral("LINHA_CPF")] = documento.isEmpty()
        ? QString()
        : (documento.contains(QChar('/')) ? QStringLiteral("CNPJ: ") : QStringLiteral("CPF: ")) + documento;
}

QString TComprovante::Valor(const QString& nome) const
{
    const auto achado = FValores.find(nome);
    return achado == FValores.end() ? QString() : achado->second;
}

bool TComprovante::Verdadeiro(const QString& nome) const
{
    // Only the text "true", in any case, counts; "1" or "sim" do not.
    return Valor(nome).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString TComprovante::PastaModelos()
{
    const QString daEstacao = QDir(PastaDaEstacao()).filePath(QStringLiteral("FR3"));
    if (QFileInfo(daEstacao).isDir())
        return daEstacao + QDir::separator();
    const QDir executavel(QCoreApplication::applicationDirPath());
    return QDir::cleanPath(executavel.filePath(QStringLiteral("../../../FR3"))) + QDir::separator();
}

// A file in the template folder wins over the built-in template; 80 mm stands in for
// a paper width that has no template of its own.
// Kind and paper come from the server and name a file: they must not leave the folder.
QString TComprovante::CarregarModelo(TRelatorio& relatorio, QString& fonte) const
{
    static const QRegularExpression nomeSeguro(QStringLiteral("^[A-Za-z0-9_-]+$"));
    // Only names made of letters, digits, '_' and '-' may be read from disk; any other name goes
    // straight to the built-in templates.
    const bool podeLerArquivo = nomeSeguro.match(FTipo).hasMatch() && nomeSeguro.match(FPapel).hasMatch();
    QString arquivo = FPasta + QStringLiteral("%1_%2.fr3").arg(FTipo, FPapel);
    // Example: tipo "saida" and papel "58" with no saida_58.fr3 falls back to saida_80.fr3.
    if (!QFileInfo::exists(arquivo))
        arquivo = FPasta + QStringLiteral("%1_80.fr3").arg(FTipo);
    if (podeLerArquivo && QFileInfo::exists(arquivo)) {
        fonte = QFileInfo(arquivo).fileName();
        return CarregarModeloArquivo(relatorio, arquivo);
    }
    // The built-in templates are tried in the same order: the paper first, then 80.
    for (const QString& papel : {FPapel, QStringLiteral("80")}) {
        const QString nome = QStringLiteral("%1_%2").arg(FTipo, papel);
        if (const auto texto = TemplatePadrao(nome)) {
            fonte = QStringLiteral("embutido ") + nome;
            return ::CarregarModelo(relatorio, *texto);
        }
    }
    // An empty source with no error tells Preparar that no template exists.
    fonte.clear();
    return {};
}

QString TComprovante::Preparar(TRelatorio& relatorio) const
{
    try {
        // Clears whatever an earlier call left in the same report.
        relatorio.Limpar();
        QString fonte;
        if (const QString erro = CarregarModelo(relatorio, fonte); !erro.isEmpty())
            return QStringLiteral("Falha ao montar o comprovante: ") + erro;
        if (fonte.isEmpty())
            return QStringLiteral("Modelo do comprovante não encontrado: ") + FTipo;

        // The logo goes first, so when it shares the title band it moves objects down before
        // AdicionarBlocoQr measures the lowest one.
        if (Verdadeiro(QStringLiteral("FLAGS_LOGO"))) {
            const QString logo = Valor(QStringLiteral("LOGO_BASE64")).trimmed();
            PosicionarLogo(relatorio, logo.isEmpty() ? LogoPadraoBase64() : logo);
        }
        if (!Verdadeiro(QStringLiteral("FLAGS_CODIGO_BARRAS")))
            for (TRelBanda& banda : relatorio.Bandas)
                for (TRelObjeto& objeto : banda.Objetos)
                    if (objeto.Tipo == TTipoObjeto::CodigoBarras)
                        OcultarObjeto(relatorio, objeto);
        if (Valor(QStringLiteral("TICKETS_TEXTO")).trimmed().isEmpty())
            for (const QString& nome : MemosDaListaDeTickets)
                if (TRelObjeto* objeto = relatorio.Objeto(nome); objeto && objeto->Tipo == TTipoObjeto::Memo)
                    OcultarObjeto(relatorio, *objeto);
        const QString link = Valor(QStringLiteral("TICKET_LINK_PUBLICO"));
        if (Verdadeiro(QStringLiteral("FLAGS_QR_CODE")) && !link.isEmpty())
            AdicionarBlocoQr(relatorio, link);

        // The callback holds its own copy of the values and upper-cases each requested name, so
        // lookups ignore case.
        relatorio.DefinirCallback([valores = FValores](const QString& nome) {
            const auto achado = valores.find(nome.toUpper());
            return achado == valores.end() ? QString() : achado->second;
        });
        // Multi-line values cannot be literals; the callback serves them.
        relatorio.RemoverVariaveis();
        for (const auto& [Nome, Texto] : FValores)
            if (!Texto.contains(QChar('\r')) && !Texto.contains(QChar('\n')))
                relatorio.AdicionarVariavel(QStringLiteral("Comprovante"), Nome, Literal(Texto));

        if (!relatorio.Preparar()) {
            QString mensagem = QStringLiteral("Não foi possível montar o comprovante (%1).").arg(fonte);
            // At most 300 characters of the report's errors are appended.
            if (!relatorio.Erros().isEmpty())
                mensagem += QChar('\n') + relatorio.Erros().join(QChar('\n')).left(300).trimmed();
            return mensagem;
        }
        return {};
    } catch (const std::exception& erro) {
        // Exceptions from loading or preparing become a user message instead of leaving Preparar.
        return QStringLiteral("Falha ao montar o comprovante: ") + QString::fromLocal8Bit(erro.what());
    }
}
