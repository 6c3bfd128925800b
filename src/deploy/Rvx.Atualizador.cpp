#include "Rvx.Atualizador.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <utility>

#include "Rvx.Conferencia.h"
#include "Rvx.Http.h"
#include "Rvx.Ini.h"
#include "Rvx.Programa.h"

namespace {

constexpr int TempoLimiteDownloadMs = 120000;

// The download file, reporting each chunk as it is written.
class TArquivoComProgresso : public QFile {
public:
    TArquivoComProgresso(const QString& nome, const TProgresso& progresso, qint64 total)
        : QFile(nome)
        , FProgresso(progresso)
        , FTotal(total)
    {
    }

protected:
    qint64 writeData(const char* dados, qint64 tamanho) override
    {
        const qint64 escrito = QFile::writeData(dados, tamanho);
        if (escrito <= 0 || !FProgresso)
            return escrito;
        FRecebido += escrito;
        try { // this runs inside libcurl's callback: nothing may unwind through it
            FProgresso(FTotal, FRecebido);
        } catch (...) {
            return -1;
        }
        return escrito;
    }

private:
    const TProgresso& FProgresso;
    qint64 FTotal;
    qint64 FRecebido = 0;
};

TResultadoAtualizacao Falha(const char* mensagem)
{
    return {false, QString::fromUtf8(mensagem)};
}

} // namespace

bool RenomearArquivo(const QString& de, const QString& para)
{
    return std::rename(QFile::encodeName(de).constData(), QFile::encodeName(para).constData()) == 0;
}

TAtualizador::TAtualizador(QString arquivoPrograma, QString chavePublica, TRenomear renomear)
    : FPrograma(std::move(arquivoPrograma))
    , FChavePublica(std::move(chavePublica))
    , FRenomear(std::move(renomear))
{
}

TResultadoAtualizacao TAtualizador::BaixarETrocar(
    const QString& sha, const TProgresso& progresso, qint64 tamanho, const QString& assinatura) const
{
    try {
        if (QFile::exists(ArquivoNovo()))
            QFile::remove(ArquivoNovo());
        TResultadoAtualizacao resultado;
        if (!Baixar(progresso, tamanho, resultado))
            return resultado;
        if (!PacoteIntegro(ArquivoNovo(), {tamanho, sha, assinatura, FChavePublica})) {
            QFile::remove(ArquivoNovo());
            return Falha(MsgAtualizacaoCorrompida);
        }
        return Trocar();
    } catch (...) {
        DesfazerTudo();
        return Falha(MsgAtualizacaoSemInternet);
    }
}

// Writes the download into ".novo"; false (with the message set) when there is nothing to check.
bool TAtualizador::Baixar(const TProgresso& progresso, qint64 tamanho, TResultadoAtualizacao& resultado) const
{
    TArquivoComProgresso novo(ArquivoNovo(), progresso, tamanho);
    if (!novo.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // The folder does not take new files: the same cause that would stop the swap.
        resultado = Falha(MsgAtualizacaoSemTroca);
        return false;
    }
    const TApiResposta resposta = TApi::Baixar("/app/download", novo, TempoLimiteDownloadMs);
    const bool gravou = novo.flush() && novo.error() == QFileDevice::NoError;
    novo.close();
    if (!resposta.Conectou || resposta.Status != 200 || !gravou) {
        DesfazerTudo();
        resultado = Falha(MsgAtualizacaoSemInternet);
        return false;
    }
    return true;
}

TResultadoAtualizacao TAtualizador::Trocar() const
{
    // The download was written with default permissions; it must run like the build it replaces.
    if (!QFile::setPermissions(ArquivoNovo(), QFile::permissions(FPrograma))) {
        QFile::remove(ArquivoNovo());
        return Falha(MsgAtualizacaoSemTroca);
    }
    if (QFile::exists(ArquivoVelho()))
        QFile::remove(ArquivoVelho());
    if (!FRenomear(FPrograma, ArquivoVelho())) {
        QFile::remove(ArquivoNovo());
        return Falha(MsgAtualizacaoSemTroca);
    }
    if (!FRenomear(ArquivoNovo(), FPrograma)) {
        FRenomear(ArquivoVelho(), FPrograma);
        QFile::remove(ArquivoNovo());
        return Falha(MsgAtualizacaoSemTroca);
    }
    return {true, QString()};
}

// Back to the disk as it was before the update started.
void TAtualizador::DesfazerTudo() const
{
    if (QFile::exists(ArquivoNovo()))
        QFile::remove(ArquivoNovo());
    if (!QFile::exists(FPrograma) && QFile::exists(ArquivoVelho()))
        FRenomear(ArquivoVelho(), FPrograma);
}

bool TAtualizador::Reiniciar() const
{
    return QProcess::startDetached(FPrograma, {}, QFileInfo(FPrograma).absolutePath());
}

void TAtualizador::LimparSobras() const
{
    QFile::remove(ArquivoVelho());
    QFile::remove(ArquivoNovo());
}

QString ChavePublicaAtualizacao()
{
    return QString::fromStdString(LerIni("Atualizacao", "ChavePublica")).trimmed();
}

TResultadoAtualizacao BaixarETrocar(
    const QString& Sha, const TProgresso& Progresso, qint64 Tamanho, const QString& Assinatura)
{
    return TAtualizador(CaminhoPrograma(), ChavePublicaAtualizacao())
        .BaixarETrocar(Sha, Progresso, Tamanho, Assinatura);
}

bool ReiniciarPrograma()
{
    return TAtualizador(CaminhoPrograma()).Reiniciar();
}

void LimparSobras()
{
    TAtualizador(CaminhoPrograma()).LimparSobras();
}
