#include "Rvx.RelatorioModelo.h"

#include <QFile>

#include <map>

namespace {

using TAtributos = std::map<QString, QString>;

struct TLinhaModelo {
    QString Diretiva;
    QString Argumento; // the bare word after the directive (band kind), if any
    TAtributos Atributos;
};

// Splits `diretiva [palavra] chave=valor chave="valor com espaços"`.
QString Analisar(const QString& Linha, TLinhaModelo& Saida)
{
    qsizetype I = 0;
    auto PularEspacos = [&] {
        while (I < Linha.size() && Linha[I].isSpace())
            ++I;
    };
    auto Palavra = [&] {
        const qsizetype Inicio = I;
        while (I < Linha.size() && !Linha[I].isSpace() && Linha[I] != QChar('='))
            ++I;
        return Linha.mid(Inicio, I - Inicio);
    };
    PularEspacos();
    Saida.Diretiva = Palavra().toLower();
    for (PularEspacos(); I < Linha.size(); PularEspacos()) {
        const QString Chave = Palavra().toLower();
        if (I >= Linha.size() || Linha[I] != QChar('=')) {
            if (!Saida.Argumento.isEmpty() || !Saida.Atributos.empty())
                return QStringLiteral("palavra solta \"%1\"").arg(Chave);
            Saida.Argumento = Chave;
            continue;
        }
        ++I;
        QString Valor;
        if (I < Linha.size() && Linha[I] == QChar('"')) {
            for (++I;; ++I) {
                if (I >= Linha.size())
                    return QStringLiteral("aspas não fechadas em %1").arg(Chave);
                if (Linha[I] == QChar('"'))
                    break;
                if (Linha[I] == QChar('\\') && I + 1 < Linha.size()) {
                    const QChar Escapado = Linha[++I];
                    Valor += Escapado == QChar('n') ? QChar('\n') : Escapado;
                } else {
                    Valor += Linha[I];
                }
            }
            ++I;
        } else {
            Valor = Palavra();
        }
        if (Saida.Atributos.count(Chave))
            return QStringLiteral("%1 repetido").arg(Chave);
        Saida.Atributos[Chave] = Valor;
    }
    return {};
}

// Reads the attributes of one line, recording the first bad or unknown one.
class TLeitor {
public:
    explicit TLeitor(TAtributos Atributos)
        : FAtributos(std::move(Atributos))
    {
    }

    void Texto(const QString& Chave, QString& Destino)
    {
        if (auto Valor = Tomar(Chave))
            Destino = *Valor;
    }
    void Numero(const QString& Chave, double& Destino)
    {
        if (auto Valor = Tomar(Chave)) {
            bool Ok = false;
            const double Lido = Valor->toDouble(&Ok);
            if (Ok)
                Destino = Lido;
            else
                Falhar(QStringLiteral("%1 não é um número: %2").arg(Chave, *Valor));
        }
    }
    void Logico(const QString& Chave, bool& Destino)
    {
        if (auto Valor = Tomar(Chave)) {
            if (*Valor == QLatin1String("sim"))
                Destino = true;
            else if (*Valor == QLatin1String("nao"))
                Destino = false;
            else
                Falhar(QStringLiteral("%1 deve ser sim ou nao: %2").arg(Chave, *Valor));
        }
    }
    void Alinhamento(const QString& Chave, TAlinhamento& Destino)
    {
        static const std::map<QString, TAlinhamento> Nomes{{QStringLiteral("esquerda"), TAlinhamento::Esquerda},
            {QStringLiteral("centro"), TAlinhamento::Centro}, {QStringLiteral("direita"), TAlinhamento::Direita}};
        if (auto Valor = Tomar(Chave)) {
            const auto Achado = Nomes.find(*Valor);
            if (Achado != Nomes.end())
                Destino = Achado->second;
            else
                Falhar(QStringLiteral("%1 desconhecido: %2").arg(Chave, *Valor));
        }
    }
    // Empty when every attribute was known and valid.
    QString Concluir()
    {
        if (FErro.isEmpty() && !FAtributos.empty())
            FErro = QStringLiteral("atributo desconhecido: %1").arg(FAtributos.begin()->first);
        return FErro;
    }
    void Falhar(const QString& Mensagem)
    {
        if (FErro.isEmpty())
            FErro = Mensagem;
    }

private:
    std::optional<QString> Tomar(const QString& Chave)
    {
        const auto Achado = FAtributos.find(Chave);
        if (Achado == FAtributos.end())
            return std::nullopt;
        QString Valor = Achado->second;
        FAtributos.erase(Achado);
        return Valor;
    }

    TAtributos FAtributos;
    QString FErro;
};

void LerCaixa(TLeitor& Leitor, TRelObjeto& Objeto)
{
    Leitor.Numero(QStringLiteral("x"), Objeto.Esquerda);
    Leitor.Numero(QStringLiteral("y"), Objeto.Topo);
    Leitor.Numero(QStringLiteral("largura"), Objeto.Largura);
    Leitor.Numero(QStringLiteral("altura"), Objeto.Altura);
    Leitor.Logico(QStringLiteral("visivel"), Objeto.Visivel);
}

void LerMemo(TLeitor& Leitor, TRelObjeto& Objeto)
{
    Leitor.Texto(QStringLiteral("texto"), Objeto.Texto);
    Leitor.Texto(QStringLiteral("fonte"), Objeto.Fonte);
    Leitor.Numero(QStringLiteral("tamanho"), Objeto.TamanhoFonte);
    Leitor.Logico(QStringLiteral("negrito"), Objeto.Negrito);
    Leitor.Alinhamento(QStringLiteral("alinhamento"), Objeto.Alinhamento);
    Leitor.Logico(QStringLiteral("centro_vertical"), Objeto.CentroVertical);
    Leitor.Logico(QStringLiteral("cresce"), Objeto.Cresce);
    Leitor.Numero(QStringLiteral("borda_superior"), Objeto.BordaSuperior);
    Leitor.Numero(QStringLiteral("borda_inferior"), Objeto.BordaInferior);
}

void LerImagem(TLeitor& Leitor, TRelObjeto& Objeto)
{
    Leitor.Logico(QStringLiteral("autotamanho"), Objeto.AutoTamanho);
    Leitor.Logico(QStringLiteral("esticar"), Objeto.Esticar);
    Leitor.Logico(QStringLiteral("proporcao"), Objeto.ManterProporcao);
    Leitor.Logico(QStringLiteral("centralizar"), Objeto.Centralizar);
}

void LerCodigo(TLeitor& Leitor, TRelObjeto& Objeto)
{
    QString Tipo = QStringLiteral("code128");
    Leitor.Texto(QStringLiteral("tipo"), Tipo);
    Leitor.Texto(QStringLiteral("dado"), Objeto.Texto);
    Leitor.Logico(QStringLiteral("legenda"), Objeto.MostrarLegenda);
    Leitor.Numero(QStringLiteral("modulo"), Objeto.Modulo);
    if (Tipo != QLatin1String("code128"))
        Leitor.Falhar(QStringLiteral("código de barras não suportado: %1").arg(Tipo));
}

const std::map<QString, TTipoBanda>& TiposBanda()
{
    static const std::map<QString, TTipoBanda> Tipos{{QStringLiteral("titulo"), TTipoBanda::Titulo},
        {QStringLiteral("cabecalho"), TTipoBanda::CabecalhoPagina}, {QStringLiteral("dados"), TTipoBanda::Dados},
        {QStringLiteral("resumo"), TTipoBanda::Resumo}, {QStringLiteral("rodape"), TTipoBanda::RodapePagina}};
    return Tipos;
}

const std::map<QString, TTipoObjeto>& TiposObjeto()
{
    static const std::map<QString, TTipoObjeto> Tipos{{QStringLiteral("memo"), TTipoObjeto::Memo},
        {QStringLiteral("imagem"), TTipoObjeto::Imagem}, {QStringLiteral("codigo"), TTipoObjeto::CodigoBarras}};
    return Tipos;
}

QString LerLinha(TRelatorio& Relatorio, const TLinhaModelo& Linha, TRelBanda*& BandaAtual)
{
    TLeitor Leitor(Linha.Atributos);
    if (Linha.Diretiva == QLatin1String("relatorio")) {
        Leitor.Texto(QStringLiteral("nome"), Relatorio.Nome);
    } else if (Linha.Diretiva == QLatin1String("pagina")) {
        TRelPagina& Pagina = Relatorio.Pagina;
        Leitor.Numero(QStringLiteral("largura"), Pagina.LarguraMm);
        Leitor.Numero(QStringLiteral("altura"), Pagina.AlturaMm);
        Leitor.Numero(QStringLiteral("margem_esquerda"), Pagina.MargemEsquerdaMm);
        Leitor.Numero(QStringLiteral("margem_direita"), Pagina.MargemDireitaMm);
        Leitor.Numero(QStringLiteral("margem_superior"), Pagina.MargemSuperiorMm);
        Leitor.Numero(QStringLiteral("margem_inferior"), Pagina.MargemInferiorMm);
        Leitor.Logico(QStringLiteral("altura_infinita"), Pagina.AlturaInfinita);
    } else if (Linha.Diretiva == QLatin1String("variavel")) {
        QString Nome, Categoria, Valor;
        Leitor.Texto(QStringLiteral("nome"), Nome);
        Leitor.Texto(QStringLiteral("categoria"), Categoria);
        Leitor.Texto(QStringLiteral("valor"), Valor);
        if (Nome.isEmpty())
            return QStringLiteral("variável sem nome");
        Relatorio.AdicionarVariavel(Categoria, Nome, Valor);
    } else if (Linha.Diretiva == QLatin1String("banda")) {
        const auto Tipo = TiposBanda().find(Linha.Argumento);
        if (Tipo == TiposBanda().end())
            return QStringLiteral("tipo de banda desconhecido: %1").arg(Linha.Argumento);
        BandaAtual = &Relatorio.AdicionarBanda(Tipo->second, {}, 0);
        Leitor.Texto(QStringLiteral("nome"), BandaAtual->Nome);
        Leitor.Numero(QStringLiteral("altura"), BandaAtual->Altura);
        Leitor.Logico(QStringLiteral("estica"), BandaAtual->Estica);
        Leitor.Texto(QStringLiteral("fonte"), BandaAtual->FonteDados);
    } else if (const auto Tipo = TiposObjeto().find(Linha.Diretiva); Tipo != TiposObjeto().end()) {
        if (!BandaAtual)
            return QStringLiteral("%1 fora de uma banda").arg(Linha.Diretiva);
        TRelObjeto& Objeto = Relatorio.AdicionarObjeto(*BandaAtual, Tipo->second, {});
        Leitor.Texto(QStringLiteral("nome"), Objeto.Nome);
        LerCaixa(Leitor, Objeto);
        if (Tipo->second == TTipoObjeto::Memo)
            LerMemo(Leitor, Objeto);
        if (Tipo->second == TTipoObjeto::Imagem)
            LerImagem(Leitor, Objeto);
        if (Tipo->second == TTipoObjeto::CodigoBarras)
            LerCodigo(Leitor, Objeto);
    } else {
        return QStringLiteral("diretiva desconhecida: %1").arg(Linha.Diretiva);
    }
    return Leitor.Concluir();
}

} // namespace

QString CarregarModelo(TRelatorio& Relatorio, const QByteArray& TextoUtf8)
{
    Relatorio.Limpar();
    TRelBanda* BandaAtual = nullptr;
    const QStringList Linhas = QString::fromUtf8(TextoUtf8).split(QChar('\n'));
    for (qsizetype Numero = 0; Numero < Linhas.size(); ++Numero) {
        const QString Linha = Linhas[Numero].trimmed();
        if (Linha.isEmpty() || Linha.startsWith(QChar('#')))
            continue;
        TLinhaModelo Lida;
        QString Erro = Analisar(Linha, Lida);
        if (Erro.isEmpty())
            Erro = LerLinha(Relatorio, Lida, BandaAtual);
        if (!Erro.isEmpty())
            return QStringLiteral("Modelo inválido, linha %1: %2").arg(Numero + 1).arg(Erro);
    }
    return {};
}

QString CarregarModeloArquivo(TRelatorio& Relatorio, const QString& Caminho)
{
    QFile Arquivo(Caminho);
    if (!Arquivo.open(QIODevice::ReadOnly))
        return QStringLiteral("Não foi possível ler o modelo %1: %2").arg(Caminho, Arquivo.errorString());
    return CarregarModelo(Relatorio, Arquivo.readAll());
}
