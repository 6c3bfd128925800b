#include "Rvx.Atualizador.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <signal.h>

#include <cstdio>
#include <utility>

#include "Rvx.Conferencia.h"
#include "Rvx.Http.h"
#include "Rvx.Ini.h"
#include "Rvx.Programa.h"
#include "Rvx.Troca.h"

namespace {

// A broken download goes on from where it stopped, as long as each try brings something new.
constexpr int RetomadasMaximas = 20;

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

constexpr std::chrono::milliseconds IntervaloConsulta{50};

TResultadoAtualizacao Falha(const char* mensagem)
{
    return {false, QString::fromUtf8(mensagem)};
}

TResultadoAtualizacao Falha(const QString& mensagem)
{
    return {false, mensagem};
}

const char* MensagemDoVeredito(TVereditoPacote veredito)
{
    switch (veredito) {
    case TVereditoPacote::SemAssinaturaValida:
        return MsgAtualizacaoSemAssinatura;
    case TVereditoPacote::ChaveInvalida:
        return MsgChaveAtualizacaoInvalida;
    case TVereditoPacote::Corrompido:
    case TVereditoPacote::Integro:
        break;
    }
    return MsgAtualizacaoCorrompida;
}

// A started build is gone once its process no longer exists or is a zombie waiting to be reaped.
bool ProcessoVivo(qint64 pid)
{
    QFile estado(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!estado.open(QIODevice::ReadOnly))
        return false;
    const QByteArray linha = estado.readAll();
    // "pid (name) S ...": the name may hold blanks and parentheses, so the state follows the last ')'.
    const qsizetype fim = linha.lastIndexOf(')');
    if (fim < 0 || fim + 2 >= linha.size())
        return false;
    const char letra = linha.at(fim + 2);
    return letra != 'Z' && letra != 'X';
}

} // namespace

bool RenomearArquivo(const QString& de, const QString& para)
{
    return std::rename(QFile::encodeName(de).constData(), QFile::encodeName(para).constData()) == 0;
}

TAtualizador::TAtualizador(QString arquivoPrograma, QString chavePublica, TRenomear renomear, QString versaoPrograma)
    : FPrograma(std::move(arquivoPrograma))
    , FChavePublica(std::move(chavePublica))
    , FRenomear(std::move(renomear))
    , FVersaoPrograma(std::move(versaoPrograma))
{
}

TResultadoAtualizacao TAtualizador::BaixarETrocar(const TValidacao& v, const TProgresso& progresso) const
{
    try {
        const QString shaPrograma = Sha256Arquivo(FPrograma);
        const QString naoCorresponde = QString::fromUtf8(MsgVersaoNaoCorresponde).arg(FVersaoPrograma, v.VersaoAtual);
        switch (AvaliarAnuncio(LerMarcaTroca(FPrograma), shaPrograma, FVersaoPrograma, {v.VersaoAtual, v.Sha256})) {
        case TVereditoAnuncio::NaoCorresponde:
            return Falha(naoCorresponde);
        case TVereditoAnuncio::JaDesfeita:
            return Falha(QString::fromUtf8(MsgVersaoDesfeita).arg(v.VersaoAtual));
        case TVereditoAnuncio::Trocar:
            break;
        }
        if (QFile::exists(ArquivoNovo()))
            QFile::remove(ArquivoNovo());
        TResultadoAtualizacao resultado;
        if (!Baixar(progresso, v.Tamanho, resultado))
            return resultado;
        const TVereditoPacote veredito
            = ConferirPacote(ArquivoNovo(), {v.Tamanho, v.Sha256, v.Assinatura, FChavePublica});
        if (veredito != TVereditoPacote::Integro) {
            QFile::remove(ArquivoNovo());
            return Falha(MensagemDoVeredito(veredito));
        }
        // Without an announced digest the download is only known once it is here.
        const QString shaNovo = Sha256Arquivo(ArquivoNovo());
        if (shaNovo == shaPrograma) {
            QFile::remove(ArquivoNovo());
            return Falha(naoCorresponde);
        }
        return Trocar(v.VersaoAtual, shaNovo);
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
    TApiResposta resposta = TApi::Baixar("/app/download", novo);
    qint64 recebidos = 0;
    for (int vez = 0; !resposta.Conectou && vez < RetomadasMaximas && novo.flush() && novo.size() > recebidos; ++vez) {
        recebidos = novo.size();
        resposta = TApi::Baixar("/app/download", novo, recebidos);
    }
    const bool gravou = novo.flush() && novo.error() == QFileDevice::NoError;
    novo.close();
    if (!resposta.Conectou || (resposta.Status != 200 && resposta.Status != 206) || !gravou) {
        DesfazerTudo();
        resultado = Falha(MsgAtualizacaoSemInternet);
        return false;
    }
    return true;
}

TResultadoAtualizacao TAtualizador::Trocar(const QString& versao, const QString& shaNovo) const
{
    // The download was written with default permissions; it must run like the build it replaces.
    // The swap is recorded before it happens, so that no swap is ever left unrecorded.
    const TMarcaTroca anterior = LerMarcaTroca(FPrograma);
    if (!QFile::setPermissions(ArquivoNovo(), QFile::permissions(FPrograma))
        || !GravarMarcaTroca(FPrograma, {shaNovo, versao, TEstadoTroca::Pendente})) {
        QFile::remove(ArquivoNovo());
        return Falha(MsgAtualizacaoSemTroca);
    }
    const auto desistir = [&] {
        QFile::remove(ArquivoNovo());
        if (anterior.Estado == TEstadoTroca::Nenhuma)
            QFile::remove(ArquivoMarcaTroca(FPrograma));
        else
            GravarMarcaTroca(FPrograma, anterior);
        return Falha(MsgAtualizacaoSemTroca);
    };
    if (QFile::exists(ArquivoVelho()))
        QFile::remove(ArquivoVelho());
    if (!FRenomear(FPrograma, ArquivoVelho()))
        return desistir();
    if (!FRenomear(ArquivoNovo(), FPrograma)) {
        FRenomear(ArquivoVelho(), FPrograma);
        return desistir();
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

bool TAtualizador::Iniciar(const QStringList& argumentos, qint64* pid) const
{
    return QProcess::startDetached(FPrograma, argumentos, QFileInfo(FPrograma).absolutePath(), pid);
}

TDesfechoReinicio TAtualizador::Reiniciar(const QStringList& argumentos, std::chrono::milliseconds espera) const
{
    if (LerMarcaTroca(FPrograma).Estado != TEstadoTroca::Pendente)
        return Iniciar(argumentos) ? TDesfechoReinicio::Iniciado : TDesfechoReinicio::Falhou;
    qint64 pid = 0;
    if (Iniciar(argumentos, &pid) && AguardarConfirmacao(pid, espera))
        return TDesfechoReinicio::Iniciado;
    return VoltarAoAnterior(argumentos);
}

// True once the new build confirmed its start; false when it ended or stayed silent for
// `espera`, in which case it is stopped.
bool TAtualizador::AguardarConfirmacao(qint64 pid, std::chrono::milliseconds espera) const
{
    const auto confirmada = [this] { return LerMarcaTroca(FPrograma).Estado != TEstadoTroca::Pendente; };
    for (std::chrono::milliseconds passado{0}; passado < espera; passado += IntervaloConsulta) {
        if (confirmada())
            return true;
        if (!ProcessoVivo(pid))
            return confirmada(); // it may have confirmed just before ending
        QThread::msleep(static_cast<unsigned long>(IntervaloConsulta.count()));
    }
    if (confirmada())
        return true;
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    return false;
}

TDesfechoReinicio TAtualizador::VoltarAoAnterior(const QStringList& argumentos) const
{
    TMarcaTroca marca = LerMarcaTroca(FPrograma);
    // One rename puts the previous build over the one that failed.
    if (!QFileInfo::exists(ArquivoVelho()) || !FRenomear(ArquivoVelho(), FPrograma))
        return TDesfechoReinicio::Falhou;
    marca.Estado = TEstadoTroca::Desfeita;
    GravarMarcaTroca(FPrograma, marca);
    return Iniciar(argumentos) ? TDesfechoReinicio::Desfeito : TDesfechoReinicio::Falhou;
}

void TAtualizador::LimparSobras() const
{
    QFile::remove(ArquivoNovo());
}

QString ChavePublicaAtualizacao()
{
    return QString::fromStdString(LerIni("Atualizacao", "ChavePublica")).trimmed();
}

TResultadoAtualizacao BaixarETrocar(const TValidacao& v, const TProgresso& progresso)
{
    return TAtualizador(CaminhoPrograma(), ChavePublicaAtualizacao()).BaixarETrocar(v, progresso);
}

TDesfechoReinicio ReiniciarPrograma()
{
    return TAtualizador(CaminhoPrograma()).Reiniciar(QCoreApplication::arguments().mid(1));
}

void LimparSobras()
{
    TAtualizador(CaminhoPrograma()).LimparSobras();
}
