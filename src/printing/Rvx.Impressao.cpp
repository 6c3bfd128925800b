#include "Rvx.Impressao.h"

#include "Rvx.ComprovanteBlocos.h"
#include "Rvx.LogoPadrao.h"
#include "Rvx.RelatorioModelo.h"
#include "Rvx.TemplatesPadrao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QString TextoJson(const nlohmann::ordered_json& Valor)
{
    if (Valor.is_string())
        return QString::fromStdString(Valor.get<std::string>());
    return QString::fromStdString(Valor.dump());
}

QString Literal(QString Valor)
{
    return QChar('\'') + Valor.replace(QChar('\''), QStringLiteral("''")) + QChar('\'');
}

const QStringList MemosDaListaDeTickets{QStringLiteral("mTicks"), QStringLiteral("mTickRot"), QStringLiteral("mSep7")};

} // namespace

TComprovante::TComprovante(const nlohmann::ordered_json& Dados, QString Pasta)
    : FPasta(std::move(Pasta))
{
    if (Dados.is_object())
        Achatar(Dados, {});
    auto Controle = [&](const char* Chave, const QString& Padrao) {
        const auto Membro = Dados.is_object() ? Dados.find(Chave) : Dados.end();
        return Membro == Dados.end() || Membro->is_null() ? Padrao : TextoJson(*Membro);
    };
    FTipo = Controle("tipo", QStringLiteral("entrada"));
    FPapel = Controle("papel", QStringLiteral("80"));
    FImpressora = Controle("impressora", {});
    Derivar();
}

void TComprovante::Achatar(const nlohmann::ordered_json& Objeto, const QString& Prefixo)
{
    for (const auto& [Chave, Valor] : Objeto.items()) {
        const QString Nome
            = (Prefixo.isEmpty() ? QString() : Prefixo + QChar('_')) + QString::fromStdString(Chave).toUpper();
        if (Valor.is_object())
            Achatar(Valor, Nome);
        else if (Valor.is_string() || Valor.is_number() || Valor.is_boolean())
            FValores[Nome] = TextoJson(Valor);
    }
}

void TComprovante::Derivar()
{
    FValores[QStringLiteral("LINHA_VIA")]
        = Verdadeiro(QStringLiteral("REIMPRESSAO")) ? QStringLiteral("*** 2ª VIA ***") : QString();

    QString Contato;
    if (const QString Telefone = Valor(QStringLiteral("ESTABELECIMENTO_TELEFONE")); !Telefone.isEmpty())
        Contato = QStringLiteral("Tel: ") + Telefone;
    if (const QString Cnpj = Valor(QStringLiteral("ESTABELECIMENTO_CNPJ")); !Cnpj.isEmpty())
        Contato += (Contato.isEmpty() ? QString() : QStringLiteral("   ")) + QStringLiteral("CNPJ: ") + Cnpj;
    FValores[QStringLiteral("LINHA_CONTATO")] = Contato;

    FValores[QStringLiteral("LINHA_MENSALISTA")]
        = Verdadeiro(QStringLiteral("TICKET_MENSALISTA")) ? QStringLiteral("MENSALISTA") : QString();
    const QString Troco = Valor(QStringLiteral("VALORES_TROCO"));
    FValores[QStringLiteral("LINHA_TROCO")] = Troco.isEmpty() ? QString() : QStringLiteral("TROCO: ") + Troco;
    const QString Documento = Valor(QStringLiteral("CPF"));
    FValores[QStringLiteral("LINHA_CPF")] = Documento.isEmpty()
        ? QString()
        : (Documento.contains(QChar('/')) ? QStringLiteral("CNPJ: ") : QStringLiteral("CPF: ")) + Documento;
}

QString TComprovante::Valor(const QString& Nome) const
{
    const auto Achado = FValores.find(Nome);
    return Achado == FValores.end() ? QString() : Achado->second;
}

bool TComprovante::Verdadeiro(const QString& Nome) const
{
    return Valor(Nome).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString TComprovante::PastaModelos()
{
    const QDir Executavel(QCoreApplication::applicationDirPath());
    const QString Vizinha = Executavel.filePath(QStringLiteral("FR3"));
    if (QFileInfo(Vizinha).isDir())
        return Vizinha + QDir::separator();
    return QDir::cleanPath(Executavel.filePath(QStringLiteral("../../../FR3"))) + QDir::separator();
}

// A file in the template folder wins over the built-in template; 80 mm stands in for
// a paper width that has no template of its own.
// Kind and paper come from the server and name a file: they must not leave the folder.
QString TComprovante::CarregarModelo(TRelatorio& Relatorio, QString& Fonte) const
{
    static const QRegularExpression NomeSeguro(QStringLiteral("^[A-Za-z0-9_-]+$"));
    const bool PodeLerArquivo = NomeSeguro.match(FTipo).hasMatch() && NomeSeguro.match(FPapel).hasMatch();
    QString Arquivo = FPasta + QStringLiteral("%1_%2.fr3").arg(FTipo, FPapel);
    if (!QFileInfo::exists(Arquivo))
        Arquivo = FPasta + QStringLiteral("%1_80.fr3").arg(FTipo);
    if (PodeLerArquivo && QFileInfo::exists(Arquivo)) {
        Fonte = QFileInfo(Arquivo).fileName();
        return CarregarModeloArquivo(Relatorio, Arquivo);
    }
    for (const QString& Papel : {FPapel, QStringLiteral("80")}) {
        const QString Nome = QStringLiteral("%1_%2").arg(FTipo, Papel);
        if (const auto Texto = TemplatePadrao(Nome)) {
            Fonte = QStringLiteral("embutido ") + Nome;
            return ::CarregarModelo(Relatorio, *Texto);
        }
    }
    Fonte.clear();
    return {};
}

QString TComprovante::Preparar(TRelatorio& Relatorio) const
{
    try {
        Relatorio.Limpar();
        QString Fonte;
        if (const QString Erro = CarregarModelo(Relatorio, Fonte); !Erro.isEmpty())
            return QStringLiteral("Falha ao montar o comprovante: ") + Erro;
        if (Fonte.isEmpty())
            return QStringLiteral("Modelo do comprovante não encontrado: ") + FTipo;

        if (Verdadeiro(QStringLiteral("FLAGS_LOGO"))) {
            const QString Logo = Valor(QStringLiteral("LOGO_BASE64")).trimmed();
            PosicionarLogo(Relatorio, Logo.isEmpty() ? LogoPadraoBase64() : Logo);
        }
        if (!Verdadeiro(QStringLiteral("FLAGS_CODIGO_BARRAS")))
            for (TRelBanda& Banda : Relatorio.Bandas)
                for (TRelObjeto& Objeto : Banda.Objetos)
                    if (Objeto.Tipo == TTipoObjeto::CodigoBarras)
                        OcultarObjeto(Relatorio, Objeto);
        if (Valor(QStringLiteral("TICKETS_TEXTO")).trimmed().isEmpty())
            for (const QString& Nome : MemosDaListaDeTickets)
                if (TRelObjeto* Objeto = Relatorio.Objeto(Nome); Objeto && Objeto->Tipo == TTipoObjeto::Memo)
                    OcultarObjeto(Relatorio, *Objeto);
        const QString Link = Valor(QStringLiteral("TICKET_LINK_PUBLICO"));
        if (Verdadeiro(QStringLiteral("FLAGS_QR_CODE")) && !Link.isEmpty())
            AdicionarBlocoQr(Relatorio, Link);

        Relatorio.DefinirCallback([Valores = FValores](const QString& Nome) {
            const auto Achado = Valores.find(Nome.toUpper());
            return Achado == Valores.end() ? QString() : Achado->second;
        });
        // Multi-line values cannot be literals; the callback serves them.
        Relatorio.RemoverVariaveis();
        for (const auto& [Nome, Texto] : FValores)
            if (!Texto.contains(QChar('\r')) && !Texto.contains(QChar('\n')))
                Relatorio.AdicionarVariavel(QStringLiteral("Comprovante"), Nome, Literal(Texto));

        if (!Relatorio.Preparar()) {
            QString Mensagem = QStringLiteral("Não foi possível montar o comprovante (%1).").arg(Fonte);
            if (!Relatorio.Erros().isEmpty())
                Mensagem += QChar('\n') + Relatorio.Erros().join(QChar('\n')).left(300).trimmed();
            return Mensagem;
        }
        return {};
    } catch (const std::exception& Erro) {
        return QStringLiteral("Falha ao montar o comprovante: ") + QString::fromLocal8Bit(Erro.what());
    }
}
