/*
 * Saves a short-lived resume code to a file sealed with a per-user key and reads it back once.
 * Saving stamps the code with the local time, seals "yyyyMMddHHmmss|code" with XChaCha20-Poly1305
 * under a key file created on first use, and writes nonce, ciphertext and tag to the resume file.
 * Reading removes the file first, opens the seal with the existing key, then checks the stamp
 * against a time window before giving the code. TAmbienteRetomada supplies both paths and the
 * clock, so every step uses the same environment.
 */
#include "Rvx.Retomada.h"

#include <array>
#include <optional>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Rvx.Programa.h"

namespace {

// Binds a sealed file to this program; the same on every workstation.
constexpr char DadosAssociados[] = "Tarvola.retomada.sessao.v1";
// The associated data is bound without its terminating null: 26 bytes.
static_assert(sizeof DadosAssociados - 1 == 26);

constexpr int JanelaPassadoSeg = 10 * 60;
constexpr int JanelaFuturoSeg = 60;
// The stamp yyyyMMddHHmmss has 14 characters, so the separator sits at index 14.
constexpr int PosicaoSeparador = 14;

using TChave = std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_KEYBYTES>;

std::optional<TChave> LerChave(const std::string& arquivo)
{
    QFile origem(QString::fromStdString(arquivo));
    if (!origem.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = origem.readAll();
    // A key file of any other size is refused rather than padded or cut.
    if (bytes.size() != static_cast<qsizetype>(TChave{}.size()))
        return std::nullopt;
    TChave chave;
    std::copy(bytes.begin(), bytes.end(), chave.begin());
    return chave;
}

// Creates the key readable by this user only; a concurrent creator wins and
// its key is used.
std::optional<TChave> ObterOuCriarChave(const std::string& arquivo)
{
    if (auto existente = LerChave(arquivo))
        return existente;
    const std::string pasta = QFileInfo(QString::fromStdString(arquivo)).absolutePath().toStdString();
    QDir().mkpath(QString::fromStdString(pasta));
    // Restricts the key folder to its owner before the key file appears in it.
    chmod(pasta.c_str(), 0700);
    const int descritor = open(arquivo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // O_EXCL lets only one creator succeed; any other, including a process that lost the race,
    // reads the winner's key.
    if (descritor < 0)
        return LerChave(arquivo);
    TChave chave;
    randombytes_buf(chave.data(), chave.size());
    const bool gravou = write(descritor, chave.data(), chave.size()) == static_cast<ssize_t>(chave.size());
    close(descritor);
    if (!gravou) {
        // A short write is removed so the next save starts from an absent key rather than a
        // truncated one.
        unlink(arquivo.c_str());
        return std::nullopt;
    }
    return chave;
}

QByteArray Selar(const QByteArray& texto, const TChave& chave)
{
    constexpr size_t tamNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    // Layout: the 24-byte nonce, then ciphertext of the text's length, then the 16-byte tag.
    QByteArray saida(static_cast<qsizetype>(tamNonce + texto.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(saida.data());
    randombytes_buf(nonce, tamNonce);
    unsigned long long tamCifrado = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + tamNonce, &tamCifrado,
        reinterpret_cast<const unsigned char*>(texto.constData()), texto.size(),
        reinterpret_cast<const unsigned char*>(DadosAssociados), sizeof DadosAssociados - 1, nullptr, nonce,
        chave.data());
    return saida;
}

std::optional<QByteArray> Abrir(const QByteArray& selado, const TChave& chave)
{
    constexpr size_t tamNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    constexpr size_t tamEtiqueta = crypto_aead_xchacha20poly1305_ietf_ABYTES;
    if (static_cast<size_t>(selado.size()) < tamNonce + tamEtiqueta)
        return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(selado.constData());
    QByteArray texto(static_cast<qsizetype>(selado.size() - tamNonce - tamEtiqueta), '\0');
    unsigned long long tamTexto = 0;
    // Fails on a wrong key, a changed byte, or data sealed with other associated data.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(texto.data()), &tamTexto, nullptr,
            nonce + tamNonce, selado.size() - tamNonce, reinterpret_cast<const unsigned char*>(DadosAssociados),
            sizeof DadosAssociados - 1, nonce, chave.data())
        != 0)
        return std::nullopt;
    return texto;
}

std::optional<int> Numero(const QString& texto, int inicio, int tamanho)
{
    const QString parte = texto.mid(inicio, tamanho);
    for (const QChar c : parte)
        if (c < '0' || c > '9')
            return std::nullopt;
    // An empty part would pass the digit loop; CodigoValido's separator check ensures each of the
    // six parts is full length.
    return parte.toInt();
}

std::optional<QDateTime> LerMomento(const QString& texto)
{
    const auto ano = Numero(texto, 0, 4), mes = Numero(texto, 4, 2), dia = Numero(texto, 6, 2);
    const auto hora = Numero(texto, 8, 2), minuto = Numero(texto, 10, 2), segundo = Numero(texto, 12, 2);
    if (!ano || !mes || !dia || !hora || !minuto || !segundo)
        return std::nullopt;
    const QDate data(*ano, *mes, *dia);
    const QTime horario(*hora, *minuto, *segundo);
    if (!data.isValid() || !horario.isValid())
        return std::nullopt;
    return QDateTime(data, horario);
}

std::string CodigoValido(const QByteArray& texto, const QDateTime& agora)
{
    const QString conteudo = QString::fromUtf8(texto);
    if (conteudo.indexOf('|') != PosicaoSeparador)
        return "";
    const auto momento = LerMomento(conteudo);
    if (!momento)
        return "";
    const qint64 idade = momento->secsTo(agora);
    // Example: stamped 12:00:00 and read at 12:10:00 gives idade 600 and passes; read at 12:10:01
    // gives 601 and fails; read at 11:59:00 gives -60 and passes.
    if (idade > JanelaPassadoSeg || idade < -JanelaFuturoSeg)
        return "";
    // Everything after the first separator is the code, even if it contains another "|".
    return conteudo.mid(PosicaoSeparador + 1).toStdString();
}

} // namespace

TAmbienteRetomada AmbienteRetomadaPadrao()
{
    const QString dados = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The key lives under the user's data folder, apart from the resume file.
    return {ArquivoRetomada(), (dados + "/tarvola/retomada.chave").toStdString(),
        [] { return QDateTime::currentDateTime(); }};
}

std::string ArquivoRetomada()
{
    return ArquivoDaEstacao(QStringLiteral(".retomada")).toStdString();
}

void SalvarRetomada(const std::string& codigo)
{
    SalvarRetomada(codigo, AmbienteRetomadaPadrao());
}

void SalvarRetomada(const std::string& codigo, const TAmbienteRetomada& ambiente)
{
    if (codigo.empty())
        return;
    GravarTextoRetomada(
        ambiente.Agora().toString(QStringLiteral("yyyyMMddHHmmss")).toStdString() + "|" + codigo, ambiente);
}

bool GravarTextoRetomada(const std::string& texto, const TAmbienteRetomada& ambiente)
{
    // sodium_init returns 1 when already initialized, so only a negative result is a failure.
    if (sodium_init() < 0)
        return false;
    const auto chave = ObterOuCriarChave(ambiente.ArquivoChave);
    if (!chave)
        return false;
    const QByteArray selado = Selar(QByteArray::fromStdString(texto), *chave);
    QFile destino(QString::fromStdString(ambiente.Arquivo));
    if (!destino.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    destino.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return destino.write(selado) == selado.size();
}

std::string LerRetomada()
{
    return LerRetomada(AmbienteRetomadaPadrao());
}

std::string LerRetomada(const TAmbienteRetomada& ambiente)
{
    QFile origem(QString::fromStdString(ambiente.Arquivo));
    if (!origem.exists())
        return "";
    const QByteArray selado = origem.open(QIODevice::ReadOnly) ? origem.readAll() : QByteArray();
    origem.close();
    // The file is removed before its contents are judged, so a code can be read at most once.
    origem.remove();
    if (selado.isEmpty() || sodium_init() < 0)
        return "";
    const auto chave = LerChave(ambiente.ArquivoChave);
    if (!chave)
        return "";
    const auto texto = Abrir(selado, *chave);
    return texto ? CodigoValido(*texto, ambiente.Agora()) : "";
}
