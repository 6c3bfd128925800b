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
static_assert(sizeof DadosAssociados - 1 == 26);

constexpr int JanelaPassadoSeg = 10 * 60;
constexpr int JanelaFuturoSeg = 60;
constexpr int PosicaoSeparador = 14;

using TChave = std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_KEYBYTES>;

std::optional<TChave> LerChave(const std::string& Arquivo)
{
    QFile Origem(QString::fromStdString(Arquivo));
    if (!Origem.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray Bytes = Origem.readAll();
    if (Bytes.size() != static_cast<qsizetype>(TChave{}.size()))
        return std::nullopt;
    TChave Chave;
    std::copy(Bytes.begin(), Bytes.end(), Chave.begin());
    return Chave;
}

// Creates the key readable by this user only; a concurrent creator wins and
// its key is used.
std::optional<TChave> ObterOuCriarChave(const std::string& Arquivo)
{
    if (auto Existente = LerChave(Arquivo))
        return Existente;
    const std::string Pasta = QFileInfo(QString::fromStdString(Arquivo)).absolutePath().toStdString();
    QDir().mkpath(QString::fromStdString(Pasta));
    chmod(Pasta.c_str(), 0700);
    const int Descritor = open(Arquivo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (Descritor < 0)
        return LerChave(Arquivo);
    TChave Chave;
    randombytes_buf(Chave.data(), Chave.size());
    const bool Gravou = write(Descritor, Chave.data(), Chave.size()) == static_cast<ssize_t>(Chave.size());
    close(Descritor);
    if (!Gravou) {
        unlink(Arquivo.c_str());
        return std::nullopt;
    }
    return Chave;
}

QByteArray Selar(const QByteArray& Texto, const TChave& Chave)
{
    constexpr size_t TamNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    QByteArray Saida(static_cast<qsizetype>(TamNonce + Texto.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES), '\0');
    auto* Nonce = reinterpret_cast<unsigned char*>(Saida.data());
    randombytes_buf(Nonce, TamNonce);
    unsigned long long TamCifrado = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(Nonce + TamNonce, &TamCifrado,
        reinterpret_cast<const unsigned char*>(Texto.constData()), Texto.size(),
        reinterpret_cast<const unsigned char*>(DadosAssociados), sizeof DadosAssociados - 1, nullptr, Nonce,
        Chave.data());
    return Saida;
}

std::optional<QByteArray> Abrir(const QByteArray& Selado, const TChave& Chave)
{
    constexpr size_t TamNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    constexpr size_t TamEtiqueta = crypto_aead_xchacha20poly1305_ietf_ABYTES;
    if (static_cast<size_t>(Selado.size()) < TamNonce + TamEtiqueta)
        return std::nullopt;
    const auto* Nonce = reinterpret_cast<const unsigned char*>(Selado.constData());
    QByteArray Texto(static_cast<qsizetype>(Selado.size() - TamNonce - TamEtiqueta), '\0');
    unsigned long long TamTexto = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(Texto.data()), &TamTexto, nullptr,
            Nonce + TamNonce, Selado.size() - TamNonce, reinterpret_cast<const unsigned char*>(DadosAssociados),
            sizeof DadosAssociados - 1, Nonce, Chave.data())
        != 0)
        return std::nullopt;
    return Texto;
}

std::optional<int> Numero(const QString& Texto, int Inicio, int Tamanho)
{
    const QString Parte = Texto.mid(Inicio, Tamanho);
    for (const QChar C : Parte)
        if (C < '0' || C > '9')
            return std::nullopt;
    return Parte.toInt();
}

std::optional<QDateTime> LerMomento(const QString& Texto)
{
    const auto Ano = Numero(Texto, 0, 4), Mes = Numero(Texto, 4, 2), Dia = Numero(Texto, 6, 2);
    const auto Hora = Numero(Texto, 8, 2), Minuto = Numero(Texto, 10, 2), Segundo = Numero(Texto, 12, 2);
    if (!Ano || !Mes || !Dia || !Hora || !Minuto || !Segundo)
        return std::nullopt;
    const QDate Data(*Ano, *Mes, *Dia);
    const QTime Hora_(*Hora, *Minuto, *Segundo);
    if (!Data.isValid() || !Hora_.isValid())
        return std::nullopt;
    return QDateTime(Data, Hora_);
}

std::string CodigoValido(const QByteArray& Texto, const QDateTime& Agora)
{
    const QString Conteudo = QString::fromUtf8(Texto);
    if (Conteudo.indexOf('|') != PosicaoSeparador)
        return "";
    const auto Momento = LerMomento(Conteudo);
    if (!Momento)
        return "";
    const qint64 Idade = Momento->secsTo(Agora);
    if (Idade > JanelaPassadoSeg || Idade < -JanelaFuturoSeg)
        return "";
    return Conteudo.mid(PosicaoSeparador + 1).toStdString();
}

} // namespace

TAmbienteRetomada AmbienteRetomadaPadrao()
{
    const QString Dados = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return {ArquivoRetomada(), (Dados + "/tarvola/retomada.chave").toStdString(),
        [] { return QDateTime::currentDateTime(); }};
}

std::string ArquivoRetomada()
{
    return ArquivoDoPrograma(QStringLiteral(".retomada")).toStdString();
}

void SalvarRetomada(const std::string& Codigo)
{
    SalvarRetomada(Codigo, AmbienteRetomadaPadrao());
}

void SalvarRetomada(const std::string& Codigo, const TAmbienteRetomada& Ambiente)
{
    if (Codigo.empty())
        return;
    GravarTextoRetomada(
        Ambiente.Agora().toString(QStringLiteral("yyyyMMddHHmmss")).toStdString() + "|" + Codigo, Ambiente);
}

bool GravarTextoRetomada(const std::string& Texto, const TAmbienteRetomada& Ambiente)
{
    if (sodium_init() < 0)
        return false;
    const auto Chave = ObterOuCriarChave(Ambiente.ArquivoChave);
    if (!Chave)
        return false;
    const QByteArray Selado = Selar(QByteArray::fromStdString(Texto), *Chave);
    QFile Destino(QString::fromStdString(Ambiente.Arquivo));
    if (!Destino.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    Destino.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return Destino.write(Selado) == Selado.size();
}

std::string LerRetomada()
{
    return LerRetomada(AmbienteRetomadaPadrao());
}

std::string LerRetomada(const TAmbienteRetomada& Ambiente)
{
    QFile Origem(QString::fromStdString(Ambiente.Arquivo));
    if (!Origem.exists())
        return "";
    const QByteArray Selado = Origem.open(QIODevice::ReadOnly) ? Origem.readAll() : QByteArray();
    Origem.close();
    Origem.remove();
    if (Selado.isEmpty() || sodium_init() < 0)
        return "";
    const auto Chave = LerChave(Ambiente.ArquivoChave);
    if (!Chave)
        return "";
    const auto Texto = Abrir(Selado, *Chave);
    return Texto ? CodigoValido(*Texto, Ambiente.Agora()) : "";
}
