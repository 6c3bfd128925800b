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
    if (sodium_init() < 0) {
        std::fputs("libsodium não iniciou\n", stderr);
        std::abort();
    }
}

std::string Hex(const unsigned char* Dados, size_t Tamanho)
{
    std::string Saida(Tamanho * 2 + 1, '\0');
    sodium_bin2hex(Saida.data(), Saida.size(), Dados, Tamanho);
    Saida.pop_back();
    return Saida;
}

namespace {
std::vector<unsigned char> DeHex(const std::string& Texto)
{
    // An empty vector has no buffer to hand to libsodium, which wants one even for nothing.
    if (Texto.size() < 2)
        return {};
    std::vector<unsigned char> Saida(Texto.size() / 2);
    size_t Lidos = 0;
    if (sodium_hex2bin(Saida.data(), Saida.size(), Texto.data(), Texto.size(), nullptr, &Lidos, nullptr) != 0)
        return {};
    Saida.resize(Lidos);
    return Saida;
}

// Each password hash takes its whole memory cost (64 MiB when interactive) while it runs, so
// only a few run at once: simultaneous sign-ins wait their turn instead of adding memory.
std::counting_semaphore<> HashesEmCurso(2);

template <typename TCalculo> auto ComVagaDeHash(TCalculo Calculo)
{
    HashesEmCurso.acquire();
    struct TLiberar {
        ~TLiberar() { HashesEmCurso.release(); }
    } Liberar;
    return Calculo();
}

} // namespace

std::string TokenAleatorio(size_t Bytes)
{
    std::vector<unsigned char> Bruto(Bytes);
    randombytes_buf(Bruto.data(), Bruto.size());
    std::string Saida(sodium_base64_ENCODED_LEN(Bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(Saida.data(), Saida.size(), Bruto.data(), Bruto.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    Saida.resize(std::char_traits<char>::length(Saida.c_str()));
    return Saida;
}

std::string CodigoNumerico6()
{
    char Texto[8];
    std::snprintf(Texto, sizeof Texto, "%06u", randombytes_uniform(1000000));
    return Texto;
}

std::string Sha256Hex(const std::string& Dados)
{
    unsigned char Resumo[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(Resumo, reinterpret_cast<const unsigned char*>(Dados.data()), Dados.size());
    return Hex(Resumo, sizeof Resumo);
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
    if (ComVagaDeHash([&] {
            return crypto_pwhash_str_alg(
                Saida, Senha.data(), Senha.size(), FCusto.Operacoes, FCusto.Memoria, crypto_pwhash_ALG_ARGON2ID13);
        })
        != 0)
        return {};
    return Saida;
}

bool TSenhas::Confere(const std::string& Hash, const std::string& Senha) const
{
    if (Hash.empty())
        return false;
    return ComVagaDeHash([&] { return crypto_pwhash_str_verify(Hash.c_str(), Senha.data(), Senha.size()); }) == 0;
}

const std::string& TSenhas::HashDeNinguem() const
{
    std::call_once(FHashDeNinguemFeito, [this] { FHashDeNinguem = Hash(TokenAleatorio()); });
    return FHashDeNinguem;
}

TCofre::TCofre(std::vector<unsigned char> Chave)
    : FChave(std::move(Chave))
{
}

std::optional<TCofre> TCofre::DoArquivo(const std::string& Caminho, std::string& Erro)
{
    std::ifstream Entrada(Caminho, std::ios::binary);
    if (Entrada) {
        std::vector<unsigned char> Chave((std::istreambuf_iterator<char>(Entrada)), std::istreambuf_iterator<char>());
        if (Chave.size() != crypto_secretbox_KEYBYTES) {
            Erro = "arquivo de chave inválido: " + Caminho;
            return std::nullopt;
        }
        return TCofre(std::move(Chave));
    }
    std::vector<unsigned char> Chave(crypto_secretbox_KEYBYTES);
    crypto_secretbox_keygen(Chave.data());
    const mode_t Anterior = umask(077);
    std::ofstream Saida(Caminho, std::ios::binary);
    umask(Anterior);
    Saida.write(reinterpret_cast<const char*>(Chave.data()), static_cast<std::streamsize>(Chave.size()));
    if (!Saida) {
        Erro = "não foi possível gravar a chave em " + Caminho;
        return std::nullopt;
    }
    return TCofre(std::move(Chave));
}

std::string TCofre::Selar(const std::string& Texto) const
{
    std::vector<unsigned char> Caixa(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + Texto.size());
    unsigned char* Nonce = Caixa.data();
    randombytes_buf(Nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(Caixa.data() + crypto_secretbox_NONCEBYTES,
        reinterpret_cast<const unsigned char*>(Texto.data()), Texto.size(), Nonce, FChave.data());
    return Hex(Caixa.data(), Caixa.size());
}

std::optional<std::string> TCofre::Abrir(const std::string& Selado) const
{
    const auto Caixa = DeHex(Selado);
    if (Caixa.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    std::string Texto(Caixa.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(Texto.data()),
            Caixa.data() + crypto_secretbox_NONCEBYTES, Caixa.size() - crypto_secretbox_NONCEBYTES, Caixa.data(),
            FChave.data())
        != 0)
        return std::nullopt;
    return Texto;
}

std::optional<std::string> AssinarEd25519(const std::vector<unsigned char>& Dados, const std::string& SegredoHex)
{
    const auto Segredo = DeHex(SegredoHex);
    if (Segredo.size() != crypto_sign_SECRETKEYBYTES)
        return std::nullopt;
    unsigned char Assinatura[crypto_sign_BYTES];
    crypto_sign_detached(Assinatura, nullptr, Dados.data(), Dados.size(), Segredo.data());
    return Hex(Assinatura, sizeof Assinatura);
}

std::pair<std::string, std::string> NovoParEd25519()
{
    unsigned char Publica[crypto_sign_PUBLICKEYBYTES];
    unsigned char Segredo[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(Publica, Segredo);
    auto Par = std::make_pair(Hex(Segredo, sizeof Segredo), Hex(Publica, sizeof Publica));
    sodium_memzero(Segredo, sizeof Segredo);
    return Par;
}
