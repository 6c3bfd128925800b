#include <gtest/gtest.h>

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "uAutoTeste.h"

namespace {

TEST(AutoTeste, ConstroiCadaTelaSemErro)
{
    const QStringList linhas = ConstruirTelas();
    for (const QString& linha : linhas)
        EXPECT_TRUE(linha.startsWith("OK    ")) << linha.toStdString();
}

// Support reads the log against its list of screens: those come first, in its order and under
// its unit names; screens added since follow them.
TEST(AutoTeste, TelasConhecidasPrimeiroNaOrdemEComOsNomesDoSuporte)
{
    const QStringList conhecidas{"uLogin", "uSemConexao", "uTrocarSenha", "uEsqueciSenha", "uSuporteEmpresa",
        "uCelular", "uTicketsFechados", "uDocumentoCupom", "uAtualizando", "uPrincipal", "uEntrada", "uSaida",
        "uPagamento", "uCaixa", "uCaixaValor", "uCaixaHistorico", "uConfigTarifas", "uConfigEmpresa", "uConfigEstacao",
        "uConfigBanco", "uEscolherDias", "uUsuarios", "uUsuarioCad", "uProdutos", "uProdutoCad", "uFormasPagamento",
        "uFormaPagamentoCad", "uConfigEmail", "uItensTicket", "uMensalistas", "uMensalistaCad", "uVeiculosMensalista",
        "uMensalidade", "uRelatorios"};
    QStringList unidades;
    for (const QString& linha : ConstruirTelas())
        unidades << linha.mid(6);
    ASSERT_GT(unidades.size(), conhecidas.size());
    EXPECT_EQ(unidades.mid(0, conhecidas.size()), conhecidas);
    for (const QString& extra : unidades.mid(conhecidas.size()))
        EXPECT_FALSE(conhecidas.contains(extra)) << extra.toStdString();
}

// The real program, started with the switch in any letter case: it writes its log beside
// itself, shows nothing and ends at once.
TEST(AutoTeste, ProgramaComSmokeGravaOLogAoLado)
{
    QTemporaryDir pasta;
    const QString programa = pasta.filePath("tarvola");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVOLA_EXECUTAVEL), programa));
    QFile::setPermissions(programa, QFile::permissions(QStringLiteral(TARVOLA_EXECUTAVEL)));

    QProcess processo;
    processo.setProgram(programa);
    processo.setArguments({"SmOkE", "visualizar"});
    processo.start();
    ASSERT_TRUE(processo.waitForFinished(30000));
    EXPECT_EQ(processo.exitCode(), 0) << processo.readAllStandardError().toStdString();

    QFile log(pasta.filePath("tarvola.smoke.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList linhas = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(linhas, ConstruirTelas());
    // Nothing else is written beside the program (no settings, no resume file).
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files).size(), 2);
}

} // namespace
