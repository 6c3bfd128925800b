#pragma once
// Reads the bank's client certificate as the administrator uploads it — a PKCS#12 bundle with
// its password, or a certificate with its separate private-key file — into the PEM pair the
// server keeps (the key is sealed before it is stored).
#include <cstdint>
#include <string>

#include "Resultado.h"

struct TCertificadoLido {
    std::string CertificadoPem;
    std::string ChavePem; // unencrypted: seal it before it goes anywhere
    std::string Validade; // "yyyy-mm-dd", the last valid day (UTC)
    int64_t ValidoAte = 0; // the same moment in seconds since the epoch
};

// Bytes of a .pfx/.p12 file and its password (an empty password also tries a bundle without one).
TResultado<TCertificadoLido> LerPkcs12(const std::string& bundle, const std::string& senha);
// Bytes of a certificate (PEM or DER) and of its private key (PEM, encrypted with `senha` or not).
TResultado<TCertificadoLido> LerParPem(
    const std::string& certificado, const std::string& chave, const std::string& senha);
