/*
 * Tests TAtualizador, which downloads an announced build next to the program as .novo and checks
 * it against the announcement: size, SHA-256 and a libsodium detached signature. It swaps the
 * build in by renaming the program to .old and .novo to the program, and records the swap in a
 * mark that moves from pending to confirmed or refused. Reiniciar then starts the swapped build
 * and puts the previous one back if the new build never reaches its start-up checks. Each test
 * works on a program file in a temporary folder, served by a fake server, with renames injectable
 * to simulate failures.
 */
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

#include "BuildsDeTeste.h"
#include "Rvx.Atualizador.h"
#include "Rvx.Conferencia.h"
#include "Rvx.Config.h"
#include "Rvx.Session.h"
#include "Rvx.Troca.h"
#include "ServidorFalso.h"

namespace {

// Both builds share the same four leading bytes; the new one is 200004 bytes long, enough for the
// downloads cut at 50000 and 170000 below.
const std::string ProgramaAntigo = std::string("\x7F"
                                               "ELF",
                                       4)
    + "build antiga";
const std::string ProgramaNovo = std::string("\x7F"
                                             "ELF",
                                     4)
    + std::string(200000, 'n');

// A fresh signing key pair per instance, so a second TChaves signs with a key the updater does not
// hold.
struct TChaves {
    unsigned char Publica[crypto_sign_PUBLICKEYBYTES];
    unsigned char Secreta[crypto_sign_SECRETKEYBYTES];
    TChaves() { crypto_sign_keypair(Publica, Secreta); }

    QString PublicaHex() const
    {
        // Lowercase hex of the public key, the form passed to TAtualizador.
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(Publica), sizeof Publica).toHex());
    }
    QString Assinar(const std::string& dados) const
    {
        unsigned char assinatura[crypto_sign_BYTES];
        // Detached signature over the exact bytes served, returned as lowercase hex.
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

// What the server announces for `corpo`.
TValidacao Anuncio(const QString& sha, qint64 tamanho = 0, const QString& assinatura = QString(),
    const QString& versao = QStringLiteral("1.6.0"))
{
    // Marks an update as available; the defaults of 0 and empty strings mean that item is not
    // announced.
    TValidacao v;
    v.AtualizacaoDisponivel = true;
    v.VersaoAtual = versao;
    v.Sha256 = sha;
    v.Tamanho = tamanho;
    v.Assinatura = assinatura;
    return v;
}

std::string Conteudo(const QString& arquivo)
{
    QFile f(arquivo);
    // The <ausente> marker never equals a real build, so a missing file fails any content check.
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
        // libsodium must be initialised before signing; sodium_init returns 0 or 1 on success and
        // -1 on failure.
        ASSERT_EQ(sodium_init() >= 0, true);
        ApontarClientePara(FServidor);
        Sessao().Limpar();
        DefinirChaveEmpresa("chave-da-empresa");
        FPrograma = FPasta.filePath(QStringLiteral("tarvola"));
        Gravar(FPrograma, ProgramaAntigo);
        // The program is made executable, as an installed one would be.
        QFile::setPermissions(FPrograma, QFile::permissions(FPrograma) | QFile::ExeOwner | QFile::ExeUser);
    }
    // Only the company key is reset here; the temporary folder removes itself.
    void TearDown() override { DefinirChaveEmpresa(""); }

    void Publicar(const std::string& corpo, int status = 200)
    {
        FServidor.Roteirizar("GET", "/app/download", {status, corpo, {}, false, "application/octet-stream"});
    }

    // The new build, announced whole (or from the asked byte) but cut at byte `bytes`.
    static TRespostaFalsa Cortado(size_t bytes)
    {
        TRespostaFalsa r{200, ProgramaNovo, {}, false, "application/octet-stream"};
        // The fake server stops sending after this many bytes.
        r.CortarApos = bytes;
        return r;
    }
    // The disk as before the update: the old build alone, nothing beside it.
    void EsperarDiscoNormal() const
    {
        EXPECT_EQ(Conteudo(FPrograma), ProgramaAntigo);
        EXPECT_FALSE(QFileInfo::exists(FPrograma + ".novo"));
        EXPECT_FALSE(QFileInfo::exists(FPrograma + ".old"));
        EXPECT_FALSE(QFileInfo::exists(FPrograma + ".troca"));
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
    const TResultadoAtualizacao r
        = TAtualizador(FPrograma, FChaves.PublicaHex())
              .BaixarETrocar(
                  Anuncio(Sha(ProgramaNovo), tamanho, FChaves.Assinar(ProgramaNovo)), [&](qint64 t, qint64 n) {
                      avisos.push_back({t, n});
                  });
    EXPECT_TRUE(r.Ok) << r.Mensagem.toStdString();
    EXPECT_TRUE(r.Mensagem.isEmpty());
    EXPECT_EQ(Conteudo(FPrograma), ProgramaNovo);
    EXPECT_EQ(Conteudo(FPrograma + ".old"), ProgramaAntigo);
    EXPECT_FALSE(QFileInfo::exists(FPrograma + ".novo"));
    EXPECT_TRUE(QFileInfo(FPrograma).isExecutable());
    // Right after the swap, the mark records the new build's digest and announced version and
    // stays Pendente until the new build confirms its start.
    const TMarcaTroca marca = LerMarcaTroca(FPrograma);
    EXPECT_EQ(marca.Sha256, Sha(ProgramaNovo));
    EXPECT_EQ(marca.Versao, "1.6.0");
    EXPECT_EQ(marca.Estado, TEstadoTroca::Pendente);
    ASSERT_FALSE(avisos.empty());
    EXPECT_EQ(avisos.back(), std::make_pair(tamanho, tamanho));
    for (size_t i = 1; i < avisos.size(); ++i)
        EXPECT_LT(avisos[i - 1].second, avisos[i].second);
}

TEST_F(AtualizadorTest, PedidoLevaIdentificacaoSemToken)
{
    Sessao().DefinirTokens("", "");
    Publicar(ProgramaNovo);
    TAtualizador(FPrograma).BaixarETrocar(Anuncio(Sha(ProgramaNovo)), {});
    const auto pedidos = FServidor.Requisicoes("GET", "/app/download");
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].Cabecalho("User-Agent"), "Tarvola/1.5.4");
    EXPECT_EQ(pedidos[0].Cabecalho("X-App-Key"), "chave-da-empresa");
    EXPECT_FALSE(pedidos[0].Cabecalho("X-Estacao").empty());
    // With an empty session, the download identifies the app and the workstation but sends no
    // bearer token.
    EXPECT_FALSE(pedidos[0].TemCabecalho("Authorization"));
}

// One row of the verification table: what the server serves, the announced size, how the digest
// and signature are derived, and the message expected (empty when accepted).
struct TCasoConferencia {
    const char* Nome;
    std::string Corpo;
    qint64 Tamanho;
    enum { ShaCerto, ShaMaiusculo, ShaErrado, SemSha } Digesto;
    enum { SemChave, AssinaturaCerta, AssinaturaDeOutro, SemAssinatura, ChaveInvalida } Assinatura;
    const char* Mensagem; // empty when accepted
};

// Cases print as their names (the listed test names stay readable).
void PrintTo(const TCasoConferencia& caso, std::ostream* saida)
{
    *saida << caso.Nome;
}

// Runs SoTrocaQuandoTudoConfere once per row given to INSTANTIATE_TEST_SUITE_P.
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
        // Hashing one extra byte gives a digest that cannot match the served body.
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
        // A new TChaves has its own key pair, so this signature is valid but made with a key the
        // updater does not know.
        assinatura = TChaves().Assinar(c.Corpo);
        break;
    case TCasoConferencia::SemAssinatura:
        assinatura.clear();
        break;
    case TCasoConferencia::ChaveInvalida:
        // Dropping the last two hex digits leaves a 31-byte key, which is malformed.
        chave.chop(2);
        break;
    }
    const TResultadoAtualizacao r
        = TAtualizador(FPrograma, chave).BaixarETrocar(Anuncio(sha, c.Tamanho, assinatura), {});
    EXPECT_EQ(r.Mensagem.toStdString(), c.Mensagem);
    EXPECT_EQ(r.Ok, std::string(c.Mensagem).empty());
    if (r.Ok)
        EXPECT_EQ(Conteudo(FPrograma), c.Corpo);
    else
        EsperarDiscoNormal();
}

const std::string PaginaDeErro = "<html>502 Bad Gateway</html>";
const qint64 TamanhoNovo = static_cast<qint64>(ProgramaNovo.size());

// A configured key demands a valid signature, while without a key a digest is needed. The digest
// is compared regardless of case, a size of 0 is not checked, and a signature alone is enough. The
// error page and the empty file are refused as corrupt even though their digest and signature
// match what was served.
INSTANTIATE_TEST_SUITE_P(Casos, ConferenciaTest,
    ::testing::Values(TCasoConferencia{"TudoCerto", ProgramaNovo, TamanhoNovo, TCasoConferencia::ShaCerto,
                          TCasoConferencia::AssinaturaCerta, ""},
        TCasoConferencia{"DigestoEmMaiusculas", ProgramaNovo, TamanhoNovo, TCasoConferencia::ShaMaiusculo,
            TCasoConferencia::SemChave, ""},
        TCasoConferencia{
            "TamanhoZeroNaoConfere", ProgramaNovo, 0, TCasoConferencia::ShaCerto, TCasoConferencia::SemChave, ""},
        TCasoConferencia{
            "AssinaturaSemDigesto", ProgramaNovo, 0, TCasoConferencia::SemSha, TCasoConferencia::AssinaturaCerta, ""},
        TCasoConferencia{"TamanhoErrado", ProgramaNovo, TamanhoNovo + 1, TCasoConferencia::ShaCerto,
            TCasoConferencia::AssinaturaCerta, MsgAtualizacaoCorrompida},
        TCasoConferencia{"DigestoErrado", ProgramaNovo, TamanhoNovo, TCasoConferencia::ShaErrado,
            TCasoConferencia::AssinaturaCerta, MsgAtualizacaoCorrompida},
        TCasoConferencia{"NemChaveNemDigesto", ProgramaNovo, TamanhoNovo, TCasoConferencia::SemSha,
            TCasoConferencia::SemChave, MsgAtualizacaoCorrompida},
        TCasoConferencia{"AssinadoPorOutraChave", ProgramaNovo, TamanhoNovo, TCasoConferencia::ShaCerto,
            TCasoConferencia::AssinaturaDeOutro, MsgAtualizacaoSemAssinatura},
        TCasoConferencia{"ChaveConfiguradaSemAssinatura", ProgramaNovo, TamanhoNovo, TCasoConferencia::ShaCerto,
            TCasoConferencia::SemAssinatura, MsgAtualizacaoSemAssinatura},
        TCasoConferencia{"ChaveMalFormada", ProgramaNovo, TamanhoNovo, TCasoConferencia::ShaCerto,
            TCasoConferencia::ChaveInvalida, MsgChaveAtualizacaoInvalida},
        TCasoConferencia{"PaginaDeErroComStatus200", PaginaDeErro, 0, TCasoConferencia::ShaCerto,
            TCasoConferencia::AssinaturaCerta, MsgAtualizacaoCorrompida},
        TCasoConferencia{"ArquivoVazio", std::string(), 0, TCasoConferencia::ShaCerto,
            TCasoConferencia::AssinaturaCerta, MsgAtualizacaoCorrompida}),
    [](const ::testing::TestParamInfo<TCasoConferencia>& info) { return std::string(info.param.Nome); });

TEST_F(AtualizadorTest, FalhasDeTransferenciaDeixamODiscoNormal)
{
    struct TCaso {
        const char* Nome;
        TRespostaFalsa Resposta;
    };
    // Every failed transfer ends with MsgAtualizacaoSemInternet, even a 500 whose body is the real
    // new build.
    const std::vector<TCaso> casos = {
        {"404", {404, "{\"ok\":false}"}},
        {"500 com um programa no corpo", {500, ProgramaNovo, {}, false, "application/octet-stream"}},
        {"conexao derrubada", {200, "", {}, true}},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // A leftover .novo is written before each case, and it must be gone afterwards whatever
        // the failure.
        Gravar(FPrograma + ".novo", "sobra de uma tentativa anterior");
        FServidor.Roteirizar("GET", "/app/download", caso.Resposta);
        const TResultadoAtualizacao r = TAtualizador(FPrograma).BaixarETrocar(Anuncio(Sha(ProgramaNovo)), {});
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Mensagem.toStdString(), MsgAtualizacaoSemInternet);
        EsperarDiscoNormal();
    }
}

TEST_F(AtualizadorTest, SobraDeNovoEhApagadaAntesDeBaixar)
{
    Gravar(FPrograma + ".novo", std::string(500000, 'x')); // longer than the new build
    Publicar(ProgramaNovo);
    // The leftover is longer than the announced size, so keeping any of it would spoil the
    // download; it has to be discarded first.
    const TResultadoAtualizacao r = TAtualizador(FPrograma).BaixarETrocar(Anuncio(Sha(ProgramaNovo), TamanhoNovo), {});
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(Conteudo(FPrograma), ProgramaNovo);
}

TEST_F(AtualizadorTest, PastaQueNaoAceitaONovoPedeOutraPasta)
{
    // ".novo" cannot be created: a non-empty folder sits on its name.
    ASSERT_TRUE(QDir().mkpath(FPrograma + ".novo/ocupado"));
    Publicar(ProgramaNovo);
    const TResultadoAtualizacao r = TAtualizador(FPrograma).BaixarETrocar(Anuncio(Sha(ProgramaNovo)), {});
    EXPECT_FALSE(r.Ok);
    // The folder is checked before downloading: the failure reports MsgAtualizacaoSemTroca, and,
    // as the last check shows, no request was made.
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
            // Worked: with FalhaNaRenomeacao 2, the first rename runs and the second returns false
            // without calling RenomearArquivo. Any later rename counts 3 or more and goes through.
            // With 1, nothing is renamed at all.
            return ++renomeacao != caso.FalhaNaRenomeacao && RenomearArquivo(de, para);
        };
        const TResultadoAtualizacao r
            = TAtualizador(FPrograma, QString(), renomear).BaixarETrocar(Anuncio(Sha(ProgramaNovo), TamanhoNovo), {});
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Mensagem.toStdString(), MsgAtualizacaoSemTroca);
        // Whichever rename fails, the disk ends with the old build alone.
        EsperarDiscoNormal();
    }
}

TEST_F(AtualizadorTest, LimparSobrasApagaONovoEGuardaOAnterior)
{
    Gravar(FPrograma + ".old", "velho");
    Gravar(FPrograma + ".novo", "meio baixado");
    const TAtualizador atualizador(FPrograma);
    // The second call finds nothing to remove and must change nothing.
    atualizador.LimparSobras();
    atualizador.LimparSobras();
    EXPECT_EQ(Conteudo(FPrograma), ProgramaAntigo);
    EXPECT_FALSE(QFileInfo::exists(FPrograma + ".novo"));
    // The previous build kept in .old survives the cleanup.
    EXPECT_EQ(Conteudo(FPrograma + ".old"), "velho");
}

TEST_F(AtualizadorTest, ReiniciarAbreOProgramaNaPastaDeleComOsMesmosArgumentos)
{
    const QString registro = FPasta.filePath(QStringLiteral("registro.txt"));
    // The script records the working folder, the argument count and the arguments in a temporary
    // file, then moves it into place, so the wait below never reads a half-written record.
    Gravar(FPrograma,
        "#!/bin/sh\nprintf '%s|%s|%s' \"$PWD\" \"$#\" \"$*\" > '" + registro.toStdString() + ".tmp'\nmv '"
            + registro.toStdString() + ".tmp' '" + registro.toStdString() + "'\n");
    QFile::setPermissions(FPrograma, QFile::permissions(FPrograma) | QFile::ExeOwner | QFile::ExeUser);
    ASSERT_EQ(TAtualizador(FPrograma).Reiniciar({"visualizar", "dois termos"}), TDesfechoReinicio::Iniciado);
    // Waits up to 100 × 50 ms, that is 5 seconds, for the record to appear.
    for (int espera = 0; espera < 100 && !QFileInfo::exists(registro); ++espera)
        QThread::msleep(50);
    EXPECT_EQ(
        Conteudo(registro), QFileInfo(FPasta.path()).canonicalFilePath().toStdString() + "|2|visualizar dois termos");
}

// A build published as 1.5.5 that still reports 1.5.4: the first start swaps it in, and the
// restarted build, offered the same thing again, stops instead of swapping once more.
TEST_F(AtualizadorTest, BuildQueNaoCorrespondeAVersaoEhTrocadoUmaVezSo)
{
    // Different bytes from the running build, so only the version reported after the restart can
    // tell the two apart.
    const std::string mesmaVersao = ProgramaNovo + "ainda 1.5.4";
    const QString naoCorresponde = QString::fromUtf8(MsgVersaoNaoCorresponde).arg("1.5.4", "1.5.5");
    struct TCaso {
        const char* Nome;
        TValidacao Anuncio;
        QString Chave;
    };
    const std::vector<TCaso> casos = {
        {"com digesto", Anuncio(Sha(mesmaVersao), 0, QString(), "1.5.5"), QString()},
        {"so assinado", Anuncio(QString(), 0, FChaves.Assinar(mesmaVersao), "1.5.5"), FChaves.PublicaHex()},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // A fresh server per case, since the last scripted answer on a route keeps being served
        // and would carry over between cases.
        TServidorFalso servidor;
        ApontarClientePara(servidor);
        Gravar(FPrograma, ProgramaAntigo);
        QFile::remove(FPrograma + ".old");
        // The .old and the mark left by the previous case are removed, so each case starts like a
        // first swap.
        QFile::remove(ArquivoMarcaTroca(FPrograma));
        servidor.Roteirizar("GET", "/app/download", {200, mesmaVersao, {}, false, "application/octet-stream"});
        // The updater is told the running version is 1.5.4 and uses the real rename.
        const TAtualizador estacao(FPrograma, caso.Chave, RenomearArquivo, "1.5.4");

        ASSERT_TRUE(estacao.BaixarETrocar(caso.Anuncio, {}).Ok);
        RegistrarInicio(FPrograma, "1.5.4"); // the restarted build reaches its start-up checks
        // The second offer is refused before any download with MsgVersaoNaoCorresponde, naming the
        // reported and the announced versions.
        const TResultadoAtualizacao segunda = estacao.BaixarETrocar(caso.Anuncio, {});
        EXPECT_FALSE(segunda.Ok);
        EXPECT_EQ(segunda.Mensagem, naoCorresponde);
        EXPECT_EQ(Conteudo(FPrograma), mesmaVersao);
        EXPECT_EQ(Conteudo(FPrograma + ".old"), ProgramaAntigo);
        EXPECT_FALSE(QFileInfo::exists(FPrograma + ".novo"));
        EXPECT_EQ(servidor.Requisicoes("GET", "/app/download").size(), 1u); // refused before downloading
    }
    // The per-case server is gone, so the client is pointed back at the fixture's.
    ApontarClientePara(FServidor);
}

TEST_F(AtualizadorTest, BuildIgualAoQueRodaNuncaEhTrocado)
{
    Publicar(ProgramaAntigo);
    // The identical build is refused whether it is announced with the running build's digest or
    // with a signature alone.
    for (const QString& sha : {Sha(ProgramaAntigo), QString()}) {
        const TResultadoAtualizacao r = TAtualizador(FPrograma, FChaves.PublicaHex(), RenomearArquivo, "1.5.4")
                                            .BaixarETrocar(Anuncio(sha, 0, FChaves.Assinar(ProgramaAntigo)), {});
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Mensagem, QString::fromUtf8(MsgVersaoNaoCorresponde).arg("1.5.4", "1.6.0"));
        EsperarDiscoNormal();
    }
}

// The workstation runs a small build (1.5.4) and swaps in another one; the restart passes the
// arguments on and waits for the new build to reach its start-up checks.
class ReinicioTest : public AtualizadorTest {
protected:
    void SetUp() override
    {
        AtualizadorTest::SetUp();
        // BuildDeTeste makes a runnable build that reports the given version; the second argument
        // chooses how it behaves at start.
        FAnterior = BuildDeTeste("1.5.4", "confirmar");
        ASSERT_TRUE(GravarExecutavel(FPrograma, FAnterior));
        // FEstacao is first built with an empty path and replaced here, once the program file
        // exists.
        FEstacao = TAtualizador(FPrograma, QString(), RenomearArquivo, "1.5.4");
    }
    void TearDown() override
    {
        // Stops any build started from this program before the folder goes away.
        EncerrarBuilds(FPrograma);
        AtualizadorTest::TearDown();
    }

    // Publishes `build` on `servidor` (a fresh one: the last scripted answer keeps being served)
    // and lets the workstation take it.
    TResultadoAtualizacao TrocarPor(TServidorFalso& servidor, const QByteArray& build)
    {
        ApontarClientePara(servidor);
        servidor.Roteirizar("GET", "/app/download", {200, build.toStdString(), {}, false, "application/octet-stream"});
        // The announcement carries the build's digest and exact size.
        return FEstacao.BaixarETrocar(Anuncio(Sha(build.toStdString()), build.size()), {});
    }

    QByteArray FAnterior;
    TAtualizador FEstacao{QString()};
};

TEST_F(ReinicioTest, BuildNovaQueConfirmaFicaRodandoComOsArgumentos)
{
    const QByteArray nova = BuildDeTeste("1.6.0", "confirmar");
    const TResultadoAtualizacao troca = TrocarPor(FServidor, nova);
    ASSERT_TRUE(troca.Ok) << troca.Mensagem.toStdString();
    EXPECT_EQ(FEstacao.Reiniciar({"visualizar"}), TDesfechoReinicio::Iniciado);
    // Waits until one start has been recorded.
    const auto inicios = AguardarInicios(FPrograma, 1);
    ASSERT_EQ(inicios.size(), 1u);
    EXPECT_EQ(inicios[0].Versao, "1.6.0");
    EXPECT_EQ(inicios[0].Argumentos, "visualizar");
    EXPECT_TRUE(inicios[0].Aviso.isEmpty());
    EXPECT_TRUE(BuildRodando(FPasta.path(), inicios[0].Pid));
    // Reaching the start-up checks turns the mark from Pendente to Confirmada.
    EXPECT_EQ(LerMarcaTroca(FPrograma).Estado, TEstadoTroca::Confirmada);
    EXPECT_EQ(Conteudo(FPrograma), nova.toStdString());
    EXPECT_EQ(Conteudo(FPrograma + ".old"), FAnterior.toStdString());
}

// A new build that ends at once, never reaches its start-up checks, or cannot even be run:
// the previous build is put back and started with the same arguments, says so, and refuses
// that build from then on.
TEST_F(ReinicioTest, BuildNovaQueNaoIniciaVoltaParaAAnterior)
{
    struct TCaso {
        const char* Nome;
        QByteArray Build;
        bool Registra; // the failed build got as far as recording its start
    };
    // The third build is the four leading bytes followed by zeros, which cannot be executed, so it
    // never records a start.
    const std::vector<TCaso> casos = {
        {"termina de imediato", BuildDeTeste("1.6.0", "sair"), true},
        {"nunca confirma", BuildDeTeste("1.6.0", "calar"), true},
        {"nem executa",
            QByteArray("\x7F"
                       "ELF",
                4)
                + QByteArray(4096, '\0'),
            false},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Each case starts from the previous build alone, with no start record and no mark.
        EncerrarBuilds(FPrograma);
        QFile::remove(FPrograma + ".registro");
        QFile::remove(ArquivoMarcaTroca(FPrograma));
        ASSERT_TRUE(GravarExecutavel(FPrograma, FAnterior));

        // A fresh server, so the retry below counts only this case's downloads.
        TServidorFalso servidor;
        const TResultadoAtualizacao troca = TrocarPor(servidor, caso.Build);
        ASSERT_TRUE(troca.Ok) << troca.Mensagem.toStdString();
        // Two seconds is how long the new build has to confirm before the rollback.
        EXPECT_EQ(FEstacao.Reiniciar({"visualizar"}, std::chrono::seconds(2)), TDesfechoReinicio::Desfeito);
        EXPECT_EQ(Conteudo(FPrograma), FAnterior.toStdString());
        EXPECT_FALSE(QFileInfo::exists(FPrograma + ".old"));

        // When the failed build recorded a start, two starts are expected: the failed one first,
        // then the restored one.
        const auto inicios = AguardarInicios(FPrograma, caso.Registra ? 2 : 1);
        ASSERT_EQ(inicios.size(), caso.Registra ? 2u : 1u);
        if (caso.Registra) {
            EXPECT_FALSE(BuildRodando(FPasta.path(), inicios.front().Pid)) << "a build que falhou foi encerrada";
        }
        const TInicioRegistrado& anterior = inicios.back();
        EXPECT_EQ(anterior.Versao, "1.5.4");
        EXPECT_EQ(anterior.Argumentos, "visualizar");
        // The restored build is started with a warning naming the failed version and the restored
        // one.
        EXPECT_EQ(anterior.Aviso, QString::fromUtf8(MsgVoltouParaAnterior).arg("1.6.0", "1.5.4"));
        EXPECT_TRUE(BuildRodando(FPasta.path(), anterior.Pid));
        EXPECT_EQ(LerMarcaTroca(FPrograma).Estado, TEstadoTroca::Recusada);

        // The refused version is turned down from the mark alone, before any download, so the
        // server still counts a single request.
        const TResultadoAtualizacao denovo = TrocarPor(servidor, caso.Build);
        EXPECT_FALSE(denovo.Ok);
        EXPECT_EQ(denovo.Mensagem, QString::fromUtf8(MsgVersaoDesfeita).arg("1.6.0"));
        EXPECT_EQ(servidor.Requisicoes("GET", "/app/download").size(), 1u);
        EXPECT_EQ(Conteudo(FPrograma), FAnterior.toStdString());
    }
}

TEST(Sha256Arquivo, DaHexMinusculoOuVazio)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("a"));
    Gravar(arquivo, "abc");
    // Lowercase hex of the SHA-256 of the three bytes written.
    EXPECT_EQ(Sha256Arquivo(arquivo).toStdString(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // A missing file gives an empty string rather than an error.
    EXPECT_TRUE(Sha256Arquivo(pasta.filePath(QStringLiteral("ausente"))).isEmpty());
}

} // namespace

// A download cut short goes on from the byte it stopped at (HTTP Range), as many times as each
// try brings more.
TEST_F(AtualizadorTest, DownloadInterrompidoContinuaDeOndeParou)
{
    const auto tamanho = static_cast<qint64>(ProgramaNovo.size());
    // Answers are served in order: cut at 50000, cut at 170000, then the whole build, which, being
    // last, would serve any later request.
    FServidor.Roteirizar("GET", "/app/download", Cortado(50000));
    FServidor.Roteirizar("GET", "/app/download", Cortado(170000));
    Publicar(ProgramaNovo);
    const TResultadoAtualizacao r
        = TAtualizador(FPrograma, FChaves.PublicaHex())
              .BaixarETrocar(Anuncio(Sha(ProgramaNovo), tamanho, FChaves.Assinar(ProgramaNovo)), {});
    EXPECT_TRUE(r.Ok) << r.Mensagem.toStdString();
    EXPECT_EQ(Conteudo(FPrograma), ProgramaNovo);
    const auto pedidos = FServidor.Requisicoes("GET", "/app/download");
    ASSERT_EQ(pedidos.size(), 3u);
    EXPECT_FALSE(pedidos[0].TemCabecalho("Range"));
    // Each retry asks for the bytes after what is already on disk, so the 50000 and then 170000
    // bytes received are kept across tries.
    EXPECT_EQ(pedidos[1].Cabecalho("Range"), "bytes=50000-");
    EXPECT_EQ(pedidos[2].Cabecalho("Range"), "bytes=170000-");
}

// Cut, then a try that brings nothing: no endless retrying, and the disk as it was.
TEST_F(AtualizadorTest, RetomadaQueNaoTrazNadaDesiste)
{
    FServidor.Roteirizar("GET", "/app/download", Cortado(50000));
    TRespostaFalsa derrubada;
    derrubada.Derrubar = true;
    // The dropped answer is scripted last, so it would repeat for every further try.
    FServidor.Roteirizar("GET", "/app/download", derrubada);
    const TResultadoAtualizacao r
        = TAtualizador(FPrograma, FChaves.PublicaHex())
              .BaixarETrocar(
                  Anuncio(Sha(ProgramaNovo), static_cast<qint64>(ProgramaNovo.size()), FChaves.Assinar(ProgramaNovo)),
                  {});
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Mensagem, QString::fromUtf8(MsgAtualizacaoSemInternet));
    // Only two requests: a try that brings no bytes ends the resuming.
    EXPECT_EQ(FServidor.Requisicoes("GET", "/app/download").size(), 2u);
    // The partial .novo is removed and the old build stays in place.
    EsperarDiscoNormal();
}
