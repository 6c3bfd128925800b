/*
 * Tests the installer: version comparison, a first install from the Downloads folder, replacing an
 * older install, refusing to act outside Downloads, deleting the downloaded file, the file
 * signature, backup copies and desktop shortcuts. InstaladorTest sets up a fake home in a
 * temporary folder. Its "program" is a shell script that appends its label, its working folder and
 * its arguments to registro.txt, so a test can tell which copy VerificarInstalacao started and
 * how. TDialogosFalsos captures dialog requests so they can be counted afterwards.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <string>

#include "DialogosFalsos.h"
#include "Rvx.Atalho.h"
#include "Rvx.InstalacaoArquivos.h"
#include "Rvx.Instalador.h"

namespace {

// Returns "<ausente>" when the file can't be opened, so a missing file fails equality with any
// expected content.
std::string Ler(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<ausente>");
}

// Creates missing parent folders and truncates, so shorter data leaves no tail of the old content.
void Gravar(const QString& arquivo, const std::string& dados)
{
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(dados.data(), static_cast<qint64>(dados.size()));
}

TEST(CompararVersoes, ComparaQuatroNumeros)
{
    struct TCaso {
        const char* A;
        const char* B;
        int Esperado;
    };
    // Parts compare as numbers (1.10 beats 1.9). Missing parts count as zero, a non-numeric part
    // counts as 0, and a fifth part is ignored. An empty version equals 0 and loses to 1.5.4.
    for (const TCaso& c : {TCaso{"1.5.4", "1.5.4", 0}, TCaso{"1.5.4", "1.5.4.0", 0}, TCaso{"1.10", "1.9", 1},
             TCaso{"1.5.4", "1.5.5", -1}, TCaso{"2", "1.99.99.99", 1}, TCaso{"1.x.1", "1.0.1", 0},
             TCaso{"1.5.4.0.9", "1.5.4", 0}, TCaso{"", "0", 0}, TCaso{"1.5.4", "", 1}}) {
        EXPECT_EQ(CompararVersoes(QString::fromLatin1(c.A), QString::fromLatin1(c.B)), c.Esperado)
            << c.A << " vs " << c.B;
    }
}

// A user's folders in a temporary home; the "program" is a script that records how it was started.
class InstaladorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FLocais.PastaInstalacao = Caminho("dados/Ruvexo");
        FLocais.PastaDownloads = Caminho("Downloads");
        FLocais.PastaMenu = Caminho("dados/applications");
        FLocais.PastaAreaTrabalho = Caminho("Desktop");
        FLocais.Programa = Caminho("Downloads/tarvola");
        FLocais.Argumentos = {QStringLiteral("visualizar"), QStringLiteral("com espaço")};
        QDir().mkpath(FLocais.PastaDownloads);
        QDir().mkpath(FLocais.PastaAreaTrabalho);
        CriarPrograma(FLocais.Programa, "baixado");
    }

    QString Caminho(const char* relativo) const { return FCasa.filePath(QString::fromLatin1(relativo)); }
    QString Instalado() const { return QDir(FLocais.PastaInstalacao).filePath(QStringLiteral("tarvola")); }
    QString Registro() const { return Caminho("registro.txt"); }

    void CriarPrograma(const QString& arquivo, const std::string& quem) const
    {
        // Each run appends one line, "quem|working folder|arguments", to registro.txt. The owner
        // execute bits let the installer launch the script directly.
        Gravar(arquivo,
            "#!/bin/sh\n# " + quem + "\nprintf '%s|%s|%s\\n' '" + quem + "' \"$PWD\" \"$*\" >> '"
                + Registro().toStdString() + "'\n");
        QFile::setPermissions(arquivo, QFile::permissions(arquivo) | QFile::ExeOwner | QFile::ExeUser);
    }

    // What the started copy wrote: who it is, its working folder and its arguments.
    std::string Iniciado() const
    {
        // Polls up to 100 times at 50 ms (5 s) for the started script to create the log, then
        // waits 50 ms more so its write can finish.
        for (int espera = 0; espera < 100 && !QFileInfo::exists(Registro()); ++espera)
            QThread::msleep(50);
        QThread::msleep(50);
        return Ler(Registro());
    }

    std::string EsperadoIniciado(const std::string& quem) const
    {
        // Uses the canonical install path so that symlinks in the temporary folder's path don't
        // break the match with the logged $PWD.
        return quem + "|" + QFileInfo(FLocais.PastaInstalacao).canonicalFilePath().toStdString()
            + "|visualizar com espaço\n";
    }

    QTemporaryDir FCasa;
    TLocaisInstalacao FLocais;
    TDialogosFalsos FDialogos;
};

TEST_F(InstaladorTest, PrimeiraInstalacaoCopiaAvisaEIniciaACopiaInstalada)
{
    Gravar(Caminho("Downloads/tarvola.ini"), "[Login]\nUsuario=ana\n");
    Gravar(Caminho("Downloads/FR3/entrada_80.txt"), "modelo");

    EXPECT_TRUE(VerificarInstalacao(FLocais));

    EXPECT_EQ(Ler(Instalado()), Ler(FLocais.Programa));
    EXPECT_TRUE(QFileInfo(Instalado()).isExecutable());
    EXPECT_EQ(Ler(FLocais.PastaInstalacao + "/versao.txt"), "1.5.4");
    EXPECT_EQ(Ler(FLocais.PastaInstalacao + "/tarvola.ini"), "[Login]\nUsuario=ana\n");
    EXPECT_EQ(Ler(FLocais.PastaInstalacao + "/FR3/entrada_80.txt"), "modelo");
    for (const QString& pasta : {FLocais.PastaMenu, FLocais.PastaAreaTrabalho})
        EXPECT_EQ(Ler(pasta + "/Ruvexo.desktop"), TextoAtalho(Instalado()).toStdString());

    ASSERT_EQ(FDialogos.Pedidos().size(), 1u);
    EXPECT_EQ(FDialogos.Ultimo().Tipo, taSucesso);
    EXPECT_EQ(FDialogos.Ultimo().Titulo, QStringLiteral("Instalação concluída"));
    EXPECT_EQ(FDialogos.Ultimo().Texto,
        "O Ruvexo foi instalado em " + FLocais.PastaInstalacao
            + ".\n\nDaqui pra frente, abra pelo atalho \"Ruvexo\" na área de trabalho. "
              "O arquivo que você baixou será apagado sozinho.");

    // Records the downloaded file's path and signature. RemoverBaixadoAgora later compares against
    // these before deleting that file.
    const QSettings marca(ArquivoMarca(FLocais.PastaInstalacao), QSettings::IniFormat);
    EXPECT_EQ(marca.value("Instalacao/Origem").toString(), FLocais.Programa);
    EXPECT_EQ(marca.value("Instalacao/Assinatura").toString(), AssinaturaArquivo(FLocais.Programa));
    // The installed copy is the downloaded script, so it logs "baixado". It runs from the install
    // folder with the original arguments.
    EXPECT_EQ(Iniciado(), EsperadoIniciado("baixado"));
}

TEST_F(InstaladorTest, InstalacaoExistenteSoEhSubstituidaPorVersaoMaisNova)
{
    struct TCaso {
        const char* Instalada;
        bool Substitui;
    };
    // The running build is 1.5.4. An equal or newer installed version is kept and started as it
    // is. An older or empty one is replaced, and the previous file is left as tarvola.old.
    for (const TCaso& c : {TCaso{"1.5.4", false}, TCaso{"9.0", false}, TCaso{"1.5.3.9", true}, TCaso{"", true}}) {
        SCOPED_TRACE(c.Instalada);
        // Clears the log, the dialogs and the backup, and rewrites the installed script, so
        // nothing carries over from the previous case.
        QFile::remove(Registro());
        FDialogos.Limpar();
        CriarPrograma(Instalado(), "instalado");
        QFile::remove(Instalado() + ".old");
        Gravar(FLocais.PastaInstalacao + "/versao.txt", c.Instalada);

        EXPECT_TRUE(VerificarInstalacao(FLocais));

        EXPECT_TRUE(FDialogos.Pedidos().empty());
        EXPECT_EQ(QFileInfo::exists(Instalado() + ".old"), c.Substitui);
        EXPECT_EQ(Iniciado(), EsperadoIniciado(c.Substitui ? "baixado" : "instalado"));
        EXPECT_EQ(Ler(FLocais.PastaInstalacao + "/versao.txt"), c.Substitui ? "1.5.4" : c.Instalada);
    }
}

TEST_F(InstaladorTest, ProgramaForaDosDownloadsNaoInstalaNada)
{
    // Neither a build folder nor a subfolder of Downloads qualifies, and nothing is created for
    // either.
    for (const char* local : {"build/src/tarvola", "Downloads/sub/tarvola"}) {
        SCOPED_TRACE(local);
        FLocais.Programa = Caminho(local);
        CriarPrograma(FLocais.Programa, "desenvolvimento");
        EXPECT_FALSE(VerificarInstalacao(FLocais));
        EXPECT_FALSE(QFileInfo::exists(FLocais.PastaInstalacao));
        EXPECT_FALSE(QFileInfo::exists(FLocais.PastaAreaTrabalho + "/Ruvexo.desktop"));
    }
    // With no Downloads folder known, nothing is installed, not even the program SetUp placed
    // there.
    FLocais.PastaDownloads.clear();
    FLocais.Programa = Caminho("Downloads/tarvola");
    EXPECT_FALSE(VerificarInstalacao(FLocais));
    EXPECT_FALSE(QFileInfo::exists(FLocais.PastaInstalacao));
    EXPECT_TRUE(FDialogos.Pedidos().empty());
}

TEST_F(InstaladorTest, CopiaInstaladaMantemVersaoAtalhosEApagaOBaixado)
{
    CriarPrograma(Instalado(), "instalado");
    Gravar(FLocais.PastaInstalacao + "/versao.txt", "1.0");
    GravarMarcaInstalacao(FLocais.PastaInstalacao, FLocais.Programa);
    FLocais.Programa = Instalado();

    // Running from the installed path, the call returns false. It still updates versao.txt to the
    // running version and rewrites the menu shortcut.
    EXPECT_FALSE(VerificarInstalacao(FLocais));

    EXPECT_EQ(Ler(FLocais.PastaInstalacao + "/versao.txt"), "1.5.4");
    EXPECT_EQ(Ler(FLocais.PastaMenu + "/Ruvexo.desktop"), TextoAtalho(Instalado()).toStdString());
    // The mark and the downloaded file can disappear after the call returns, so this waits up to
    // 100 times at 20 ms (2 s) before checking.
    for (int espera = 0; espera < 100 && QFileInfo::exists(ArquivoMarca(FLocais.PastaInstalacao)); ++espera)
        QThread::msleep(20);
    EXPECT_FALSE(QFileInfo::exists(ArquivoMarca(FLocais.PastaInstalacao)));
    EXPECT_FALSE(QFileInfo::exists(Caminho("Downloads/tarvola")));
    EXPECT_TRUE(FDialogos.Pedidos().empty());
}

TEST_F(InstaladorTest, RemoveSoOBaixadoIntactoDaPastaDeDownloads)
{
    struct TCaso {
        const char* Nome;
        const char* Origem;
        bool AlterarDepois;
        bool Removido;
    };
    // Only an unchanged file in Downloads is deleted. Changing its size breaks the signature
    // match. The mark is removed in every case.
    for (const TCaso& c :
        {TCaso{"intacto", "Downloads/tarvola", false, true}, TCaso{"alterado depois", "Downloads/tarvola", true, false},
            TCaso{"fora dos downloads", "outros/tarvola", false, false},
            TCaso{"dentro da instalacao", "dados/Ruvexo/tarvola", false, false}}) {
        SCOPED_TRACE(c.Nome);
        const QString origem = Caminho(c.Origem);
        CriarPrograma(origem, "qualquer");
        QDir().mkpath(FLocais.PastaInstalacao);
        GravarMarcaInstalacao(FLocais.PastaInstalacao, origem);
        if (c.AlterarDepois)
            Gravar(origem, "outro conteudo, outro tamanho");

        RemoverBaixadoAgora(FLocais.PastaInstalacao, FLocais.PastaDownloads);

        EXPECT_EQ(QFileInfo::exists(origem), !c.Removido);
        EXPECT_FALSE(QFileInfo::exists(ArquivoMarca(FLocais.PastaInstalacao)));
    }
}

TEST(AssinaturaArquivo, TamanhoEDataLocal)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("a");
    Gravar(arquivo, "12345");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2024, 5, 1), QTime(13, 45, 10)), QFileDevice::FileModificationTime));
    f.close();
    // The signature is the size, a bar, and the local modification time as year-month-day
    // hours:minutes:seconds. A missing file gives an empty string.
    EXPECT_EQ(AssinaturaArquivo(arquivo), QStringLiteral("5|2024-05-01 13:45:10"));
    EXPECT_TRUE(AssinaturaArquivo(pasta.filePath("ausente")).isEmpty());
}

TEST(CopiarComReserva, DevolveODestinoQuandoACopiaFalha)
{
    QTemporaryDir pasta;
    const QString destino = pasta.filePath("tarvola");
    Gravar(destino, "instalado");
    // A failed copy leaves the destination untouched. A successful one keeps the previous content
    // in destino.old.
    EXPECT_FALSE(CopiarComReserva(pasta.filePath("origem-ausente"), destino));
    EXPECT_EQ(Ler(destino), "instalado");

    Gravar(pasta.filePath("origem"), "novo");
    EXPECT_TRUE(CopiarComReserva(pasta.filePath("origem"), destino));
    EXPECT_EQ(Ler(destino), "novo");
    EXPECT_EQ(Ler(destino + ".old"), "instalado");
}

TEST(TextoAtalho, CitaOCaminhoDoPrograma)
{
    const std::string texto = TextoAtalho(QStringLiteral("/home/a b/$x \"q\" 100%/back\\slash/tarvola")).toStdString();
    EXPECT_NE(
        texto.find("Exec=\"/home/a b/\\\\$x \\\\\"q\\\\\" 100%%/back\\\\\\\\slash/tarvola\"\n"), std::string::npos)
        << texto;
    EXPECT_NE(texto.find("Path=/home/a b/$x \"q\" 100%/back\\\\slash\n"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Name=Ruvexo\n"), std::string::npos);
}

TEST(CriarAtalho, IgnoraPastaVaziaOuCaminhoComQuebraDeLinha)
{
    QTemporaryDir pasta;
    // An empty folder or a line break in the path writes nothing. A valid call leaves an
    // executable Ruvexo.desktop.
    CriarAtalho(QString(), "/opt/tarvola");
    CriarAtalho(pasta.path(), "/opt/tar\nvola");
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath("Ruvexo.desktop")));
    CriarAtalho(pasta.path(), "/opt/tarvola");
    EXPECT_TRUE(QFileInfo(pasta.filePath("Ruvexo.desktop")).isExecutable());
}

} // namespace
