#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sodium.h>

#include <string>
#include <vector>

#include "Rvx.Atualizador.h"
#include "Rvx.Conferencia.h"
#include "Rvx.Config.h"
#include "Rvx.Session.h"
#include "ServidorFalso.h"

namespace {

const std::string ProgramaAntigo = std::string("\x7F"
                                               "ELF",
                                       4)
    + "build antiga";
const std::string ProgramaNovo = std::string("\x7F"
                                             "ELF",
                                     4)
    + std::string(200000, 'n');

struct TChaves {
    unsigned char Publica[crypto_sign_PUBLICKEYBYTES];
    unsigned char Secreta[crypto_sign_SECRETKEYBYTES];
    TChaves() { crypto_sign_keypair(Publica, Secreta); }

    QString PublicaHex() const
    {
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(Publica), sizeof Publica).toHex());
    }
    QString Assinar(const std::string& dados) const
    {
        unsigned char assinatura[crypto_sign_BYTES];
        crypto_sign_detached(
            assinatura, nullptr, reinterpret_cast<const unsigned char*>(dados.data()), dados.size(), Secreta);
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(assinatura), sizeof assinatura).toHex());
    }
};

QString Sha(const std::string& dados)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(dados), QCryptographicHash::Sha256).toHex());
}

std::string Conteudo(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<ausente>");
}

void Gravar(const QString& arquivo, const std::string& dados)
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(dados.data(), static_cast<qint64>(dados.size()));
}

class AtualizadorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sodium_init() >= 0, true);
        ApontarClientePara(FServidor);
        Sessao().Limpar();
        DefinirChaveEmpresa("chave-da-empresa");
        FPrograma = FPasta.filePath(QStringLiteral("tarvola"));
        Gravar(FPrograma, ProgramaAntigo);
        QFile::setPermissions(FPrograma, QFile::permissions(FPrograma) | QFile::ExeOwner | QFile::ExeUser);
    }
    void TearDown() override { DefinirChaveEmpresa(""); }

    void Publicar(const std::string& corpo, int status = 200)
    {
        FServidor.Roteirizar("GET", "/app/download", {status, corpo, {}, false, "application/octet-stream"});
    }

    // The disk as before the update: the old build alone, nothing beside it.
    void EsperarDiscoNormal() const
    {
        EXPECT_EQ(Conteudo(FPrograma), ProgramaAntigo);
        EXPECT_FALSE(QFileInfo::exists(FPrograma + ".novo"));
        EXPECT_FALSE(QFileInfo::exists(FPrograma + ".old"));
    }

    TServidorFalso FServidor;
    QTemporaryDir FPasta;
    QString FPrograma;
    TChaves FChaves;
};

TEST_F(AtualizadorTest, DownloadAssinadoTrocaOProgramaEGuardaOAntigo)
{
    Publicar(ProgramaNovo);
    std::vector<std::pair<qint64, qint64>> avisos;
    const auto tamanho = static_cast<qint64>(ProgramaNovo.size());
    const TResultadoAtualizacao r = TAtualizador(FPrograma, FChaves.PublicaHex())
                                        .BaixarETrocar(
                                            Sha(ProgramaNovo),
                                            [&](qint64 t, qint64 n) {
                                                avisos.push_back({t, n});
                                            },
                                            tamanho, FChaves.Assinar(ProgramaNovo));
    EXPECT_TRUE(r.Ok) << r.Mensagem.toStdString();
    EXPECT_TRUE(r.Mensagem.isEmpty());
    EXPECT_EQ(Conteudo(FPrograma), ProgramaNovo);
    EXPECT_EQ(Conteudo(FPrograma + ".old"), ProgramaAntigo);
    EXPECT_FALSE(QFileInfo::exists(FPrograma + ".novo"));
    EXPECT_TRUE(QFileInfo(FPrograma).isExecutable());
    ASSERT_FALSE(avisos.empty());
    EXPECT_EQ(avisos.back(), std::make_pair(tamanho, tamanho));
    for (size_t i = 1; i < avisos.size(); ++i)
        EXPECT_LT(avisos[i - 1].second, avisos[i].second);
}

TEST_F(AtualizadorTest, PedidoLevaIdentificacaoSemToken)
{
    Sessao().DefinirTokens("", "");
    Publicar(ProgramaNovo);
    TAtualizador(FPrograma).BaixarETrocar(Sha(ProgramaNovo), {}, 0);
    const auto pedidos = FServidor.Requisicoes("GET", "/app/download");
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].Cabecalho("User-Agent"), "Tarvola/1.5.4");
    EXPECT_EQ(pedidos[0].Cabecalho("X-App-Key"), "chave-da-empresa");
    EXPECT_FALSE(pedidos[0].Cabecalho("X-Estacao").empty());
    EXPECT_FALSE(pedidos[0].TemCabecalho("Authorization"));
}

struct TCasoConferencia {
    const char* Nome;
    std::string Corpo;
    qint64 Tamanho;
    enum { ShaCerto, ShaMaiusculo, ShaErrado, SemSha } Digesto;
    enum { SemChave, AssinaturaCerta, AssinaturaDeOutro, SemAssinatura, ChaveInvalida } Assinatura;
    bool Aceito;
};

// Cases print as their names (the listed test names stay readable).
void PrintTo(const TCasoConferencia& Caso, std::ostream* Saida)
{
    *Saida << Caso.Nome;
}

class ConferenciaTest : public AtualizadorTest, public ::testing::WithParamInterface<TCasoConferencia> { };

TEST_P(ConferenciaTest, SoTrocaQuandoTudoConfere)
{
    const TCasoConferencia& c = GetParam();
    Publicar(c.Corpo);
    QString sha;
    switch (c.Digesto) {
    case TCasoConferencia::ShaCerto:
        sha = Sha(c.Corpo);
        break;
    case TCasoConferencia::ShaMaiusculo:
        sha = Sha(c.Corpo).toUpper();
        break;
    case TCasoConferencia::ShaErrado:
        sha = Sha(c.Corpo + "x");
        break;
    case TCasoConferencia::SemSha:
        break;
    }
    QString chave = FChaves.PublicaHex();
    QString assinatura = FChaves.Assinar(c.Corpo);
    switch (c.Assinatura) {
    case TCasoConferencia::SemChave:
        chave.clear();
        break;
    case TCasoConferencia::AssinaturaCerta:
        break;
    case TCasoConferencia::AssinaturaDeOutro:
        assinatura = TChaves().Assinar(c.Corpo);
        break;
    case TCasoConferencia::SemAssinatura:
        assinatura.clear();
        break;
    case TCasoConferencia::ChaveInvalida:
        chave.chop(2);
        break;
    }
    const TResultadoAtualizacao r = TAtualizador(FPrograma, chave).BaixarETrocar(sha, {}, c.Tamanho, assinatura);
    EXPECT_EQ(r.Ok, c.Aceito) << r.Mensagem.toStdString();
    if (c.Aceito) {
        EXPECT_EQ(Conteudo(FPrograma), c.Corpo);
    } else {
        EXPECT_EQ(r.Mensagem.toStdString(), MsgAtualizacaoCorrompida);
        EsperarDiscoNormal();
    }
}

const std::string PaginaDeErro = "<html>502 Bad Gateway</html>";
const qint64 TamanhoNovo = static_cast<qint64>(ProgramaNovo.size());

INSTANTIATE_TEST_SUITE_P(Casos, ConferenciaTest,
    ::testing::Values(TCasoConferencia{"TudoCerto", ProgramaNovo, TamanhoNovo, TCasoConferencia::ShaCerto,
                          TCasoConferencia::AssinaturaCerta, true},
        TCasoConferencia{"DigestoEmMaiusculas", ProgramaNovo, TamanhoNovo, TCasoConferencia::ShaMaiusculo,
            TCasoConferencia::SemChave, true},
        TCasoConferencia{
            "TamanhoZeroNaoConfere", ProgramaNovo, 0, TCasoConferencia::ShaCerto, TCasoConferencia::SemChave, true},
        TCasoConferencia{
            "AssinaturaSemDigesto", ProgramaNovo, 0, TCasoConferencia::SemSha, TCasoConferencia::AssinaturaCerta, true},
        TCasoConferencia{"TamanhoErrado", ProgramaNovo, TamanhoNovo + 1, TCasoConferencia::ShaCerto,
            TCasoConferencia::AssinaturaCerta, false},
        TCasoConferencia{"DigestoErrado", ProgramaNovo, TamanhoNovo, TCasoConferencia::ShaErrado,
            TCasoConferencia::AssinaturaCerta, false},
        TCasoConferencia{"NemChaveNemDigesto", ProgramaNovo, TamanhoNovo, TCasoConferencia::SemSha,
            TCasoConferencia::SemChave, false},
        TCasoConferencia{"AssinadoPorOutraChave", ProgramaNovo, TamanhoNovo, TCasoConferencia::ShaCerto,
            TCasoConferencia::AssinaturaDeOutro, false},
        TCasoConferencia{"ChaveConfiguradaSemAssinatura", ProgramaNovo, TamanhoNovo, TCasoConferencia::ShaCerto,
            TCasoConferencia::SemAssinatura, false},
        TCasoConferencia{"ChaveMalFormada", ProgramaNovo, TamanhoNovo, TCasoConferencia::ShaCerto,
            TCasoConferencia::ChaveInvalida, false},
        TCasoConferencia{"PaginaDeErroComStatus200", PaginaDeErro, 0, TCasoConferencia::ShaCerto,
            TCasoConferencia::AssinaturaCerta, false},
        TCasoConferencia{
            "ArquivoVazio", std::string(), 0, TCasoConferencia::ShaCerto, TCasoConferencia::AssinaturaCerta, false}),
    [](const ::testing::TestParamInfo<TCasoConferencia>& info) { return std::string(info.param.Nome); });

TEST_F(AtualizadorTest, FalhasDeTransferenciaDeixamODiscoNormal)
{
    struct TCaso {
        const char* Nome;
        TRespostaFalsa Resposta;
    };
    const std::vector<TCaso> casos = {
        {"404", {404, "{\"ok\":false}"}},
        {"500 com um programa no corpo", {500, ProgramaNovo, {}, false, "application/octet-stream"}},
        {"conexao derrubada", {200, "", {}, true}},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        Gravar(FPrograma + ".novo", "sobra de uma tentativa anterior");
        FServidor.Roteirizar("GET", "/app/download", caso.Resposta);
        const TResultadoAtualizacao r = TAtualizador(FPrograma).BaixarETrocar(Sha(ProgramaNovo), {}, 0);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Mensagem.toStdString(), MsgAtualizacaoSemInternet);
        EsperarDiscoNormal();
    }
}

TEST_F(AtualizadorTest, SobraDeNovoEhApagadaAntesDeBaixar)
{
    Gravar(FPrograma + ".novo", std::string(500000, 'x')); // longer than the new build
    Publicar(ProgramaNovo);
    const TResultadoAtualizacao r = TAtualizador(FPrograma).BaixarETrocar(Sha(ProgramaNovo), {}, TamanhoNovo);
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(Conteudo(FPrograma), ProgramaNovo);
}

TEST_F(AtualizadorTest, PastaQueNaoAceitaONovoPedeOutraPasta)
{
    // ".novo" cannot be created: a non-empty folder sits on its name.
    ASSERT_TRUE(QDir().mkpath(FPrograma + ".novo/ocupado"));
    Publicar(ProgramaNovo);
    const TResultadoAtualizacao r = TAtualizador(FPrograma).BaixarETrocar(Sha(ProgramaNovo), {}, 0);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Mensagem.toStdString(), MsgAtualizacaoSemTroca);
    EXPECT_EQ(Conteudo(FPrograma), ProgramaAntigo);
    EXPECT_TRUE(FServidor.Requisicoes("GET", "/app/download").empty());
}

TEST_F(AtualizadorTest, TrocaQueFalhaDevolveOProgramaAntigo)
{
    struct TCaso {
        const char* Nome;
        int FalhaNaRenomeacao; // 1: program -> .old; 2: .novo -> program
    };
    for (const TCaso caso : {TCaso{"primeira", 1}, TCaso{"segunda", 2}}) {
        SCOPED_TRACE(caso.Nome);
        Publicar(ProgramaNovo);
        int renomeacao = 0;
        const TRenomear renomear = [&](const QString& de, const QString& para) {
            return ++renomeacao != caso.FalhaNaRenomeacao && RenomearArquivo(de, para);
        };
        const TResultadoAtualizacao r
            = TAtualizador(FPrograma, QString(), renomear).BaixarETrocar(Sha(ProgramaNovo), {}, TamanhoNovo);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Mensagem.toStdString(), MsgAtualizacaoSemTroca);
        EsperarDiscoNormal();
    }
}

TEST_F(AtualizadorTest, LimparSobrasApagaNovoEOldEIgnoraAusentes)
{
    Gravar(FPrograma + ".old", "velho");
    Gravar(FPrograma + ".novo", "meio baixado");
    const TAtualizador atualizador(FPrograma);
    atualizador.LimparSobras();
    EsperarDiscoNormal();
    atualizador.LimparSobras();
    EsperarDiscoNormal();
}

TEST_F(AtualizadorTest, ReiniciarAbreOProgramaNaPastaDeleSemArgumentos)
{
    const QString registro = FPasta.filePath(QStringLiteral("registro.txt"));
    Gravar(FPrograma, "#!/bin/sh\nprintf '%s|%s' \"$PWD\" \"$#\" > '" + registro.toStdString() + "'\n");
    QFile::setPermissions(FPrograma, QFile::permissions(FPrograma) | QFile::ExeOwner | QFile::ExeUser);
    ASSERT_TRUE(TAtualizador(FPrograma).Reiniciar());
    for (int espera = 0; espera < 100 && Conteudo(registro).find('|') == std::string::npos; ++espera)
        QThread::msleep(50);
    EXPECT_EQ(Conteudo(registro), QFileInfo(FPasta.path()).canonicalFilePath().toStdString() + "|0");
}

TEST(Sha256Arquivo, DaHexMinusculoOuVazio)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("a"));
    Gravar(arquivo, "abc");
    EXPECT_EQ(Sha256Arquivo(arquivo).toStdString(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_TRUE(Sha256Arquivo(pasta.filePath(QStringLiteral("ausente"))).isEmpty());
}

} // namespace
