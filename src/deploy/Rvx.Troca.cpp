/*
 * Decides, from the "<program>.troca" record, whether an announced build may be swapped in, and
 * moves that record along at each start. LerMarcaTroca and GravarMarcaTroca turn the record into
 * "key=value" lines and back. AvaliarAnuncio, MarcaAoIniciar and AvisoAoIniciar decide over it
 * without touching files. RegistrarInicio chains read, MarcaAoIniciar, write and AvisoAoIniciar
 * for the start-up checks.
 */
#include "Rvx.Troca.h"

#include <QFile>
#include <QSaveFile>

#include <array>
#include <utility>

#include "Rvx.Conferencia.h"
#include "Rvx.InstalacaoArquivos.h"

namespace {

// The only text form of each state. Nenhuma has no entry, so it is written as "estado=" and read
// back as Nenhuma.
const std::array<std::pair<TEstadoTroca, const char*>, 4> NomesEstado{{
    {TEstadoTroca::Pendente, "pendente"},
    {TEstadoTroca::Confirmada, "confirmada"},
    {TEstadoTroca::Desfeita, "desfeita"},
    {TEstadoTroca::Recusada, "recusada"},
}};

QString NomeEstado(TEstadoTroca estado)
{
    for (const auto& [valor, nome] : NomesEstado)
        if (valor == estado)
            return QString::fromLatin1(nome);
    return {};
}

TEstadoTroca EstadoDoNome(const QString& texto)
{
    for (const auto& [valor, nome] : NomesEstado)
        if (texto == QLatin1String(nome))
            return valor;
    // An unknown or empty name, for example a hand-edited "estado=ok", counts as no swap.
    return TEstadoTroca::Nenhuma;
}

bool MesmoSha(const QString& a, const QString& b)
{
    // Checking only `a` is enough: an empty `a` never matches, and a non-empty `a` cannot equal an
    // empty `b`.
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// The announcement describes the build of the last swap: its digest when one is
// announced, otherwise its version.
bool DescreveATroca(const TMarcaTroca& marca, const TAnuncio& anuncio)
{
    if (marca.Estado == TEstadoTroca::Nenhuma)
        return false;
    if (!anuncio.Sha256.trimmed().isEmpty())
        return MesmoSha(marca.Sha256, anuncio.Sha256.trimmed());
    return !marca.Versao.isEmpty() && marca.Versao == anuncio.Versao;
}

} // namespace

TVereditoAnuncio AvaliarAnuncio(
    const TMarcaTroca& marca, const QString& shaPrograma, const QString& versaoPrograma, const TAnuncio& anuncio)
{
    // Announced as newer, yet it is the very file running: swapping it would restart into the same offer.
    if (MesmoSha(shaPrograma, anuncio.Sha256.trimmed()))
        return TVereditoAnuncio::NaoCorresponde;
    if (!DescreveATroca(marca, anuncio))
        return TVereditoAnuncio::Trocar;
    if (marca.Estado == TEstadoTroca::Desfeita || marca.Estado == TEstadoTroca::Recusada)
        return TVereditoAnuncio::JaDesfeita;
    // Reached only for an announcement without a digest whose version equals the record's, because
    // a digest match would have returned above. It covers the recorded build running yet reporting
    // an older version, for example record 2.1 and a build reporting 2.0.
    if (MesmoSha(marca.Sha256, shaPrograma) && CompararVersoes(versaoPrograma, anuncio.Versao) < 0)
        return TVereditoAnuncio::NaoCorresponde;
    return TVereditoAnuncio::Trocar;
}

TMarcaTroca MarcaAoIniciar(const TMarcaTroca& marca, const QString& shaPrograma)
{
    TMarcaTroca resultado = marca;
    // A pending record whose digest differs from the running file stays pending. Desfeita becomes
    // Recusada, so the notice from AvisoAoIniciar shows on one start only.
    if (marca.Estado == TEstadoTroca::Pendente && MesmoSha(marca.Sha256, shaPrograma))
        resultado.Estado = TEstadoTroca::Confirmada;
    else if (marca.Estado == TEstadoTroca::Desfeita)
        resultado.Estado = TEstadoTroca::Recusada;
    return resultado;
}

QString AvisoAoIniciar(const TMarcaTroca& marca, const QString& versaoPrograma)
{
    if (marca.Estado != TEstadoTroca::Desfeita)
        return {};
    // %1 is the build that failed to start; %2 is the version now running.
    return QString::fromUtf8(MsgVoltouParaAnterior).arg(marca.Versao, versaoPrograma);
}

QString ArquivoMarcaTroca(const QString& programa)
{
    return programa + QStringLiteral(".troca");
}

TMarcaTroca LerMarcaTroca(const QString& programa)
{
    TMarcaTroca marca;
    QFile arquivo(ArquivoMarcaTroca(programa));
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        return marca;
    while (!arquivo.atEnd()) {
        const QString linha = QString::fromUtf8(arquivo.readLine()).trimmed();
        // Lines without '=' are skipped. The value is everything after the first '=', so
        // "sha256=ab=c" gives "ab=c". Unknown keys are ignored, and a repeated key keeps its last
        // value.
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (igual < 0)
            continue;
        const QString chave = linha.left(igual);
        const QString valor = linha.mid(igual + 1);
        if (chave == QLatin1String("sha256"))
            marca.Sha256 = valor.toLower();
        else if (chave == QLatin1String("versao"))
            marca.Versao = valor;
        else if (chave == QLatin1String("estado"))
            marca.Estado = EstadoDoNome(valor);
    }
    return marca;
}

bool GravarMarcaTroca(const QString& programa, const TMarcaTroca& marca)
{
    // Written whole or not at all: a half-written record would read as no swap.
    QSaveFile arquivo(ArquivoMarcaTroca(programa));
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QString texto = QStringLiteral("sha256=%1\nversao=%2\nestado=%3\n")
                              .arg(marca.Sha256.toLower(), marca.Versao, NomeEstado(marca.Estado));
    arquivo.write(texto.toUtf8());
    // False when the file cannot be opened or the commit fails; the old record then stays as it
    // was.
    return arquivo.commit();
}

QString RegistrarInicio(const QString& programa, const QString& versaoPrograma)
{
    const TMarcaTroca marca = LerMarcaTroca(programa);
    // Only Pendente and Desfeita change at start, so other starts skip hashing the whole program.
    if (marca.Estado != TEstadoTroca::Pendente && marca.Estado != TEstadoTroca::Desfeita)
        return {}; // the usual start: no digest of the program is needed
    const QString sha = marca.Estado == TEstadoTroca::Pendente ? Sha256Arquivo(programa) : QString();
    const TMarcaTroca nova = MarcaAoIniciar(marca, sha);
    // Written only on change. A failed write is ignored, and the same notice would then show at
    // the next start too.
    if (nova.Estado != marca.Estado)
        GravarMarcaTroca(programa, nova);
    // Built from the record as read, not as updated, so a Desfeita record yields its notice on
    // this start.
    return AvisoAoIniciar(marca, versaoPrograma);
}
