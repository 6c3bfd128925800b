/*
 * Implements the package check. ConferirPacote runs the private helpers in a fixed order (size,
 * digest, key parsing, detached signature, ELF header) and returns at the first failure, so each
 * later check only sees a file that passed the earlier ones. Sha256Arquivo streams the file
 * through Qt's hash and is reused by the digest check. Hex inputs go through HexExato, which turns
 * any malformed value into an empty array that callers treat as failure.
 */
#include "Rvx.Conferencia.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sodium.h>

namespace {

// Strict hex of exactly `bytes` bytes; empty on anything else.
QByteArray HexExato(const QString& texto, int bytes)
{
    // The pattern alone accepts an empty string; the length test beside it rejects that for the
    // sizes used here. For example, a 32-byte key needs exactly 64 digits, so 63 or 65 digits, or
    // any non-hex character, yield empty.
    static const QRegularExpression soHex(QStringLiteral("^[0-9A-Fa-f]*$"));
    const QString limpo = texto.trimmed();
    if (limpo.size() != bytes * 2 || !soHex.match(limpo).hasMatch())
        return {};
    return QByteArray::fromHex(limpo.toLatin1());
}

bool TamanhoConfere(const QString& arquivo, qint64 esperado)
{
    return esperado <= 0 || QFileInfo(arquivo).size() == esperado;
}

bool DigestoConfere(const QString& arquivo, const TConferencia& c)
{
    // An empty digest passes only when a key is set, leaving the file to the signature check that
    // ConferirPacote runs afterwards.
    if (c.Sha.trimmed().isEmpty())
        return !c.ChavePublica.trimmed().isEmpty(); // no key and no digest: nothing vouches for the file
    const QString calculado = Sha256Arquivo(arquivo);
    // An unreadable file gives an empty digest, which must never count as a match; case is ignored
    // because Sha256Arquivo emits lowercase while the announced value may not be.
    return !calculado.isEmpty() && calculado.compare(c.Sha.trimmed(), Qt::CaseInsensitive) == 0;
}

bool AssinaturaConfere(const QString& arquivo, const QByteArray& chave, const QString& assinaturaHex)
{
    const QByteArray assinatura = HexExato(assinaturaHex, crypto_sign_BYTES);
    if (assinatura.isEmpty() || sodium_init() < 0)
        return false;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Mapped, not read: the build is verified without holding it in memory.
    static const unsigned char vazio = 0;
    const unsigned char* dados = &vazio;
    // Only a non-empty file is mapped; an empty one is verified with a pointer to a static byte
    // and a length of 0, so that byte is never read.
    if (f.size() > 0) {
        dados = f.map(0, f.size());
        if (!dados)
            return false;
    }
    // libsodium returns 0 only when the signature matches this key over all f.size() bytes of the
    // file.
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(assinatura.constData()), dados,
               static_cast<unsigned long long>(f.size()), reinterpret_cast<const unsigned char*>(chave.constData()))
        == 0;
}

bool EhExecutavel(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly)
        && f.read(4)
        == QByteArray("\x7F"
                      "ELF",
            4);
}

} // namespace

QString Sha256Arquivo(const QString& arquivo)
{
    QFile f(arquivo);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

TVereditoPacote ConferirPacote(const QString& arquivo, const TConferencia& conferencia)
{
    if (!TamanhoConfere(arquivo, conferencia.Tamanho) || !DigestoConfere(arquivo, conferencia))
        return TVereditoPacote::Corrompido;
    // With no key configured the signature is not looked at; DigestoConfere has already insisted
    // on a digest in that case.
    if (!conferencia.ChavePublica.trimmed().isEmpty()) {
        const QByteArray chave = HexExato(conferencia.ChavePublica, crypto_sign_PUBLICKEYBYTES);
        if (chave.isEmpty())
            return TVereditoPacote::ChaveInvalida;
        if (!AssinaturaConfere(arquivo, chave, conferencia.Assinatura))
            return TVereditoPacote::SemAssinaturaValida;
    }
    return EhExecutavel(arquivo) ? TVereditoPacote::Integro : TVereditoPacote::Corrompido;
}
