#pragma once
// Secrets of the server: random tokens, digests, password hashes (Argon2id),
// sealing of stored secrets and Ed25519 signatures, all through libsodium.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Aborts the process when libsodium cannot start: nothing here is safe without it.
void IniciarCripto();

// URL-safe random text carrying Bytes of entropy.
std::string TokenAleatorio(size_t bytes = 32);
// `tamanho` characters a person reads off a screen and types: capitals and digits with no
// look-alikes (no 0/O, no 1/I/L).
std::string TextoLegivelAleatorio(size_t tamanho);
// Six decimal digits drawn uniformly.
std::string CodigoNumerico6();
std::string Sha256Hex(const std::string& dados);
std::string Hex(const unsigned char* dados, size_t tamanho);

// Argon2id cost; tests use the minimum so that they stay fast.
struct TCustoSenha {
    unsigned long long Operacoes;
    size_t Memoria;
    static TCustoSenha Interativo();
    static TCustoSenha Minimo();
};

class TSenhas {
public:
    explicit TSenhas(TCustoSenha custo)
        : FCusto(custo)
    {
    }
    std::string Hash(const std::string& senha) const;
    bool Confere(const std::string& hash, const std::string& senha) const;
    // A hash of a random secret nobody knows, made once at this cost: checking a password of an
    // unknown login against it takes as long as for a real login, so logins cannot be probed by time.
    const std::string& HashDeNinguem() const;
    // Hashes checked so far: what answers that must cost the same whatever the login are compared by.
    uint64_t Conferencias() const { return FConferencias; }

private:
    TCustoSenha FCusto;
    mutable std::atomic<uint64_t> FConferencias{0};
    mutable std::once_flag FHashDeNinguemFeito;
    mutable std::string FHashDeNinguem;
};

// Seals secrets the server must read back later (the SMTP password) with a key
// kept outside the database.
class TCofre {
public:
    explicit TCofre(std::vector<unsigned char> chave);
    // Reads the key file, creating it (mode 0600) with a fresh key when missing.
    static std::optional<TCofre> DoArquivo(const std::string& caminho, std::string& erro);
    std::string Selar(const std::string& texto) const;
    std::optional<std::string> Abrir(const std::string& selado) const;

private:
    std::vector<unsigned char> FChave;
};

// Detached Ed25519 signature of Dados, in hex; SegredoHex is the 64-byte secret key in hex.
std::optional<std::string> AssinarEd25519(const std::vector<unsigned char>& dados, const std::string& segredoHex);
// Makes a key pair: {secret hex, public hex}.
std::pair<std::string, std::string> NovoParEd25519();
