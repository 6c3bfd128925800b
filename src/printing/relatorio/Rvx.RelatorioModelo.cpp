/*
 * Reads a line-based text template into a TRelatorio. Analisar splits each line into a lowercased
 * directive, an optional bare word and key=value attributes. LerLinha then applies the line to the
 * report, with a TLeitor that consumes the keys it knows and reports any left over. A banda line
 * becomes the current band, and every later memo, imagem or codigo line is attached to it, so
 * object lines must come after some banda line. The first error stops reading and is returned with
 * its 1-based line number. CarregarModelo keeps the last 8 parsed templates, keyed by their exact
 * bytes.
 */
#include "Rvx.RelatorioModelo.h"

#include "Rvx.Recentes.h"

#include <QFile>

#include <map>

namespace {

using TAtributos = std::map<QString, QString>;

// One parsed template line. The directive, the bare word and the attribute keys are all
// lowercased; attribute values keep their case.
struct TLinhaModelo {
    QString Diretiva;
    QString Argumento; // the bare word after the directive (band kind), if any
    TAtributos Atributos;
};

// Splits `diretiva [palavra] chave=valor chave="valor com espaços"`.
QString Analisar(const QString& linha, TLinhaModelo& saida)
{
    // Shared cursor for both lambdas: each call carries on from where the previous one stopped.
    qsizetype i = 0;
    auto pularEspacos = [&] {
        while (i < linha.size() && linha[i].isSpace())
            ++i;
    };
    // Reads up to the next space or '=', so for `x=5` it returns `x` and leaves i on the '='. For
    // example, "banda dados altura=20" gives Diretiva "banda", Argumento "dados" and Atributos
    // {altura: "20"}.
    auto palavra = [&] {
        const qsizetype inicio = i;
        while (i < linha.size() && !linha[i].isSpace() && linha[i] != QChar('='))
            ++i;
        return linha.mid(inicio, i - inicio);
    };
    pularEspacos();
    saida.Diretiva = palavra().toLower();
    for (pularEspacos(); i < linha.size(); pularEspacos()) {
        const QString chave = palavra().toLower();
        // A word with no '=' after it is the bare argument. It is accepted only as the first word
        // after the directive and before any attribute. So "memo solto" sets Argumento, but "memo
        // x=1 solto" fails with palavra solta "solto".
        if (i >= linha.size() || linha[i] != QChar('=')) {
            if (!saida.Argumento.isEmpty() || !saida.Atributos.empty())
                return QStringLiteral("palavra solta \"%1\"").arg(chave);
            saida.Argumento = chave;
            continue;
        }
        ++i;
        QString valor;
        // Quoted value: a backslash takes the next character literally, except that \n becomes a
        // newline; this lets a value hold spaces, quotes and line breaks.
        if (i < linha.size() && linha[i] == QChar('"')) {
            for (++i;; ++i) {
                if (i >= linha.size())
                    return QStringLiteral("aspas não fechadas em %1").arg(chave);
                if (linha[i] == QChar('"'))
                    break;
                if (linha[i] == QChar('\\') && i + 1 < linha.size()) {
                    const QChar escapado = linha[++i];
                    valor += escapado == QChar('n') ? QChar('\n') : escapado;
                } else {
                    valor += linha[i];
                }
            }
            // Steps past the closing quote so the next key starts after it.
            ++i;
        } else {
            // An unquoted value ends at the next space or '=', the same as a key.
            valor = palavra();
        }
        // The same key twice on one line is an error, not last-one-wins.
        if (saida.Atributos.count(chave))
            return QStringLiteral("%1 repetido").arg(chave);
        saida.Atributos[chave] = valor;
    }
    return {};
}

// Reads the attributes of one line, recording the first bad or unknown one.
class TLeitor {
public:
    // Works on its own copy of the attributes. Each read removes the key it consumes, so whatever
    // is left at Concluir was never asked for. If a key is absent, the destination keeps the value
    // it already had.
    explicit TLeitor(TAtributos atributos)
        : FAtributos(std::move(atributos))
    {
    }

    void Texto(const QString& chave, QString& destino)
    {
        if (auto valor = Tomar(chave))
            destino = *valor;
    }
    // An unparsable number leaves the destination unchanged and records the error; parsing goes
    // on, and only the first error is kept.
    void Numero(const QString& chave, double& destino)
    {
        if (auto valor = Tomar(chave)) {
            bool ok = false;
            const double lido = valor->toDouble(&ok);
            if (ok)
                destino = lido;
            else
                Falhar(QStringLiteral("%1 não é um número: %2").arg(chave, *valor));
        }
    }
    // Only the exact lowercase words "sim" and "nao" are accepted; anything else, such as "Sim" or
    // "1", is an error.
    void Logico(const QString& chave, bool& destino)
    {
        if (auto valor = Tomar(chave)) {
            if (*valor == QLatin1String("sim"))
                destino = true;
            else if (*valor == QLatin1String("nao"))
                destino = false;
            else
                Falhar(QStringLiteral("%1 deve ser sim ou nao: %2").arg(chave, *valor));
        }
    }
    // Accepts only the three names in the table; the table is built on first use and shared by all
    // readers.
    void Alinhamento(const QString& chave, TAlinhamento& destino)
    {
        static const std::map<QString, TAlinhamento> nomes{{QStringLiteral("esquerda"), TAlinhamento::Esquerda},
            {QStringLiteral("centro"), TAlinhamento::Centro}, {QStringLiteral("direita"), TAlinhamento::Direita}};
        if (auto valor = Tomar(chave)) {
            const auto achado = nomes.find(*valor);
            if (achado != nomes.end())
                destino = achado->second;
            else
                Falhar(QStringLiteral("%1 desconhecido: %2").arg(chave, *valor));
        }
    }
    // Empty when every attribute was known and valid.
    QString Concluir()
    {
        // A leftover key means the line carried an attribute that this directive or object kind
        // never reads. The map's ordering makes the reported key the alphabetically first one.
        if (FErro.isEmpty() && !FAtributos.empty())
            FErro = QStringLiteral("atributo desconhecido: %1").arg(FAtributos.begin()->first);
        return FErro;
    }
    void Falhar(const QString& mensagem)
    {
        if (FErro.isEmpty())
            FErro = mensagem;
    }

private:
    // Erasing the key means a second read of the same key finds nothing, and it means Concluir can
    // tell which keys were used.
    std::optional<QString> Tomar(const QString& chave)
    {
        const auto achado = FAtributos.find(chave);
        if (achado == FAtributos.end())
            return std::nullopt;
        QString valor = achado->second;
        FAtributos.erase(achado);
        return valor;
    }

    TAtributos FAtributos;
    QString FErro;
};

// Position, size and visibility, read for every object kind.
void LerCaixa(TLeitor& leitor, TRelObjeto& objeto)
{
    leitor.Numero(QStringLiteral("x"), objeto.Esquerda);
    leitor.Numero(QStringLiteral("y"), objeto.Topo);
    leitor.Numero(QStringLiteral("largura"), objeto.Largura);
    leitor.Numero(QStringLiteral("altura"), objeto.Altura);
    leitor.Logico(QStringLiteral("visivel"), objeto.Visivel);
}

// Memo-only attributes. An imagem or codigo line carrying, say, fonte= is left with that key
// unconsumed and fails as an unknown attribute.
void LerMemo(TLeitor& leitor, TRelObjeto& objeto)
{
    leitor.Texto(QStringLiteral("texto"), objeto.Texto);
    leitor.Texto(QStringLiteral("fonte"), objeto.Fonte);
    leitor.Numero(QStringLiteral("tamanho"), objeto.TamanhoFonte);
    leitor.Logico(QStringLiteral("negrito"), objeto.Negrito);
    leitor.Alinhamento(QStringLiteral("alinhamento"), objeto.Alinhamento);
    leitor.Logico(QStringLiteral("centro_vertical"), objeto.CentroVertical);
    leitor.Logico(QStringLiteral("cresce"), objeto.Cresce);
    leitor.Numero(QStringLiteral("borda_superior"), objeto.BordaSuperior);
    leitor.Numero(QStringLiteral("borda_inferior"), objeto.BordaInferior);
}

void LerImagem(TLeitor& leitor, TRelObjeto& objeto)
{
    leitor.Logico(QStringLiteral("autotamanho"), objeto.AutoTamanho);
    leitor.Logico(QStringLiteral("esticar"), objeto.Esticar);
    leitor.Logico(QStringLiteral("proporcao"), objeto.ManterProporcao);
    leitor.Logico(QStringLiteral("centralizar"), objeto.Centralizar);
}

// tipo is read even though only its default is accepted, so that tipo=code128 is consumed and not
// reported as unknown; any other value records an error.
void LerCodigo(TLeitor& leitor, TRelObjeto& objeto)
{
    QString tipo = QStringLiteral("code128");
    leitor.Texto(QStringLiteral("tipo"), tipo);
    leitor.Texto(QStringLiteral("dado"), objeto.Texto);
    leitor.Logico(QStringLiteral("legenda"), objeto.MostrarLegenda);
    leitor.Numero(QStringLiteral("modulo"), objeto.Modulo);
    if (tipo != QLatin1String("code128"))
        leitor.Falhar(QStringLiteral("código de barras não suportado: %1").arg(tipo));
}

// Maps the bare word of a banda line to its band kind; built once on first use.
const std::map<QString, TTipoBanda>& TiposBanda()
{
    static const std::map<QString, TTipoBanda> tipos{{QStringLiteral("titulo"), TTipoBanda::Titulo},
        {QStringLiteral("cabecalho"), TTipoBanda::CabecalhoPagina}, {QStringLiteral("dados"), TTipoBanda::Dados},
        {QStringLiteral("resumo"), TTipoBanda::Resumo}, {QStringLiteral("rodape"), TTipoBanda::RodapePagina}};
    return tipos;
}

const std::map<QString, TTipoObjeto>& TiposObjeto()
{
    static const std::map<QString, TTipoObjeto> tipos{{QStringLiteral("memo"), TTipoObjeto::Memo},
        {QStringLiteral("imagem"), TTipoObjeto::Imagem}, {QStringLiteral("codigo"), TTipoObjeto::CodigoBarras}};
    return tipos;
}

// bandaAtual is passed by reference so that it outlives this call and carries the current band
// from one line to the next. Each branch reads its own keys; leftovers and the first bad value
// come back from Concluir.
QString LerLinha(TRelatorio& relatorio, const TLinhaModelo& linha, TRelBanda*& bandaAtual)
{
    TLeitor leitor(linha.Atributos);
    if (linha.Diretiva == QLatin1String("relatorio")) {
        leitor.Texto(QStringLiteral("nome"), relatorio.Nome);
    } else if (linha.Diretiva == QLatin1String("pagina")) {
        TRelPagina& pagina = relatorio.Pagina;
        leitor.Numero(QStringLiteral("largura"), pagina.LarguraMm);
        leitor.Numero(QStringLiteral("altura"), pagina.AlturaMm);
        leitor.Numero(QStringLiteral("margem_esquerda"), pagina.MargemEsquerdaMm);
        leitor.Numero(QStringLiteral("margem_direita"), pagina.MargemDireitaMm);
        leitor.Numero(QStringLiteral("margem_superior"), pagina.MargemSuperiorMm);
        leitor.Numero(QStringLiteral("margem_inferior"), pagina.MargemInferiorMm);
        leitor.Logico(QStringLiteral("altura_infinita"), pagina.AlturaInfinita);
    } else if (linha.Diretiva == QLatin1String("variavel")) {
        QString nome, categoria, valor;
        leitor.Texto(QStringLiteral("nome"), nome);
        leitor.Texto(QStringLiteral("categoria"), categoria);
        leitor.Texto(QStringLiteral("valor"), valor);
        if (nome.isEmpty())
            return QStringLiteral("variável sem nome");
        relatorio.AdicionarVariavel(categoria, nome, valor);
    } else if (linha.Diretiva == QLatin1String("banda")) {
        const auto tipo = TiposBanda().find(linha.Argumento);
        if (tipo == TiposBanda().end())
            return QStringLiteral("tipo de banda desconhecido: %1").arg(linha.Argumento);
        // The band is added before its attributes are read, because its own fields are the
        // destinations that the attributes are written into.
        bandaAtual = &relatorio.AdicionarBanda(tipo->second, {}, 0);
        leitor.Texto(QStringLiteral("nome"), bandaAtual->Nome);
        leitor.Numero(QStringLiteral("altura"), bandaAtual->Altura);
        leitor.Logico(QStringLiteral("estica"), bandaAtual->Estica);
        leitor.Texto(QStringLiteral("fonte"), bandaAtual->FonteDados);
    } else if (const auto tipo = TiposObjeto().find(linha.Diretiva); tipo != TiposObjeto().end()) {
        // An object line before any banda line has no band to belong to.
        if (!bandaAtual)
            return QStringLiteral("%1 fora de uma banda").arg(linha.Diretiva);
        TRelObjeto& objeto = relatorio.AdicionarObjeto(*bandaAtual, tipo->second, {});
        leitor.Texto(QStringLiteral("nome"), objeto.Nome);
        LerCaixa(leitor, objeto);
        if (tipo->second == TTipoObjeto::Memo)
            LerMemo(leitor, objeto);
        if (tipo->second == TTipoObjeto::Imagem)
            LerImagem(leitor, objeto);
        if (tipo->second == TTipoObjeto::CodigoBarras)
            LerCodigo(leitor, objeto);
    } else {
        return QStringLiteral("diretiva desconhecida: %1").arg(linha.Diretiva);
    }
    return leitor.Concluir();
}

// The report is cleared first, so a failed read leaves only what came before the bad line.
QString Ler(TRelatorio& relatorio, const QByteArray& textoUtf8)
{
    relatorio.Limpar();
    TRelBanda* bandaAtual = nullptr;
    const QStringList linhas = QString::fromUtf8(textoUtf8).split(QChar('\n'));
    for (qsizetype numero = 0; numero < linhas.size(); ++numero) {
        // trimmed also removes the '\r' of CRLF files and leading indentation; a line is a comment
        // when its first non-blank character is '#'.
        const QString linha = linhas[numero].trimmed();
        if (linha.isEmpty() || linha.startsWith(QChar('#')))
            continue;
        TLinhaModelo lida;
        QString erro = Analisar(linha, lida);
        if (erro.isEmpty())
            erro = LerLinha(relatorio, lida, bandaAtual);
        if (!erro.isEmpty())
            return QStringLiteral("Modelo inválido, linha %1: %2").arg(numero + 1).arg(erro);
    }
    return {};
}

// A template as read: the empty report it describes, or why it could not be read.
struct TModeloLido {
    TRelatorio Relatorio;
    QString Erro;
};

} // namespace

// The cache key is the whole template text, so a one-byte change parses afresh. A template's error
// is cached along with its report, so an invalid text fails again without being re-read.
QString CarregarModelo(TRelatorio& relatorio, const QByteArray& textoUtf8)
{
    // Every receipt of a kind reads the same few templates: each text is parsed once.
    static TRecentes<QByteArray, TModeloLido> lidos(8);
    const TModeloLido lido = lidos.Obter(textoUtf8, [&] {
        TModeloLido novo;
        novo.Erro = Ler(novo.Relatorio, textoUtf8);
        return novo;
    });
    relatorio = lido.Relatorio;
    return lido.Erro;
}

// An unreadable file is reported with its path and Qt's error text; otherwise its whole content
// goes to CarregarModelo.
QString CarregarModeloArquivo(TRelatorio& relatorio, const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return QStringLiteral("Não foi possível ler o modelo %1: %2").arg(caminho, arquivo.errorString());
    return CarregarModelo(relatorio, arquivo.readAll());
}
