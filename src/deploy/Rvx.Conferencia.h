#pragma once
// Decides whether a downloaded build may replace the running program. Downloaded
// code is never run unchecked: besides the size and the SHA-256 digest announced by
// the server, the file must carry a valid Ed25519 signature when the workstation
// has a public key configured; without a key, a digest is required.
//
// Encodings: the public key is 64 hexadecimal digits (32 bytes), the signature is
// 128 hexadecimal digits (the 64-byte detached Ed25519 signature over the whole
// file, as libsodium's crypto_sign_detached makes it). Case is ignored.

#include <QString>
#include <QtGlobal>

struct TConferencia {
    qint64 Tamanho = 0; // expected size in bytes; 0 skips the size check
    QString Sha; // expected SHA-256 in hex; empty skips it (only when a key is set)
    QString Assinatura; // hex signature from the server
    QString ChavePublica; // hex public key from the settings; empty: no signature check
};

// Why a download may not be used. A damaged transfer (size, digest, not an ELF image)
// may mend with another try; a missing or foreign signature and a bad key in the
// settings will not, and each asks someone else to act.
enum class TVereditoPacote { Integro, Corrompido, SemAssinaturaValida, ChaveInvalida };

// Checks, in this order: size, digest, key, signature, executable (an ELF image). A
// configured key that is not valid hex of the right length refuses every download
// rather than silently skipping the check.
TVereditoPacote ConferirPacote(const QString& arquivo, const TConferencia& conferencia);

// SHA-256 of the file as 64 lowercase hex digits; empty when it cannot be read.
QString Sha256Arquivo(const QString& arquivo);
