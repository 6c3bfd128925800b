/*
 * Wraps libsodium for the server: hex and base64 text, random tokens and codes, SHA-256, Argon2id
 * password hashing, secretbox sealing with a key file, and Ed25519 signing. IniciarCripto must run
 * before any other function, because every other function calls libsodium. Password hashing and
 * checking share a semaphore that caps how many run at once. TCofre seals with a random nonce
 * prepended to the ciphertext and writes the result as hex; Abrir reads back exactly that layout.
 */
#include "Cripto.h"

#include <sodium.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <semaphore>

void IniciarCripto()
{
    // sodium_init returns 1 when already initialised, so only a negative result aborts.
    if (sodium_init() < 0) {
        std::fputs("libsodium não iniciou\n", stderr);
        std::abort();
    }
}

std::string Hex(const unsigned char* dados, size_t tamanho)
{
    // sodium_bin2hex writes a terminating NUL, so the buffer has one spare byte that pop_back
    // removes. Example: 2 bytes use a 5-char buffer and give 4 hex characters.
    std::string saida(tamanho * 2 + 1, '\0');
    sodium_bin2hex(saida.data(), saida.size(), dados, tamanho);
    saida.pop_back();
    return saida;
}

namespace {
std::vector<unsigned char> DeHex(const std::string& texto)
{
    // An empty vector has no buffer to hand to libsodium, which wants one even for nothing.
    if (texto.size() < 2)
        return {};
    std::vector<unsigned char> saida(texto.size() / 2);
    size_t lidos = 0;
    // Any non-hex character makes the call fail, which answers as an empty vector. Callers treat
    // that as the wrong size.
    if (sodium_hex2bin(saida.data(), saida.size(), texto.data(), texto.size(), nullptr, &lidos, nullptr) != 0)
        return {};
    saida.resize(lidos);
    return saida;
}

// Each password hash takes its whole memory cost (64 MiB when interactive) while it runs, so
// only a few run at once: simultaneous sign-ins wait their turn instead of adding memory.
std::counting_semaphore<> HashesEmCurso(2);

// The destructor of liberar releases the slot even when calculo throws, so a failing hash does not
// leak a slot.
template <typename TCalculo> auto ComVagaDeHash(TCalculo calculo)
{
    HashesEmCurso.acquire();
    struct TLiberar {
        ~TLiberar() { HashesEmCurso.release(); }
    } liberar;
    return calculo();
}

} // namespace

std::string TokenAleatorio(size_t bytes)
{
    std::vector<unsigned char> bruto(bytes);
    randombytes_buf(bruto.data(), bruto.size());
    // The encoded length includes the NUL that libsodium writes; the resize afterwards cuts the
    // string back to the text before it.
    std::string saida(sodium_base64_ENCODED_LEN(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(saida.data(), saida.size(), bruto.data(), bruto.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    saida.resize(std::char_traits<char>::length(saida.c_str()));
    return saida;
}

std::string TextoLegivelAleatorio(size_t tamanho)
{
    static constexpr char Alfabeto[] = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
    std::string texto;
    for (size_t i = 0; i < tamanho; ++i)
        texto += Alfabeto[randombytes_uniform(sizeof(Alfabeto) - 1)];
    return texto;
}

std::string CodigoNumerico6()
{
    char texto[8];
    // %06u pads with zeros, so 42 becomes "000042"; the buffer holds the six digits and the NUL.
    std::snprintf(texto, sizeof texto, "%06u", randombytes_uniform(1000000));
    return texto;
}

std::string Sha256Hex(const std::string& dados)
{
    unsigned char resumo[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(resumo, reinterpret_cast<const unsigned char*>(dados.data()), dados.size());
    return Hex(resumo, sizeof resumo);
}

TCustoSenha TCustoSenha::Interativo()
{
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

TCustoSenha TCustoSenha::Minimo()
{
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

std::string TSenhas::Hash(const std::string& Senha) const
{
    char Saida[crypto_pwhash_STRBYTES];
    // crypto_pwhash_str_alg writes a NUL-terminated string into Saida; a failure, such as running
    // out of memory, answers "".
    if (ComVagaDeHash([&] {
            return crypto_pwhash_str_alg(
                Saida, Senha.data(), Senha.size(), FCusto.Operacoes, FCusto.Memoria, crypto_pwhash_ALG_ARGON2ID13);
        })
        != 0)
        return {};
    return Saida;
}

bool TSenhas::Confere(const std::string& Hash, const std::string& senha) const
{
    // An empty stored hash is refused at once, without counting a check or spending hash time.
    if (Hash.empty())
        return false;
    ++FConferencias;
    return ComVagaDeHash([&] { return crypto_pwhash_str_verify(Hash.c_str(), senha.data(), senha.size()); }) == 0;
}

const std::string& TSenhas::HashDeNinguem() const
{
    // call_once makes concurrent first callers wait for one hash instead of each computing their
    // own.
    std::call_once(FHashDeNinguemFeito, [this] { FHashDeNinguem = Hash(TokenAleatorio()); });
    return FHashDeNinguem;
}

TCofre::TCofre(std::vector<unsigned char> chave)
    : FChave(std::move(chave))
{
}

std::optional<TCofre> TCofre::DoArquivo(const std::string& caminho, std::string& erro)
{
    std::ifstream entrada(caminho, std::ios::binary);
    if (entrada) {
        std::vector<unsigned char> chave((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
        // A key file of any other length is refused rather than padded or cut.
        if (chave.size() != crypto_secretbox_KEYBYTES) {
            erro = "arquivo de chave inválido: " + caminho;
            return std::nullopt;
        }
        return TCofre(std::move(chave));
    }
    std::vector<unsigned char> chave(crypto_secretbox_KEYBYTES);
    crypto_secretbox_keygen(chave.data());
    // With umask 077 the new file gets no group or other permissions. The previous mask is
    // restored right after opening, since it applies to the whole process.
    const mode_t anterior = umask(077);
    std::ofstream saida(caminho, std::ios::binary);
    umask(anterior);
    saida.write(reinterpret_cast<const char*>(chave.data()), static_cast<std::streamsize>(chave.size()));
    if (!saida) {
        erro = "não foi possível gravar a chave em " + caminho;
        return std::nullopt;
    }
    return TCofre(std::move(chave));
}

std::string TCofre::Selar(const std::string& texto) const
{
    // The layout is nonce, then MAC and ciphertext as crypto_secretbox_easy writes them. Example:
    // a 5-byte text gives 24 + 16 + 5 = 45 bytes, or 90 hex characters.
    std::vector<unsigned char> caixa(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + texto.size());
    unsigned char* nonce = caixa.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(caixa.data() + crypto_secretbox_NONCEBYTES,
        reinterpret_cast<const unsigned char*>(texto.data()), texto.size(), nonce, FChave.data());
    return Hex(caixa.data(), caixa.size());
}

std::optional<std::string> TCofre::Abrir(const std::string& selado) const
{
    const auto caixa = DeHex(selado);
    // Shorter input cannot hold a nonce and a MAC. Bad hex also lands here, as an empty vector.
    if (caixa.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    std::string texto(caixa.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    // crypto_secretbox_open_easy checks the MAC first; a wrong key or altered text answers
    // nothing.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(texto.data()),
            caixa.data() + crypto_secretbox_NONCEBYTES, caixa.size() - crypto_secretbox_NONCEBYTES, caixa.data(),
            FChave.data())
        != 0)
        return std::nullopt;
    return texto;
}

std::optional<std::string> AssinarEd25519(const std::vector<unsigned char>& dados, const std::string& segredoHex)
{
    const auto segredo = DeHex(segredoHex);
    if (segredo.size() != crypto_sign_SECRETKEYBYTES)
        return std::nullopt;
    unsigned char assinatura[crypto_sign_BYTES];
    crypto_sign_detached(assinatura, nullptr, dados.data(), dados.size(), segredo.data());
    return Hex(assinatura, sizeof assinatura);
}

std::pair<std::string, std::string> NovoParEd25519()
{
    unsigned char publica[crypto_sign_PUBLICKEYBYTES];
    unsigned char segredo[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publica, segredo);
    auto par = std::make_pair(Hex(segredo, sizeof segredo), Hex(publica, sizeof publica));
    // Clears the local copy of the secret key; the hex copy in par remains.
    sodium_memzero(segredo, sizeof segredo);
    return par;
}
